#include "Main/main_startup.h"

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"

CGlobalObjects::CGlobalObjects()
{
    GetLog();
    _engine = std::make_unique<CEngineCore>();
    g_Engine = _engine.get();
    _mouse = std::make_unique<CMouse>();
    g_Mouse = _mouse.get();
    _keyboard = std::make_unique<CKeyboard>();
    g_Keyboard = _keyboard.get();
}

CGlobalObjects::~CGlobalObjects()
{
    g_Keyboard = nullptr;
    _keyboard.reset();
    g_Mouse = nullptr;
    _mouse.reset();
    g_Engine = nullptr;
    _engine.reset();
}
