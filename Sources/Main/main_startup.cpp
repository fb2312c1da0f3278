#include "Main/main_startup.h"

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_texture.h"

CGlobalObjects::CGlobalObjects()
{
    GetLog();
    _engine = std::make_unique<CEngineCore>();
    g_Engine = _engine.get();
    _mouse = std::make_unique<CMouse>();
    g_Mouse = _mouse.get();
    _keyboard = std::make_unique<CKeyboard>();
    g_Keyboard = _keyboard.get();
    _textures = std::make_unique<CTextureCacher>();
    g_TextureCacher = _textures.get();
    _animations = std::make_unique<CAniCacher>();
    g_AniCacher = _animations.get();
}

CGlobalObjects::~CGlobalObjects()
{
    g_AniCacher = nullptr;
    _animations.reset();
    g_TextureCacher = nullptr;
    _textures.reset();
    g_Keyboard = nullptr;
    _keyboard.reset();
    g_Mouse = nullptr;
    _mouse.reset();
    g_Engine = nullptr;
    _engine.reset();
}
