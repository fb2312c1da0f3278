#include "Platform/plat_input.h"

#include "Platform/plat_keys.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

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

namespace
{

// The Windows-1252 byte of a code point; -1 where the code page has no such character.
int Cp1252Byte(std::uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == cp)
            return 0x80 + k;
    return -1;
}

// The accented letters of the code page that a desktop may send as a letter followed by its accent (a
// combining mark): each mark with the letters it goes on and what each pair makes.
struct Composition
{
    std::uint32_t mark;
    const char* bases;
    std::uint16_t composed[12];
};
const Composition kCompositions[] = {
    {0x0300, "AEIOUaeiou", {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9}},
    {0x0301, "AEIOUYaeiouy", {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD}},
    {0x0302, "AEIOUaeiou", {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB}},
    {0x0303, "ANOano", {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5}},
    {0x0308, "AEIOUYaeiouy", {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0x178, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF}},
    {0x030A, "Aa", {0xC5, 0xE5}},
    {0x030C, "SZsz", {0x160, 0x17D, 0x161, 0x17E}},
    {0x0327, "Cc", {0xC7, 0xE7}},
};

// The code point of a letter with a combining mark on it; 0 when the code page has no such letter.
std::uint32_t Compose(std::uint32_t base, std::uint32_t mark)
{
    for (const Composition& row : kCompositions)
        for (int k = 0; row.mark == mark && row.bases[k] != '\0'; ++k)
            if (static_cast<unsigned char>(row.bases[k]) == base)
                return row.composed[k];
    return 0;
}

// The character that starts at `i`: its length and code point, or false for bytes that are no UTF-8. A
// sequence whose bytes are whole but whose value UTF-8 forbids (a longer form of a shorter character, a
// surrogate, past U+10FFFF) is refused whole; any other broken sequence gives up its first byte alone, as
// what follows may start a character again.
bool DecodeUtf8(const std::string& utf8, size_t i, std::uint32_t& cp, size_t& len)
{
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t lowest = 0;
    len = 1;
    if (c < 0x80)
    {
        cp = c;
        return true;
    }
    if ((c & 0xE0) == 0xC0)
        cp = c & 0x1F, len = 2, lowest = 0x80;
    else if ((c & 0xF0) == 0xE0)
        cp = c & 0x0F, len = 3, lowest = 0x800;
    else if ((c & 0xF8) == 0xF0)
        cp = c & 0x07, len = 4, lowest = 0x10000;
    else
        return len = 1, false; // a stray byte
    if (i + len > utf8.size())
        return len = 1, false;
    for (size_t k = 1; k < len; ++k)
    {
        const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
        if ((cc & 0xC0) != 0x80)
            return len = 1, false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    return cp >= lowest && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Walks UTF-8 text a character at a time: `take` gets each character's bytes, its code point (-1 for bytes
// that are no UTF-8) and its Windows-1252 byte (-1 for a character outside the code page or bytes that are no
// UTF-8); it returns false to stop the walk. A letter followed by an accent that the code page holds as one
// letter is taken as that letter.
template <typename Take> void WalkUtf8AsCp1252(const std::string& utf8, Take&& take)
{
    size_t i = 0;
    while (i < utf8.size())
    {
        std::uint32_t cp = 0;
        size_t len = 1;
        const bool valid = DecodeUtf8(utf8, i, cp, len);
        std::uint32_t mark = 0;
        size_t markLen = 0;
        if (valid && i + len < utf8.size() && DecodeUtf8(utf8, i + len, mark, markLen))
            if (const std::uint32_t composed = Compose(cp, mark))
                cp = composed, len += markLen;
        if (!take(utf8.substr(i, len), valid ? static_cast<long>(cp) : -1L, valid ? Cp1252Byte(cp) : -1))
            return;
        i += len;
    }
}

// A refused character as a message can show it: its code point, or the bytes that are no UTF-8 escaped.
std::string NameCharacter(const std::string& bytes, long cp)
{
    char text[24];
    if (cp >= 0)
    {
        std::snprintf(text, sizeof(text), "U+%04lX", static_cast<unsigned long>(cp));
        return text;
    }
    std::string named;
    for (const char byte : bytes)
    {
        std::snprintf(text, sizeof(text), "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        named += text;
    }
    return named;
}

} // namespace

std::string Utf8ToCp1252(const std::string& utf8)
{
    std::string out;
    WalkUtf8AsCp1252(utf8,
                     [&out](const std::string&, long, int byte)
                     {
                         if (byte >= 0)
                             out += static_cast<char>(byte);
                         return true;
                     });
    return out;
}

bool Utf8ToCp1252Exact(const std::string& utf8, std::string& cp1252, std::string& refused)
{
    std::string out;
    refused.clear();
    WalkUtf8AsCp1252(utf8,
                     [&](const std::string& character, long cp, int byte)
                     {
                         if (byte < 0)
                             refused = NameCharacter(character, cp);
                         else
                             out += static_cast<char>(byte);
                         return byte >= 0;
                     });
    if (!refused.empty())
        return false;
    cp1252 = std::move(out);
    return true;
}

std::string EscapeUtf8(const std::string& utf8)
{
    std::string out;
    WalkUtf8AsCp1252(utf8,
                     [&out](const std::string& character, long cp, int)
                     {
                         // Bytes that are no UTF-8 come with -1, below every printable character.
                         if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
                             out += NameCharacter(character, -1);
                         else if (cp == '\\')
                             out += "\\\\";
                         else
                             out += character;
                         return true;
                     });
    return out;
}

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    for (const char byte : text)
    {
        const unsigned cp = Cp1252CodePoint(static_cast<unsigned char>(byte));
        if (cp == 0)
            continue;
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace
{

// One key of the desktop's keyboard: SDL's scan code, the game's key number and the virtual-key number.
struct KeyRow
{
    SDL_Scancode scancode;
    EKeyCode key;
    EVirtualKey vk;
};

// Two scan codes stand for one key where keyboards differ: the key left of Return on ISO layouts, and
// Print Screen, which some desktops report as SysRq.
const KeyRow kKeyRows[] = {
    {SDL_SCANCODE_ESCAPE, kcEscape, vkEscape},
    {SDL_SCANCODE_1, kc1, vk1},
    {SDL_SCANCODE_2, kc2, vk2},
    {SDL_SCANCODE_3, kc3, vk3},
    {SDL_SCANCODE_4, kc4, vk4},
    {SDL_SCANCODE_5, kc5, vk5},
    {SDL_SCANCODE_6, kc6, vk6},
    {SDL_SCANCODE_7, kc7, vk7},
    {SDL_SCANCODE_8, kc8, vk8},
    {SDL_SCANCODE_9, kc9, vk9},
    {SDL_SCANCODE_0, kc0, vk0},
    {SDL_SCANCODE_MINUS, kcMinus, vkMinus},
    {SDL_SCANCODE_EQUALS, kcEquals, vkEquals},
    {SDL_SCANCODE_BACKSPACE, kcBackspace, vkBackspace},
    {SDL_SCANCODE_TAB, kcTab, vkTab},
    {SDL_SCANCODE_Q, kcQ, vkQ},
    {SDL_SCANCODE_W, kcW, vkW},
    {SDL_SCANCODE_E, kcE, vkE},
    {SDL_SCANCODE_R, kcR, vkR},
    {SDL_SCANCODE_T, kcT, vkT},
    {SDL_SCANCODE_Y, kcY, vkY},
    {SDL_SCANCODE_U, kcU, vkU},
    {SDL_SCANCODE_I, kcI, vkI},
    {SDL_SCANCODE_O, kcO, vkO},
    {SDL_SCANCODE_P, kcP, vkP},
    {SDL_SCANCODE_LEFTBRACKET, kcLeftBracket, vkLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kcRightBracket, vkRightBracket},
    {SDL_SCANCODE_RETURN, kcReturn, vkReturn},
    {SDL_SCANCODE_LCTRL, kcLeftControl, vkControl},
    {SDL_SCANCODE_A, kcA, vkA},
    {SDL_SCANCODE_S, kcS, vkS},
    {SDL_SCANCODE_D, kcD, vkD},
    {SDL_SCANCODE_F, kcF, vkF},
    {SDL_SCANCODE_G, kcG, vkG},
    {SDL_SCANCODE_H, kcH, vkH},
    {SDL_SCANCODE_J, kcJ, vkJ},
    {SDL_SCANCODE_K, kcK, vkK},
    {SDL_SCANCODE_L, kcL, vkL},
    {SDL_SCANCODE_SEMICOLON, kcSemicolon, vkSemicolon},
    {SDL_SCANCODE_APOSTROPHE, kcApostrophe, vkApostrophe},
    {SDL_SCANCODE_GRAVE, kcGrave, vkGrave},
    {SDL_SCANCODE_LSHIFT, kcLeftShift, vkShift},
    {SDL_SCANCODE_BACKSLASH, kcBackslash, vkBackslash},
    {SDL_SCANCODE_NONUSHASH, kcBackslash, vkBackslash},
    {SDL_SCANCODE_Z, kcZ, vkZ},
    {SDL_SCANCODE_X, kcX, vkX},
    {SDL_SCANCODE_C, kcC, vkC},
    {SDL_SCANCODE_V, kcV, vkV},
    {SDL_SCANCODE_B, kcB, vkB},
    {SDL_SCANCODE_N, kcN, vkN},
    {SDL_SCANCODE_M, kcM, vkM},
    {SDL_SCANCODE_COMMA, kcComma, vkComma},
    {SDL_SCANCODE_PERIOD, kcPeriod, vkPeriod},
    {SDL_SCANCODE_SLASH, kcSlash, vkSlash},
    {SDL_SCANCODE_RSHIFT, kcRightShift, vkShift},
    {SDL_SCANCODE_KP_MULTIPLY, kcNumpadMultiply, vkNumpadMultiply},
    {SDL_SCANCODE_LALT, kcLeftAlt, vkAlt},
    {SDL_SCANCODE_SPACE, kcSpace, vkSpace},
    {SDL_SCANCODE_CAPSLOCK, kcCapsLock, vkCapsLock},
    {SDL_SCANCODE_F1, kcF1, vkF1},
    {SDL_SCANCODE_F2, kcF2, vkF2},
    {SDL_SCANCODE_F3, kcF3, vkF3},
    {SDL_SCANCODE_F4, kcF4, vkF4},
    {SDL_SCANCODE_F5, kcF5, vkF5},
    {SDL_SCANCODE_F6, kcF6, vkF6},
    {SDL_SCANCODE_F7, kcF7, vkF7},
    {SDL_SCANCODE_F8, kcF8, vkF8},
    {SDL_SCANCODE_F9, kcF9, vkF9},
    {SDL_SCANCODE_F10, kcF10, vkF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, kcNumLock, vkNumLock},
    {SDL_SCANCODE_SCROLLLOCK, kcScrollLock, vkScrollLock},
    {SDL_SCANCODE_KP_7, kcNumpad7, vkNumpad7},
    {SDL_SCANCODE_KP_8, kcNumpad8, vkNumpad8},
    {SDL_SCANCODE_KP_9, kcNumpad9, vkNumpad9},
    {SDL_SCANCODE_KP_MINUS, kcNumpadMinus, vkNumpadMinus},
    {SDL_SCANCODE_KP_4, kcNumpad4, vkNumpad4},
    {SDL_SCANCODE_KP_5, kcNumpad5, vkNumpad5},
    {SDL_SCANCODE_KP_6, kcNumpad6, vkNumpad6},
    {SDL_SCANCODE_KP_PLUS, kcNumpadPlus, vkNumpadPlus},
    {SDL_SCANCODE_KP_1, kcNumpad1, vkNumpad1},
    {SDL_SCANCODE_KP_2, kcNumpad2, vkNumpad2},
    {SDL_SCANCODE_KP_3, kcNumpad3, vkNumpad3},
    {SDL_SCANCODE_KP_0, kcNumpad0, vkNumpad0},
    {SDL_SCANCODE_KP_PERIOD, kcNumpadPeriod, vkNumpadPeriod},
    {SDL_SCANCODE_NONUSBACKSLASH, kcIsoBackslash, vkIsoBackslash},
    {SDL_SCANCODE_F11, kcF11, vkF11},
    {SDL_SCANCODE_F12, kcF12, vkF12},
    {SDL_SCANCODE_F13, kcF13, vkF13},
    {SDL_SCANCODE_F14, kcF14, vkF14},
    {SDL_SCANCODE_F15, kcF15, vkF15},
    {SDL_SCANCODE_KP_EQUALS, kcNumpadEquals, vkNumpadEquals},
    {SDL_SCANCODE_KP_ENTER, kcNumpadEnter, vkReturn},
    {SDL_SCANCODE_RCTRL, kcRightControl, vkControl},
    {SDL_SCANCODE_KP_DIVIDE, kcNumpadSlash, vkNumpadSlash},
    {SDL_SCANCODE_PRINTSCREEN, kcSysRq, vkPrintScreen},
    {SDL_SCANCODE_SYSREQ, kcSysRq, vkPrintScreen},
    {SDL_SCANCODE_RALT, kcRightAlt, vkAlt},
    {SDL_SCANCODE_PAUSE, kcPause, vkPause},
    {SDL_SCANCODE_HOME, kcHome, vkHome},
    {SDL_SCANCODE_UP, kcUp, vkUp},
    {SDL_SCANCODE_PAGEUP, kcPageUp, vkPageUp},
    {SDL_SCANCODE_LEFT, kcLeft, vkLeft},
    {SDL_SCANCODE_RIGHT, kcRight, vkRight},
    {SDL_SCANCODE_END, kcEnd, vkEnd},
    {SDL_SCANCODE_DOWN, kcDown, vkDown},
    {SDL_SCANCODE_PAGEDOWN, kcPageDown, vkPageDown},
    {SDL_SCANCODE_INSERT, kcInsert, vkInsert},
    {SDL_SCANCODE_DELETE, kcDelete, vkDelete},
    {SDL_SCANCODE_LGUI, kcLeftSystem, vkLeftSystem},
    {SDL_SCANCODE_RGUI, kcRightSystem, vkRightSystem},
    {SDL_SCANCODE_APPLICATION, kcMenu, vkMenu},
    {SDL_SCANCODE_SLEEP, kcSleep, vkSleep},
};

// The virtual-key number of every key number, built once from the rows.
struct VirtualKeyTable
{
    std::array<std::uint8_t, 256> vk{};

    VirtualKeyTable()
    {
        for (const KeyRow& row : kKeyRows)
            vk[static_cast<std::size_t>(row.key)] = static_cast<std::uint8_t>(row.vk);
    }
};

} // namespace

int ScancodeToKey(int sdlScancode)
{
    for (const KeyRow& row : kKeyRows)
        if (row.scancode == sdlScancode)
            return row.key;
    return 0;
}

int KeyToVirtualKey(int key)
{
    static const VirtualKeyTable table;
    if (key < 0 || key >= 256)
        return 0;
    return table.vk[static_cast<std::size_t>(key)];
}

} // namespace plat
