/*
 * Tests of how the game field finishes a level: the sweep that clears the grid after a win, the
 * goal check for each kind of level, the level-complete sequence with its end sound and time
 * tally, the bonus level's payment for moves left, and the choice of bonus resource and upgrade
 * levels. The FinishLevel fixture builds on GameFieldPlay. Each test first plays a test level,
 * then drives the field tick by tick. The sequence starts with UpdateFinishLevel(true), and each
 * later frame calls it with false until it returns false. FakeMoverPanel lets a test hold or
 * release the steps that wait for the mover panel.
 */
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_label.h"
#include "Gui/gui_random.h"
#include "Project/GameField/GameField.h"
#include "Support/game_field_level.h"
#include "Support/log_watch.h"

namespace
{

// A mover panel the test keeps busy or idle.
class FakeMoverPanel : public IMoverPanel
{
public:
    // Keeps the count the field last showed, so the panel follows SetMoves and DecrementMoves
    // without drawing anything.
    void SetMoves(int moves) override { shown = moves; }
    void DecrementMoves() override { --shown; }
    // The bonus-level payment is expected to set this to true when it starts.
    void SetFast(bool on) override { fast = on; }
    // While this returns true the field waits: the won level does not end and the next move
    // payment is held back.
    bool IsBusy() const override { return busy; }
    // A fixed head position; the payment labels are expected to be placed and rise relative to it.
    FloatPoint GetHeadPos() const override { return FloatPoint(600.0f, 300.0f); }
    FloatPoint GetBodyMiddlePos() const override { return FloatPoint(600.0f, 400.0f); }

    // Public so tests can read what the field sent and set busy between ticks.
    int shown = 0;
    bool fast = false;
    bool busy = false;
};

// An 8 x 8 grid of red, blue and green balls in diagonal stripes; the finishers, when a test wants
// them, are the last three balls of the bottom row.
TestLevel EightByEight(bool finishers)
{
    // Rows are strings of ball codes, one character per cell. Each row is the row above shifted by
    // one, so the colours run in diagonals.
    TestLevel level;
    level.rows = {"13513513", "51351351", "35135135", "13513513",
                  "51351351", "35135135", "13513513", "51351351"};
    // Only the last three cells of the bottom row change, so every other cell stays as it is with
    // or without finishers.
    if (finishers)
        level.rows[7] = "51351FFF";
    return level;
}

// Adds helpers that step the level-complete sequence the way the level scene does, on top of the
// play fixture's grid, scene, sounds and resources.
class FinishLevel : public GameFieldPlay
{
protected:
    // The level scene's frame in a finishing cross-state: the field's tick, then the sequence.
    bool FinishTick()
    {
        // The field ticks first so that its effects and sounds move on before the sequence checks
        // whether they are done.
        Tick();
        return field.UpdateFinishLevel(false);
    }

    // Runs the level-complete sequence to its end; false when it does not end.
    bool RunFinish(const std::function<void()>& each_tick = {}, int limit = 2000)
    {
        // A sequence that refuses its first frame never started, so this counts as not ending.
        if (!field.UpdateFinishLevel(true))
            return false;
        // The hook runs before each frame, so state it sets, such as sound channels in error, also
        // covers channels opened during the frame before.
        for (int tick = 0; tick < limit; ++tick)
        {
            if (each_tick)
                each_tick();
            if (!FinishTick())
                return true;
        }
        // Reaching the limit means the sequence is still running, and the test reports it as never
        // ending.
        return false;
    }

    // A bonus level with a bonus type to raise, so that only its moves end it, and every city resource
    // enabled with nothing held.
    void PlayBonusLevel(int moves_allowed)
    {
        // Passing true to Play loads the level as a bonus level; the moves from the state string
        // are the only way it can end.
        TestLevel test_level = EightByEight(false);
        test_level.state = "<State moves=\"" + std::to_string(moves_allowed) + "\"/>";
        test_level.bonus_types = 1;
        Play(test_level, true);
        for (int type = 1; type <= 3; ++type)
            resources.Set(type, 0);
    }

    // The sum of the three city resources, so a test can measure a payment however it is split
    // among them.
    int ResourceSum() const
    {
        return resources.GetAmount(1) + resources.GetAmount(2) + resources.GetAmount(3);
    }
};

TEST_F(FinishLevel, TheSweepRunsASerpentineFromTheTopLeftEveryThirdTick)
{
    // A puzzle, a closed cell and a wall check what the sweep does with cells that are not plain
    // balls.
    TestLevel test_level = EightByEight(false);
    test_level.puzzles = {{0, 7}};
    test_level.closed = {{3, 2}};
    test_level.walls = {{{5, 5}, 1}};
    Play(test_level);
    ASSERT_FALSE(field.GetBalls().IsEnabled(Cell(3, 2)));
    ASSERT_FALSE(field.GetBalls().IsEnabled(Cell(5, 5)));

    // The sweep visits the rows in a serpentine and gives each cell a countdown of 3 times its
    // place in that order. Row 0 runs left to right, so (7,0) is place 7 and gets 21. Row 1 runs
    // back, so (7,1) is place 8 and gets 24, and (0,1) is place 15 and gets 45. Row 5 runs back
    // too, so (5,5) is 5*8+2 = 42 and gets 126. (0,7) is place 63 and gets 189.
    probe.PrepareFinishSweep();
    struct Case
    {
        int column;
        int row;
        int countdown;
    };
    const Case cases[] = {
        {0, 0, 0},  {7, 0, 21},  {7, 1, 24},  {0, 1, 45},  {0, 2, 48},
        {3, 2, 57}, {5, 5, 126}, {7, 7, 168}, {0, 7, 189}, // the last of 64 cells
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe.SweepCountdown(Cell(c.column, c.row)), c.countdown) << c.column << "," << c.row;
    EXPECT_TRUE(field.GetBalls().IsEnabled(Cell(3, 2))) << "a closed cell opens before the sweep reaches it";
    EXPECT_FALSE(field.GetBalls().IsEnabled(Cell(5, 5))) << "a wall keeps its cell closed";

    // The count starts at 1 for the call that is made before the loop's first test.
    int calls = 1;
    while (probe.StepFinishSweep())
        ASSERT_LT(++calls, 300);
    // A swept cell reads -1, and the puzzle at (0,7) is counted as broken by the sweep.
    EXPECT_EQ(calls, 191) << "the last cell is swept on call 190 and the next call finds none left";
    EXPECT_EQ(probe.SweepCountdown(Cell(0, 7)), -1);
    EXPECT_EQ(field.GetStatistics().stats.n_puzzles_broke, 1);
}

TEST_F(FinishLevel, AFinishingChainSweepsTheGridPaysItsPuzzlesAndOnlySomeCellsSound)
{
    // In the sweep's order: boxes on cells 1 to 5, locks on 8 to 11, puzzles on 16 to 20 (the last under a
    // bonus ball). The first of each kind sounds, then one in four; of all cells the first and one in six.
    TestLevel test_level = EightByEight(true);
    // The 'B' at (4,2) puts a bonus ball over the fifth puzzle. The finishers in the bottom row
    // give the chain that wins.
    test_level.bonus_types = 1;
    test_level.rows[2][4] = 'B';
    test_level.boxes = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    test_level.locks = {{7, 1}, {6, 1}, {5, 1}, {4, 1}};
    test_level.puzzles = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}};
    Play(test_level);
    ASSERT_EQ(Type(4, 2), 100);
    ASSERT_EQ(field.GetStatistics().stats.info.n_finishers, 3);
    const int credits_before = credits.GetAmount(10);

    // Dragging over the three finishers is a finishing chain, so the goal is reached while the
    // field is still resolving.
    Drag({{5, 7}, {6, 7}, {7, 7}});
    ASSERT_TRUE(field.IsResolving());
    EXPECT_TRUE(field.IsGoalReached()) << "a finishing chain wins at once";
    int ticks = 0;
    while (!probe.SweepRunning())
    {
        Tick();
        ASSERT_LT(++ticks, 500) << "the sweep never started";
        // No cross state may start while the field resolves and waits for the sweep to begin.
        EXPECT_TRUE(scene.cross_states.empty());
    }
    // Drains the sounds played before the sweep so that only the sweep's sounds are counted below.
    Played();
    // Taken once the sweep starts, so the score gained below is only the sweep's puzzle payments.
    const int score_before = field.GetStatistics().stats.score;

    std::map<std::string, int> sounded;
    const std::set<std::string> breaks = {"ball_pop", "box_break", "lock_break", "tile_break"};
    ticks = 0;
    while (probe.SweepRunning())
    {
        Tick();
        for (const std::string& alias : Played())
            if (breaks.count(alias))
                ++sounded[alias];
        ASSERT_LT(++ticks, 400);
        EXPECT_TRUE(scene.cross_states.empty()) << "not while the sweep runs";
    }
    // 191 ticks matches the 190 steps plus the step that finds no cells left, seen in the first
    // test.
    EXPECT_EQ(ticks, 191);
    // Cells 0, 6, ..., 60 by the count of all (18 is a puzzle); 1 and 5 as boxes; 8 as a lock; 16 and 20 as
    // puzzles.
    const std::map<std::string, int> expected = {
        {"ball_pop", 16}, {"box_break", 2}, {"lock_break", 1}, {"tile_break", 3}};
    EXPECT_EQ(sounded, expected);
    // The sweep's many sounds are expected to leave the sound manager unmuted.
    EXPECT_FALSE(soundManager.IsMuted());

    // Four puzzles under ordinary balls pay 100 each, the one under the bonus ball 25 in its credit.
    EXPECT_EQ(field.GetStatistics().stats.score - score_before, 425);
    EXPECT_EQ(credits.GetAmount(10) - credits_before, 25);
    EXPECT_EQ(field.GetStatistics().stats.n_puzzles_broke, 5);

    // Only after the field settles does the next tick start the level-complete cross state.
    ASSERT_TRUE(Settle());
    Tick();
    EXPECT_EQ(scene.cross_states, std::vector<int>{crsFinishLevel});
}

TEST_F(FinishLevel, TheGoalOfEachKindOfLevel)
{
    // Each case starts a fresh level and changes one thing, to show which condition alone reaches
    // the goal.
    struct Case
    {
        const char* name;
        bool bonus_level;
        std::function<void()> set;
        bool reached;
    };
    const std::vector<Case> cases = {
        {"a puzzle left", false, [] {}, false},
        {"every puzzle broken", false, [&] { probe.Stats().n_puzzles_broke = 1; }, true},
        {"a finishing chain with puzzles left", false, [&] { probe.FinisherGoal() = true; }, true},
        {"no puzzles on the level", false, [&] { probe.Stats().info.n_puzzles = 0; }, true},
        {"moves and a bonus to raise left", true, [] {}, false},
        {"moves used up", true,
         [&]
         {
             while (moves.GetMovesLeft() > 0)
                 moves.Decrement();
         },
         true},
        {"every bonus type at the top grade", true, [&] { credits.Add(10, 1600); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taking all of resource 10 clears the 1600 that the top-grade case adds, so credits do
        // not carry into the next level.
        field.DestroyLevel();
        credits.Take(10);
        TestLevel test_level = EightByEight(false);
        test_level.puzzles = {{0, 0}};
        if (c.bonus_level)
        {
            test_level.state = R"(<State moves="3"/>)";
            test_level.bonus_types = 1;
        }
        Play(test_level, c.bonus_level);
        // Every level must start unwon; otherwise the check after the change would prove nothing.
        EXPECT_FALSE(field.IsGoalReached());
        c.set();
        EXPECT_EQ(field.IsGoalReached(), c.reached);
    }
}

// Holding stops the won level from ending, even after five ticks. Releasing lets the cross state
// start within 100 ticks.
TEST_F(FinishLevel, AWonLevelEndsOnlyOnceTheFieldIsStill)
{
    FakeMoverPanel panel;
    moves.SetPanel(&panel);
    struct Case
    {
        const char* name;
        bool bonus_level;
        std::function<void()> hold;
        std::function<void()> release;
    };
    // Each hold is undone by its release: the effect counter is raised and lowered, and the
    // panel's busy flag is set and cleared.
    const std::vector<Case> cases = {
        {"an effect running", false, [&] { counter.Raise(); }, [&] { counter.Lower(); }},
        {"the mover panel showing a move go", true, [&] { panel.busy = true; }, [&] { panel.busy = false; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.DestroyLevel();
        scene.cross_states.clear();
        TestLevel test_level = EightByEight(false);
        test_level.puzzles = {{0, 0}};
        // A bonus level with one move is won by the single Decrement below. An ordinary level is
        // won by the finisher goal.
        test_level.state = c.bonus_level ? R"(<State moves="1"/>)" : test_level.state;
        test_level.bonus_types = c.bonus_level ? 1 : 0;
        Play(test_level, c.bonus_level);
        c.hold();
        if (c.bonus_level)
            moves.Decrement();
        else
            probe.FinisherGoal() = true;
        for (int tick = 0; tick < 5; ++tick)
            Tick();
        EXPECT_TRUE(scene.cross_states.empty());
        c.release();
        for (int tick = 0; tick < 100 && scene.cross_states.empty(); ++tick)
            Tick();
        EXPECT_EQ(scene.cross_states, std::vector<int>{c.bonus_level ? crsFinishBonusLevel : crsFinishLevel});
        // The scene is put back into play with no cross state so the next case can start its own.
        scene.mode = gmPlay;
        scene.cross_state = 0;
    }
    // The panel is a local object, so the move counter must not keep a pointer to it once the test
    // returns.
    moves.SetPanel(nullptr);
}

TEST_F(FinishLevel, AWonLevelTalliesItsTimeIntoTheResourceHeldLeastAndShrinksAway)
{
    // Level 26 multiplies the tally by 1.5; the game's multiplier is 10.
    user.GetSlot().level = 25;
    TestLevel test_level;
    test_level.rows = {"11111", "35735", "57357", "73573"};
    test_level.puzzles = {{2, 0}};
    Play(test_level);
    // Resource 2 holds the least, so it is expected to receive the time bonus.
    resources.Set(1, 900);
    resources.Set(2, 100);
    resources.Set(3, 300);
    // Five ones in the top row break the puzzle at (2,0), which wins the level.
    Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    ASSERT_TRUE(field.IsGoalReached());
    for (int tick = 0; !IsResting(); ++tick)
    {
        ASSERT_TRUE(scene.cross_states.empty()) << "the level ends once the grid rests";
        ASSERT_LT(tick, 500);
        Tick();
    }
    Tick();
    ASSERT_EQ(scene.cross_states, std::vector<int>{crsFinishLevel});
    ASSERT_GT(timer.GetCurrent() - timer.GetMin(), 50.0f);

    LogWatch log;
    ASSERT_TRUE(field.UpdateFinishLevel(true));
    EXPECT_FALSE(field.GetStatistics().stats.was_finish_move);
    // The music goes down once the effects are over, then "end_level" plays.
    int ticks = 0;
    while (!Contains(Played(), "end_level"))
    {
        ASSERT_TRUE(FinishTick());
        ASSERT_LT(++ticks, 200);
    }
    EXPECT_EQ(scene.music_volumes, std::vector<int>{-33});
    // The most recently opened channel, the one playing "end_level".
    const SoundChannel channel = sounds.nextChannel - 1;
    for (int tick = 0; tick < 60; ++tick)
        ASSERT_TRUE(FinishTick());
    EXPECT_EQ(timer.GetMode(), tmRunning) << "the tally waits for the end sound";
    EXPECT_EQ(scene.bonus_resource_effects, 0);

    // Stopping the end sound's channel is what lets the tally and the music's return begin on the
    // next frame.
    sounds.states[channel] = csStopped;
    ASSERT_TRUE(FinishTick());
    EXPECT_EQ(scene.music_volumes, (std::vector<int>{-33, 100}));
    EXPECT_EQ(timer.GetMode(), tmTallying);
    EXPECT_EQ(scene.bonus_resource_effects, 1);
    EXPECT_EQ(field.GetStatistics().stats.bonus_res_type, 2);
    // The bonus-resource effect is counted once, and no score labels are left showing.
    EXPECT_EQ(field.GetScoreLabels().GetCount(), 0);
    // The bar ran on while the end sound played; what is left now is tallied.
    const float time_left = timer.GetCurrent() - timer.GetMin();

    ticks = 0;
    while (FinishTick())
        ASSERT_LT(++ticks, 600);
    EXPECT_EQ(timer.GetMode(), tmStopped);
    EXPECT_LE(timer.GetCurrent(), timer.GetMin());
    // 1.5 times 10 is 15, so each whole unit of time left pays 15 of the chosen resource.
    EXPECT_EQ(field.GetStatistics().stats.bonus_res_amount, 15 * static_cast<int>(time_left));
    EXPECT_FALSE(field.IsFieldShown());
    // After the sequence the field is hidden, its appearer is idle, and no problem was logged.
    EXPECT_EQ(field.GetAppearMode(), 0);
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
}

TEST_F(FinishLevel, TheSequenceEndsWhenTheEndSoundCannotPlay)
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
    };
    // Each case leaves the end sound unable to finish normally. The sequence must still end within
    // RunFinish's limit and not wait forever.
    const std::vector<Case> cases = {
        {"a keeper without a device",
         [&]
         {
             for (auto& [channel, state] : sounds.states)
                 state = csError;
         }},
        {"no sound keeper", [] { g_SoundKeeper = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Restores the shared sound keeper after each case, even after a case sets it to null.
        ScopedGlobal<ISoundKeeper> keep{g_SoundKeeper, &sounds};
        field.DestroyLevel();
        TestLevel test_level = EightByEight(false);
        test_level.puzzles = {{0, 0}};
        Play(test_level);
        probe.FinisherGoal() = true;
        Tick();
        // One tick after the goal is forced, the scene is in the level-complete cross state.
        ASSERT_EQ(scene.cross_state, crsFinishLevel);
        EXPECT_TRUE(RunFinish(c.set));
        EXPECT_TRUE(field.GetStatistics().stats.was_finish_move);
        EXPECT_FALSE(field.IsFieldShown());
        scene.mode = gmPlay;
        scene.cross_state = 0;
    }
}

// Three moves pay 300, 200 and then 100, one payment per move left, for 600 in all. A busy panel
// holds the next payment for a frame.
TEST_F(FinishLevel, ABonusLevelPaysItsMovesLeftOneByOneAtThePanel)
{
    FakeMoverPanel panel;
    moves.SetPanel(&panel);
    PlayBonusLevel(3);
    scene.StartCrossState(crsFinishBonusLevel);
    const int before = ResourceSum();

    panel.busy = true;
    // The first frame pays at once even though the panel is busy; only later payments wait for it.
    ASSERT_TRUE(field.UpdateFinishLevel(true));
    EXPECT_TRUE(panel.fast);
    EXPECT_EQ(moves.GetMovesLeft(), 2);
    EXPECT_EQ(ResourceSum() - before, 300);
    ASSERT_TRUE(FinishTick());
    EXPECT_EQ(ResourceSum() - before, 300) << "not while the panel shows the move go";
    panel.busy = false;
    ASSERT_TRUE(FinishTick());
    EXPECT_EQ(ResourceSum() - before, 500);
    ASSERT_TRUE(FinishTick());
    EXPECT_EQ(ResourceSum() - before, 600);
    EXPECT_EQ(moves.GetMovesLeft(), 0);
    int collected = 0;
    // Only types 1 to 3 count, so other collected types do not change the total of 600.
    for (const auto& [type, amount] : field.GetStatistics().stats.collect)
        collected += type >= 1 && type <= 3 ? amount : 0;
    EXPECT_EQ(collected, 600);

    // Each payment shows its amount with the resource's picture above the panel's head, rising.
    ASSERT_EQ(field.GetScoreLabels().GetCount(), 3);
    // Label i shows payment i: 300, 200, then 100.
    for (int i = 0; i < 3; ++i)
    {
        const CStaticLabel& label = field.GetScoreLabels().GetText(i);
        EXPECT_EQ(label.GetParam1(), ParamValue(300 - 100 * i));
        EXPECT_NE(field.GetScoreLabels().GetPicture(i), nullptr);
        EXPECT_FLOAT_EQ(label.GetX(), 658.0f);
        EXPECT_LE(label.GetY(), 270.0f);
    }
    // The first label has risen the longest, so it is the highest.
    EXPECT_LT(field.GetScoreLabels().GetText(0).GetY(), field.GetScoreLabels().GetText(2).GetY());

    // 800 of resource 10, once it is enabled, is expected to give upgrade level 3 at the end.
    credits.SetEnabled(10, true);
    credits.Add(10, 800);
    int ticks = 0;
    while (FinishTick())
    {
        // Stopping every channel on each frame lets any sound the sequence waits for finish.
        for (auto& [channel, state] : sounds.states)
            state = csStopped;
        ASSERT_LT(++ticks, 600);
    }
    EXPECT_FALSE(field.IsFieldShown());
    EXPECT_EQ(field.GetUpgradeLevel(10), 3) << "the upgrade levels are worked out at the end";
    EXPECT_EQ(scene.bonus_resource_effects, 0) << "a bonus level tallies no time";
    moves.SetPanel(nullptr);
}

TEST_F(FinishLevel, TheTimeBonusGoesToTheCityResourceHeldLeast)
{
    Play(EightByEight(false));
    struct Case
    {
        const char* name;
        // A type left out of the map is disabled with nothing held.
        std::map<int, int> held; // enabled types and their amounts
        std::set<int> chosen;    // every type some seed picks
    };
    const std::vector<Case> cases = {
        {"the least", {{1, 900}, {2, 100}, {3, 300}}, {2}},
        {"a tie below the third, settled at random", {{1, 200}, {2, 500}, {3, 200}}, {1, 3}},
        {"a tie above the third", {{1, 500}, {2, 500}, {3, 200}}, {3}},
        {"one enabled", {{3, 900}}, {3}},
        {"none enabled", {}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int type = 1; type <= 3; ++type)
        {
            // Every type is set on each case, so amounts and enabled flags never carry over from
            // the case before.
            resources.Set(type, c.held.count(type) ? c.held.at(type) : 0);
            resources.SetEnabled(type, c.held.count(type) != 0);
        }
        std::set<int> chosen;
        // With 20 seeds, a tie broken at random shows both tied types, while a choice that does
        // not depend on the seed shows only one.
        for (std::uint32_t seed = 1; seed <= 20; ++seed)
        {
            SeedRandom(seed);
            // 7 is not a city resource here, so a 7 left in place would show up in the chosen set.
            // With none enabled, 0 is expected.
            probe.Stats().bonus_res_type = 7;
            field.ChooseLevelResource();
            chosen.insert(field.GetStatistics().stats.bonus_res_type);
        }
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST_F(FinishLevel, UpgradeLevelsFollowTheGradesAndTheBonusesWonOnTheLevel)
{
    Play(EightByEight(false));
    // The sand clock is paid by resource 10, the dynamite by 11.
    for (int type = 10; type <= 17; ++type)
        credits.SetEnabled(type, true);
    // Resource 12 stays disabled, so its upgrade level is 0 even though bonus_gains lists a win
    // for it.
    credits.SetEnabled(12, false);
    credits.Add(10, 800);
    credits.Add(11, 600);
    // Each entry lists a bonus won on the level with two more values. By the case notes, the first
    // entry's bonus is not tied to 10 to 13, the second is the mixer, and the dynamite raises 11.
    probe.Stats().bonus_gains = {{1, 1000, 3}, {8, 2000, 1}};
    field.ComputeUpgradeLevels();
    struct Case
    {
        int res_type;
        int level;
    };
    const Case cases[] = {
        {10, 3}, // grade 3
        {11, 7}, // grade 3 and the dynamite won on the level
        {12, 0}, // disabled, although the mixer was won
        {13, 1}, // grade 0
        {99, 0}, // not a bonus resource
    };
    for (const Case& c : cases)
        EXPECT_EQ(field.GetUpgradeLevel(c.res_type), c.level) << c.res_type;
}

TEST_F(FinishLevel, MoveBonusesGoMostlyToMoneyAndNowhereWithoutACityResource)
{
    PlayBonusLevel(1);
    SeedRandom(7);
    std::map<int, int> paid;
    // Over 600 seeded awards, type 1 should be paid about half the time, type 2 a third and type 3
    // a sixth, within 45 either way.
    for (int i = 0; i < 600; ++i)
    {
        const std::map<int, int> before = {
            {1, resources.GetAmount(1)}, {2, resources.GetAmount(2)}, {3, resources.GetAmount(3)}};
        field.AwardMoveBonus();
        for (const auto& [type, amount] : before)
            if (resources.GetAmount(type) != amount)
                ++paid[type];
    }
    EXPECT_NEAR(paid[1], 300, 45);
    EXPECT_NEAR(paid[2], 200, 45);
    EXPECT_NEAR(paid[3], 100, 45);

    // With every city resource disabled, an award must pay nothing at all.
    for (int type = 1; type <= 3; ++type)
        resources.SetEnabled(type, false);
    const int before = ResourceSum();
    field.AwardMoveBonus();
    EXPECT_EQ(ResourceSum(), before);
}

} // namespace
