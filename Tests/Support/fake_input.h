#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Engine/engine_input.h"
#include "Support/scoped_global.h"

// A mouse the test moves and clicks by hand, one tick at a time; it remembers where the game put it.
class FakeMouse : public IMouse
{
public:
    int x = 0;
    int y = 0;
    bool left = false;
    bool left_pressed = false;              // the left button went down this tick
    bool right_pressed = false;             // the right button went down this tick
    bool right = false;                     // the right button is held
    int wheel = 0;                          // the wheel movement the game reads this tick
    bool inside = true;                     // the cursor is over the window
    std::vector<std::pair<int, int>> warps; // every SetPos, in order
    std::set<std::string> known_cursors;    // the cursors SetCursor finds; none unless the test names them
    std::string cursor;                     // the last cursor found

    void MoveTo(int px, int py)
    {
        x = px;
        y = py;
    }

    void Update() override {}
    void ClearTransitions() override {}
    void SetPos(int px, int py) override
    {
        warps.emplace_back(px, py);
        MoveTo(px, py);
    }
    void SetMargin(int) override {}
    int GetX() const override { return x; }
    int GetY() const override { return y; }
    int GetWheelTotal() const override { return 0; }
    int GetDX() const override { return 0; }
    int GetDY() const override { return 0; }
    int GetWheelDelta() const override { return wheel; }
    bool HasMoved() const override { return false; }
    void SetSensitivity(int) override {}
    int GetSensitivity() const override { return 15; }
    void ResetButtons() override { left = false; }
    void SetSwapButtons(bool) override {}
    bool IsDown(EMouseButton button) const override
    {
        return (button == mbLeft && left) || (button == mbRight && right);
    }
    bool IsPressed(EMouseButton button) const override
    {
        return (button == mbRight && right_pressed) || (button == mbLeft && left_pressed);
    }
    bool IsReleased(EMouseButton) const override { return false; }
    bool AnyDown() const override { return left; }
    bool AnyPressed() const override { return left_pressed || right_pressed; }
    bool IsDoubleClicked(EMouseButton) const override { return false; }
    bool SetCursor(const char* name) override
    {
        if (!known_cursors.count(name))
            return false;
        cursor = name;
        return true;
    }
    void UseSoftwareCursor(bool) override {}
    void ShowCursor(bool) override {}
    bool IsInsideWindow() const override { return inside; }
    void DrawCursor() override {}
    void ApplySystemCursor() override {}
};

// A keyboard the test presses by hand: keys held down, the keys pressed this tick (by scan code) and the
// bytes typed this tick. EndTick forgets what happened "this tick".
class FakeKeyboard : public IKeyboard
{
public:
    std::set<int> down;
    std::vector<int> pressed;
    std::string typed;

    // A key going down this tick, with the character it types (0 for none).
    void Tap(int key, char c = 0)
    {
        down.insert(key);
        pressed.push_back(key);
        if (c)
            typed.push_back(c);
    }
    void EndTick()
    {
        pressed.clear();
        typed.clear();
    }

    void Update() override {}
    void Reset() override { down.clear(); }
    bool IsDown(int key) const override { return down.count(key) != 0; }
    bool IsPressed(int key) const override
    {
        for (int k : pressed)
            if (k == key)
                return true;
        return false;
    }
    bool IsUp(int key) const override { return !IsDown(key); }
    bool IsReleased(int) const override { return false; }
    bool AnyDown() const override { return !down.empty(); }
    bool AnyPressed() const override { return !pressed.empty(); }
    int GetPressedKeys(int* keys, int capacity) const override
    {
        int n = 0;
        for (int k : pressed)
            if (keys && n < std::min(capacity, 10))
                keys[n++] = k;
        return n;
    }
    int GetTypedChars(int* chars, bool& shift, int capacity) const override
    {
        if (!chars || capacity <= 0)
            return 0;
        shift = IsDown(kcLeftShift) || IsDown(kcRightShift);
        int n = 0;
        for (char c : typed)
            if (n < std::min(capacity, 10))
                chars[n++] = static_cast<signed char>(c);
        return n;
    }
};

// Publishes a fake mouse and keyboard for the test's life.
class FakeInput
{
public:
    FakeInput() : _mouseGuard(g_Mouse, &mouse), _keyboardGuard(g_Keyboard, &keyboard) {}

    FakeMouse mouse;
    FakeKeyboard keyboard;

private:
    ScopedGlobal<IMouse> _mouseGuard;
    ScopedGlobal<IKeyboard> _keyboardGuard;
};
