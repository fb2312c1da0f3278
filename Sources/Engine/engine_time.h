#pragma once

#include <cstdint>

// Stopwatch states.
enum EStopwatchState
{
    swRunning = 0,
    swStopped = 1,
    swPaused = 2
};

// A millisecond stopwatch on the game clock: the level timer, fades and the scenes measure time with it.
// A plain value owned by whoever measures; every difference is taken modulo 2^32, so it keeps working
// across the wrap of the clock. Each operation returns whether it applied to the current state.
class CStopwatch
{
public:
    CStopwatch() = default;

    bool Start();
    bool Pause();
    bool Resume();
    // Stopping a paused stopwatch records the time up to now, the paused interval included.
    bool Stop();
    // Paused with the given time already elapsed (a saved timer coming back).
    void StartPaused(std::uint32_t elapsed);
    // Stops, then runs again from now with the period; a period of 0 leaves it stopped and gives false.
    bool Restart(std::uint32_t period);
    // Stops and forgets the period; false when already stopped.
    bool Reset();

    std::uint32_t GetElapsed() const;
    bool IsExpired() const;
    EStopwatchState GetState() const { return _state; }
    std::uint32_t GetPeriod() const { return _period; }

private:
    // Running from now, nothing recorded.
    void Run();

    EStopwatchState _state = swStopped;
    std::uint32_t _start = 0;
    std::uint32_t _pause = 0;
    std::uint32_t _recorded = 0;
    std::uint32_t _period = 0;
};

// Measures the frame rate over the last 50 frames and the length of each frame in nominal frames. Owned by
// whoever ticks it, once per frame.
class CFrameRateMeter
{
public:
    static constexpr int kRing = 50;

    void Start(float nominalRate);
    void Tick();
    // The same on a given counter reading and counter frequency.
    void StartAt(float nominalRate, std::uint64_t counter, std::uint64_t frequency);
    void TickAt(std::uint64_t counter);

    float GetFrameRate() const { return _rate; }
    // The last frame's length in nominal frames.
    float GetTimeRatio() const { return _ratio; }

private:
    float _nominal = 60.0f;
    float _ring[kRing] = {};
    int _index = 0;
    int _count = 0;
    float _rate = 60.0f;
    float _ratio = 1.0f;
    std::uint64_t _frequency = 0;
    std::uint64_t _previous = 0;
};
