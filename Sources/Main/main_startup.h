#pragma once

#include <memory>

#include "Engine/ulk.h"

class CEngineCore;
class CMouse;
class CKeyboard;
class CJoystick;
class CTextKeeper;
class CTextureCacher;
class CAniCacher;
class CSoundKeeper;
class CSoundManager;

// The game's long-lived objects. Built in start-up order inside the first stage of the program, so a
// failure is logged and reported; each is published through its global and destroyed in reverse order.
class CGlobalObjects : ulk::noncopyable
{
public:
    CGlobalObjects();
    ~CGlobalObjects();

    CEngineCore& Engine() { return *_engine; }

private:
    std::unique_ptr<CEngineCore> _engine;
    std::unique_ptr<CMouse> _mouse;
    std::unique_ptr<CKeyboard> _keyboard;
    std::unique_ptr<CJoystick> _joystick;
    // Textures live on the engine's device, so the cache comes after the engine and goes before it.
    std::unique_ptr<CTextureCacher> _textures;
    std::unique_ptr<CTextKeeper> _text_keeper;
    std::unique_ptr<CAniCacher> _animations;
    std::unique_ptr<CSoundKeeper> _sound_keeper;
    std::unique_ptr<CSoundManager> _sound_manager;
};
