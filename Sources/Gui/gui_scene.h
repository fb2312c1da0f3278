#pragma once

#include <cstdint>
#include <string>

#include "Engine/ulk.h"

// How a scene's run ended.
enum ESceneExit
{
    seRunning = 0,
    seError = 1,
    seNextScene = 2,   // run the scene named by the next-scene alias
    seQuit = 3,        // the player quits the game
    seWindowClosed = 4 // the window was closed
};

// Milliseconds between two ticks at the least.
constexpr std::uint32_t g_FramePeriod = 16;

// The aliases the scenes know each other by. A scene names the next one by its alias (SetNextScene) and the
// application switches to it, so no scene needs another's header.
inline const char* const kMenuAlias = "Menu";
inline const char* const kSelectorAlias = "Selector";
inline const char* const kGameSceneAlias = "Game";
inline const char* const kCitySceneAlias = "City";

// A full-screen mode of the game (logo, menu, selector, level, city). Run is the game's main loop: it takes
// the window's messages, runs one tick of logic and drawing every 16 ms, and returns the exit code the scene
// wrote. Scenes are created at start-up, initialised once, run any number of times and destroyed at
// shut-down.
// A scene that stacks dialogs keeps them in a ulk::walked_list and holds a scope of it over its OnFrame, so
// a dialog that opens or closes another from a handler changes the stack between ticks, never mid-walk.
class AScene : ulk::noncopyable
{
public:
    explicit AScene(const std::string& alias);
    virtual ~AScene() = default;

    virtual void OnEnter() {}
    virtual void OnLeave() {}
    // Puts what the player did in the scene into the player record, as leaving it does, and nothing else:
    // nothing is drawn, heard or released, so it also serves a scene whose display is gone.
    virtual void StoreProgress() {}
    // Called at the first idle pass after a drawn tick: the scenes handle the mouse here.
    virtual void AfterFrame() {}
    virtual void OnKeyDown(int virtualKey) { (void)virtualKey; }
    // Called after every tick, drawn or not.
    virtual void OnFrameEnd() {}
    virtual void ClearScreen();
    virtual void OnFrame() = 0;
    virtual void OnActivate(bool active);
    virtual bool Init() = 0;
    virtual void Destroy() {}
    // Whether the notice board's messages come up over this scene; the opening leaves them to the next.
    virtual bool ShowsNotices() const { return true; }

    int Run();
    // One drawn tick on its own, without the loop.
    void DrawFrame();

    void SetExitCode(int code) { _exit_code = code; }
    int GetExitCode() const { return _exit_code; }
    const std::string& GetAlias() const { return _alias; }
    void SetNextScene(const std::string& alias) { _next_scene_alias = alias; }
    const std::string& GetNextSceneAlias() const { return _next_scene_alias; }
    int GetExitState() const { return _exit_state; }
    bool IsActive() const { return _active; }

    // The frame time of a tick that came `elapsedMs` after the previous one: a long pause (a dragged window,
    // a debugger) counts as one nominal tick, so the game never jumps.
    static float FrameTimeFor(std::uint32_t elapsedMs);

protected:
    std::string _alias;
    bool _active = true;
    int _exit_code = seRunning;
    std::string _next_scene_alias;
    int _exit_state = -1;
    bool _rendered = false;

private:
    void Tick();
};
