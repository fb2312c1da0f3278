#pragma once

#include "Platform/plat_clock.h"

// A clock that moves only when the test moves it.
class ManualClock : public plat::Clock
{
public:
    explicit ManualClock(std::uint32_t start = 1000) : _now(start) {}
    std::uint32_t Now() const override { return _now; }
    void Set(std::uint32_t now) { _now = now; }
    void Advance(std::uint32_t ms) { _now += ms; }

private:
    std::uint32_t _now;
};

// Installs a clock for the life of the guard.
class ScopedClock
{
public:
    explicit ScopedClock(plat::Clock& clock) : _previous(plat::SetClock(&clock)) {}
    ~ScopedClock() { plat::SetClock(_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    plat::Clock* _previous;
};
