#pragma once

#include <memory>
#include <string>

#include "Engine/engine_time.h"
#include "Engine/engine_types.h"
#include "Gui/gui_sound.h"

class CBaseDialog;
class CMenuImage;
class CMenuProgressBar;
class CXMLNode;
class IMoverPanel;
struct CSavedLevel;

// What the level timer is doing.
enum ETimerMode
{
    tmStopped = 0,
    tmRunning = 1,
    tmFilling = 2, // the bar fills from its empty end up to the start position
    tmTallying = 3 // a won level's remaining time runs out into bonus resource
};

// The time bar of a regular level. It fills the timer panel's bar when the level starts, then moves it by
// "delta" every "delay" milliseconds, lets the time a sand clock gives flow onto the bar, warns in three
// levels as the time runs low, and at a won level runs the bar out while the time left is tallied. The
// level counts down: the scene ends it when the bar reaches its minimum.
// One object for the whole run (g_GameTimer), built by the start-up code. The level scene binds it once to
// its timer panel; the game field loads, saves and steps it for every level. The timer outlives the scene
// whose panel it binds, so it shares the panel's controls: they stay valid after the panel is gone, and
// Unbind lets them go. Every operation that needs the bar throws while none is bound.
class CGameTimer
{
public:
    CGameTimer() = default;
    CGameTimer(const CGameTimer&) = delete;
    CGameTimer& operator=(const CGameTimer&) = delete;

    // Takes the bar "ID_TIMER_BAR" (it must be a progress bar) and the warning lamps "ID_DANGER_OFF" and
    // "ID_DANGER" (images, either may be missing) of the timer panel, outside the panel's tick. The timer
    // stops with its warning off.
    void BindControls(const CBaseDialog& dialog);
    void Unbind();
    bool IsBound() const { return _time_bar != nullptr; }

    // Reads the level's "State" and starts filling the bar.
    void Load(const CXMLNode& level_root);
    // Once per tick on a regular level.
    void Update();
    // Holds or releases the running step; filling and tallying go on regardless.
    void Pause(bool pause);
    void SetMode(int mode);
    int GetMode() const { return _mode; }
    // 0 (off) to 3: the lamp blinks and "time_warning" sounds, more often the higher the level.
    void SetWarning(int level);
    int GetWarning() const { return _warning_level; }
    bool IsWarningOn() const { return _warning_on; }

    // The remaining time in whole seconds, as milliseconds.
    void SaveState(CSavedLevel& saved) const;
    // The bar fills up to the saved remaining time instead of the level's start; time beyond the bar's
    // maximum waits as added time.
    void LoadState(const CSavedLevel& saved);

    // The bar's position above its minimum plus the added time still waiting.
    float GetTimeLeft() const { return _cur_pos - _min_pos + _pending; }
    // Where the bar's filled part ends on the screen.
    FloatPoint GetBarPosition() const;
    // The bar distance run out while tallying since the last call.
    float TakeTally();
    // Time a bonus adds; it flows onto the bar a little every tick.
    void AddTime(int seconds) { _pending += static_cast<float>(seconds); }
    // While frozen the running step does not advance.
    void SetFrozen(bool frozen) { _frozen = frozen; }
    bool IsFrozen() const { return _frozen; }

    float GetMin() const { return _min_pos; }
    float GetMax() const { return _max_pos; }
    float GetCurrent() const { return _cur_pos; }
    float GetStart() const { return _start_pos; }
    float GetPending() const { return _pending; }
    // The blinking lamp, or null; the scene shows danger on its top panel while it animates.
    CMenuImage* GetDangerImage() const { return _danger.get(); }

private:
    void CheckBar() const;
    bool CountsDown() const { return _delta < 0.0f; }
    // The bar's empty end: where filling starts and tallying stops.
    float EmptyEnd() const { return CountsDown() ? _min_pos : _max_pos; }
    float Clamped(float pos) const;
    void ShowPosition();
    // Filling and tallying move the bar a hundredth of its range a tick (the step's period is 1 ms), towards
    // +1 or -1; the distance moved.
    float MoveAHundredth(float direction);
    void RunningStep();
    void FillStep();
    void TallyStep();
    void WarningStep();
    // Plays the sample as the timer's loop; an empty alias stops it.
    void SetSound(const std::string& alias);

    std::shared_ptr<CMenuProgressBar> _time_bar;
    std::shared_ptr<CMenuImage> _danger_off;
    std::shared_ptr<CMenuImage> _danger;
    int _mode = tmStopped;
    float _min_pos = 0.0f;
    float _max_pos = 1.0f;
    float _cur_pos = 0.0f;
    float _start_pos = 0.0f;
    CStopwatch _step;
    int _delay = 1000;
    float _delta = 1.0f;
    bool _warning_on = false;
    int _warning_level = 0;
    CStopwatch _warning_clock;
    bool _frozen = false;
    float _pending = 0.0f;
    float _tally = 0.0f;
    CSoundLoop _sound;
};

// The moves of a bonus level, mirrored on the scene's mover panel when one is bound. One object for the
// whole run (g_MoveCounter), built by the start-up code; the scene binds its panel and unbinds it before
// the panel goes, the game field loads, saves and counts down.
class CMoveCounter
{
public:
    // Null unbinds.
    void SetPanel(IMoverPanel* panel) { _panel = panel; }
    // Reads the level's "State": its "moves".
    void Load(const CXMLNode& level_root);
    // One move used; nothing once none is left.
    void Decrement();
    void SaveState(CSavedLevel& saved) const;
    void LoadState(const CSavedLevel& saved);

    // The panel's points, (0, 0) without a panel.
    FloatPoint GetBodyPos() const;
    FloatPoint GetHeadPos() const;
    // The panel is still playing removed moves.
    bool IsPanelBusy() const;
    // At the level's end the remaining moves go quickly.
    void SetFastSteps();

    int GetMoves() const { return _moves; }
    int GetMovesLeft() const { return _moves_left; }

private:
    IMoverPanel* _panel = nullptr;
    int _moves = 0;
    int _moves_left = 0;
};

// Null until the start-up code builds them.
extern CGameTimer* g_GameTimer;
extern CMoveCounter* g_MoveCounter;
