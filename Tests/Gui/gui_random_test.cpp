#include "Gui/gui_random.h"

#include <vector>

#include <gtest/gtest.h>

#include "Support/manual_clock.h"

// Expected values worked out by hand from seed = seed * 214013 + 2531011 and the two output mixes.
TEST(Random, SeedGivesTheKnownSequence)
{
    ManualClock clock(0);
    ScopedClock useClock(clock);
    EXPECT_EQ(SeedRandom(0), 0u); // 0 takes the clock, which reads 0 here
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(RandomInt(0, 9));
    EXPECT_EQ(draws, (std::vector<int>{8, 5, 1, 4, 5}));

    SeedRandom(12345);
    draws.clear();
    for (int i = 0; i < 6; ++i)
        draws.push_back(RandomInt(1, 6));
    EXPECT_EQ(draws, (std::vector<int>{5, 2, 5, 2, 5, 5}));

    // Both kinds of draw advance the one seed.
    SeedRandom(12345);
    EXPECT_EQ(RandomInt(-100, 100), 3);
    EXPECT_FLOAT_EQ(RandomFloat(0, 1), 0.29242390394210815f);
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_FLOAT_EQ(RandomFloat(-2, 3), -0.31197071075439453f);
}

TEST(Random, FloatReachesBothEndsExactly)
{
    SeedRandom(0x701BF641); // the next seed's upper 16 bits are all ones
    EXPECT_EQ(RandomFloat(0, 1), 1.0f);
    SeedRandom(0xF34EF585); // ... all zeros
    EXPECT_EQ(RandomFloat(0, 1), 0.0f);
}

TEST(Random, OddRangesStayInside)
{
    SeedRandom(99);
    for (int i = 0; i < 100; ++i)
    {
        int v = RandomInt(-2147483647 - 1, 2147483647); // 2^32 values: no division by zero
        (void)v;
        EXPECT_EQ(RandomInt(7, 3), 7);
        int w = RandomInt(-3, 3);
        EXPECT_TRUE(w >= -3 && w <= 3);
    }
}

TEST(Random, ClockSeedRepeatsWithinOneMillisecond)
{
    ManualClock clock(777);
    ScopedClock useClock(clock);
    SeedRandom(0);
    int a = RandomInt(0, 1000000);
    SeedRandom(0);
    EXPECT_EQ(RandomInt(0, 1000000), a);
}
