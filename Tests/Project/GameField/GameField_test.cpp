#include "Project/GameField/GameField.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_random.h"
#include "Engine/engine_xml.h"
#include "Project/Statistics/Profiles.h"
#include "Support/game_field_fixture.h"
#include "Support/game_field_level.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

// Five red balls in the top row, one over a puzzle layer; the rest a pattern without three in a line.
TestLevel FiveInARow()
{
    TestLevel level;
    level.rows = {"11111", "35735", "57357", "73573"};
    level.puzzles = {{2, 0}};
    return level;
}

TEST_F(GameFieldPlay, AChainPaysEveryCellTheSameYieldAndIsBookedOnce)
{
    // Red pays 2 now (the people rules can change amounts); its score is 10. Five cells with a line size
    // of 3 and one puzzle under them: a bonus of 5 - 3 + 1 = 3 on both.
    ASSERT_TRUE(depot.SetAmount(1, 2));
    Play(FiveInARow());
    const int money = resources.GetAmount(1);
    const int score = user.GetSlot().score;

    Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});

    EXPECT_TRUE(field.IsResolving());
    const CLevelStats& stats = field.GetStatistics().stats;
    EXPECT_EQ(resources.GetAmount(1) - money, 25);
    EXPECT_EQ(user.GetSlot().score - score, 65);
    EXPECT_EQ(stats.score, 65);
    EXPECT_EQ(stats.collect.at(1), 25);
    EXPECT_EQ(stats.n_chains, 1);
    EXPECT_EQ(stats.n_moves, 1);
    EXPECT_EQ(stats.max_chain_length, 5);
    EXPECT_EQ(stats.max_chain_score, 65);
    EXPECT_EQ(stats.n_puzzles_broke, 1);
    EXPECT_EQ(field.GetScoreLabels().GetCount(), 5u) << "one label of 5 per cell";
    EXPECT_TRUE(WasChainMade());
    EXPECT_TRUE(user.GetProfileData().pass_smart_test);
    // Five cells earn one multiball, on the chain's first cell.
    EXPECT_TRUE(field.GetBalls().IsMultiBall(Cell(0, 0)));
    EXPECT_EQ(scene.hints, std::vector<int>{1000 + field.GetBalls().GetMultiBallType()});
    ASSERT_TRUE(Settle());
    for (int x = 0; x < 5; ++x)
        EXPECT_TRUE(field.GetBalls().HasBall(Cell(x, 0))) << "refilled " << x;
    EXPECT_FALSE(field.GetTiles().HasTile(Cell(2, 0)));
}

TEST_F(GameFieldPlay, RefusedAndInvalidChainsLeaveTheGridAsItWas)
{
    struct Case
    {
        const char* name;
        std::vector<Pos> drag;
        bool mismatch;
    };
    // Four finishers on the level: a chain of three of them is valid but does not finish it.
    TestLevel test_level = FiveInARow();
    test_level.rows[0] = "FF111";
    test_level.rows[1] = "FF735";
    const std::vector<Case> cases = {
        {"two cells", {{2, 0}, {3, 0}}, true},
        {"one cell", {{2, 0}}, false},
        {"one finisher short", {{0, 0}, {1, 0}, {1, 1}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.DestroyLevel();
        Play(test_level);
        ASSERT_EQ(field.GetStatistics().stats.info.n_finishers, 4);
        std::vector<int> before;
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            before.push_back(field.GetBalls().GetBallGraphType(cell));
        Drag(c.drag);
        EXPECT_FALSE(field.IsResolving());
        EXPECT_TRUE(field.GetChain().IsEmpty());
        EXPECT_EQ(Contains(Played(), "it_mismatch"), c.mismatch);
        EXPECT_EQ(field.GetStatistics().stats.n_moves, 0);
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            EXPECT_EQ(field.GetBalls().GetBallGraphType(cell), before[static_cast<size_t>(cell)]) << cell;
    }
}

TEST_F(GameFieldPlay, MultiballsSkipLockedCellsAndTheLastRunGoesFirst)
{
    // Eight reds earn one multiball. A lock on the third cell splits the chain into a run of two and a run
    // of six; the later run is served first, from its start.
    TestLevel test_level;
    test_level.rows = {"11111", "35111", "57357", "73573"};
    test_level.locks = {{2, 0}};
    test_level.puzzles = {{0, 3}};
    Play(test_level);
    Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}});
    ASSERT_TRUE(field.IsResolving());
    EXPECT_TRUE(field.GetBalls().IsMultiBall(Cell(3, 0))) << "the start of the run after the lock";
    EXPECT_FALSE(field.GetBalls().IsMultiBall(Cell(0, 0)));
    EXPECT_TRUE(field.GetBalls().HasBall(Cell(2, 0))) << "the locked ball stays";
    EXPECT_FALSE(field.GetBalls().IsLocked(Cell(2, 0))) << "and loses its lock";
    EXPECT_FALSE(field.GetBalls().IsMultiBall(Cell(2, 0)));
    EXPECT_EQ(field.GetStatistics().stats.max_chain_length, 8);
}

TEST_F(GameFieldPlay, TheMovingChainTakesItsLineAlongTheFirstTwoCellsUpToTheRowsEdge)
{
    struct Case
    {
        const char* name;
        std::vector<Pos> drag;
        std::vector<Pos> moving; // the line beyond the chain's start, farthest first, then the chain
    };
    TestLevel test_level;
    test_level.rows = {"35731", "57111", "73531", "35735"};
    test_level.puzzles = {{0, 3}};
    const std::vector<Case> cases = {
        // Dragged leftwards from the row's last cell: the line would go on into the next row. It does not.
        {"row from its last cell", {{4, 1}, {3, 1}, {2, 1}}, {{4, 1}, {3, 1}, {2, 1}}},
        // Dragged rightwards: the line runs back to the row's first cell and stops there.
        {"row towards its last cell", {{2, 1}, {3, 1}, {4, 1}}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        // Dragged up the last column: the line runs down from the first cell to the grid's edge.
        {"column upwards", {{4, 2}, {4, 1}, {4, 0}}, {{4, 3}, {4, 2}, {4, 1}, {4, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.DestroyLevel();
        Play(test_level);
        Drag(c.drag);
        ASSERT_TRUE(field.IsResolving());
        std::vector<int> cells;
        for (const MovingChainEntry& entry : field.GetBalls().GetMovingChain())
            cells.push_back(entry.cell_index);
        std::vector<int> expected;
        for (const auto& [x, y] : c.moving)
            expected.push_back(Cell(x, y));
        EXPECT_EQ(cells, expected);
    }
}

TEST_F(GameFieldPlay, TheMouseBuildsTheChainTickByTick)
{
    Play(FiveInARow());
    // The highlight follows the mouse over balls only.
    MoveToCell(1, 1);
    Tick();
    EXPECT_EQ(field.GetHighlight().GetCell(), Cell(1, 1));
    probe.Balls().RemoveBall(Cell(2, 1));
    MoveToCell(2, 1);
    Tick();
    EXPECT_EQ(field.GetHighlight().GetCell(), -1) << "a cell without a ball";
    probe.Settling() = true;
    ASSERT_TRUE(Settle());

    // A button held outside the grid starts nothing.
    input.mouse.MoveTo(20, 20);
    input.mouse.left = true;
    Tick();
    EXPECT_FALSE(field.IsSelectingChain());

    MoveToCell(0, 0);
    Tick();
    EXPECT_TRUE(field.IsSelectingChain());
    EXPECT_EQ(field.GetChain().GetCells().size(), 1u);
    EXPECT_TRUE(Contains(Played(), "it_select"));

    MoveToCell(2, 0); // two columns on: the path fills the cell between
    Tick();
    EXPECT_EQ(field.GetChain().GetCells().size(), 3u);
    EXPECT_TRUE(Contains(Played(), "it_select"));
    MoveToCell(1, 0); // back onto the cell before the last
    Tick();
    EXPECT_EQ(field.GetChain().GetCells().size(), 2u);
    EXPECT_FALSE(Contains(Played(), "it_select")) << "shortening is silent";

    // The right button drops the chain, which starts again from the cell under the mouse.
    input.mouse.right_pressed = true;
    MoveToCell(3, 0);
    Tick();
    input.mouse.right_pressed = false;
    ASSERT_EQ(field.GetChain().GetCells().size(), 1u);
    EXPECT_EQ(field.GetChain().GetCells()[0].cell_index, Cell(3, 0));

    // Held outside the grid the chain stays; released there, it is finished all the same.
    input.mouse.MoveTo(20, 20);
    Tick();
    EXPECT_TRUE(field.IsSelectingChain());
    input.mouse.left = false;
    Tick();
    EXPECT_FALSE(field.IsSelectingChain());
    EXPECT_TRUE(field.GetChain().IsEmpty());
    EXPECT_FALSE(field.IsResolving()) << "one cell is no chain";

    // Nothing starts while the scene is not playing.
    scene.mode = gmHint;
    MoveToCell(0, 0);
    input.mouse.left = true;
    Tick();
    EXPECT_FALSE(field.IsSelectingChain());
}

TEST_F(GameFieldPlay, EachSettlingPassEndsInOneOfFourWays)
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
        bool settling; // still settling after the tick
        bool searched; // the move search ran on the tick
        std::function<void()> check;
    };
    // Read once the level is loaded.
    auto cell = [&] { return Cell(0, 1); };
    const std::vector<Case> cases = {
        {"an empty cell is refilled, and nothing more happens on the refill's tick",
         [&]
         {
             probe.Balls().RemoveBall(cell());
             probe.Resolving() = true;
         },
         false, false,
         [&]
         {
             EXPECT_TRUE(field.GetBalls().HasBall(cell()));
             EXPECT_TRUE(field.IsResolving()) << "not ready while the new ball fades in";
         }},
        {"a ball not at rest holds the pass",
         [&]
         {
             probe.Balls().PlayBallAction(cell(), gosDead, -1, 0);
             probe.Settling() = true;
         },
         true, false, [] {}},
        {"type changes are applied first",
         [&]
         {
             probe.Balls().QueueTypeChange(3, 4);
             probe.Settling() = true;
         },
         true, false,
         [&]
         {
             EXPECT_EQ(Type(0, 1), 4);
             EXPECT_TRUE(Contains(Played(), "bonus_image_change"));
         }},
        {"then a region opening step",
         [&]
         {
             probe.Region().Reset();
             probe.RegionOpening() = true;
             probe.Settling() = true;
         },
         true, false, [&] { EXPECT_FALSE(field.IsRegionOpening()) << "nothing left to open"; }},
        {"then the finisher sweep starts",
         [&]
         {
             probe.SweepPending() = true;
             probe.Settling() = true;
         },
         true, false,
         [&]
         {
             EXPECT_FALSE(probe.SweepPending());
             EXPECT_TRUE(probe.SweepRunning());
         }},
        {"otherwise the grid has settled and the moves are searched", [&] { probe.Settling() = true; }, false,
         true, [] {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.DestroyLevel();
        Play(FiveInARow());
        probe.MovesCount() = 0;
        c.set();
        Tick();
        EXPECT_EQ(field.IsSettling(), c.settling);
        EXPECT_EQ(field.GetMovesCount() != 0, c.searched);
        c.check();
    }
}

TEST_F(GameFieldPlay, ALevelInProgressSavesAndComesBackAlike)
{
    TestLevel test_level = FiveInARow();
    test_level.walls = {{{4, 3}, 1}};
    test_level.locks = {{0, 1}};
    test_level.puzzles.insert({0, 3});
    Play(test_level);
    Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    ASSERT_TRUE(Settle());
    for (int tick = 0; tick < 130; ++tick) // two seconds off the bar
        Tick();
    CSavedLevel saved;
    field.SaveState(saved);
    ASSERT_TRUE(saved.has_level);
    EXPECT_EQ(saved.stats.n_moves, 1);
    EXPECT_EQ(saved.remained_time % 1000, 0) << "whole seconds";
    EXPECT_LT(saved.remained_time, 100000);

    user.GetSlot().play_state = upsLevelPlaying;
    user.GetSlot().saved_level = saved;
    field.DestroyLevel();
    field.StartLevel(dir.File("Level.xml"), false);
    CSavedLevel again;
    field.SaveState(again);
    EXPECT_EQ(again, saved) << "the bar still filling saves what it fills up to";

    // A saved ball type the game no longer has: the level starts afresh, with a warning.
    LogWatch log;
    user.GetSlot().saved_level.ball_types[0] = 999;
    field.DestroyLevel();
    field.StartLevel(dir.File("Level.xml"), false);
    EXPECT_TRUE(log.Saw("cannot be restored"));
    EXPECT_EQ(field.GetStatistics().stats.n_moves, 0);
    EXPECT_EQ(field.GetStatistics().stats.info.n_puzzles, 2);
}

// A saved level in progress whose statistics hold figures no level reaches, read from the player's file:
// each figure is mended with a warning naming it, and the level restored from it neither counts as won at
// once nor becomes one that can never be won.
TEST_F(GameFieldPlay, SavedStatisticsNoLevelReachesAreMendedAsTheyAreRead)
{
    TestLevel test_level = FiveInARow();
    test_level.puzzles.insert({0, 3});
    Play(test_level);
    CGameSlot slot = user.GetSlot();
    slot.play_state = upsLevelPlaying;
    field.SaveState(slot.saved_level);
    const char* const figures[] = {"i_level",
                                   "time_cap",
                                   "moves_cap",
                                   "n_puzzles",
                                   "n_finishers",
                                   "score",
                                   "time",
                                   "n_moves",
                                   "n_puzzles_broke",
                                   "n_lives_gain",
                                   "n_lives_loss",
                                   "bonus_res_type",
                                   "bonus_res_amount",
                                   "max_chain_length",
                                   "max_chain_score",
                                   "total_chain_length",
                                   "total_chain_score",
                                   "n_chains"};
    struct Case
    {
        const char* value;
        const char* warning;
        int read_as;
    };
    const Case cases[] = {
        {"-2147483648", "Warning: saved level Stats n_puzzles_broke=\"-2147483648\" is below 0; read as 0",
         0},
        {"2147483647",
         "Warning: saved level Stats score=\"2147483647\" is past what a level reaches; read as 1000000000",
         1000000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        CXMLFile doc;
        ASSERT_TRUE(doc.CreateRoot("Profile"));
        CXMLNode game_node = doc.CreateNode("Game");
        ASSERT_TRUE(doc.SelectNode("/Profile").AppendChild(game_node));
        WriteGame(doc, game_node, slot);
        CXMLNode stats = doc.SelectNode("//Game/Level/Stats");
        for (const char* figure : figures)
            stats.SetAttribute(figure, c.value);

        LogWatch watch;
        user.GetSlot() = ReadGame(doc.SelectNode("//Game"));
        EXPECT_EQ(watch.Count("Warning: saved level Stats "), static_cast<int>(std::size(figures)));
        EXPECT_TRUE(watch.Saw(c.warning));
        field.DestroyLevel();
        field.StartLevel(dir.File("Level.xml"), false);
        EXPECT_TRUE(watch.Saw("describes the level otherwise than its file"));
        const CLevelStats& restored = field.GetStatistics().stats;
        EXPECT_EQ(restored.info.n_puzzles, 2) << "the level file's puzzles";
        EXPECT_EQ(restored.n_puzzles_broke, 0) << "the grid still shows both puzzles";
        EXPECT_EQ(restored.score, c.read_as);
        EXPECT_FALSE(field.IsGoalReached());
    }
}

TEST_F(GameFieldPlay, ABonusLevelCountsResolvedChainsOnly)
{
    // A bonus level plays the plain types besides its bonus balls.
    TestLevel test_level = FiveInARow();
    test_level.rows[0] = "77777";
    test_level.rows[2] = "58358";
    test_level.state = R"(<State moves="3"/>)";
    test_level.bonus_types = 1;
    Play(test_level, true);
    ASSERT_EQ(Type(0, 0), 7);
    ASSERT_EQ(Type(2, 0), 7);
    ASSERT_EQ(moves.GetMovesLeft(), 3);
    Drag({{0, 0}, {1, 0}});
    EXPECT_EQ(moves.GetMovesLeft(), 3) << "an invalid chain is no move";
    Drag({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(moves.GetMovesLeft(), 2);
}

TEST_F(GameFieldTest, TheFirstSampleLevelPlaysDraggedChainsToRestWithACleanLog)
{
    LogWatch log;
    Start("Settings\\Levels\\Level01.xml");
    ASSERT_TRUE(Settle());
    // The level's opening grid has a run along row 5 and one down column 3.
    Drag({{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}});
    EXPECT_TRUE(field.IsResolving());
    ASSERT_TRUE(Settle());
    Drag({{3, 0}, {3, 1}, {3, 2}, {3, 3}});
    EXPECT_TRUE(field.IsResolving());
    ASSERT_TRUE(Settle());
    const CLevelStats& stats = field.GetStatistics().stats;
    EXPECT_EQ(stats.n_chains, 2);
    EXPECT_EQ(stats.max_chain_length, 5);
    EXPECT_GT(stats.n_puzzles_broke, 0);
    EXPECT_GT(stats.score, 0);
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        EXPECT_TRUE(field.GetBalls().HasBall(cell)) << cell;
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
}

} // namespace

TEST_F(GameFieldTest, ALevelLoadsTheSamplesOfItsChainsAsItStarts)
{
    // The first drag and release of the level must not wait on a sound file: the samples they play are
    // loaded with the level, before the player touches it.
    sounds.Take();
    field.StartLevel("Settings\\Levels\\Level01.xml", false);
    const std::vector<std::string> calls = sounds.Take();
    for (const std::string& alias : {std::string(kSelectSample), std::string(kMismatchSample),
                                     config.GetMultiballSample(1), config.GetMultiballSample(8)})
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), "LoadSample " + alias) != calls.end()) << alias;
}
