#include "Platform/plat_input.h"

#include <SDL.h>

namespace plat
{

void KeyTable::OnKey(int code, bool down)
{
    if (code <= 0 || code >= 256)
        return;
    _held[code] = down;
    if (down)
        _latched[code] = true;
}

void KeyTable::Read(std::uint8_t out[256])
{
    for (int i = 0; i < 256; ++i)
    {
        out[i] = (_held[i] || _latched[i]) ? 0x80 : 0;
        _latched[i] = false;
    }
}

void KeyTable::ReleaseAll()
{
    _held.fill(false);
}

KeyTable& Keys()
{
    static KeyTable table;
    return table;
}

void MouseTable::OnMove(int x, int y)
{
    if (x != _x || y != _y)
        _moved = true;
    _x = x;
    _y = y;
}

void MouseTable::OnButton(int button, bool down)
{
    if (button < 0 || button >= 3)
        return;
    _held[static_cast<size_t>(button)] = down;
    if (down)
        _latched[static_cast<size_t>(button)] = true;
}

void MouseTable::OnWheel(int notches)
{
    _wheel += notches;
}

void MouseTable::OnInside(bool inside)
{
    _inside = inside;
}

void MouseTable::Read(Reading& reading)
{
    reading.x = _x;
    reading.y = _y;
    reading.inside = _inside;
    reading.moved = _moved;
    for (size_t i = 0; i < 3; ++i)
    {
        reading.buttons[i] = (_held[i] || _latched[i]) ? 0x80 : 0;
        _latched[i] = false;
    }
    reading.wheel = _wheel;
    _wheel = 0;
    _moved = false;
}

void MouseTable::ReleaseAll()
{
    _held.fill(false);
}

MouseTable& Mouse()
{
    static MouseTable table;
    return table;
}

void TextTable::OnText(const char* utf8)
{
    if (utf8)
        _pending += Utf8ToCp1252(utf8);
}

void TextTable::OnControl(char c)
{
    _pending += c;
}

std::string TextTable::Read()
{
    std::string text;
    text.swap(_pending);
    return text;
}

TextTable& Text()
{
    static TextTable table;
    return table;
}

namespace
{
// The code points of 0x80..0x9F in Windows-1252; 0 where the code page has no character.
const std::uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

unsigned Cp1252CodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80];
    return byte;
}

std::string Utf8ToCp1252(const std::string& utf8)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size())
    {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = 0;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, len = 2;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, len = 3;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, len = 4;
        else
        {
            ++i; // a stray byte: skip it
            continue;
        }
        if (i + len > utf8.size())
            break;
        bool valid = true;
        for (size_t k = 1; k < len; ++k)
        {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += valid ? len : 1;
        if (!valid)
            continue;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        {
            out += static_cast<char>(cp);
            continue;
        }
        for (int k = 0; k < 32; ++k)
        {
            if (kCp1252High[k] == cp)
            {
                out += static_cast<char>(0x80 + k);
                break;
            }
        }
    }
    return out;
}

namespace
{

struct KeyPair
{
    SDL_Scancode scancode;
    int key;
};

// PC scan code set 1, with the extended keys at 0x80 + their second byte.
const KeyPair kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_SYSREQ, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_SLEEP, 0xDF},
};

struct VirtualKeyTable
{
    std::array<std::uint8_t, 256> vk{};

    VirtualKeyTable()
    {
        auto set = [this](int key, int code) { vk[key] = static_cast<std::uint8_t>(code); };
        set(0x01, 27); // Escape
        const char digits[] = "1234567890";
        for (int i = 0; i < 10; ++i)
            set(0x02 + i, digits[i]);
        set(0x0C, 189); // minus
        set(0x0D, 187); // equals / plus
        set(0x0E, 8);   // Backspace
        set(0x0F, 9);   // Tab
        const char row1[] = "QWERTYUIOP";
        for (int i = 0; i < 10; ++i)
            set(0x10 + i, row1[i]);
        set(0x1A, 219);
        set(0x1B, 221);
        set(0x1C, 13); // Return
        set(0x1D, 17); // Control
        const char row2[] = "ASDFGHJKL";
        for (int i = 0; i < 9; ++i)
            set(0x1E + i, row2[i]);
        set(0x27, 186);
        set(0x28, 222);
        set(0x29, 192);
        set(0x2A, 16); // Shift
        set(0x2B, 220);
        const char row3[] = "ZXCVBNM";
        for (int i = 0; i < 7; ++i)
            set(0x2C + i, row3[i]);
        set(0x33, 188);
        set(0x34, 190);
        set(0x35, 191);
        set(0x36, 16);  // right Shift
        set(0x37, 106); // keypad *
        set(0x38, 18);  // Alt
        set(0x39, 32);  // Space
        set(0x3A, 20);  // Caps Lock
        for (int i = 0; i < 10; ++i)
            set(0x3B + i, 112 + i); // F1..F10
        set(0x45, 144);             // Num Lock
        set(0x46, 145);             // Scroll Lock
        set(0x47, 103);
        set(0x48, 104);
        set(0x49, 105);
        set(0x4A, 109);
        set(0x4B, 100);
        set(0x4C, 101);
        set(0x4D, 102);
        set(0x4E, 107);
        set(0x4F, 97);
        set(0x50, 98);
        set(0x51, 99);
        set(0x52, 96);
        set(0x53, 110);
        set(0x56, 226); // the key beside left Shift
        set(0x57, 122); // F11
        set(0x58, 123); // F12
        set(0x64, 124); // F13
        set(0x65, 125);
        set(0x66, 126);
        set(0x8D, 146); // keypad =
        set(0x9C, 13);  // keypad Enter
        set(0x9D, 17);  // right Control
        set(0xB5, 111); // keypad /
        set(0xB7, 44);  // SysRq / Print Screen
        set(0xB8, 18);  // right Alt
        set(0xC5, 19);  // Pause
        set(0xC7, 36);  // Home
        set(0xC8, 38);  // Up
        set(0xC9, 33);  // Page Up
        set(0xCB, 37);  // Left
        set(0xCD, 39);  // Right
        set(0xCF, 35);  // End
        set(0xD0, 40);  // Down
        set(0xD1, 34);  // Page Down
        set(0xD2, 45);  // Insert
        set(0xD3, 46);  // Delete
        set(0xDB, 91);  // left system key
        set(0xDC, 92);  // right system key
        set(0xDD, 93);  // menu key
        set(0xDF, 95);  // Sleep
    }
};

} // namespace

int ScancodeToKey(int sdlScancode)
{
    for (const KeyPair& pair : kScancodeKeys)
        if (pair.scancode == sdlScancode)
            return pair.key;
    return 0;
}

int KeyToVirtualKey(int key)
{
    static const VirtualKeyTable table;
    if (key < 0 || key >= 256)
        return 0;
    return table.vk[static_cast<size_t>(key)];
}

} // namespace plat
