#pragma once

#include <string>

// For the guard's life the desktop refuses every switch of a window between windowed and full screen, as
// a display without a usable mode would: SDL's call fails with the given reason and the window stays as it
// was. SDL's dummy and offscreen video drivers never refuse, so this is the only way to see the refusal
// without a display. Outside a guard the call goes to SDL unchanged.
class ScopedFullscreenRefusal
{
public:
    explicit ScopedFullscreenRefusal(const std::string& reason);
    ~ScopedFullscreenRefusal();
    ScopedFullscreenRefusal(const ScopedFullscreenRefusal&) = delete;
    ScopedFullscreenRefusal& operator=(const ScopedFullscreenRefusal&) = delete;

    // Switches asked for and refused so far.
    int Refusals() const;
};
