#include "Main/main_startup.h"

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Gui/gui_sound.h"

CGlobalObjects::CGlobalObjects()
{
    GetLog();
    _engine = std::make_unique<CEngineCore>();
    g_Engine = _engine.get();
    _mouse = std::make_unique<CMouse>();
    g_Mouse = _mouse.get();
    _keyboard = std::make_unique<CKeyboard>();
    g_Keyboard = _keyboard.get();
    _joystick = std::make_unique<CJoystick>();
    g_Joystick = _joystick.get();
    _textures = std::make_unique<CTextureCacher>();
    g_TextureCacher = _textures.get();
    _text_keeper = std::make_unique<CTextKeeper>();
    g_TextKeeper = _text_keeper.get();
    _animations = std::make_unique<CAniCacher>();
    g_AniCacher = _animations.get();
    _sound_keeper = std::make_unique<CSoundKeeper>();
    g_SoundKeeper = _sound_keeper.get();
    _sound_manager = std::make_unique<CSoundManager>();
    g_SoundManager = _sound_manager.get();
}

CGlobalObjects::~CGlobalObjects()
{
    _sound_manager.reset();
    g_SoundManager = nullptr;
    _sound_keeper.reset();
    g_SoundKeeper = nullptr;
    g_AniCacher = nullptr;
    _animations.reset();
    g_TextKeeper = nullptr;
    _text_keeper.reset();
    g_TextureCacher = nullptr;
    _textures.reset();
    g_Joystick = nullptr;
    _joystick.reset();
    g_Keyboard = nullptr;
    _keyboard.reset();
    g_Mouse = nullptr;
    _mouse.reset();
    g_Engine = nullptr;
    _engine.reset();
}
