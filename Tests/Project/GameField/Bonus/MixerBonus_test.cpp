#include "Project/GameField/Bonus/MixerBonus.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/bonus_field.h"
#include "Support/log_watch.h"

namespace
{

class MixerBonus : public BonusField
{
protected:
    std::vector<int> AllTypes() const
    {
        std::vector<int> types;
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            types.push_back(field.GetBalls().GetBallGraphType(cell));
        return types;
    }
};

// Two free balls in the top row, red (1) at (1,0) and blue (3) at (2,0), each beside a locked ball of the
// other's colour; the bottom row is locked.
TestLevel TwoFreeBalls()
{
    TestLevel level;
    level.rows = {"3131", "5557"};
    level.locks = {{0, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}};
    level.puzzles = {{3, 1}};
    return level;
}

TEST_F(MixerBonus, AHelpfulMixerLandsEveryBallBesideItsColourAndTooLargeAShareMixesAll)
{
    struct Case
    {
        int mix_percent;
        bool warns;
    };
    for (const Case& c : {Case{100, false}, Case{150, true}})
    {
        SCOPED_TRACE(c.mix_percent);
        UseSettings("<Bonuses><Mixer sample=\"mix\"><Grade id=\"1\" mix_percent=\"" +
                    std::to_string(c.mix_percent) + "\" mix_benefactor=\"100\"/></Mixer></Bonuses>");
        Play(TwoFreeBalls());
        SetGrade(btMixer, 1);
        LogWatch watch;
        ASSERT_TRUE(field.UseBonus(btMixer));
        ASSERT_GE(RunBonus(), 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Type(1, 0), 3) << "blue lands beside the locked blue";
        EXPECT_EQ(Type(2, 0), 1) << "red lands beside the locked red";
        EXPECT_EQ(watch.Saw("Warning: " + dir.File("bonuses.xml") +
                            ", Mixer Grade 1: mix_percent=\"150\" is above 100; every free ball is mixed"),
                  c.warns)
            << testing::PrintToString(watch.Problems());
        field.DestroyLevel();
    }
}

TEST_F(MixerBonus, AShareOfNoBallEndsAtOnce)
{
    TestLevel three = TwoFreeBalls();
    three.locks.erase({3, 0}); // three free balls, a quarter of which is none
    Play(three);
    SetGrade(btMixer, 1);
    const std::vector<int> before = AllTypes();
    ASSERT_TRUE(field.UseBonus(btMixer));
    EXPECT_LE(RunBonus(), 3);
    EXPECT_EQ(AllTypes(), before);
}

TEST_F(MixerBonus, FourWavesShuffleTheFreeBallsAndLeaveTheHeldOnes)
{
    TestLevel mixed;
    // A move on the grid, so that no reshuffle comes while the mixer runs.
    mixed.rows = {"11171", "35713", "57F35", "71355"};
    mixed.locks = {{0, 0}};
    mixed.boxes = {{4, 3}};
    mixed.puzzles = {{3, 3}};
    Play(mixed);
    SetGrade(btMixer, 4);
    std::vector<int> before = AllTypes();
    ASSERT_TRUE(field.UseBonus(btMixer));
    ASSERT_GE(RunBonus(), 0);
    const std::vector<std::string> played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), "bn_mixer"), 4) << "at the start and at waves 2 to 4";
    ASSERT_TRUE(Settle());
    std::vector<int> after = AllTypes();
    EXPECT_EQ(Type(0, 0), 1) << "locked";
    EXPECT_EQ(Type(4, 3), 5) << "boxed";
    EXPECT_EQ(Type(2, 2), 201) << "the finisher";
    EXPECT_NE(after, before) << "nothing moved";
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the same balls, elsewhere";
}

// A wave whose share is below what earlier waves released mixes nothing: the balls of the first wave stay
// where it put them until the third wave mixes the rest.
TEST_F(MixerBonus, AWaveThatReleasesNothingLeavesTheEarlierWaveInPlace)
{
    UseSettings(
        "<Bonuses><Mixer sample=\"mix\"><Grade id=\"1\" mix_percent=\"50\"/>"
        "<Grade id=\"2\" mix_percent=\"25\"/><Grade id=\"3\" mix_percent=\"100\"/></Mixer></Bonuses>");
    TestLevel mixed;
    mixed.rows = {"11171", "35713", "57F35", "71355"};
    mixed.boxes = {{4, 3}};
    mixed.puzzles = {{3, 3}};
    Play(mixed);
    SetGrade(btMixer, 3);
    ASSERT_TRUE(field.UseBonus(btMixer));
    ASSERT_EQ(field.GetBonusHolder().GetActive().size(), 1u);
    const auto mixer = std::dynamic_pointer_cast<CMixerBonus>(field.GetBonusHolder().GetActive().front());
    ASSERT_NE(mixer, nullptr);

    // The field as each wave finds it when it steps, and the moves of each wave.
    std::map<int, std::vector<int>> found;
    std::map<int, std::size_t> flights;
    for (int tick = 0; tick < 2000 && field.IsBonusRunning(); ++tick)
    {
        if (!found.count(mixer->GetStage()))
            found[mixer->GetStage()] = AllTypes();
        flights[mixer->GetStage()] = std::max(flights[mixer->GetStage()], mixer->GetMoves().size());
        Tick();
    }
    ASSERT_FALSE(field.IsBonusRunning());
    ASSERT_TRUE(found.count(3)) << "three waves";
    EXPECT_EQ(mixer->GetChosen().size(), 0u) << "dropped at the end";
    EXPECT_EQ(flights[1], 9u) << "half of the 18 free balls";
    EXPECT_EQ(flights[2], 0u) << "a quarter is less than the half already mixed";
    EXPECT_EQ(flights[3], 9u);
    EXPECT_NE(found[2], found[1]) << "the first wave mixed";
    EXPECT_EQ(found[3], found[2]) << "the second wave moved nothing";
}

} // namespace
