/*
 * Drives the clover and bag bonuses through the BonusField fixture. Play loads a level, SetGrade
 * and UseBonus arm a bonus, and Click, MoveToCell and Tick feed mouse input one update at a time.
 * RunBonus then runs the bonus to its end, returning the ticks taken or -1 if it never ends, and
 * Settle lets the grid come to rest before Type reads cells back. The clover takes two clicks: the
 * first picks the colour to paint with and the second the colour to repaint. The bag takes a
 * single click on its target.
 */
#include "Project/GameField/Bonus/BagBonus.h"
#include "Project/GameField/Bonus/CloverBonus.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_pyro2.h"
#include "Support/bonus_field.h"
#include "Support/log_watch.h"

namespace
{

using CellPositions = std::vector<Pos>;

// Eight blue (3) balls, one locked at (0,3) and one boxed at (4,3), next to a red group; three green (7).
TestLevel CloverLevel()
{
    TestLevel level;
    // Each string is a row and each digit the ball type of one cell, read as (column, row), so
    // rows[3][0] is the locked blue at (0,3).
    level.rows = {"33155", "31157", "33177", "33553"};
    level.locks = {{0, 3}};
    level.boxes = {{4, 3}};
    level.puzzles = {{4, 1}};
    return level;
}

class CloverBonus : public BonusField
{
protected:
    // The colour of every cell listed.
    std::vector<int> Types(const CellPositions& cells) const
    {
        std::vector<int> types;
        for (const auto& [column, row] : cells)
            types.push_back(Type(column, row));
        return types;
    }
};

// Seven blue balls are eligible, the boxed one excluded, and grade n repaints n quarters of them
// rounded down.
TEST_F(CloverBonus, RepaintsTheNearestShareOfTheSecondColourLockedBallsTooButNeverBoxedOnes)
{
    struct Case
    {
        int grade;
        CellPositions repainted;
    };
    // From the click at (1,2): itself, then (0,2) and (1,3) one step away, then (1,0), (0,1) and (0,3) two
    // steps away, equally near ones by cell index, then (0,0). The locked ball at (0,3) counts; the boxed
    // one never.
    const CellPositions blue = {{1, 2}, {0, 2}, {1, 3}, {1, 0}, {0, 1}, {0, 3}, {0, 0}};
    // Seven times the grade over four: 1.75 gives 1, 3.5 gives 3, 5.25 gives 5 and 7 gives all
    // seven.
    const std::vector<Case> cases = {
        {1, {{1, 2}}}, // a quarter of seven
        {2, {{1, 2}, {0, 2}, {1, 3}}},
        {3, {{1, 2}, {0, 2}, {1, 3}, {1, 0}, {0, 1}}},
        {4, blue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grade);
        Play(CloverLevel());
        SetGrade(btClover, c.grade);
        ASSERT_TRUE(field.UseBonus(btClover));

        // Hovering (4,0) first makes the step onto (1,2) a move from another cell before the
        // preview is read.
        MoveToCell(4, 0);
        Tick();
        MoveToCell(1, 2);
        Tick();
        EXPECT_EQ(field.GetHighlight().GetAffectedCells(), std::vector<int>{Cell(1, 2)})
            << "before the colour is picked the preview is the ball under the mouse";
        // The red ball under the click becomes the paint colour; nothing runs until a ball to
        // repaint is clicked.
        Click(2, 1);
        ASSERT_EQ(probe.CloverColour(), 1);
        EXPECT_EQ(field.GetCursorName(), "1") << "the picked colour's cursor";
        EXPECT_FALSE(field.IsBonusRunning());

        // The second click must name a colour other than the paint colour, so a red ball plays the
        // mismatch sample and the bonus keeps waiting.
        Click(1, 1);
        EXPECT_TRUE(Contains(Played(), "it_mismatch")) << "a ball of the picked colour is refused";
        EXPECT_FALSE(field.IsBonusRunning());

        MoveToCell(1, 2);
        Tick();
        // The expected preview keeps the order of c.repainted, nearest cells first.
        std::vector<int> preview;
        for (const auto& [column, row] : c.repainted)
            preview.push_back(Cell(column, row));
        EXPECT_EQ(field.GetHighlight().GetAffectedCells(), preview) << "the balls that will change";

        // Clicking a blue ball starts the run; RunBonus must finish and Settle must bring the grid
        // to rest before colours are read.
        Click(1, 2);
        ASSERT_TRUE(field.IsBonusRunning());
        ASSERT_GE(RunBonus(), 0);
        ASSERT_TRUE(Settle());
        // Every blue cell is checked, so balls outside the share must still be blue as well as
        // those inside being red.
        for (const Pos& cell : blue)
        {
            const bool repainted =
                std::find(c.repainted.begin(), c.repainted.end(), cell) != c.repainted.end();
            EXPECT_EQ(Type(cell.first, cell.second), repainted ? 1 : 3) << cell.first << "," << cell.second;
        }
        EXPECT_EQ(Type(4, 3), 3) << "boxed";
        EXPECT_EQ(Type(3, 2), 7) << "another colour";
        // Clearing the level lets the next case play the same level from scratch.
        field.DestroyLevel();
    }
}

TEST_F(CloverBonus, EvenTheFirstWaveChangesOnlyOnTheTwentiethTickAfterItsStep)
{
    Play(CloverLevel());
    SetGrade(btClover, 1);
    ASSERT_TRUE(field.UseBonus(btClover));
    Click(2, 1);
    MoveToCell(1, 2);
    // Holding the button for exactly one Tick, rather than calling Click, makes that tick the one
    // that applies the bonus, so the count below starts there.
    input.mouse.left = true;
    input.mouse.left_pressed = true;
    Tick();
    input.mouse.left = false;
    input.mouse.left_pressed = false;
    ASSERT_TRUE(field.IsBonusRunning()) << "applied by the press";
    // The next update prepares, the one after steps the first wave, and its delay of 20 runs on the ticks
    // after that.
    int ticks = 0;
    // The cap of 100 stops the loop if the ball never changes colour, which then fails the count.
    while (Type(1, 2) == 3 && ticks < 100)
    {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 22);
}

TEST_F(CloverBonus, TooFewBallsOfTheColourForAShareChangeNothing)
{
    Play(CloverLevel());
    SetGrade(btClover, 1);
    ASSERT_TRUE(field.UseBonus(btClover));
    Click(2, 1);
    Click(3, 2); // a quarter of three green balls is none
    ASSERT_TRUE(field.IsBonusRunning());
    EXPECT_LE(RunBonus(), 3) << "the bonus ends at once";
    // (4,1) is the green ball on the level's puzzle cell; it stays green like the other two.
    EXPECT_EQ(Type(3, 2), 7);
    EXPECT_EQ(Type(4, 1), 7);
    EXPECT_EQ(Type(4, 2), 7);
}

TEST_F(CloverBonus, ABurstThatNeverEndsHoldsTheGridOnlyAFewSeconds)
{
    // The emitter has no end, so the clover must give up waiting for its bursts after a bounded
    // wait and warn in the log.
    WriteFileText(dir.File("Particles.xml"),
                  "<Particles><Emitter name=\"Endless\" rate=\"50\" life=\"0.2\"/></Particles>");
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
    // A change_percent of 100 makes grade 1 repaint every eligible blue ball, so (0,0), the
    // farthest, must end red.
    UseSettings(R"(<Bonuses><Clover pyro="Endless"><Grade id="1" change_percent="100"/></Clover></Bonuses>)");
    Play(CloverLevel());
    SetGrade(btClover, 1);
    ASSERT_TRUE(field.UseBonus(btClover));
    Click(2, 1);
    // The watch starts before the run, so it catches the warning the clover logs while running.
    LogWatch watch;
    Click(1, 2);
    const int ticks = RunBonus();
    // More ticks than kMaxBurstWait shows the wait happened; a result other than -1 shows the wait
    // was cut off.
    EXPECT_GT(ticks, CCloverBonus::kMaxBurstWait) << "the bursts were waited for";
    EXPECT_NE(ticks, -1) << "the clover never ended";
    EXPECT_EQ(Type(0, 0), 1);
    EXPECT_TRUE(watch.Saw("Warning: " + dir.File("bonuses.xml") +
                          ", Clover: the effect pyro=\"Endless\" still runs after 300 "
                          "frames; the clover ends without waiting for it"))
        << testing::PrintToString(watch.Problems());
    field.DestroyLevel();
    ShutdownParticleLibrary();
}

TEST_F(CloverBonus, AGradeOfNoChangeIsABrokenFile)
{
    UseSettings(R"(<Bonuses><Clover><Grade id="1" change_percent="0"/></Clover></Bonuses>)");
    Play(CloverLevel());
    // A bonus built on its own, with the field as its data source, lets Select read the grade
    // without playing it; a change_percent of 0 must throw.
    CCloverBonus clover;
    clover.SetDataSource(&field);
    EXPECT_THROW(clover.Select(1), std::runtime_error);
}

// Nine red (1) balls: six free, two locked at (0,2) and (2,3), one boxed at (4,3).
TestLevel BagLevel()
{
    // Red balls sit at (0,0), (1,0), (2,0), (4,0), (0,1), (1,2), (0,2), (2,3) and (4,3); the last
    // three are held, leaving six free.
    TestLevel level;
    level.rows = {"11151", "13357", "11337", "57171"};
    level.locks = {{0, 2}, {2, 3}};
    level.boxes = {{4, 3}};
    level.puzzles = {{3, 2}};
    return level;
}

// Grade 2 takes half of the six free red balls by distance from the target: (0,1) and (1,2) at one
// step and (0,0) at two, while (1,0) at three stays.
TEST_F(BonusField, ABagOnALockedBallCollectsTheNearestFreeBallsOfItsColourAndNoneComeBack)
{
    Play(BagLevel());
    // The reward check only means something if red is an ordinary ball type with a resource
    // amount.
    const BallDesc* red = field.FindBallType(1);
    ASSERT_NE(red, nullptr);
    ASSERT_FALSE(red->is_bonus);
    ASSERT_NE(red->default_amount, 0);
    const int before = resources.GetAmount(red->res_type);
    SetGrade(btBag, 2);
    ASSERT_TRUE(field.UseBonus(btBag));
    Click(0, 2);
    ASSERT_TRUE(field.IsBonusRunning()) << "a locked ball is a fine target";
    // The probe reports red as kept out of the refill, so no collected ball is replaced by another
    // red one.
    EXPECT_EQ(probe.RefillExcluded(), 1);
    ASSERT_GE(RunBonus(), 0);
    ASSERT_TRUE(Settle());

    // Half of the six free balls, nearest to (0,2) first: (0,1) and (1,2), then (0,0).
    for (const Pos& cell : CellPositions{{0, 1}, {1, 2}, {0, 0}})
        EXPECT_NE(Type(cell.first, cell.second), 1) << cell.first << "," << cell.second;
    // The locked target itself, the other locked ball, the boxed ball and the three farther free
    // balls all stay red.
    for (const Pos& cell : CellPositions{{1, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 3}, {4, 3}})
        EXPECT_EQ(Type(cell.first, cell.second), 1) << cell.first << "," << cell.second;
    // Three balls collected at this grade's reward of 30 each.
    EXPECT_EQ(resources.GetAmount(red->res_type) - before, 3 * 30) << "the grade's reward for each";
}

} // namespace
