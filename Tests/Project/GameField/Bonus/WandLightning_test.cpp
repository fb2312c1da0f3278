#include "Project/GameField/Bonus/LightningBonus.h"
#include "Project/GameField/Bonus/MagicWandBonus.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_random.h"
#include "Support/bonus_grid.h"
#include "Support/log_watch.h"

namespace
{

// Grade 1 changes three balls, one of them on a puzzle cell first; grade 2 asks for more puzzle-cell balls
// than balls in all. The lightning strikes two balls at grade 1 and five at grade 2, preferring three on
// puzzle cells and then one locked or boxed ball.
const char* const kSettings = R"(
  <MagicWand2 sample="wand">
    <Grade id="1" balls_replace="3" puzzles_replace="1"/>
    <Grade id="2" balls_replace="2" puzzles_replace="5"/>
  </MagicWand2>
  <Lightning sample="bolt">
    <Grade id="1" max_kill="2"/>
    <Grade id="2" max_kill="5" puzzle_kill="3" locked_kill="1"/>
  </Lightning>)";

class WandLightning : public BonusGridTest
{
protected:
    void SetUp() override
    {
        BonusGridTest::SetUp();
        Settings(kSettings);
        SeedRandom(7);
    }

    std::set<int> Changed() const
    {
        std::set<int> cells;
        for (const auto& [cell, type] : source.changes)
        {
            EXPECT_EQ(type, 200) << "always into the multiball";
            cells.insert(cell);
        }
        return cells;
    }
};

TEST_F(WandLightning, TheWandLeavesOneBallAndPrefersPuzzleCells)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::set<int> puzzles;
        std::set<int> boxes;
        int grade;
        int changes;
        std::set<int> must_change;
    };
    const std::vector<Case> cases = {
        {"one candidate", {"oF.M"}, {}, {}, 1, 0, {}},
        {"one candidate beside a box", {"oo.."}, {}, {1}, 1, 1, {0}},
        // The finisher and the multiball are never candidates.
        {"one puzzle cell", {"oFMo", "oooo"}, {5}, {}, 1, 3, {5}},
        {"two candidates", {"o.o."}, {2}, {}, 1, 1, {}},
        // Asking for more puzzle-cell balls than balls in all gets the balls in all.
        {"puzzles above balls", {"oooo", "oooo"}, {0, 1, 2, 3}, {}, 2, 2, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Grid(c.rows);
        source.puzzles = c.puzzles;
        source.boxes = c.boxes;
        CMagicWandBonus bonus;
        bonus.SetDataSource(&source);
        ASSERT_TRUE(bonus.Activate(c.grade, -1));
        Run(bonus);
        EXPECT_FALSE(bonus.IsActive());
        const std::set<int> changed = Changed();
        EXPECT_EQ(changed.size(), static_cast<size_t>(c.changes));
        for (int cell : c.must_change)
            EXPECT_TRUE(changed.count(cell)) << cell;
        for (int cell : changed)
            EXPECT_FALSE(c.boxes.count(cell)) << "a boxed ball stays";
        if (c.grade == 2)
        {
            for (int cell : changed)
                EXPECT_TRUE(c.puzzles.count(cell)) << "the puzzle cells come first";
        }
    }
}

TEST_F(WandLightning, TheWandWarnsOfPuzzleCellsAboveAllBallsAndOfALevelWithoutMultiballs)
{
    Grid({"oooo", "oooo"});
    {
        LogWatch watch;
        CMagicWandBonus bonus;
        bonus.SetDataSource(&source);
        ASSERT_TRUE(bonus.Select(2));
        EXPECT_EQ(watch.Count("puzzles_replace 5 above balls_replace 2"), 1);
    }
    source.multiball_type = 0;
    LogWatch watch;
    CMagicWandBonus bonus;
    bonus.SetDataSource(&source);
    ASSERT_TRUE(bonus.Activate(1, -1));
    EXPECT_NO_THROW(Run(bonus));
    EXPECT_FALSE(bonus.IsActive());
    EXPECT_TRUE(source.changes.empty());
    EXPECT_EQ(watch.Count("Warning: the magic wand has no multiball"), 1);
}

// Without puzzle cells the one locked ball is always among the strikes, and the rest come from every
// other ball; the finisher is never struck.
TEST_F(WandLightning, TheLightningStrikesALockedBallFirst)
{
    for (int seed : {1, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(seed);
        SeedRandom(static_cast<unsigned>(seed));
        Grid({"ooooo", "ooooF"});
        source.locks = {Cell(3, 1)};
        CLightningBonus bonus;
        bonus.SetDataSource(&source);
        ASSERT_TRUE(bonus.Activate(2, -1));
        Run(bonus);
        const std::set<int> struck = source.KilledCells();
        EXPECT_EQ(struck.size(), 5u);
        EXPECT_TRUE(struck.count(Cell(3, 1)));
        EXPECT_FALSE(struck.count(Cell(4, 1)));
    }
    // Three locked balls and two free ones: all five fall, the locked beyond the first one included.
    Grid({"ooooo", "F...."});
    source.locks = {Cell(0, 0), Cell(1, 0), Cell(2, 0)};
    CLightningBonus bonus;
    bonus.SetDataSource(&source);
    ASSERT_TRUE(bonus.Activate(2, -1));
    Run(bonus);
    EXPECT_EQ(source.KilledCells(), (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(WandLightning, TheLightningsSecondWavePausesAndSoundsAgain)
{
    Grid({"oooo", "oooo", "oooo"});
    CLightningBonus bonus;
    bonus.SetDataSource(&source);
    ASSERT_TRUE(bonus.Activate(2, -1));
    EXPECT_EQ(sounds.TakeSamples(), std::vector<std::string>{"bolt"});
    source.frame = -1;
    bonus.Update();
    std::vector<int> order;
    for (const LightningStrike& strike : bonus.GetStrikes())
        order.push_back(strike.cell);
    ASSERT_EQ(order.size(), 5u);

    Run(bonus);
    ASSERT_EQ(source.kills.size(), 5u);
    std::vector<int> first_wave = {source.kills[0].cell, source.kills[1].cell};
    std::sort(first_wave.begin(), first_wave.end());
    std::vector<int> released = {order[0], order[1]};
    std::sort(released.begin(), released.end());
    EXPECT_EQ(first_wave, released) << "the first wave strikes the first two";
    // The second wave steps a frame after the first ends, waits 20 frames and shows each bolt at least 10.
    EXPECT_GE(source.kills[2].frame - source.kills[1].frame, 2 + 20 + 10);
    EXPECT_EQ(sounds.TakeSamples(), std::vector<std::string>{"bolt"}) << "again at the second wave";
    EXPECT_EQ(source.neighbour_hits.size(), 5u);
}

} // namespace
