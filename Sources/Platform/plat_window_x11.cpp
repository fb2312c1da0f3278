#include "Platform/plat_window_x11.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

namespace plat
{

namespace
{

using Clock = std::chrono::steady_clock;

// How often a window not shown yet is asked for again.
constexpr std::chrono::milliseconds kAskAgain{500};

// The watch's errors are about windows that went before it looked at them: no news.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Nothing can be shown on a display that is gone, and the player has the message on standard error already.
int EndQuietly(Display*)
{
    _exit(0);
}

} // namespace

X11Map MapX11WindowWithin(void* sdlWindow, std::uint32_t boundMs)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return X11Map::NotX11;
    Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    // The request is made again every half second: a window manager still starting may have taken the
    // display over after the first one and never heard of it.
    Clock::time_point nextRequest = Clock::now();
    for (;;)
    {
        const Clock::time_point now = Clock::now();
        if (now >= nextRequest)
        {
            XMapRaised(display, window);
            XFlush(display);
            nextRequest = now + kAskAgain;
        }
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, MapNotify, &event))
            return X11Map::Shown;
        if (now >= deadline)
            return X11Map::NotShown;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, nextRequest) - now);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::max<long long>(wait.count(), 1)));
    }
#else
    (void)sdlWindow;
    (void)boundMs;
    return X11Map::NotX11;
#endif
}

int X11ConnectionOf(void* sdlWindow)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
#else
    (void)sdlWindow;
    return -1;
#endif
}

X11ShowWatch::X11ShowWatch(std::string title) : _title(std::move(title))
{
    XSetErrorHandler(&IgnoreError);
    XSetIOErrorHandler(&EndQuietly);
    // A server too busy to take the connection at once refuses it for a moment (EAGAIN).
    Display* display = nullptr;
    for (int tries = 20; !(display = XOpenDisplay(nullptr)) && errno == EAGAIN && --tries > 0;)
        poll(nullptr, 0, 50);
    if (!display)
        return;
    // Every new top-level window is news: the one of the title among them.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    _display = display;
}

X11ShowWatch::~X11ShowWatch()
{
    if (_display)
        XCloseDisplay(static_cast<Display*>(_display));
}

void X11ShowWatch::LeaveToWatcher()
{
    if (_display)
        close(ConnectionNumber(static_cast<Display*>(_display)));
    _display = nullptr;
}

bool X11ShowWatch::BearsTitle(unsigned long window)
{
    Display* display = static_cast<Display*>(_display);
    // Its names may come after it, and its mapping anywhere a window manager puts it.
    XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
    for (const Atom name : {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME})
    {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format,
                               &length, &after, &value) != Success ||
            !value)
            continue;
        const bool same = format == 8 && std::string(reinterpret_cast<const char*>(value), length) == _title;
        XFree(value);
        if (same)
            return true;
    }
    return false;
}

bool X11ShowWatch::Notes(const void* event)
{
    const XEvent& e = *static_cast<const XEvent*>(event);
    ::Window window = 0;
    if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(e.xany.display))
        window = e.xcreatewindow.window;
    else if (e.type == PropertyNotify)
        window = e.xproperty.window;
    else if (e.type == MapNotify)
        window = e.xmap.window;
    else if (e.type == DestroyNotify)
        std::erase(_named, e.xdestroywindow.window);
    if (window == 0 || !BearsTitle(window))
        return false;
    if (std::find(_named.begin(), _named.end(), window) == _named.end())
        _named.push_back(window);
    // Looked at after the watch on it began: a mapping that came first is seen here.
    XWindowAttributes attributes;
    return XGetWindowAttributes(e.xany.display, window, &attributes) != 0 &&
           attributes.map_state != IsUnmapped;
}

bool X11ShowWatch::ShownWithin(std::uint32_t boundMs, const std::function<bool()>& ended)
{
    Display* display = static_cast<Display*>(_display);
    if (!display)
        return true;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    // The first request is the maker's own.
    Clock::time_point nextRequest = Clock::now() + kAskAgain;
    for (bool over = false;;)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (Notes(&event))
                return true;
        }
        if (over)
            return false;
        if (ended())
        {
            // Its end may be the display's: then this process ends here too. A mapping just before its end
            // still counts.
            XSync(display, False);
            over = true;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        if (now >= nextRequest)
        {
            for (const unsigned long window : _named)
                XMapRaised(display, window);
            XFlush(display);
            nextRequest = now + kAskAgain;
        }
        // The maker's end is looked at a few times a second.
        const Clock::time_point until =
            std::min({deadline, nextRequest, now + std::chrono::milliseconds(100)});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::max<long long>(wait.count(), 1)));
    }
}

} // namespace plat
