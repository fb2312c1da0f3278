/*
 * Tests the sand clock bonus, which sends one flyer per grade level to the timer bar, keeps the
 * timer frozen while they fly and then adds the grade's time once. Each case plays a level on the
 * BonusField fixture, waits for the bar to fill, arms the bonus and ticks it to its end. On every
 * tick it records whether the bonus sample played, which gives each flyer's tick. A broken
 * settings file must fail when the grade is selected.
 */
#include "Project/GameField/Bonus/SandClockBonus.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/bonus_field.h"
#include "Support/expect_throw.h"

namespace
{

TestLevel SandLevel()
{
    TestLevel level;
    level.rows = {"1113", "3357", "5577"};
    level.puzzles = {{3, 2}};
    return level;
}

TEST_F(BonusField, SandClockFlyersSetOffTwentyFramesApartWhileTheTimerStandsAndTheTimeComesOnce)
{
    struct Case
    {
        const char* name;
        int grade;
        int add_time;
        bool start_on_the_bar;
    };
    // Each case names its grade and the seconds it should add; the last one uses settings whose
    // flyers start where the bar ends.
    const Case cases[] = {
        {"grade 1", 1, 10, false},
        {"grade 4", 4, 45, false},
        {"a start on the bar's end", 2, 20, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Play(SandLevel());
        // The bar fills up at the level's start whatever the bonuses do; the test starts once it is full.
        for (int fill = 0; fill < 500 && timer.GetCurrent() < timer.GetStart(); ++fill)
            Tick();
        ASSERT_EQ(timer.GetCurrent(), timer.GetStart());
        // A flight that starts at its destination still has to arrive, play its sample and hand
        // over the time.
        if (c.start_on_the_bar)
        {
            // The timer stands from the prepare on, so the bar's end stays where the flyers start.
            const FloatPoint end = timer.GetBarPosition();
            UseSettings(R"(<Bonuses><SandClock sample="bn_sand_clock"><Grade id="2" add_time="20"/>)"
                        R"(<TimeFlyEffect><Pyro start_x=")" +
                        std::to_string(end.x) + "\" start_y=\"" + std::to_string(end.y) +
                        R"(" speed="2"/></TimeFlyEffect></SandClock></Bonuses>)");
        }
        SetGrade(btSandClock, c.grade);
        ASSERT_TRUE(field.UseBonus(btSandClock));
        // Drains the samples played so far, so only the bonus's own samples are counted below.
        Played();
        const float bar = timer.GetCurrent();
        const float left = timer.GetTimeLeft();
        std::vector<int> arrivals;
        int tick = 0;
        // The 2000-tick cap ends a bonus that never stops; the assertion after the loop then
        // fails.
        for (; field.IsBonusRunning() && tick < 2000; ++tick)
        {
            Tick();
            if (field.IsBonusRunning())
            {
                EXPECT_TRUE(timer.IsFrozen()) << tick;
                EXPECT_EQ(timer.GetCurrent(), bar) << tick;
                EXPECT_EQ(timer.GetPending(), 0.0f) << "no time before the last flyer is in";
            }
            for (const std::string& sample : Played())
                if (sample == "bn_sand_clock")
                    arrivals.push_back(tick);
        }
        ASSERT_FALSE(field.IsBonusRunning());
        EXPECT_FALSE(timer.IsFrozen());
        EXPECT_FLOAT_EQ(timer.GetTimeLeft() - left, static_cast<float>(c.add_time));
        ASSERT_EQ(arrivals.size(), static_cast<size_t>(c.grade));
        // Flyer i sets off 20 x i frames after the prepare; the first one on the first tick, the frame after.
        for (size_t i = 1; i < arrivals.size(); ++i)
            EXPECT_EQ(arrivals[i] - arrivals[0], 20 * static_cast<int>(i) - 1) << i;
        EXPECT_EQ(tick - arrivals.back(), 3) << "the time comes two frames after the last tick";
        field.DestroyLevel();
        // Dropping the custom settings keeps them from reaching the next case.
        settings.reset();
    }
}

TEST_F(BonusField, ASandClockWithoutItsTrailIsABrokenFile)
{
    UseSettings(R"(<Bonuses><SandClock><Grade id="1"/><TimeFlyEffect/></SandClock></Bonuses>)");
    Play(SandLevel());
    CSandClockBonus clock_bonus;
    clock_bonus.SetDataSource(&field);
    // A TimeFlyEffect without its Pyro child fails a verify when grade 1 is selected.
    EXPECT_THROW_TEXT(clock_bonus.Select(1), std::runtime_error, "verify {pyro_fly_node.IsValid()} failed");
}

} // namespace
