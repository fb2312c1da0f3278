#pragma once

#include <cstdint>

// The window's showing on an X11 desktop, kept apart because X11's headers define names (None, Bool, Status)
// that the rest of the window layer uses.
namespace plat
{

enum class X11Map
{
    NotX11, // the window is not on X11: SDL shows it its own way
    Shown,
    NotShown
};

// Asks the desktop to show the SDL window (created hidden) and waits for it to be mapped, at most `boundMs`.
// A window manager that starts together with the game can miss the request, and SDL's own wait would then
// last for ever.
X11Map MapX11WindowWithin(void* sdlWindow, std::uint32_t boundMs);

// The descriptor of the X server's connection the SDL window is shown through; -1 when it is not on X11.
int X11ConnectionOf(void* sdlWindow);

} // namespace plat
