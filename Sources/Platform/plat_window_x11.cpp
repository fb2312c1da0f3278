#include "Platform/plat_window_x11.h"

#include <algorithm>
#include <chrono>

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

namespace plat
{

X11Map MapX11WindowWithin(void* sdlWindow, std::uint32_t boundMs)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return X11Map::NotX11;
    Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    using Clock = std::chrono::steady_clock;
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
            nextRequest = now + std::chrono::milliseconds(500);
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

} // namespace plat
