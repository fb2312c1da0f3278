#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Watches the X11 desktop named by DISPLAY for a window that another process makes, known by its title (the
// stop message's box, drawn by SDL in a process of its own), to be shown: asked for again every half second
// as the game's own window is. Made before the window is, so that none is missed. It is meant for a process
// of its own: from then on an error of the display is no news there, and the display's loss ends the process
// at once, quietly, with 0.
class X11ShowWatch
{
public:
    explicit X11ShowWatch(std::string title);
    ~X11ShowWatch();
    X11ShowWatch(const X11ShowWatch&) = delete;
    X11ShowWatch& operator=(const X11ShowWatch&) = delete;

    // Whether there is an X11 desktop to watch.
    bool Watching() const { return _display != nullptr; }
    // Whether the window is shown within `boundMs`; the wait ends early, unshown, once `ended` says the
    // process that makes it has ended.
    bool ShownWithin(std::uint32_t boundMs, const std::function<bool()>& ended);
    // In a process forked from the watcher's: the connection is left to the watcher.
    void LeaveToWatcher();

private:
    // Takes note of one event; true when it shows the window mapped.
    bool Notes(const void* event);
    // Whether the window bears the title; it is watched from then on.
    bool BearsTitle(unsigned long window);

    void* _display = nullptr;
    std::string _title;
    // The windows of the title seen so far, not yet shown.
    std::vector<unsigned long> _named;
};

} // namespace plat
