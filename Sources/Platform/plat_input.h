#pragma once

#include <array>
#include <cstdint>
#include <string>

// Keyboard state as the game reads it: 256 keys numbered by the PC keyboard's scan codes (EKeyCode of
// "Platform/plat_keys.h"). The event pump feeds presses and releases as they arrive; the game reads the
// whole table once per tick. A press is latched until that read, so a tap shorter than a tick still shows
// as down for one tick.
namespace plat
{

class KeyTable
{
public:
    void OnKey(int code, bool down);
    // Fills 256 bytes, bit 7 set for each key held now or pressed since the last read; clears the latches.
    void Read(std::uint8_t out[256]);
    // Everything up (focus lost: the keyboard belongs to another window now).
    void ReleaseAll();

private:
    std::array<bool, 256> _held{};
    std::array<bool, 256> _latched{};
};

KeyTable& Keys();

// The desktop pointer over the game window, in game coordinates, with its buttons (0 left, 1 right,
// 2 middle) latched like the keys, and the wheel's turns summed between two reads.
class MouseTable
{
public:
    struct Reading
    {
        int x = 0;
        int y = 0;
        bool inside = true;      // the pointer is over the window
        bool moved = false;      // the pointer moved since the last read
        std::uint8_t buttons[3]; // bit 7: held now or pressed since the last read
        int wheel = 0;           // notches since the last read, away from the player positive
    };

    void OnMove(int x, int y);
    void OnButton(int button, bool down);
    void OnWheel(int notches);
    void OnInside(bool inside);
    void Read(Reading& reading);
    void ReleaseAll();

private:
    int _x = 0;
    int _y = 0;
    bool _inside = true;
    bool _moved = false;
    std::array<bool, 3> _held{};
    std::array<bool, 3> _latched{};
    int _wheel = 0;
};

MouseTable& Mouse();

// Text typed on the keyboard, as bytes of the game's code page (Windows-1252): what a layout produces,
// dead keys and compose sequences included. Characters the code page cannot hold are dropped.
class TextTable
{
public:
    void OnText(const char* utf8);
    // A key that types a control character (Backspace 8, Tab 9, Return 13, Escape 27).
    void OnControl(char c);
    // The bytes typed since the last read.
    std::string Read();

private:
    std::string _pending;
};

TextTable& Text();

// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code page leaves unassigned.
unsigned Cp1252CodePoint(unsigned char byte);

// UTF-8 to Windows-1252; characters outside the code page, and bytes that are no UTF-8 (overlong forms,
// surrogates and values past U+10FFFF among them), are dropped. A letter followed by a combining accent
// becomes the code page's accented letter where it has one ("e" and U+0301 make "\xE9").
std::string Utf8ToCp1252(const std::string& utf8);
// UTF-8 to Windows-1252 whole or not at all: false, with `cp1252` untouched and `refused` naming the first
// character it cannot keep, printable: a character outside the code page as "U+540D", bytes that are no
// UTF-8 escaped as "\xC0\x80".
bool Utf8ToCp1252Exact(const std::string& utf8, std::string& cp1252, std::string& refused);
// UTF-8 text as a message can show it: bytes that are no UTF-8 and control characters escaped ("\x01"),
// and a backslash doubled; everything else as it is.
std::string EscapeUtf8(const std::string& utf8);
// Windows-1252 to UTF-8, for the desktop's own texts; the five unassigned bytes are dropped.
std::string Cp1252ToUtf8(const std::string& text);

// The game's key number (EKeyCode) of an SDL scan code; 0 for keys the game does not know.
int ScancodeToKey(int sdlScancode);

// The virtual-key number (EVirtualKey) of a key number; 0 for unassigned keys and numbers outside 0..255.
int KeyToVirtualKey(int key);

} // namespace plat
