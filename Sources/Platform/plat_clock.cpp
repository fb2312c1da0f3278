/*
 * Reads the steady system clock in milliseconds and nanoseconds, and keeps the one Clock that
 * GetClock returns, which SetClock swaps and which falls back to the built-in steady clock.
 */
#include "Platform/plat_clock.h"

#include <chrono>

namespace plat
{

std::uint32_t SteadyClock::Now() const
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Truncating to 32 bits makes the value wrap, as Clock::Now allows.
    return static_cast<std::uint32_t>(ms);
}

namespace
{
SteadyClock g_steady;
Clock* g_current = &g_steady;
} // namespace

std::uint64_t GetPerfCounter()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t GetPerfFrequency()
{
    return 1000000000ull;
}

Clock& GetClock()
{
    return *g_current;
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = g_current;
    g_current = clock ? clock : &g_steady;
    // The built-in clock comes back as nullptr, so passing the result back to SetClock restores
    // whatever was installed before.
    return previous == &g_steady ? nullptr : previous;
}

} // namespace plat
