/*
 * Checks the field's move search and the hints built on it. Each test builds a small level from
 * rows of characters through the GameFieldPlay fixture, then asks its probe, field, level and
 * scene. The move tests run FindMoves, compare the live groups of each colour as sets of cell
 * indices, then run FindLongestPath on each move and check the path. The CMoveHint tests drive a
 * hint one drawn update at a time and read its alpha, markers and arrows. The target tests ask
 * GetHintTarget where a dialog for a hint id may point and HintFits whether it stays on screen,
 * and the last test watches a field without moves reshuffle and settle.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/GameField/MoveHint.h"
#include "Support/game_field_level.h"

namespace
{

using CellSet = std::set<int>;

// Adds helpers that turn (x, y) positions into the cell indices the probe and hints report, so
// expectations can be written as positions.
class MoveSearch : public GameFieldPlay
{
protected:
    // The cells of each live group of that colour.
    std::set<CellSet> Groups(int colour)
    {
        // A set of sets makes the comparison ignore both the order of the groups and the order of
        // cells within a group. Two groups with the same cells would collapse into one entry.
        std::set<CellSet> groups;
        for (const MoveGroup& group : probe.MoveGroups())
        {
            if (!group.alive || group.colour != colour)
                continue;
            // Only the indices are kept, so a group's column, row and other HitCell fields play no
            // part in the comparison.
            CellSet cells;
            for (const HitCell& cell : group.cells)
                cells.insert(cell.cell_index);
            groups.insert(cells);
        }
        return groups;
    }

    // Set form, for comparing against Groups; a position given twice counts once.
    CellSet Cells(const std::vector<Pos>& positions) const
    {
        CellSet cells;
        for (const auto& [x, y] : positions)
            cells.insert(Cell(x, y));
        return cells;
    }

    // Keeps the given order and any repeats, for results whose order matters, such as a path or
    // the cells a hint marks.
    std::vector<int> Indices(const std::vector<Pos>& positions) const
    {
        std::vector<int> cells;
        for (const auto& [x, y] : positions)
            cells.push_back(Cell(x, y));
        return cells;
    }

    // The level fills the centre through out-parameters; a default FloatPoint receives them.
    FloatPoint Centre(int x, int y) const
    {
        FloatPoint centre;
        level.CellCenter(Cell(x, y), centre.x, centre.y);
        return centre;
    }

    // One drawn update of a hint outside the field.
    void Draw(CMoveHint& hint)
    {
        // An ASSERT inside a helper returns only from this helper, so the calling test keeps
        // running after a failure here. Update runs between BeginScene and EndScene so the hint's
        // sprites draw inside a scene.
        ASSERT_TRUE(engine.BeginScene());
        hint.Update();
        ASSERT_TRUE(engine.EndScene());
    }
};

// Each case is a small field where digits are colours and M is a multiball. The expected groups
// show that a multiball joins a group of every colour it touches, and that a group becomes a move
// only at three cells. In "two reds and a multiball", M at (2,0) makes a red group of three, which
// is the one move, and groups of two with the 3 beside it and the 5 below it, which are not moves.
TEST_F(MoveSearch, TouchingBallsOfAColourGroupAndLongEnoughGroupsAreMoves)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::set<Pos> boxes;
        std::set<Pos> closed;
        int moves;
        std::map<int, std::set<std::vector<Pos>>> groups;
    };
    // These two rows alternate 5 and 7 across and down, so no two neighbours above, below or
    // beside each other share a colour. As the zero move counts of the boxed and closed cases
    // show, they add no moves.
    const std::vector<std::string> below = {"57575", "75757"};
    auto rows = [&](const std::string& top)
    {
        std::vector<std::string> all = {top};
        all.insert(all.end(), below.begin(), below.end());
        return all;
    };
    // In the boxed and closed cases, the ball at (2,0) splits a row of five reds into two pairs,
    // so there are no moves. In the wrap case, the 1 at (4,0) and the 1 at (0,1) have neighbouring
    // indices but are not joined.
    const std::vector<Case> cases = {
        {"three reds in an L", {"11737", "17575", "75757"}, {}, {}, 1, {{1, {{{0, 0}, {1, 0}, {0, 1}}}}}},
        {"two reds and a multiball",
         rows("11M37"),
         {},
         {},
         1,
         {{1, {{{0, 0}, {1, 0}, {2, 0}}}}, {3, {{{2, 0}, {3, 0}}}}, {5, {{{2, 0}, {2, 1}}}}}},
        {"three multiballs alone", {"MMM"}, {}, {}, 0, {{200, {{{0, 0}, {1, 0}, {2, 0}}}}}},
        {"a multiball bridges a red and a blue group",
         rows("11M33"),
         {},
         {},
         2,
         {{1, {{{0, 0}, {1, 0}, {2, 0}}}}, {3, {{{2, 0}, {3, 0}, {4, 0}}}}}},
        {"a row's first ball does not touch the row above's last",
         {"57511", "15757", "57575"},
         {},
         {},
         0,
         {{1, {{{3, 0}, {4, 0}}}}}},
        {"a boxed ball neither joins nor links",
         rows("11111"),
         {{2, 0}},
         {},
         0,
         {{1, {{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}}}},
        {"a ball in a closed cell cannot be chained",
         rows("11111"),
         {},
         {{2, 0}},
         0,
         {{1, {{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}}}},
    };
    // The cases share one fixture, so each one destroys the previous level before playing its own.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.DestroyLevel();
        TestLevel test_level;
        test_level.rows = c.rows;
        test_level.boxes = c.boxes;
        test_level.closed = c.closed;
        Play(test_level);
        probe.FindMoves();
        EXPECT_EQ(field.GetMovesCount(), c.moves);
        // Only the colours a case lists are compared; groups of other colours may exist without
        // failing it.
        for (const auto& [colour, expected] : c.groups)
        {
            std::set<CellSet> cells;
            for (const std::vector<Pos>& group : expected)
                cells.insert(Cells(group));
            EXPECT_EQ(Groups(colour), cells) << "colour " << colour;
        }
        // Every move's longest path steps from a cell to a neighbour of it inside the group, each cell once.
        for (MoveGroup& group : probe.MoveGroups())
        {
            // Groups that are not moves are skipped and never get a longest path built.
            if (!group.is_move)
                continue;
            probe.FindLongestPath(group);
            ASSERT_TRUE(group.path_built);
            const std::vector<HitCell>& path = group.longest_path;
            // A move has at least three cells, so any path shorter than two cells could not cover
            // one step.
            ASSERT_GE(path.size(), 2u);
            std::set<int> seen;
            for (std::size_t i = 0; i < path.size(); ++i)
            {
                // HitCell is compared whole here, so each path entry must equal a group cell in
                // every field, not just in its index.
                EXPECT_TRUE(std::count(group.cells.begin(), group.cells.end(), path[i]));
                EXPECT_TRUE(seen.insert(path[i].cell_index).second);
                if (i > 0)
                {
                    // The column and row distance must sum to exactly one, so a diagonal step or a
                    // jump fails.
                    EXPECT_EQ(std::abs(path[i].column - path[i - 1].column) +
                                  std::abs(path[i].row - path[i - 1].row),
                              1);
                }
            }
        }
    }
}

TEST_F(MoveSearch, TheLongestPathRunsThroughTheWholeOfAWindingGroup)
{
    // A snake of seven reds: only a path from one of its ends takes every cell.
    TestLevel test_level;
    // The reds form a U around the 3 at (1,1): along the top row, down column 2, then back along
    // the bottom row. A path from the middle of the U would have to leave cells behind.
    test_level.rows = {"11135", "73175", "11157"};
    Play(test_level);
    probe.FindMoves();
    ASSERT_EQ(field.GetMovesCount(), 1);
    for (MoveGroup& group : probe.MoveGroups())
        if (group.is_move)
        {
            probe.FindLongestPath(group);
            std::vector<int> path;
            for (const HitCell& cell : group.longest_path)
                path.push_back(cell.cell_index);
            std::vector<int> forward = Indices({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}});
            std::vector<int> backward(forward.rbegin(), forward.rend());
            // Either end may be where the search starts, so both directions are accepted.
            EXPECT_TRUE(path == forward || path == backward);
        }
}

TEST_F(MoveSearch, AllTheFinishersTouchingAreMarkedAtOnce)
{
    struct Case
    {
        const char* name;
        std::string top;
        std::vector<Pos> marked;
    };
    // Two finishers that touch are not marked, as "one apart" shows: F at 0 and 1, with the third
    // F at 3. A multiball between two finishers completes the three, and all three cells are
    // marked.
    const std::vector<Case> cases = {
        {"three in a row", "FFF37", {{0, 0}, {1, 0}, {2, 0}}},
        {"a multiball between two counts for none", "FMF37", {{0, 0}, {1, 0}, {2, 0}}},
        {"one apart", "FF3F7", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.DestroyLevel();
        // The scene keeps the hint ids it was asked for across levels, so it is cleared for the
        // count of 114 to cover only this case.
        scene.hints.clear();
        TestLevel test_level;
        test_level.rows = {c.top, "57575", "75757"};
        Play(test_level);
        // This is a reference into the probe, so it reflects the state the hint was left in by
        // this case's Play.
        const CMoveHint& hint = probe.FinishMoveHint();
        const bool marked = !c.marked.empty();
        // A mark left from the level before fades out.
        EXPECT_EQ(hint.GetState() == CMoveHint::E_FADE_IN, marked);
        EXPECT_EQ(hint.IsHeld(), marked);
        // Hint 114 is requested exactly once per marked level and never when nothing is marked.
        EXPECT_EQ(std::count(scene.hints.begin(), scene.hints.end(), 114), marked ? 1 : 0);
        EXPECT_FALSE(probe.MoveHint().IsShown()) << "the idle hint waits";
        if (!marked)
            continue;
        EXPECT_FALSE(hint.HasArrows());
        EXPECT_EQ(hint.GetCells(), Indices(c.marked));
        // Its hint dialog points at the finishing move and leaves the idle hint alone.
        float x = 0.0f;
        float y = 0.0f;
        // The last argument is passed true, as in the other target checks made right after a level
        // starts.
        EXPECT_TRUE(field.GetHintTarget(114, x, y, HintRect(), true));
        EXPECT_FALSE(probe.MoveHint().IsShown());
    }
}

TEST_F(MoveSearch, AMoveHintFadesInStaysFadesOutAndItsArrowsRunAlong)
{
    TestLevel test_level;
    test_level.rows = {"11111", "57575", "75757"};
    Play(test_level);
    // The chain-arrow and move-marker pictures are read from the common settings before the hint
    // can show anything.
    CXMLFile file("Settings\\Bases\\Common.xml");
    const CXMLNode common = file.SelectNode("//Common");
    std::vector<HitCell> cells;
    for (int x = 0; x < 5; ++x)
        cells.push_back({Cell(x, 0), x, 0, false});

    CMoveHint hint;
    // Show before Load has no pictures to use and throws instead of showing.
    EXPECT_THROW(hint.Show(cells), std::runtime_error) << "nothing to show before the pictures";
    hint.Load(common.SelectNode("ChainArrow"), common.SelectNode("AvailMoveSelect"));
    hint.Show({cells[0]});
    EXPECT_FALSE(hint.IsShown()) << "one cell is no move";
    hint.Show(cells);
    // There is one marker and one arrow slot per cell. The first slot stays empty because no cell
    // comes before the first one.
    ASSERT_EQ(hint.GetMarkers().size(), 5u);
    ASSERT_EQ(hint.GetArrows().size(), 5u);
    EXPECT_EQ(hint.GetArrows()[0], nullptr);

    // 31 ticks up by 6, 64 ticks shown, 31 ticks down by 6; the 128th tick hides it.
    std::vector<int> brightest;
    for (int tick = 1; tick <= 128; ++tick)
    {
        Draw(hint);
        // 186 is 6 * 31, the top reached after the fade-in. At tick 97, 6 * (128 - 97) is also
        // 186. Tick 127 gives 6, and tick 128 would give 0, which std::max lifts to 6, the tick
        // where the hint stops being shown.
        int expected = 186;
        if (tick <= 31)
            expected = 6 * tick;
        else if (tick >= 97)
            expected = std::max(6 * (128 - tick), 6);
        ASSERT_EQ(hint.GetAlpha(), expected) << "tick " << tick;
        for (const auto& marker : hint.GetMarkers())
            ASSERT_EQ(marker->GetAlpha(0), static_cast<unsigned>(expected)) << "tick " << tick;
        ASSERT_EQ(hint.IsShown(), tick < 128) << "tick " << tick;
        if (tick == 1)
        {
            // Phases 25, 50, 75 and 100 per cent of the alpha.
            const std::vector<unsigned> arrows = {1, 3, 4, 6};
            for (std::size_t i = 1; i < 5; ++i)
                EXPECT_EQ(hint.GetArrows()[i]->GetAlpha(0), arrows[i - 1]) << "arrow " << i;
        }
        // Finds the brightest arrow from slot 1, since slot 0 is empty. A tie keeps the lower
        // slot, and only changes of the brightest arrow are recorded.
        std::size_t best = 1;
        for (std::size_t i = 2; i < 5; ++i)
            if (hint.GetArrows()[i]->GetAlpha(0) > hint.GetArrows()[best]->GetAlpha(0))
                best = i;
        if (brightest.empty() || brightest.back() != static_cast<int>(best))
            brightest.push_back(static_cast<int>(best));
    }
    // The light runs from the first arrow to the last and starts over.
    EXPECT_EQ(std::vector<int>(brightest.begin(), brightest.begin() + 6),
              (std::vector<int>{4, 1, 2, 3, 4, 1}));

    // Held, it stays; Hide cuts it short with an eight-tick fade from wherever it was.
    hint.Show(cells);
    hint.SetHold(true);
    // 300 ticks run well past the 128-tick cycle, so still being E_SHOWN proves that the hold
    // stops the fade-out.
    for (int tick = 0; tick < 300; ++tick)
        Draw(hint);
    EXPECT_EQ(hint.GetState(), CMoveHint::E_SHOWN);
    hint.Hide();
    // Hide also drops the hold; otherwise the fade below would never end.
    EXPECT_FALSE(hint.IsHeld());
    // Seven draws step the alpha from 42 down to 6. The eighth draw, after the loop, hides the
    // hint.
    for (int alpha = 42; alpha >= 6; alpha -= 6)
    {
        Draw(hint);
        EXPECT_EQ(hint.GetAlpha(), alpha);
    }
    EXPECT_TRUE(hint.IsShown());
    Draw(hint);
    EXPECT_FALSE(hint.IsShown());

    hint.Show(cells);
    // Reset skips the fade that Hide uses.
    hint.Reset();
    EXPECT_FALSE(hint.IsShown()) << "hidden at once";
    hint.ClearSprites();
    EXPECT_TRUE(hint.GetMarkers().empty());
}

TEST_F(MoveSearch, HintTargetsPointAtWhatEachHintIsAbout)
{
    SetChainMade(false);
    user.GetSlot().level = 0;
    TestLevel test_level;
    test_level.rows = {"35353", "51535", "77735"};
    test_level.puzzles = {{0, 0}};
    test_level.locks = {{1, 0}};
    test_level.boxes = {{2, 0}};
    test_level.walls = {{{3, 0}, 1}, {{4, 0}, 2}};
    Play(test_level);
    // The credit store is given the dynamite credit at its second threshold before any target is
    // asked for.
    const std::array<int, 5> thresholds = credits.GetThresholds(rtDynamite);
    credits.LoadFrom({{rtDynamite, thresholds[1]}});

    struct Case
    {
        int id;
        bool target;
        FloatPoint at;
    };
    const FloatPoint button = scene.GetBonusButtonPos(rtDynamite);
    // The ids with targets point at the level's features. 101 points at the puzzle at (0,0), 104
    // at the lock, 106 at the box, and 108 and 109 at the two walls. Ids that no shown case names,
    // such as 1999 and 3000, have no target.
    const std::vector<Case> cases = {
        {101, true, Centre(0, 0)},  {102, false, {}},          {103, true, timer.GetBarPosition()},
        {104, true, Centre(1, 0)},  {105, false, {}},          {106, true, Centre(2, 0)},
        {107, false, {}},           {108, true, Centre(3, 0)}, {109, true, Centre(4, 0)},
        {110, false, {}},           {111, false, {}},          {112, false, {}},
        {113, false, {}},           {114, false, {}},          {205, false, {}},
        {211, true, button},        {212, false, {}},          {231, false, {}},
        {1001, true, Centre(1, 1)}, {1999, false, {}},         {3000, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The out-parameters are read only when a target is expected, so the starting -1 never
        // reaches a check.
        float x = -1.0f;
        float y = -1.0f;
        EXPECT_EQ(field.GetHintTarget(c.id, x, y, HintRect(), true), c.target);
        if (c.target)
        {
            EXPECT_FLOAT_EQ(x, c.at.x);
            EXPECT_FLOAT_EQ(y, c.at.y);
        }
    }

    // Only the move hint comes before the player has made a chain, unless the level start asks.
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_FALSE(field.GetHintTarget(101, x, y, HintRect(), false));
    SetChainMade(true);
    EXPECT_TRUE(field.GetHintTarget(101, x, y, HintRect(), false));
    SetChainMade(false);

    // The move hint marks the move it points at, the top of its rightmost cell, and holds until shown.
    ASSERT_TRUE(field.GetHintTarget(100, x, y, HintRect(), false));
    float left = 0.0f;
    float top = 0.0f;
    level.CellRect(Cell(2, 2), left, top);
    // Bottom row "77735" holds the only move, three 7s, so its rightmost cell is (2,2). The hint
    // points at the middle of that cell's top edge.
    EXPECT_FLOAT_EQ(x, left + CBallsField::CellWidth() / 2);
    EXPECT_FLOAT_EQ(y, top);
    EXPECT_EQ(probe.MoveHint().GetCells(), Indices({{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_TRUE(probe.MoveHint().IsHeld());
    // Being told that hint 100 was shown is what releases the move hint's hold.
    field.OnHintShown(100);
    EXPECT_FALSE(probe.MoveHint().IsHeld());

    // A dialog too big for the screen fits nowhere.
    const HintRect huge{FloatRect(0.0f, 0.0f, 2000.0f, 2000.0f), FloatPoint(1.0f, 1.0f)};
    EXPECT_FALSE(field.GetHintTarget(100, x, y, huge, true));
    EXPECT_FALSE(field.GetHintTarget(101, x, y, huge, true));

    // Nothing while the field disappears.
    field.HideField();
    EXPECT_FALSE(field.GetHintTarget(101, x, y, HintRect(), true));
}

TEST_F(MoveSearch, AHintDialogKeepsFivePixelsFromTheScreensEdges)
{
    TestLevel test_level;
    test_level.rows = {"11111", "57575", "75757"};
    Play(test_level);
    const float w = static_cast<float>(engine.GetScreenWidth());
    const float h = static_cast<float>(engine.GetScreenHeight());
    // 100 x 50, anchored at its bottom middle.
    const HintRect rect{FloatRect(0.0f, 0.0f, 100.0f, 50.0f), FloatPoint(50.0f, 50.0f)};
    struct Case
    {
        float x;
        float y;
        bool fits;
    };
    // With a five-pixel margin the left edge needs x - 50 >= 5, so x = 55 fits and 54.5 does not.
    // The top needs y - 50 >= 5, the right needs x + 50 <= w - 5, and the bottom needs y <= h - 5.
    const std::vector<Case> cases = {
        {55.0f, 55.0f, true},        {54.5f, 300.0f, false},     {300.0f, 54.5f, false},
        {w - 55.0f, h - 5.0f, true}, {w - 54.5f, 300.0f, false}, {300.0f, h - 4.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(probe.HintFits(c.x, c.y, rect), c.fits);
    }
    // The test expects any point to fit when the dialog has a zero anchor.
    EXPECT_TRUE(probe.HintFits(-1000.0f, -1000.0f, HintRect{rect.rect, FloatPoint()}))
        << "a dialog without an anchor stands anywhere";
}

TEST_F(MoveSearch, AGridHintLeavesThePanelsReadableWhereItCan)
{
    TestLevel test_level;
    test_level.rows = {"35353", "51535", "77735"};
    test_level.locks = {{1, 0}, {3, 2}};
    Play(test_level);
    // 200 x 60, anchored at its bottom middle: on a top-row lock it reaches up over a top panel that ends
    // just above that row's centre.
    const HintRect rect{FloatRect(0.0f, 0.0f, 200.0f, 60.0f), FloatPoint(100.0f, 60.0f)};
    const FloatPoint top_lock = Centre(1, 0);
    const FloatPoint low_lock = Centre(3, 2);
    const float w = static_cast<float>(engine.GetScreenWidth());
    const float h = static_cast<float>(engine.GetScreenHeight());
    const FloatRect top_panel(8.0f, 4.0f, w - 8.0f, top_lock.y - 10.0f);
    // These two checks guard the setup: if they failed, the cases below would not be testing a
    // choice between panels.
    ASSERT_LT(top_panel.bottom, low_lock.y - 60.0f) << "the lower lock's hint clears the panel";
    ASSERT_TRUE(probe.HintFits(top_lock.x, top_lock.y, rect));

    struct Case
    {
        const char* what;
        std::vector<FloatRect> panels;
        std::vector<FloatPoint> targets; // the points the hint may go to
    };
    // When only some locks leave the panels readable, hint 104 must pick from those. When all
    // locks or none are covered, it may pick any lock.
    const std::vector<Case> cases = {
        {"the lock clear of the top panel", {top_panel}, {low_lock}},
        {"the lock clear of a bottom panel",
         {FloatRect(8.0f, low_lock.y - 30.0f, w - 8.0f, h - 4.0f)},
         {top_lock}},
        {"any lock when every one is under a panel", {FloatRect(0.0f, 0.0f, w, h)}, {top_lock, low_lock}},
        {"any lock without panels", {}, {top_lock, low_lock}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scene.panels = c.panels;
        std::set<std::pair<float, float>> seen;
        // Sixteen seeds give the random start enough chances to reach every allowed lock.
        for (std::uint32_t seed = 1; seed <= 16; ++seed)
        {
            SeedRandom(seed);
            float x = -1.0f;
            float y = -1.0f;
            ASSERT_TRUE(field.GetHintTarget(104, x, y, rect, true));
            seen.insert({x, y});
        }
        std::set<std::pair<float, float>> allowed;
        for (const FloatPoint& at : c.targets)
            allowed.insert({at.x, at.y});
        // std::includes needs sorted ranges, which std::set gives. It checks that every point seen
        // is one of the allowed targets.
        EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), seen.begin(), seen.end()));
        if (c.targets.size() > 1)
        {
            EXPECT_EQ(seen, allowed) << "the random start still varies the hint";
        }
    }
    // Leaves the scene with no panels once the cases are done.
    scene.panels.clear();
}

TEST_F(MoveSearch, WithoutMovesAReshuffleRemovesFreeBallsButNeverAFinisher)
{
    TestLevel test_level;
    // The finishers sit on alternate cells, and every other ball has no neighbour of its own
    // colour, so there is no move. The lock at (1,0) and the box at (1,2) hold ordinary balls.
    test_level.rows = {"F1F3", "5F7F", "F3F1", "7F5F"};
    test_level.locks = {{1, 0}};
    test_level.boxes = {{1, 2}};
    // A puzzle under a finisher keeps the level from being won.
    test_level.puzzles = {{0, 0}};
    Play(test_level);
    ASSERT_EQ(field.GetMovesCount(), 0);
    EXPECT_EQ(field.GetScoreLabels().GetCount(), 1u) << "no moves is shown";

    int ticks = 0;
    // The 200-tick cap ends the loop if settling never starts. The expected count of 100 shows how
    // long the no-moves state lasts first.
    while (!field.IsSettling() && ticks < 200)
    {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 100);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int cell = Cell(x, y);
            // Finishers, locked balls and boxed balls are left in place; every other ball is
            // removed.
            const bool stays = field.GetBalls().IsFinisher(cell) || field.GetBalls().IsLocked(cell) ||
                               field.GetBalls().IsBoxed(cell);
            EXPECT_EQ(field.GetBalls().GetBallAction(cell) == gosDead, !stays) << x << ", " << y;
        }
    ASSERT_TRUE(Settle());
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        EXPECT_TRUE(field.GetBalls().HasBall(cell)) << cell;
    // The eight F cells survive the reshuffle, so the count of finishers is unchanged.
    EXPECT_EQ(field.GetStatistics().stats.info.n_finishers, 8);
}

} // namespace
