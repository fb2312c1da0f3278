/*
 * Runs two timers: CStopwatch on the platform clock read through Now, and CFrameRateMeter on the
 * performance counter. The stopwatch keeps _start so that Now() - _start is the running time.
 * Pause and Stop freeze that difference into _recorded, which GetElapsed and IsExpired read while
 * it is not running. Start and Tick only read the counter and pass it to StartAt and TickAt, so
 * the meter can also be driven with chosen counter values. StartAt must come first, since it
 * supplies the frequency.
 */
#include "Engine/engine_time.h"

#include <cmath>

#include "Platform/plat_clock.h"

namespace
{

std::uint32_t Now()
{
    return plat::GetClock().Now();
}

} // namespace

bool CStopwatch::Start()
{
    // Only a stopped stopwatch starts; a paused or running one keeps its time.
    if (_state != swStopped)
        return false;
    Run();
    return true;
}

void CStopwatch::Run()
{
    _state = swRunning;
    _start = Now();
    _recorded = 0;
    _pause = 0;
}

bool CStopwatch::Pause()
{
    if (_state != swRunning)
        return false;
    _state = swPaused;
    _pause = Now();
    // Freezes the run time so GetElapsed and IsExpired read a fixed value while paused.
    _recorded = _pause - _start;
    return true;
}

bool CStopwatch::Resume()
{
    if (_state != swPaused)
        return false;
    // Example: started at 1000, paused at 1500, resumed at 2000, so _start becomes 1500 and the
    // elapsed time at 2100 is 600.
    _state = swRunning;
    _start += Now() - _pause; // the paused interval does not count
    return true;
}

bool CStopwatch::Stop()
{
    if (_state == swStopped)
        return false;
    _recorded = Now() - _start;
    _state = swStopped;
    return true;
}

void CStopwatch::StartPaused(std::uint32_t elapsed)
{
    _state = swPaused;
    _pause = Now();
    // Backdating _start keeps Now() - _start equal to the elapsed time, so a later Resume
    // continues from it; at clock 5000 with 300 elapsed, _start is 4700.
    _start = _pause - elapsed;
    _recorded = elapsed;
}

bool CStopwatch::Restart(std::uint32_t period)
{
    // Stop's result is ignored so Restart works from any state; with a period of 0 the old period
    // stays.
    Stop();
    if (period == 0)
        return false;
    _period = period;
    Run();
    return true;
}

bool CStopwatch::Reset()
{
    if (_state == swStopped)
        return false;
    _recorded = Now() - _start;
    _state = swStopped;
    // Unlike Stop, this also clears the period, so GetPeriod reads 0 afterwards.
    _period = 0;
    return true;
}

std::uint32_t CStopwatch::GetElapsed() const
{
    return _state == swRunning ? Now() - _start : _recorded;
}

bool CStopwatch::IsExpired() const
{
    switch (_state)
    {
    case swRunning:
        // A period of 0 counts as expired at once.
        return Now() - _start >= _period;
    case swPaused:
        return _recorded >= _period;
    default:
        return false;
    }
}

void CFrameRateMeter::Start(float nominalRate)
{
    StartAt(nominalRate, plat::GetPerfCounter(), plat::GetPerfFrequency());
}

void CFrameRateMeter::Tick()
{
    TickAt(plat::GetPerfCounter());
}

void CFrameRateMeter::StartAt(float nominalRate, std::uint64_t counter, std::uint64_t frequency)
{
    _nominal = nominalRate;
    _frequency = frequency;
    // Only the reading and rates are set; the ring, the averaged rate and the tick count carry
    // over.
    _previous = counter;
}

void CFrameRateMeter::TickAt(std::uint64_t counter)
{
    // A frame of no measurable length counts as one counter tick, so nothing is divided by zero.
    double delta = counter > _previous ? static_cast<double>(counter - _previous) : 1.0;
    double frequency = static_cast<double>(_frequency);
    // The frame length over one nominal frame: at 1,000,000 counts per second and 60 nominal, a
    // frame of 33,333 counts gives a ratio of about 2.
    _ratio = static_cast<float>(delta / (frequency / _nominal));
    _ring[_index] = static_cast<float>(frequency / delta);
    _index = (_index + 1) % kRing;
    // Every tenth tick re-averages the rate and replaces the ratio with nominal over rate.
    if (++_count >= 10)
    {
        _count = 0;
        float sum = 0;
        for (float r : _ring)
            sum += r;
        // Multiplying by 0.02 takes the mean of all 50 slots; slots never filled count as 0.
        float average = sum * 0.02f;
        float diff = std::fabs(average - _rate);
        // Big gaps are approached by a tenth each time (rate 60, average 40 gives 58), medium gaps
        // are taken at once, and gaps under 0.5 are ignored.
        if (diff >= 5.0f)
            _rate += (average - _rate) * 0.1f;
        else if (diff >= 0.5f)
            _rate = average;
        if (_rate > 0.0f)
            _ratio = _nominal / _rate;
        else
        {
            _rate = 0.0f;
            _ratio = 1.0f;
        }
    }
    _previous = counter;
}
