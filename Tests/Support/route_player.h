#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Platform/plat_window.h"
#include "Support/manual_clock.h"

class CBaseControl;
class CBaseDialog;

// A person at the keyboard and mouse of the real game, for programs that play it through.
// It is the game's message queue: every message still comes from SDL's own queue through the game's pump,
// so the real input code turns the person's events into the game's input tables. Where the frame loop
// would sleep until the next tick, the player moves the manual clock on by that wait instead, so the game
// runs at full speed, and then does the next thing it planned: pushing mouse moves, presses, releases,
// typed text and keys into SDL's queue, one frame's worth at a time. When it has nothing planned it asks
// its `think` function, which looks at the screen (the scenes and their dialogs) and plans the next steps.
class RoutePlayer : public plat::MessagePump
{
public:
    // A run that goes past `frameLimit` frames closes the window: the route is stuck.
    RoutePlayer(ManualClock& clock, std::uint64_t frameLimit);
    ~RoutePlayer() override;

    bool Peek(plat::Message& msg) override;
    plat::Message Wait() override;
    void WaitForMessage(std::uint32_t timeoutMs) override;
    void Post(const plat::Message& msg) override;

    std::function<void(RoutePlayer&)> think;

    // Plans: each call queues frames after those already planned.
    void Idle(int frames);
    // Moves to the point, presses the left button in the next frame and lets go in the one after.
    void ClickAt(int x, int y);
    void Click(const CBaseControl& control);
    // Presses on the first point, passes through the others a frame each, lets go on the last.
    void DragThrough(const std::vector<std::pair<int, int>>& points);
    // Text as a keyboard layout types it (Windows-1252 bytes), a frame per character.
    void Type(const std::string& cp1252);
    // A key tapped: down in one frame, up in the next (an SDL scan code).
    void Tap(int scancode);
    // The window's close button.
    void CloseWindow();
    // Anything else a frame of the plan should do (the test's own switches, say).
    void Do(std::function<void()> step) { Then(std::move(step)); }
    // Forgets every planned step.
    void Forget() { _plan.clear(); }

    bool Busy() const { return !_plan.empty(); }
    std::uint64_t Frames() const { return _frames; }
    bool Stuck() const { return _stuck; }

private:
    void Then(std::function<void()> step) { _plan.push_back(std::move(step)); }
    // Mixes the game's offline sound output for that much game time.
    void HearFor(std::uint32_t ms);

    ManualClock& _clock;
    std::uint64_t _frame_limit;
    std::uint64_t _frames = 0;
    bool _stuck = false;
    std::deque<std::function<void()>> _plan;
    plat::MessagePump* _previous;
    // Sample frames times 1000 owed to the sound output, and the buffer they are mixed into.
    std::uint64_t _audio_due = 0;
    std::vector<std::int16_t> _mix;
};

// The dialog's control of that id when it is on screen and can be clicked; null otherwise.
const CBaseControl* ClickableControl(const CBaseDialog& dialog, const std::string& id);
// Whether the dialog is fully shown and takes input.
bool TakesInput(const CBaseDialog& dialog);

// The best chain on the level on screen, as a player sees it: one colour through orthogonal neighbours,
// taking the most puzzle layers, then the most balls; empty when the field has none or is still moving.
std::vector<int> FindChain();
