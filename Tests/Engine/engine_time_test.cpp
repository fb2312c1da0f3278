#include "Engine/engine_time.h"

#include <gtest/gtest.h>

#include "Support/manual_clock.h"

class StopwatchTest : public testing::Test
{
protected:
    ManualClock clock{0xFFFFFF00u}; // close to the wrap of the clock
    ScopedClock useClock{clock};
    CStopwatch sw;
};

TEST_F(StopwatchTest, PausedTimeDoesNotCountAcrossTheClockWrap)
{
    EXPECT_FALSE(sw.Pause());
    EXPECT_FALSE(sw.Resume());
    EXPECT_TRUE(sw.Start());
    EXPECT_FALSE(sw.Start());
    EXPECT_FALSE(sw.Resume());
    clock.Advance(100);
    EXPECT_TRUE(sw.Pause());
    clock.Advance(50);
    EXPECT_EQ(sw.GetElapsed(), 100u);
    EXPECT_TRUE(sw.Resume());
    clock.Advance(100);
    EXPECT_EQ(sw.GetElapsed(), 200u);
    EXPECT_EQ(sw.GetState(), swRunning);
}

TEST_F(StopwatchTest, StopWhilePausedCountsThePause)
{
    sw.Start();
    clock.Advance(100);
    sw.Pause();
    clock.Advance(50);
    EXPECT_TRUE(sw.Stop());
    EXPECT_FALSE(sw.Stop());
    EXPECT_EQ(sw.GetElapsed(), 150u);
    EXPECT_EQ(sw.GetState(), swStopped);
}

TEST_F(StopwatchTest, PeriodAndExpiry)
{
    EXPECT_TRUE(sw.Restart(300));
    clock.Advance(299);
    EXPECT_FALSE(sw.IsExpired());
    clock.Advance(1);
    EXPECT_TRUE(sw.IsExpired());
    sw.Pause();
    EXPECT_TRUE(sw.IsExpired()); // a paused stopwatch compares its recorded time
    // Stopped: never expired, whatever it recorded.
    sw.Stop();
    clock.Advance(1000);
    EXPECT_FALSE(sw.IsExpired());
    // Restart with 0 stops a running stopwatch and gives false.
    sw.Restart(100);
    EXPECT_FALSE(sw.Restart(0));
    EXPECT_EQ(sw.GetState(), swStopped);
    // Reset forgets the period; not on a stopped stopwatch.
    EXPECT_FALSE(sw.Reset());
    sw.Restart(100);
    clock.Advance(40);
    EXPECT_TRUE(sw.Reset());
    EXPECT_EQ(sw.GetPeriod(), 0u);
    EXPECT_EQ(sw.GetElapsed(), 40u);
}

TEST_F(StopwatchTest, StartPausedRestoresASavedTimer)
{
    sw.StartPaused(5000);
    EXPECT_EQ(sw.GetState(), swPaused);
    clock.Advance(700);
    EXPECT_EQ(sw.GetElapsed(), 5000u);
    sw.Resume();
    clock.Advance(250);
    EXPECT_EQ(sw.GetElapsed(), 5250u);
}

TEST(FrameRateMeter, SettlesOnTheMeasuredRate)
{
    CFrameRateMeter meter;
    const std::uint64_t freq = 1000000; // microseconds
    std::uint64_t now = 0;
    meter.StartAt(60.0f, now, freq);
    // Frames of 20 ms: 50 per second, each 1.2 nominal frames long.
    now += 20000;
    meter.TickAt(now);
    EXPECT_FLOAT_EQ(meter.GetTimeRatio(), 1.2f);
    EXPECT_FLOAT_EQ(meter.GetFrameRate(), 60.0f); // averaged only every tenth tick
    for (int i = 0; i < 99; ++i)
    {
        now += 20000;
        meter.TickAt(now);
    }
    EXPECT_NEAR(meter.GetFrameRate(), 50.0f, 0.5f);
    EXPECT_NEAR(meter.GetTimeRatio(), 1.2f, 0.02f);
    // A frame of no length never divides by zero.
    meter.TickAt(now);
    EXPECT_GT(meter.GetFrameRate(), 0.0f);
}
