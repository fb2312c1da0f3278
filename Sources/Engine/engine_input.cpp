#include "Engine/engine_input.h"

#include <cstddef>
#include <cstdint>

#include "Platform/plat_input.h"

IMouse* g_Mouse = nullptr;
IKeyboard* g_Keyboard = nullptr;

EKeyState NextKeyState(EKeyState old, bool down)
{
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
    plat::Keys().Read(state);
    for (std::size_t i = 0; i < _keys.size(); ++i)
        _keys[i] = NextKeyState(_keys[i], (state[i] & 0x80) != 0);
}

void CKeyboard::Reset()
{
    _keys.fill(ksUp);
}

bool CKeyboard::Test(int key, int mask) const
{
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
    shift = IsDown(42) || IsDown(54);
    return 0; // typed text arrives with the text input of the input devices
}

void CMouse::ClearTransitions()
{
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (_buttons[i] == ksPressed)
            _buttons[i] = ksDown;
        else if (_buttons[i] == ksReleased)
            _buttons[i] = ksUp;
    }
}

void CMouse::SetPos(int x, int y)
{
    _x = x;
    _y = y;
    _dx = _dy = 0;
    _moved = false;
}

int CMouse::State(EMouseButton button) const
{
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
