/*
 * Exercises how the balls field refills cells and re-types bonus balls. It covers FillCells under
 * different level odds and arguments, the kind-then-type draw of ChooseFillType, the bonus-level
 * fallback, and grade rises applied through NeedsTypeChanges, ApplyTypeChanges and
 * RegradeMaxedBonusTypes. RefillTest adds three helpers to the BallsFieldTest fixture: AllCells
 * offers FillCells every index, Count tallies balls that pass a predicate, and SeedWhere searches
 * for a seed whose first two draws from the shared generator fit a case. SeedWhere reseeds the
 * generator on every try, so each test seeds again with the seed it returned just before the call
 * under test.
 */
#include "Project/GameField/Balls/BallsField.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/balls_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"

using balls_fixture::Ball;

namespace
{

// Keeps no state of its own; the helpers read the inherited field and level.
class RefillTest : public BallsFieldTest
{
protected:
    // Returns 0 .. GetCellCount()-1 in order, so FillCells is offered the whole grid, for example
    // 20 indices for a 5 by 4 grid.
    std::vector<int> AllCells() const
    {
        std::vector<int> cells;
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            cells.push_back(cell);
        return cells;
    }

    // How many balls of the grid pass the test.
    template <typename Test> int Count(Test test) const
    {
        int n = 0;
        // Only cells holding a ball reach the predicate, so it may dereference GetBallType(cell)
        // without a null check, and empty cells never count.
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            if (field.HasBall(cell) && test(cell))
                ++n;
        return n;
    }

    // The first seed whose first two draws from the shared generator pass the test.
    template <typename Test> static std::uint32_t SeedWhere(Test test)
    {
        // Seeds 1 to 9999 are tried in turn and the first match wins, so a case gets the same seed
        // on every run.
        for (std::uint32_t seed = 1; seed < 10000; ++seed)
        {
            // Reseeding before each try makes a and b the very first two draws, the same ones the
            // code under test sees after the caller seeds again.
            SeedRandom(seed);
            // The order and ranges matter: a start index of 0..2 and then a roll of 1..100 are the
            // draws the three-type cases below rely on.
            const int a = RandomInt(0, 2);
            const int b = RandomInt(1, 100);
            if (test(a, b))
                return seed;
        }
        // A nonfatal failure marks the test, and 0 is still returned so the caller seeds with
        // something and goes on.
        ADD_FAILURE() << "no seed found";
        return 0;
    }
};

} // namespace

TEST_F(RefillTest, TheBonusProbabilityDecidesTheKindOfEveryRefillBall)
{
    // At 0 and 100 per cent chance plays no part: either every refill ball is ordinary or every
    // one is a bonus.
    for (int probability : {0, 100})
    {
        SCOPED_TRACE(probability);
        LoadGrid(5, 4, "", "bonus_probability=\"" + std::to_string(probability) + "\"");
        field.FillCells(AllCells(), 0, 0, 0, 0);
        // A 5 by 4 grid has 20 cells, and each of them gets a ball.
        EXPECT_EQ(Count([](int) { return true; }), 20);
        const int bonuses = Count([&](int cell) { return field.GetBallType(cell)->is_bonus; });
        EXPECT_EQ(bonuses, probability == 0 ? 0 : 20);
        // Mode 0 makes neither multiballs nor finishers, whatever the bonus odds.
        EXPECT_EQ(Count([&](int cell) { return field.IsMultiBall(cell) || field.IsFinisher(cell); }), 0);
    }
}

TEST_F(RefillTest, TheKindIsDrawnAndTheFirstTypeOfItFromAUniformStartIsTakenWrappingRound)
{
    LoadGrid(2, 1);
    const BallDesc* red = field.FindBallType(1);
    const BallDesc* bonus = field.FindBallType(100);
    const BallDesc* green = field.FindBallType(2);
    // The order matters because ChooseFillType scans from the drawn start index through this list
    // and wraps round to the front.
    const std::vector<const BallDesc*> types = {red, bonus, green};

    struct Case
    {
        int start;
        bool want_bonus;
        const BallDesc* chosen;
    };
    for (const Case& c : {Case{2, true, bonus}, Case{0, true, bonus}, Case{1, false, green},
                          Case{2, false, green}, Case{1, true, bonus}})
    {
        SCOPED_TRACE(std::to_string(c.start) + (c.want_bonus ? " bonus" : " ordinary"));
        // Picks a seed whose start draw equals c.start and whose roll falls on the wanted side of
        // 50. Start 2 wanting a bonus sees green, wraps to red, then takes bonus; start 1 wanting
        // an ordinary ball skips bonus and takes green.
        SeedRandom(SeedWhere([&](int a, int b) { return a == c.start && (b <= 50) == c.want_bonus; }));
        // The 1 is the bonus count checked by the verify below, and 50 is the bonus chance, so a
        // roll of 50 or less asks for a bonus.
        EXPECT_EQ(field.ChooseFillType(types, 1, 50), c.chosen);
    }
    // Only the start draw is matched here, because with no bonuses counted the kind roll cannot
    // steer the pick.
    SeedRandom(SeedWhere([](int a, int) { return a == 1; }));
    // Start 1 lands on the bonus entry, and it is taken because the count passed says the list
    // holds no bonus.
    EXPECT_EQ(field.ChooseFillType(types, 0, 50), bonus)
        << "a list counted without bonuses is a uniform pick";
    // An empty list has nothing to pick from and yields null.
    EXPECT_EQ(field.ChooseFillType({}, 0, 50), nullptr);
    // A bonus count above the list's size, 4 against 3, is refused by a verify that throws.
    EXPECT_THROW_TEXT(field.ChooseFillType(types, 4, 50), std::runtime_error,
                      "verify {bonuses_count <= avail_ball_types.size()} failed");
}

TEST_F(RefillTest, AForcedMatchTakesTheNeighboursInTheGridOnly)
{
    // The bonus type is never drawn at random with a bonus probability of 0: only a forced match could
    // give it. The ball at the far end of the neighbouring row is no neighbour.
    struct Case
    {
        int bonus_cell;
        int target;
    };
    // In case {2, 3} the bonus sits at (2, 0) and the target at (0, 1), next to each other by
    // index only; {3, 2} is the same pair the other way round.
    for (const Case& c : {Case{2, 3}, Case{3, 2}})
    {
        SCOPED_TRACE(c.target);
        // x and y come from the index on the 3-wide grid, so cell 3 is x 0, y 1.
        LoadGrid(3, 2, Ball(c.bonus_cell % 3, c.bonus_cell / 3, 100), "forced_match_probability=\"100\"");
        std::vector<int> others;
        for (int cell = 0; cell < 6; ++cell)
            if (cell != c.bonus_cell && cell != c.target)
                others.push_back(cell);
        // The other four cells get ordinary balls first, so the target's grid neighbours hold
        // types other than the bonus.
        field.FillCells(others, 0, 0, 0, 0);
        std::set<int> seen;
        // 200 seeds give the target many draws; RemoveBall undoes each fill so the next one finds
        // the cell empty.
        for (std::uint32_t seed = 1; seed <= 200; ++seed)
        {
            SeedRandom(seed);
            field.FillCells({c.target}, 1, 0, 0, 0);
            seen.insert(field.GetBallGraphType(c.target));
            field.RemoveBall(c.target);
        }
        // Even at 100 per cent, a forced match copies a grid neighbour and never the bonus beyond
        // the row's end.
        EXPECT_EQ(seen.count(100), 0u);
        // Seeing more than one type shows the target still varies, so the first check cannot pass
        // on one repeated type.
        EXPECT_GT(seen.size(), 1u);
    }

    // Four neighbours, once the forced draw succeeded, always give one of theirs.
    LoadGrid(3, 3, Ball(1, 0, 100) + Ball(0, 1, 100) + Ball(2, 1, 100) + Ball(1, 2, 100),
             "forced_match_probability=\"100\"");
    // Cell 4 is the centre of the 3 by 3 grid, and cells 1, 3, 5 and 7 all hold type 100, so any
    // neighbour copied gives 100.
    for (std::uint32_t seed = 1; seed <= 50; ++seed)
    {
        SeedRandom(seed);
        field.FillCells({4}, 1, 0, 0, 0);
        EXPECT_EQ(field.GetBallGraphType(4), 100) << seed;
        field.RemoveBall(4);
    }
}

TEST_F(RefillTest, TheExcludedTypeIsNeverARefillTypeNorAForcedMatch)
{
    std::string balls;
    // x steps by 2 and y % 2 shifts odd rows by one, which gives a checkerboard of 18 type-1 balls
    // on 36 cells; each empty cell has only type-1 neighbours.
    for (int x = 0; x < 6; x += 2)
        for (int y = 0; y < 6; ++y)
            balls += Ball(x + y % 2, y, 1);
    LoadGrid(6, 6, balls, "forced_match_probability=\"100\"");
    // Type 1 is passed as the last argument. A forced match at 100 per cent would copy a type-1
    // neighbour every time, so all 18 refills test the exclusion.
    field.FillCells(AllCells(), 1, 0, 0, 1);
    // The placed balls and the refilled ones together fill all 36 cells.
    EXPECT_EQ(Count([](int) { return true; }), 36);
    EXPECT_EQ(Count([&](int cell) { return field.GetBallGraphType(cell) == 1; }), 18)
        << "only the placed ones";
}

TEST_F(RefillTest, LocksAndBoxesComeOnlyWithTheirFlagAndBySumsOfTheProbabilities)
{
    struct Case
    {
        int flag;
        int ordinary;
        int twice;
        const char* refused; // empty: the level loads
    };
    for (const Case& c :
         {Case{0, 30, 20, ""}, Case{1, 30, 20, ""},
          // Chances that leave no room for a plain ball would lock every ball: the level is refused instead.
          Case{
              1, 60, 40,
              "Config ordinary_locked_probability=\"60\" double_locked_probability=\"40\": each must be 0 or "
              "more and together below 100"},
          Case{1, -10, 20,
               "Config ordinary_locked_probability=\"-10\" double_locked_probability=\"20\": each must be 0 "
               "or "
               "more and together below 100"}})
    {
        SCOPED_TRACE(std::to_string(c.flag) + " " + std::to_string(c.ordinary) + " " +
                     std::to_string(c.twice));
        // The same pair of odds goes to locks and to boxes, so one case checks both covers.
        const std::string odds = " ordinary_locked_probability=\"" + std::to_string(c.ordinary) +
                                 "\" double_locked_probability=\"" + std::to_string(c.twice) +
                                 "\" ordinary_boxed_probability=\"" + std::to_string(c.ordinary) +
                                 "\" double_boxed_probability=\"" + std::to_string(c.twice) + "\"";
        // A non-empty text expects the load to throw exactly it, and the fill is skipped.
        if (c.refused[0])
        {
            EXPECT_THROW_TEXT(LoadGrid(8, 8, "", odds), std::runtime_error, c.refused);
            continue;
        }
        LoadGrid(8, 8, "", odds);
        // Watching starts after the load, so only problems logged while filling count.
        LogWatch watch;
        field.FillCells(AllCells(), 0, c.flag, 0, 0);
        const int locked = Count([&](int cell) { return field.IsLocked(cell); });
        const int double_locked = Count([&](int cell) { return field.IsDoubleLocked(cell); });
        const int boxed = Count([&](int cell) { return field.IsBoxed(cell); });
        const int double_boxed = Count([&](int cell) { return field.IsDoubleBoxed(cell); });
        // Flag 0 keeps every refill ball bare, however high the odds.
        if (c.flag == 0)
        {
            EXPECT_EQ(locked + boxed, 0);
        }
        else
        {
            // At 30 and 20 per cent over 64 balls, some are double-locked, more are locked than
            // double-locked, and not all 64 are locked; boxes are checked the same way.
            EXPECT_GT(double_locked, 0);
            EXPECT_GT(locked, double_locked);
            EXPECT_LT(locked, 64);
            EXPECT_GT(double_boxed, 0);
            EXPECT_GT(boxed, double_boxed);
            EXPECT_LT(boxed, 64);
        }
        // gtest evaluates the streamed message only when the check fails, so front() runs only on
        // a non-empty list.
        EXPECT_TRUE(watch.Problems().empty()) << watch.Problems().front();
    }
}

TEST_F(RefillTest, TheModeChoosesMultiballsAndFadesBallsIn)
{
    // Bit 2 of the mode makes multiballs and bit 1 fades new balls in, so modes 0 to 3 cover each
    // mix.
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        LoadGrid(4, 2);
        field.FillCells(AllCells(), 0, 0, mode, 0);
        const bool multiballs = (mode & 2) != 0;
        const bool fading = (mode & 1) != 0;
        EXPECT_EQ(Count([&](int cell) { return field.IsMultiBall(cell); }), multiballs ? 8 : 0);
        // A fading ball starts at alpha 0, and its cell counts as changing until the effect ends.
        EXPECT_EQ(field.GetCellGraphObjects(0)[0]->GetAlpha(), fading ? 0u : 255u);
        EXPECT_EQ(field.GetCellState(0), fading ? csChanging : csStable);
        // Ten ticks finish the fade in every mode; without fading the alpha stays 255 throughout.
        Tick(10);
        EXPECT_EQ(field.GetCellGraphObjects(0)[0]->GetAlpha(), 255u);
        EXPECT_EQ(field.GetCellState(0), csStable);
    }
    LoadGrid(2, 1);
    // Cells 5 and -1 lie outside the 2 by 1 grid and are skipped.
    field.FillCells({1, 5, -1}, 0, 0, 0, 0);
    EXPECT_TRUE(field.HasBall(1));
    EXPECT_FALSE(field.HasBall(0)) << "only the cells listed";
}

TEST_F(RefillTest, ABonusLevelWithNothingToRefillFallsBackToTheOrdinaryTypes)
{
    // Type 4 leaves the depot and resource 10's credit is pushed to grade 4, which is the case the
    // warning names; the load then keeps plain types 1 to 3 with 200 and 201.
    depot.SetAvailable(4, false);
    credits.Add(10, 1600);
    ASSERT_EQ(credits.GetGrade(10), 4);
    // Set before LoadGrid, because the load is where the level's types are chosen.
    info.is_bonus_level = true;
    LogWatch watch;
    LoadGrid(4, 2);
    EXPECT_TRUE(watch.Saw("Warning: bonus level: no plain ball type and no bonus below the top grade"));
    std::vector<int> types;
    field.GetAvailGraphTypes(types);
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 200, 201}));
    // Even with the second argument at 1, every refill ball is one of plain types 1 to 3.
    field.FillCells(AllCells(), 1, 0, 0, 0);
    EXPECT_EQ(Count([&](int cell) { return field.GetBallGraphType(cell) <= 3; }), 8);
    EXPECT_TRUE(field.AllBonusTypesMaxed()) << "so the bonus level ends at once";
}

TEST_F(RefillTest, ABonusBallThatRisesAGradeIsRebuiltWithItsChangeExplosion)
{
    // The ball is loaded as type 101 with 200 credited; a second 200 then raises resource 10's
    // grade to 2.
    credits.Add(10, 200);
    LoadGrid(2, 1, Ball(0, 0, 101) + Ball(1, 0, 3));
    ASSERT_EQ(field.GetBallGraphType(0), 101);
    // Nothing is queued until the grade moves past the ball's type.
    EXPECT_FALSE(field.NeedsTypeChanges());
    credits.Add(10, 200);
    ASSERT_EQ(credits.GetGrade(10), 2);
    EXPECT_TRUE(field.NeedsTypeChanges());

    // The ball is rebuilt as type 102 at rest with one sparkle explosion at its centre, 20 pixels
    // in from its corner, and 102 replaces 101 among the available types.
    field.ApplyTypeChanges();
    EXPECT_EQ(field.GetBallGraphType(0), 102);
    EXPECT_EQ(field.GetCellGraphObjects(0)[0]->GetState(), BallState(102, gosDefault));
    EXPECT_EQ(field.GetCellState(0), csStable);
    int res_type = 0;
    int amount = 0;
    field.GetBallResource(0, res_type, amount);
    EXPECT_EQ(res_type, 10);
    EXPECT_TRUE(field.IsBallTypeAvailable(102));
    EXPECT_FALSE(field.IsBallTypeAvailable(101));
    ASSERT_EQ(explosions.started.size(), 1u);
    EXPECT_EQ(explosions.started[0].alias, "sparkle");
    EXPECT_FLOAT_EQ(explosions.started[0].x, BallX(0) + 20);
    EXPECT_FLOAT_EQ(explosions.started[0].y, BallY(0) + 20);
    EXPECT_FALSE(field.NeedsTypeChanges());
    // The plain ball in cell 1 is untouched by a bonus change.
    EXPECT_EQ(field.GetBallGraphType(1), 3);

    // A change towards a type the game does not know leaves the balls as they are.
    field.QueueTypeChange(3, 999);
    // Queuing marks a change as needed even toward a type the game does not know; applying it then
    // drops it.
    EXPECT_TRUE(field.NeedsTypeChanges());
    field.ApplyTypeChanges();
    EXPECT_EQ(field.GetBallGraphType(1), 3);
    EXPECT_FALSE(field.NeedsTypeChanges());
}

TEST_F(RefillTest, TwoFullBonusesAndOneReplacementGiveTheBonusToTheFirstAndAPlainTypeToTheSecond)
{
    // Bonus types 100 and 110 are both available, and the level allows two bonus types.
    depot.SetAvailable(110, true);
    info.is_bonus_level = true;
    LoadGrid(3, 1, Ball(0, 0, 100) + Ball(1, 0, 110) + Ball(2, 0, 4), "allow_bonus_types=\"2\"");
    // Before the credits rise nothing is maxed, so the regrade reports no change.
    EXPECT_FALSE(field.RegradeMaxedBonusTypes());
    credits.Add(10, 1600);
    credits.Add(11, 1600);
    // Type 120 becomes available only after both credits are maxed, as the regrade's replacement.
    depot.SetAvailable(120, true);
    EXPECT_TRUE(field.AllBonusTypesMaxed());

    std::vector<int> before;
    field.GetAvailGraphTypes(before);
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(before[0], 4);
    // Plain type 4 comes first in the list; which bonus follows it is read from the list, not
    // assumed.
    const int first = before[1];
    const int first_cell = first == 100 ? 0 : 1;
    const int second_cell = 1 - first_cell;

    // One replacement, 120, meets two maxed bonuses: the bonus listed first becomes 120 and the
    // other becomes plain type 4 or 5.
    EXPECT_TRUE(field.RegradeMaxedBonusTypes());
    EXPECT_TRUE(field.NeedsTypeChanges());
    field.ApplyTypeChanges();
    std::vector<int> after;
    field.GetAvailGraphTypes(after);
    EXPECT_EQ(after[1], 120);
    EXPECT_TRUE(after[2] == 4 || after[2] == 5) << after[2];
    EXPECT_EQ(field.GetBallGraphType(first_cell), 120);
    EXPECT_EQ(field.GetBallGraphType(second_cell), after[2]);
    EXPECT_EQ(field.GetBallGraphType(2), 4);
    // Only the ball that became 120 gets the swirl explosion.
    ASSERT_EQ(explosions.started.size(), 1u);
    EXPECT_EQ(explosions.started[0].alias, "swirl");
    EXPECT_FLOAT_EQ(explosions.started[0].x, BallX(first_cell) + 20);
    EXPECT_FALSE(field.NeedsTypeChanges());
    // Type 120 is not yet maxed, so the level is no longer all maxed.
    EXPECT_FALSE(field.AllBonusTypesMaxed());
}
