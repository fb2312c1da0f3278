#pragma once

#include <array>
#include <cstdint>

// Keyboard state as the game reads it: 256 keys numbered by the PC keyboard's scan codes (Return 28, left
// Alt 56, right Alt 184, SysRq 183, ...). The event pump feeds presses and releases as they arrive; the game
// reads the whole table once per tick. A press is latched until that read, so a tap shorter than a tick
// still shows as down for one tick.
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

// The game's key number of an SDL scan code; 0 for keys the game does not know.
int ScancodeToKey(int sdlScancode);

// The virtual-key number (US layout) of a key number: letters and digits as their characters, Return 13,
// Escape 27, arrows 37-40, F1 112, ...; 0 for unassigned keys and numbers outside 0..255.
int KeyToVirtualKey(int key);

} // namespace plat
