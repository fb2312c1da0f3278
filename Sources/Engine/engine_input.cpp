/*
 * Implements the keyboard and mouse over the platform's input tables and hooks them into the
 * engine's tick. Each Update reads the raw state and passes every key and button through
 * NextKeyState, so a press or release lasts exactly one tick. The mouse also clamps its position,
 * scales it by the sensitivity and scales the wheel. The tick reaches the devices only through
 * g_Mouse and g_Keyboard, so it reads whatever is published at that moment. The cursor object is
 * built on the first cursor call and then follows the position on every move.
 */
#include "Engine/engine_input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Engine/engine_core.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_input.h"

// Null until start-up; every tick callback below checks for null, so ticks before that skip input.
IMouse* g_Mouse = nullptr;
IKeyboard* g_Keyboard = nullptr;
IJoystick* g_Joystick = nullptr;

namespace
{
const CDik2Vk g_dik2vkTable;

// The engine's tick reads whichever devices are published now, the start-up's or a test's stand-ins.
void ReadPublishedDevices()
{
    if (g_Mouse)
        g_Mouse->Update();
    if (g_Keyboard)
        g_Keyboard->Update();
}

void DrawPublishedCursor()
{
    if (g_Mouse)
        g_Mouse->DrawCursor();
}

bool ScreenshotKeyPressed()
{
    return g_Keyboard && g_Keyboard->IsPressed(kcSysRq);
}

bool FullscreenKeysPressed()
{
    return g_Keyboard && g_Keyboard->IsPressed(kcReturn) &&
           (g_Keyboard->IsDown(kcLeftAlt) || g_Keyboard->IsDown(kcRightAlt));
}

// Installed with the devices' globals themselves: it only stores four pointers, and every engine tick from
// the first one on hears the devices.
const bool g_tickInputInstalled = []
{
    SetTickInput(TickInput{&ReadPublishedDevices, &DrawPublishedCursor, &ScreenshotKeyPressed,
                           &FullscreenKeysPressed});
    // The bool exists only so that the lambda runs during static initialization, before any tick.
    return true;
}();
} // namespace

// The key table holds no state, so it is there from the start.
const CDik2Vk* g_Dik2Vk = &g_dik2vkTable;

int CDik2Vk::operator[](unsigned key) const
{
    // The argument is unsigned, so a negative number passed in becomes huge and also yields 0.
    return key >= 256 ? 0 : plat::KeyToVirtualKey(static_cast<int>(key));
}

EKeyState NextKeyState(EKeyState old, bool down)
{
    // Trace: up then down gives pressed, pressed then still down gives held, held then up gives
    // released, released then still up gives up.
    if (down)
        return (old == ksUp || old == ksReleased) ? ksPressed : ksDown;
    return (old == ksDown || old == ksPressed) ? ksReleased : ksUp;
}

CKeyboard::CKeyboard()
{
    _keys.fill(ksUp);
}

void CKeyboard::Update()
{
    std::uint8_t state[256];
    // The platform fills all 256 entries; the high bit (0x80) of an entry means the key is down.
    plat::Keys().Read(state);
    for (std::size_t i = 0; i < _keys.size(); ++i)
        _keys[i] = NextKeyState(_keys[i], (state[i] & 0x80) != 0);
    // Replaced each tick, not appended to, so GetTypedChars sees only this tick's text.
    _typed = plat::Text().Read();
}

void CKeyboard::Reset()
{
    // Sets ksUp directly, skipping ksReleased, so no release is reported.
    _keys.fill(ksUp);
}

bool CKeyboard::Test(int key, int mask) const
{
    // The range check comes before indexing the 256-entry array.
    if (key < 0 || key >= 256)
        return false;
    return (_keys[static_cast<std::size_t>(key)] & mask) != 0;
}

bool CKeyboard::IsDown(int key) const
{
    return Test(key, ksDown | ksPressed);
}

bool CKeyboard::IsPressed(int key) const
{
    return Test(key, ksPressed);
}

bool CKeyboard::IsUp(int key) const
{
    return Test(key, ksUp | ksReleased);
}

bool CKeyboard::IsReleased(int key) const
{
    return Test(key, ksReleased);
}

bool CKeyboard::AnyDown() const
{
    for (EKeyState s : _keys)
        if (s & (ksDown | ksPressed))
            return true;
    return false;
}

bool CKeyboard::AnyPressed() const
{
    for (EKeyState s : _keys)
        if (s & ksPressed)
            return true;
    return false;
}

int CKeyboard::GetPressedKeys(int* keys, int capacity) const
{
    if (!keys || capacity <= 0)
        return 0;
    // Ten at most, whatever the capacity.
    int limit = capacity < 10 ? capacity : 10;
    int count = 0;
    for (int i = 0; i < 256 && count < limit; ++i)
        if (_keys[static_cast<std::size_t>(i)] == ksPressed)
            keys[count++] = i;
    return count;
}

int CKeyboard::GetTypedChars(int* chars, bool& shift, int capacity) const
{
    if (!chars || capacity <= 0)
        return 0;
    int limit = capacity < 10 ? capacity : 10;
    int count = 0;
    for (char c : _typed)
    {
        if (count >= limit)
            break;
        chars[count++] = static_cast<signed char>(c); // bytes above 127 come out negative
    }
    shift = IsDown(kcLeftShift) || IsDown(kcRightShift);
    return count;
}

void CMouse::ClearTransitions()
{
    // Index 3 is never written by Update and stays ksUp.
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (_buttons[i] == ksPressed)
            _buttons[i] = ksDown;
        else if (_buttons[i] == ksReleased)
            _buttons[i] = ksUp;
    }
}

CMouse::CMouse() = default;
CMouse::~CMouse() = default;

CCursor& CMouse::Cursor()
{
    if (!_cursor)
    {
        // Takes the current position at once, so the first drawing appears under the pointer.
        _cursor = std::make_unique<CCursor>();
        _cursor->MoveTo(_x, _y, _inside);
    }
    return *_cursor;
}

bool CMouse::SetCursor(const char* name)
{
    return Cursor().Select(name ? name : "");
}

void CMouse::UseSoftwareCursor(bool use)
{
    Cursor().SetSoftware(use);
}

void CMouse::ShowCursor(bool show)
{
    Cursor().SetShown(show);
}

void CMouse::DrawCursor()
{
    if (_cursor)
        _cursor->Draw();
}

void CMouse::ApplySystemCursor()
{
    if (_cursor)
        _cursor->ApplySystemCursor();
}

bool CMouse::IsFullscreen() const
{
    return g_Engine && g_Engine->IsFullscreen();
}

void CMouse::MoveTo(float x, float y)
{
    // Without an engine, an 800 by 600 screen is assumed.
    int w = g_Engine ? g_Engine->GetScreenWidth() : 800;
    int h = g_Engine ? g_Engine->GetScreenHeight() : 600;
    // With a margin of 10 and a width of 800, x = 815 becomes 810. The floor makes -0.5 become -1,
    // not 0.
    _fx = std::clamp(x, static_cast<float>(-_margin), static_cast<float>(w + _margin));
    _fy = std::clamp(y, static_cast<float>(-_margin), static_cast<float>(h + _margin));
    _x = static_cast<int>(std::floor(_fx));
    _y = static_cast<int>(std::floor(_fy));
}

void CMouse::Update()
{
    plat::MouseTable::Reading r;
    plat::Mouse().Read(r);
    int oldX = _x;
    int oldY = _y;
    bool fullscreen = IsFullscreen();
    if (fullscreen || r.inside)
    {
        // A pointer that comes back jumps straight to the reading, so the path it took outside is
        // not scaled.
        bool cameBack = !_inside;
        _inside = true;
        if (cameBack || _sensitivity == kDefaultSensitivity)
            MoveTo(static_cast<float>(r.x), static_cast<float>(r.y));
        else if (r.moved)
        {
            // Example: a sensitivity of 30 gives a gain of 2. With _x = 100 and a reading of 105,
            // _fx becomes about 110. The desktop pointer is then warped to 110, so the next
            // reading is measured from there.
            float gain = static_cast<float>(_sensitivity) / kDefaultSensitivity;
            MoveTo(_fx + (r.x - _x) * gain, _fy + (r.y - _y) * gain);
            if ((_x != r.x || _y != r.y) && g_Engine && g_Engine->GetDevice())
                g_Engine->GetDevice()->WarpPointer(_x, _y);
            plat::Mouse().OnMove(_x, _y);
        }
    }
    else
        _inside = false; // the position stays where the pointer left the window
    // Measured between whole positions, so a jump back into the window counts as movement.
    _dx = _x - oldX;
    _dy = _y - oldY;
    _moved = _dx != 0 || _dy != 0;
    if (_cursor)
        _cursor->MoveTo(_x, _y, _inside);

    // With the default factor of 10, one notch (r.wheel = 1) gives 120; the integer division drops
    // fractions for other factors.
    _wheelDelta = _wheelFactor * (r.wheel * 120) / 10;
    _wheelTotal += _wheelDelta;
    for (std::size_t i = 0; i < 3; ++i)
        _buttons[i] = NextKeyState(_buttons[i], (r.buttons[i] & 0x80) != 0);
}

void CMouse::SetPos(int x, int y)
{
    int w = g_Engine ? g_Engine->GetScreenWidth() : 800;
    int h = g_Engine ? g_Engine->GetScreenHeight() : 600;
    bool fullscreen = IsFullscreen();
    // In windowed mode the desktop pointer goes to the requested point, unclamped. In full screen
    // it goes to the clamped game position. Inside is judged on the requested point, edges
    // included.
    MoveTo(static_cast<float>(x), static_cast<float>(y));
    _dx = _dy = 0;
    _moved = false;
    _inside = fullscreen || (x >= 0 && x <= w && y >= 0 && y <= h);
    int px = fullscreen ? _x : x;
    int py = fullscreen ? _y : y;
    if (g_Engine && g_Engine->GetDevice())
        g_Engine->GetDevice()->WarpPointer(px, py);
    plat::Mouse().OnMove(px, py);
    if (_cursor)
        _cursor->MoveTo(_x, _y, _inside);
}

int CMouse::State(EMouseButton button) const
{
    // An unknown button reads index 3, which stays ksUp, so IsDown, IsPressed and IsReleased all
    // answer false. Swapping maps left to the physical index 1.
    std::size_t index = 3;
    if (button == mbLeft)
        index = _swap ? 1 : 0;
    else if (button == mbRight)
        index = _swap ? 0 : 1;
    else if (button == mbMiddle)
        index = 2;
    return _buttons[index];
}

bool CMouse::AnyDown() const
{
    // Checks physical buttons, so swapping does not change the answer.
    for (std::size_t i = 0; i < 3; ++i)
        if (_buttons[i] & (ksDown | ksPressed))
            return true;
    return false;
}

bool CMouse::AnyPressed() const
{
    for (std::size_t i = 0; i < 3; ++i)
        if (_buttons[i] & ksPressed)
            return true;
    return false;
}
