/*
 * Tests the game field's bonus handling by giving the field a factory that makes scripted bonuses,
 * all sharing one BonusScript, and then driving the field with clicks and ticks. FieldBonus loads
 * a striped level and raises every bonus credit to grade 2. Each of its tests uses a bonus and
 * checks credits, cursor names, previews, played samples, statistics and settling. A BallGroup
 * test fills hand-made move groups and cell labels into the probe and checks which group the field
 * picks. A last test steps a CPulseValue.
 */
#include "Project/GameField/GameField.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Project/GameField/Bonus/BaseBonus.h"
#include "Project/GameField/Bonus/PulseValue.h"
#include "Support/game_field_level.h"
#include "Support/log_watch.h"

namespace
{

// Linear search; used to look for one sample name among those played since the last check.
bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// What the field's bonuses did, shared by every bonus the field makes in a test.
struct BonusScript
{
    // Counts Update calls over every bonus in the test; the bonuses never reset it, so a test that
    // uses several bonuses resets it itself.
    int updates = 0;
    // How many updates each applied bonus runs.
    int ticks = 3;
    // What a bonus's first update does to the field at its cell.
    std::function<void(IBonusDataSource&, int cell)> act;
    // The clover colour each clover saw when asked whether it can act.
    std::vector<int> clover_colours;
};

// A stand-in for the real bonuses: it reads its own element of the game's settings file, acts only on balls
// when it needs a target (and the clover not on its own colour), and runs a few updates.
class ScriptedBonus : public CBaseBonusImpl
{
public:
    // The script is held by reference, so it must outlive every bonus; FieldBonus owns it as a
    // member, and the factory captures the fixture.
    ScriptedBonus(int type, BonusScript& script) : CBaseBonusImpl(Name(type)), _type(type), _script(script) {}

    // The base class's check comes first. An untargeted bonus takes any cell; a targeted one
    // refuses cell -1 and unselectable cells. The clover records the colour it sees: 0 (none
    // picked yet) accepts any ball, otherwise only another colour. With colour 1 in row "1133",
    // cell (1,0) is refused and (2,0), colour 3, is accepted.
    bool CanApply(int grade, int cell_index) override
    {
        if (!CBaseBonusImpl::CanApply(grade, cell_index))
            return false;
        if (!IsTargetedBonus(_type))
            return true;
        if (cell_index == -1 || !GetSource()->IsSelectable(cell_index))
            return false;
        if (_type != btClover)
            return true;
        const int colour = GetSource()->GetCloverType();
        _script.clover_colours.push_back(colour);
        return colour == 0 || GetSource()->GetBallType(cell_index) != colour;
    }
    // The countdown is armed before the base activation, so the first Update already sees _left
    // equal to ticks.
    bool Activate(int grade, int cell_index) override
    {
        _cell = cell_index;
        _left = _script.ticks;
        return CBaseBonusImpl::Activate(grade, cell_index);
    }
    // The preview of a targeted bonus is the cell itself.
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const override
    {
        if (IsTargetedBonus(_type))
            cells.push_back(cell_index);
    }
    // Acts only on the first update, while _left still equals ticks. With ticks 3, updates one to
    // three leave _left at 2, 1 and 0, and the third switches the bonus off.
    void Update() override
    {
        ++_script.updates;
        if (_left == _script.ticks && _script.act)
            _script.act(*GetSource(), _cell);
        if (--_left <= 0)
            SetActive(false);
    }

private:
    // Types 1 to 8 index the table directly; 0 and anything out of range give the empty name.
    static std::string Name(int type)
    {
        static const char* const names[] = {"",          "Dynamite", "MagicWand2", "Lightning", "Clover",
                                            "SandClock", "Burner",   "Bag",        "Mixer"};
        return type >= 1 && type <= 8 ? names[type] : "";
    }

    int _type;
    BonusScript& _script;
    int _cell = -1;
    int _left = 0;
};

// A level of four colours in stripes that make no line of three, with the field's bonuses scripted and
// every bonus credit at grade 2.
class FieldBonus : public GameFieldPlay
{
protected:
    // The factory is set before the credits and the level, so every bonus the field makes in a
    // test is a ScriptedBonus.
    void SetUp() override
    {
        GameFieldPlay::SetUp();
        field.GetBonusHolder().SetFactory(
            [this](int type) -> IBaseBonus*
            { return type >= 1 && type <= 8 ? new ScriptedBonus(type, script) : nullptr; });
        // Only cursor names registered here are taken by the fake mouse, so GetCursorName can
        // report them.
        for (const char* name : {"default", "dynamite_2", "burner_2", "clover_2", "bag_2", "1", "3"})
            input.mouse.known_cursors.insert(name);
        for (int type = 1; type <= 8; ++type)
        {
            ASSERT_TRUE(credits.HasType(BonusResourceType(type))) << type;
            credits.SetEnabled(BonusResourceType(type), true);
            // Adds 200 at most eight times until grade 2; the assert then fails on a type that
            // overshoots or never gets there.
            for (int i = 0; i < 8 && credits.GetGrade(BonusResourceType(type)) < 2; ++i)
                credits.Add(BonusResourceType(type), 200);
            ASSERT_EQ(credits.GetGrade(BonusResourceType(type)), 2);
        }
        TestLevel stripes;
        // Each row pairs two colours two cells wide, and each column holds four different colours,
        // so no line of three is on the grid.
        stripes.rows = {"1133", "3311", "5577", "7755"};
        // A puzzle out of the bonuses' way keeps the level from being won.
        stripes.puzzles = {{3, 3}};
        Play(stripes);
    }

    // A left click on the cell, as the scene hands it over: pressed on one tick, released on the next.
    void Click(int column, int row)
    {
        // Press and release fall on separate ticks, so the field sees a press edge, then a
        // release.
        MoveToCell(column, row);
        input.mouse.left = true;
        input.mouse.left_pressed = true;
        Tick();
        input.mouse.left = false;
        input.mouse.left_pressed = false;
        Tick();
    }

    // Reports the grade, not the raw amount, which is why a full use reads 0 and a refund reads 2.
    int Credit(int bonus_type) const { return credits.GetGrade(BonusResourceType(bonus_type)); }

    BonusScript script;
};

TEST_F(FieldBonus, ATargetedBonusWaitsWithItsCursorAndCancellingGivesTheGradeBack)
{
    ASSERT_TRUE(field.UseBonus(btDynamite));
    EXPECT_EQ(Credit(btDynamite), 0) << "the whole credit is spent";
    EXPECT_EQ(field.GetWaitingBonusType(), btDynamite);
    EXPECT_TRUE(field.IsBonusWaitingForClick());
    EXPECT_FALSE(field.IsBonusRunning());
    EXPECT_EQ(field.GetCursorName(), "dynamite_2");
    EXPECT_TRUE(field.GetStatistics().stats.bonus_uses.empty()) << "used only once it is applied";
    MoveToCell(1, 1);
    Tick();
    EXPECT_EQ(field.GetHighlight().GetAffectedCells(), std::vector<int>{Cell(1, 1)}) << "the preview";
    EXPECT_TRUE(Has(Played(), "bn_select"));

    // Another bonus while the dynamite waits: the dynamite's credit comes back first.
    ASSERT_TRUE(field.UseBonus(btBurner));
    // Starting the burner gave the waiting dynamite's credit back before it spent its own.
    EXPECT_EQ(Credit(btDynamite), 2);
    EXPECT_EQ(Credit(btBurner), 0);
    EXPECT_EQ(field.GetWaitingBonusType(), btBurner);
    EXPECT_EQ(field.GetCursorName(), "burner_2");

    ASSERT_TRUE(field.CancelBonus());
    EXPECT_EQ(Credit(btBurner), 2);
    EXPECT_FALSE(field.IsBonusWaiting());
    EXPECT_FALSE(field.IsBonusWaitingForClick());
    EXPECT_EQ(field.GetCursorName(), "default");
    EXPECT_TRUE(field.GetHighlight().GetAffectedCells().empty()) << "the cancelled bonus's preview goes";
    Tick();
    EXPECT_TRUE(Has(Played(), "bn_cancel"));
    // A second cancel finds nothing waiting, so it must refund nothing.
    EXPECT_FALSE(field.CancelBonus()) << "nothing waits any more";
    EXPECT_EQ(Credit(btBurner), 2) << "given back once";
}

TEST_F(FieldBonus, AClickAppliesTheWaitingBonusWhichRunsUntilItEndsAndTheGridSettles)
{
    // The first update kills the clicked cell, so Settle must refill it after the bonus ends.
    script.act = [](IBonusDataSource& source, int cell) { source.KillCell(cell, 1, true); };
    ASSERT_TRUE(field.UseBonus(btDynamite));
    Played();
    Click(1, 1);

    EXPECT_FALSE(field.IsBonusWaiting());
    EXPECT_FALSE(field.IsBonusWaitingForClick());
    EXPECT_EQ(field.GetCursorName(), "default");
    EXPECT_TRUE(field.GetHighlight().GetAffectedCells().empty());
    EXPECT_TRUE(field.IsBonusRunning());
    const std::vector<BonusEvent>& uses = field.GetStatistics().stats.bonus_uses;
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].type, btDynamite);
    EXPECT_EQ(uses[0].grade, 2);
    EXPECT_GT(uses[0].time, 0) << "the level time of the click";
    EXPECT_TRUE(Has(Played(), "bn_dynamite")) << "the bonus's own sample";

    ASSERT_TRUE(Settle());
    // Three updates, because ticks defaults to 3 and the bonus deactivates on the third.
    EXPECT_EQ(script.updates, 3);
    EXPECT_TRUE(field.GetBalls().HasBall(Cell(1, 1))) << "refilled once the bonus ended";
    EXPECT_EQ(Credit(btDynamite), 0);
}

TEST_F(FieldBonus, TheCloverTakesItsColourFromTheFirstClickAndActsOnAnotherColour)
{
    ASSERT_TRUE(field.UseBonus(btClover));
    EXPECT_EQ(field.GetCursorName(), "clover_2");
    Played();

    // Cell (0,0) holds colour 1: this first click only picks the clover's colour and spends
    // nothing yet.
    Click(0, 0);
    EXPECT_EQ(probe.CloverColour(), 1);
    EXPECT_EQ(field.GetCloverType(), 1);
    EXPECT_EQ(field.GetCursorName(), "1") << "the cursor of the picked colour";
    EXPECT_EQ(Played(), std::vector<std::string>{"bn_select"});
    EXPECT_EQ(field.GetWaitingBonusType(), btClover);
    EXPECT_TRUE(field.GetStatistics().stats.bonus_uses.empty());

    Click(1, 0);
    // Cell (1,0) is also colour 1, so CanApply refuses it and the mismatch sample plays.
    EXPECT_EQ(Played(), std::vector<std::string>{"it_mismatch"}) << "the clover's own colour";
    EXPECT_EQ(field.GetWaitingBonusType(), btClover);

    Click(2, 0);
    EXPECT_FALSE(field.IsBonusWaiting());
    EXPECT_TRUE(field.IsBonusRunning());
    ASSERT_EQ(field.GetStatistics().stats.bonus_uses.size(), 1u);
    EXPECT_EQ(field.GetStatistics().stats.bonus_uses[0].type, btClover);
    EXPECT_EQ(field.GetCloverType(), 1) << "the colour stays while the clover runs";
    // At least three CanApply calls, one per click. The first saw no colour (0), and the second
    // saw colour 1.
    ASSERT_GE(script.clover_colours.size(), 3u);
    EXPECT_EQ(script.clover_colours[0], 0);
    EXPECT_EQ(script.clover_colours[1], 1);
}

TEST_F(FieldBonus, AnImmediateBonusTicksOncePerPlayedTickAndOnlyLightningRefillsMeanwhile)
{
    struct Case
    {
        int type;
        bool refills;
    };
    // Both cases run in one fixture, so the counters are reset and the credit is read per case.
    for (const Case c : {Case{btLightning, true}, Case{btMagicWand, false}})
    {
        SCOPED_TRACE(c.type);
        script.updates = 0;
        // Forty updates give the refill time to show whether the struck cell stays empty.
        script.ticks = 40;
        const int target = Cell(1, 1);
        script.act = [target](IBonusDataSource& source, int) { source.KillCell(target, 1, true); };
        ASSERT_TRUE(field.UseBonus(c.type));
        EXPECT_EQ(Credit(c.type), 0);
        EXPECT_TRUE(field.IsBonusRunning());
        ASSERT_FALSE(field.GetStatistics().stats.bonus_uses.empty());
        EXPECT_EQ(field.GetStatistics().stats.bonus_uses.back().type, c.type);
        // Untargeted bonuses start at once from UseBonus, without a click, but update only on a
        // tick.
        EXPECT_EQ(script.updates, 0) << "the first update comes with the next tick";

        Tick();
        EXPECT_EQ(script.updates, 1);
        // Pause ticks and drawing must not advance the bonus; the count stays at 1.
        scene.mode = gmPause;
        for (int i = 0; i < 3; ++i)
            Tick();
        field.GetBonusHolder().DrawActive();
        EXPECT_EQ(script.updates, 1) << "no update while paused or drawn";
        scene.mode = gmPlay;

        // The struck ball dies in its own time; refilled at once, its cell is never seen empty twice running.
        bool was_empty = false;
        bool stayed_empty = false;
        // Starts at 2 because the first update has already happened.
        for (int i = 2; i <= script.ticks; ++i)
        {
            ASSERT_TRUE(field.IsBonusRunning());
            Tick();
            ASSERT_EQ(script.updates, i);
            const bool empty = field.GetBalls().HasFreePlace(target);
            // Set once the target is empty on two ticks in a row. Lightning refills it sooner, so
            // for lightning this must stay false.
            stayed_empty = stayed_empty || (empty && was_empty);
            was_empty = empty;
        }
        EXPECT_EQ(stayed_empty, !c.refills);
        EXPECT_FALSE(field.IsBonusRunning());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(script.updates, script.ticks);
        EXPECT_TRUE(field.GetBalls().HasBall(target));
    }
}

TEST_F(FieldBonus, TheBagKeepsItsColourOutOfTheRefillsUntilTheGridHasSettled)
{
    // Kills every colour-1 ball on the grid on the first update.
    script.act = [](IBonusDataSource& source, int)
    {
        for (int cell = 0; cell < g_LevelCfg->GetCellCount(); ++cell)
            if (source.GetBallType(cell) == 1)
                source.KillCell(cell, 1, true);
    };
    ASSERT_TRUE(field.UseBonus(btBag));
    Click(0, 0);
    // While the bag runs, its colour is kept out of refills; Settle clears the exclusion to 0.
    EXPECT_EQ(probe.RefillExcluded(), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(probe.RefillExcluded(), 0);
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        EXPECT_NE(field.GetBalls().GetBallGraphType(cell), 1) << cell;
}

TEST_F(FieldBonus, UsingABonusWhileDraggingDropsTheChain)
{
    // Holding the left button over (0,0) and then (1,0) starts a chain before the bonus is used.
    input.mouse.left = true;
    MoveToCell(0, 0);
    Tick();
    MoveToCell(1, 0);
    Tick();
    ASSERT_TRUE(field.IsSelectingChain());
    LogWatch watch;
    ASSERT_TRUE(field.UseBonus(btMagicWand));
    // The dropped chain is logged, and the release that follows must count no move.
    EXPECT_TRUE(watch.Saw("!_player_selecting_chain"));
    EXPECT_FALSE(field.IsSelectingChain());
    EXPECT_TRUE(field.GetChain().IsEmpty());
    input.mouse.left = false;
    Tick();
    EXPECT_EQ(field.GetStatistics().stats.n_moves, 0);
}

TEST_F(FieldBonus, AGainedGradeIsBookedAndRequestsItsHint)
{
    struct Case
    {
        int type;
        int grade;
        // Hints are compared as given; type 9 has no bonus and requests none.
        int hint; // 0: none
    };
    const Case cases[] = {{btDynamite, 2, 212},  {btSandClock, 1, 201}, {btMixer, 4, 224},
                          {btMagicWand, 3, 263}, {btBag, 1, 271},       {9, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        scene.hints.clear();
        // The passed time -5 is not kept; the booked event carries the field's own level time.
        field.OnBonusAcquired(BonusEvent{c.type, -5, c.grade});
        const BonusEvent& gained = field.GetStatistics().stats.bonus_gains.back();
        EXPECT_EQ(gained, (BonusEvent{c.type, field.GetStatistics().stats.time, c.grade}));
        EXPECT_EQ(scene.hints, c.hint ? std::vector<int>{c.hint} : std::vector<int>{});
    }
}

class BallGroup : public GameFieldPlay
{
};

TEST_F(BallGroup, TheLargestGroupWithAnOrdinaryBallWins)
{
    TestLevel test_level;
    // Row 0 has a multiball at (4,0) between four 1s and three 3s; row 1 has one at (1,1), and
    // (7,1) is boxed.
    test_level.rows = {"1111M333", "5M333757"};
    test_level.boxes = {{7, 1}};
    Play(test_level);

    auto cells = [this](const std::vector<Pos>& at)
    {
        std::vector<HitCell> hits;
        for (const auto& [x, y] : at)
            hits.push_back(HitCell{Cell(x, y), x, y, field.GetBalls().IsMultiBall(Cell(x, y))});
        return hits;
    };
    // As the move search leaves them: red 4 and blue 6 around the first multiball; around the second a
    // group of multiballs only, then two of two.
    auto group = [](int colour, bool has_ordinary, std::vector<HitCell> members)
    {
        MoveGroup made;
        made.colour = colour;
        made.has_ordinary = has_ordinary;
        made.cells = std::move(members);
        return made;
    };
    std::vector<MoveGroup>& groups = probe.MoveGroups();
    // Groups are indexed from 1; slot 0 is left default, and labels map each cell's colour to its
    // group index.
    groups.assign(6, MoveGroup{});
    groups[1] = group(1, true, cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    groups[2] = group(3, true, cells({{4, 0}, {5, 0}, {6, 0}, {7, 0}, {2, 1}, {3, 1}, {4, 1}}));
    groups[3] = group(1, false, cells({{1, 1}, {4, 0}}));
    groups[4] = group(5, true, cells({{0, 1}, {1, 1}}));
    groups[5] = group(7, true, cells({{1, 1}, {5, 1}}));
    std::vector<std::map<int, int>>& labels = probe.CellLabels();
    labels.assign(static_cast<size_t>(level.GetCellCount()), {});
    for (int index = 1; index < 6; ++index)
        for (const HitCell& hit : groups[static_cast<size_t>(index)].cells)
            labels[static_cast<size_t>(hit.cell_index)][groups[static_cast<size_t>(index)].colour] = index;

    auto indices = [](const std::vector<HitCell>& hits)
    {
        std::vector<int> out;
        for (const HitCell& hit : hits)
            out.push_back(hit.cell_index);
        return out;
    };
    struct Case
    {
        const char* name;
        int cell;
        std::vector<int> cells;
        int colour;
    };
    // (4,0) is in the 5-cell red group, the 7-cell group of colour 3 and a multiball-only group,
    // and the 7-cell group wins. (1,1) ties two 2-cell groups, so colour 5, the lower, wins. (6,1)
    // is in no group and returns itself with its colour 5.
    const std::vector<Case> cases = {
        {"a multiball between 4 red and 6 blue", Cell(4, 0), indices(groups[2].cells), 3},
        {"a red ball", Cell(0, 0), indices(groups[1].cells), 1},
        {"equal groups: the lower colour; multiballs alone never", Cell(1, 1), indices(groups[4].cells), 5},
        {"a ball in no group", Cell(6, 1), {Cell(6, 1)}, 5},
        {"a boxed ball", Cell(7, 1), {}, -1},
        {"no cell", -1, {}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Prefilled with 99 so the test shows that GetBallGroup replaces the output rather than
        // appending to it.
        std::vector<int> found = {99};
        int colour = -1;
        field.GetBallGroup(c.cell, found, colour);
        EXPECT_EQ(found, c.cells);
        EXPECT_EQ(colour, c.colour);
    }
}

// An idle pulse stays inactive at 0 even when updated.
TEST(PulseValue, SwingsBetweenItsBoundsStepByStep)
{
    CPulseValue idle;
    idle.Update();
    EXPECT_FALSE(idle.IsActive());
    EXPECT_EQ(idle.GetValue(), 0.0f);

    struct Case
    {
        float start;
        float end;
        float steps;
        std::vector<float> values;
    };
    // Each update moves (end - start) / steps and turns back at a bound: 0 to 1 in 4 steps goes up
    // by 0.25 to 1, back down to 0, then up again. 1 to 0 in 2 steps goes 0.5, 0, then back up.
    const Case cases[] = {
        {0.0f, 1.0f, 4.0f, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}},
        {1.0f, 0.0f, 2.0f, {0.5f, 0.0f, 0.5f, 1.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        CPulseValue pulse;
        pulse.Start(c.start, c.end, c.steps);
        EXPECT_EQ(pulse.GetValue(), c.start);
        std::vector<float> values;
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            pulse.Update();
            values.push_back(pulse.GetValue());
        }
        // Exact float equality holds here because quarters and halves are exact in binary.
        EXPECT_EQ(values, c.values);
    }
}

} // namespace
