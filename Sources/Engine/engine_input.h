#pragma once

#include <array>
#include <memory>
#include <string>

#include "Engine/engine_cursor.h"
#include "Platform/plat_keys.h"
#include "Engine/ulk.h"

// State of a key or mouse button as seen by one tick.
enum EKeyState
{
    ksUp = 1,
    ksReleased = 2, // released this tick
    ksDown = 4,     // held
    ksPressed = 8   // pressed this tick
};

enum EMouseButton
{
    mbLeft = 0,
    mbRight = 1,
    mbMiddle = 2
};

// The state that follows `old` when the device reports the key down or up: pressed and released each last
// exactly one tick.
EKeyState NextKeyState(EKeyState old, bool down);

// The mouse, read once per tick by the engine core. Positions are in game coordinates; "this tick" means
// since the last Update. The pointer needs no device of its own: with no window it stays where it was put.
// The cursors come from "Settings\Mouse.xml", read by the first cursor call, which throws when the file
// holds no usable cursor.
class IMouse
{
public:
    // Takes the pointer's position, buttons and wheel that arrived since the last call.
    virtual void Update() = 0;
    // Turns this tick's presses into holds and releases into ups, so no one sees a click twice.
    virtual void ClearTransitions() = 0;
    // Puts the pointer on a game point and the desktop's pointer under it; no movement is counted.
    virtual void SetPos(int x, int y) = 0;
    // How far past the window's edges the position may go; a negative margin counts as 0.
    virtual void SetMargin(int pixels) = 0;
    // The position across, within the window widened by the margin.
    virtual int GetX() const = 0;
    // The position down, within the window widened by the margin.
    virtual int GetY() const = 0;
    // The wheel's movement summed since the start, in the units of GetWheelDelta.
    virtual int GetWheelTotal() const = 0;
    // The movement across during this tick; 0 after SetPos.
    virtual int GetDX() const = 0;
    // The movement down during this tick; 0 after SetPos.
    virtual int GetDY() const = 0;
    // The wheel's movement during this tick, 120 a notch, away from the player positive.
    virtual int GetWheelDelta() const = 0;
    // Whether the position changed during this tick.
    virtual bool HasMoved() const = 0;
    // How far the pointer travels against the desktop's (15 for the same); 0 or less counts as 1.
    virtual void SetSensitivity(int value) = 0;
    // The sensitivity in force, 1 at the least.
    virtual int GetSensitivity() const = 0;
    // Lets every button go without a release.
    virtual void ResetButtons() = 0;
    // Swaps left and right for a left-handed player; the middle button stays.
    virtual void SetSwapButtons(bool swap) = 0;
    // Held now or pressed this tick; false for a button the mouse does not have.
    virtual bool IsDown(EMouseButton button) const = 0;
    // Pressed this tick; false for a button the mouse does not have.
    virtual bool IsPressed(EMouseButton button) const = 0;
    // Released this tick; false for a button the mouse does not have.
    virtual bool IsReleased(EMouseButton button) const = 0;
    // Any button held now or pressed this tick.
    virtual bool AnyDown() const = 0;
    // Any button pressed this tick.
    virtual bool AnyPressed() const = 0;
    // Whether this tick's press completes a double click; the game does not use them, so always false.
    virtual bool IsDoubleClicked(EMouseButton button) const = 0;
    // Selects a cursor by name; false (logged, cursor unchanged) for a name the file does not hold.
    virtual bool SetCursor(const char* name) = 0;
    // The game draws the cursor's picture even where the desktop has a pointer of that shape.
    virtual void UseSoftwareCursor(bool use) = 0;
    // Shows or hides the cursor, the game's picture and the desktop's pointer alike.
    virtual void ShowCursor(bool show) = 0;
    // Whether the pointer is over the window; always true in full screen.
    virtual bool IsInsideWindow() const = 0;
    // Draws the picture cursor; nothing where the desktop's pointer shows, while hidden or before any cursor.
    virtual void DrawCursor() = 0;
    // Sets the desktop's pointer to match the cursor again; nothing before the first cursor call.
    virtual void ApplySystemCursor() = 0;

protected:
    virtual ~IMouse() = default;
};

// The keyboard: 256 keys by key number (EKeyCode), read once per tick by the engine core; "this tick" means
// since the last Update. A number outside 0..255 is never down, pressed, up or released.
class IKeyboard
{
public:
    // Takes the keys and the typed text that arrived since the last call.
    virtual void Update() = 0;
    // Lets every key go without a release.
    virtual void Reset() = 0;
    // Held now or pressed this tick.
    virtual bool IsDown(int key) const = 0;
    // Pressed this tick.
    virtual bool IsPressed(int key) const = 0;
    // Not held now, or released this tick.
    virtual bool IsUp(int key) const = 0;
    // Released this tick.
    virtual bool IsReleased(int key) const = 0;
    // Any key held now or pressed this tick.
    virtual bool AnyDown() const = 0;
    // Any key pressed this tick.
    virtual bool AnyPressed() const = 0;
    // Writes the keys pressed this tick, lowest number first, ten at most; the count, 0 without room.
    virtual int GetPressedKeys(int* keys, int capacity) const = 0;
    // Writes this tick's typed bytes (above 127 negative), ten at most, and the Shift state; 0 without room.
    virtual int GetTypedChars(int* chars, bool& shift, int capacity) const = 0;

protected:
    virtual ~IKeyboard() = default;
};

// The keyboard over the platform's key table.
class CKeyboard : public IKeyboard, ulk::noncopyable
{
public:
    CKeyboard();

    void Update() override;
    void Reset() override;
    bool IsDown(int key) const override;
    bool IsPressed(int key) const override;
    bool IsUp(int key) const override;
    bool IsReleased(int key) const override;
    bool AnyDown() const override;
    bool AnyPressed() const override;
    int GetPressedKeys(int* keys, int capacity) const override;
    int GetTypedChars(int* chars, bool& shift, int capacity) const override;

private:
    bool Test(int key, int mask) const;

    std::array<EKeyState, 256> _keys;
    std::string _typed; // bytes typed during the last tick
};

// The mouse. The game's pointer is the desktop's pointer, read in game coordinates once per tick, so a
// pointer moved or clicked by the desktop lands on the game point under it. The sensitivity setting
// scales the pointer's travel against the default of 15: at the default the two agree exactly; at any other
// setting each tick's movement is scaled and the desktop pointer is moved onto the result, so they still
// agree. While the pointer is outside the window (windowed mode) the position stays where it left and
// follows the pointer again when it comes back.
class CMouse : public IMouse, ulk::noncopyable
{
public:
    static constexpr int kDefaultSensitivity = 15;

    void Update() override;
    void ClearTransitions() override;
    void SetPos(int x, int y) override;
    void SetMargin(int pixels) override { _margin = pixels > 0 ? pixels : 0; }
    int GetX() const override { return _x; }
    int GetY() const override { return _y; }
    int GetWheelTotal() const override { return _wheelTotal; }
    int GetDX() const override { return _dx; }
    int GetDY() const override { return _dy; }
    int GetWheelDelta() const override { return _wheelDelta; }
    bool HasMoved() const override { return _moved; }
    void SetSensitivity(int value) override { _sensitivity = value <= 0 ? 1 : value; }
    int GetSensitivity() const override { return _sensitivity; }
    void ResetButtons() override { _buttons.fill(ksUp); }
    void SetSwapButtons(bool swap) override { _swap = swap; }
    bool IsDown(EMouseButton button) const override { return State(button) & (ksDown | ksPressed); }
    bool IsPressed(EMouseButton button) const override { return State(button) & ksPressed; }
    bool IsReleased(EMouseButton button) const override { return State(button) & ksReleased; }
    bool AnyDown() const override;
    bool AnyPressed() const override;
    bool IsDoubleClicked(EMouseButton) const override { return false; }
    bool SetCursor(const char* name) override;
    void UseSoftwareCursor(bool use) override;
    void ShowCursor(bool show) override;
    bool IsInsideWindow() const override { return _inside; }
    void DrawCursor() override;
    void ApplySystemCursor() override;

    CMouse();
    ~CMouse() override;
    // The cursors of "Mouse.xml", read on the first cursor call.
    CCursor& Cursor();

private:
    int State(EMouseButton button) const;
    bool IsFullscreen() const;
    // Moves the game position, clamped to the window widened by the margin.
    void MoveTo(float x, float y);

    std::array<EKeyState, 4> _buttons{ksUp, ksUp, ksUp, ksUp};
    bool _swap = false;
    int _x = 0;
    int _y = 0;
    int _wheelTotal = 0;
    int _margin = 0;
    bool _inside = true;
    int _dx = 0;
    int _dy = 0;
    int _wheelDelta = 0;
    bool _moved = false;
    int _sensitivity = kDefaultSensitivity;
    int _wheelFactor = 10;
    // The scaled position with its fraction, so slow movements at a low setting still add up.
    float _fx = 0.0f;
    float _fy = 0.0f;
    std::unique_ptr<CCursor> _cursor;
};

// The joystick. Nothing reads a game controller, so it answers every question as if none were attached.
class IJoystick
{
public:
    // Takes the stick's state once per tick; nothing without a stick.
    virtual void Update() = 0;
    // Lets every button go without a release.
    virtual void Reset() = 0;
    // The range the axes report positions in; nothing without a stick.
    virtual void SetRange(int low, int high) = 0;
    // The stick's position across; 0 without a stick.
    virtual int GetX() const = 0;
    // The stick's position down; 0 without a stick.
    virtual int GetY() const = 0;
    // The change across during this tick; 0 without a stick.
    virtual int GetDX() const = 0;
    // The change down during this tick; 0 without a stick.
    virtual int GetDY() const = 0;
    // Whether a stick is attached.
    virtual bool IsPresent() const = 0;
    // Held now or pressed this tick; false without a stick or for a button it does not have.
    virtual bool IsDown(int button) const = 0;
    // Pressed this tick; false without a stick or for a button it does not have.
    virtual bool IsPressed(int button) const = 0;
    // Released this tick; false without a stick or for a button it does not have.
    virtual bool IsReleased(int button) const = 0;

protected:
    virtual ~IJoystick() = default;
};

class CJoystick : public IJoystick, ulk::noncopyable
{
public:
    void Update() override {}
    void Reset() override { _buttons.fill(ksUp); }
    void SetRange(int, int) override {}
    int GetX() const override { return 0; }
    int GetY() const override { return 0; }
    int GetDX() const override { return 0; }
    int GetDY() const override { return 0; }
    bool IsPresent() const override { return false; }
    bool IsDown(int) const override { return false; }
    bool IsPressed(int) const override { return false; }
    bool IsReleased(int) const override { return false; }

private:
    std::array<EKeyState, 10> _buttons{ksUp, ksUp, ksUp, ksUp, ksUp, ksUp, ksUp, ksUp, ksUp, ksUp};
};

// Key numbers to the virtual-key numbers of the same keys on a US keyboard (0 for 256 or more).
class CDik2Vk
{
public:
    int operator[](unsigned key) const;
};

// Set by the start-up code; nullptr until the input devices exist.
extern IMouse* g_Mouse;
extern IKeyboard* g_Keyboard;
extern IJoystick* g_Joystick;
extern const CDik2Vk* g_Dik2Vk;
