#include "Support/refused_fullscreen.h"

#include <dlfcn.h>

#include <SDL.h>

namespace
{

bool g_refusing = false;
std::string g_reason;
int g_refusals = 0;

using SetFullscreenFn = int (*)(SDL_Window*, Uint32);

} // namespace

// Defined in the test program, this takes the window layer's calls before SDL's library does; the real
// one is found behind it.
extern "C" int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags)
{
    if (g_refusing)
    {
        ++g_refusals;
        return SDL_SetError("%s", g_reason.c_str());
    }
    static const auto real = reinterpret_cast<SetFullscreenFn>(dlsym(RTLD_NEXT, "SDL_SetWindowFullscreen"));
    if (!real)
        return SDL_SetError("SDL_SetWindowFullscreen is not in the SDL library");
    return real(window, flags);
}

ScopedFullscreenRefusal::ScopedFullscreenRefusal(const std::string& reason)
{
    g_refusing = true;
    g_reason = reason;
    g_refusals = 0;
}

ScopedFullscreenRefusal::~ScopedFullscreenRefusal()
{
    g_refusing = false;
}

int ScopedFullscreenRefusal::Refusals() const
{
    return g_refusals;
}
