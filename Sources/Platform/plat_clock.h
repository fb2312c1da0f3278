#pragma once

#include <cstdint>

// The game's millisecond clock. Everything that measures time (the frame loop, stopwatches, fades, the level
// timer) reads it through GetClock, so tests can swap in a clock they step by hand.
namespace plat
{

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps after about 49 days, so compare differences only.
    virtual std::uint32_t Now() const = 0;
};

// The steady system clock.
class SteadyClock : public Clock
{
public:
    std::uint32_t Now() const override;
};

Clock& GetClock();

// The high-resolution counter and its ticks per second, for measuring frame lengths.
std::uint64_t GetPerfCounter();
std::uint64_t GetPerfFrequency();
// Installs a clock (nullptr puts the steady clock back); returns the previous one.
Clock* SetClock(Clock* clock);

} // namespace plat
