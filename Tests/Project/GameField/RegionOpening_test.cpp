/*
 * Tests region opening: hitting cells beside boxes and walls lowers their level, a wall broken to
 * nothing floods the closed cells behind it into a region, and each Step pass opens part of that
 * region along paths and sends balls into the field's moving chain. The fixture builds levels from
 * character grids with LoadMap, which writes the Field and Balls XML. Hit wraps chain cell indices
 * for HitNeighbours, and Paths and ChainCells turn the results into plain index lists. A test
 * loads a map, hits, then alternates Step with Settle, which refills and ticks the field to rest
 * as the game does between passes.
 */
#include "Project/GameField/RegionOpening.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/balls_fixture.h"
#include "Support/log_watch.h"

namespace
{

using CellIndices = std::vector<int>;

// Grids drawn row by row: 'o' a ball, 'l' a locked ball, 'b' and 'B' balls boxed once and twice, '1' and
// '2' walls of those levels, 'x' a closed (disabled) cell, '.' no cell, 'w' a wall on a cell that does not
// exist.
class RegionOpeningTest : public BallsFieldTest
{
protected:
    // Fails the test if the log watch caught any problem; a test that expects a warning clears
    // checkLog and checks the log itself.
    void TearDown() override
    {
        if (checkLog)
        {
            EXPECT_EQ(watch.Problems(), std::vector<std::string>());
        }
    }

    // The field width comes from the first row, so every row must be as long as it; a cell's index
    // is then y * width + x, so on a width of 3 the cell at (0, 1) is index 3.
    void LoadMap(const std::vector<std::string>& rows)
    {
        std::string cells;
        std::string balls;
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
            {
                // Both the Field cell and its Balls entry use this same position text, so the ball
                // lands on the cell just written.
                const std::string at = "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
                const char c = rows[y][x];
                // A '.' writes neither a cell nor a ball, so that position has no cell at all.
                if (c == '.')
                    continue;
                // Every other character starts as an active cell, and 'x', a wall digit or 'w'
                // then changes that.
                std::string cell = "active=\"1\"";
                if (c == 'x')
                    cell += " disable=\"1\"";
                else if (c == '1' || c == '2')
                    cell += std::string(" wall=\"") + c + "\"";
                else if (c == 'w')
                    cell = "active=\"0\" wall=\"1\"";
                cells += "<Cell " + at + " " + cell + "/>";

                // Only 'o', 'l', 'b' and 'B' get a ball; for walls, 'x' and 'w' the continue skips
                // the ball after the cell was already written, so a '1' is a walled cell with no
                // ball.
                std::string cover;
                if (c == 'l')
                    cover = "lock=\"1\"";
                else if (c == 'b' || c == 'B')
                    cover = c == 'b' ? "box=\"1\"" : "box=\"2\"";
                else if (c != 'o')
                    continue;
                // Every ball has graph_type 1; only its cover differs.
                balls += "<Cell " + at + " " + cover + "><Ball graph_type=\"1\"/></Cell>";
            }
        LoadLevel("<Level><Config field_width=\"" + std::to_string(rows[0].size()) + "\" field_height=\"" +
                  std::to_string(rows.size()) + "\"/><Field>" + cells + "</Field><Balls>" + balls +
                  "</Balls></Level>");
    }

    // Each chain cell becomes a HitCell whose other fields are zero and false. The result is what
    // HitNeighbours returns, which these tests read as whether a wall broke. Pass hits only when
    // the box and wall counts are checked.
    bool Hit(const CellIndices& chain, ChainInfo* hits = nullptr)
    {
        std::vector<HitCell> cells;
        for (int cell : chain)
            cells.push_back(HitCell{cell, 0, 0, false});
        return region.HitNeighbours(field, cells, hits);
    }

    // The cells of the paths of the last pass, one list per path.
    std::vector<CellIndices> Paths() const
    {
        std::vector<CellIndices> paths;
        for (const CRegionOpening::Path& path : region.GetPaths())
        {
            paths.emplace_back();
            for (const CRegionOpening::PathCell& cell : path.cells)
                paths.back().push_back(cell.cell_index);
        }
        return paths;
    }

    CellIndices ChainCells() const
    {
        CellIndices cells;
        for (const MovingChainEntry& entry : field.GetMovingChain())
            cells.push_back(entry.cell_index);
        return cells;
    }

    CellIndices EnabledAmong(const CellIndices& cells) const
    {
        CellIndices enabled;
        for (int cell : cells)
            if (field.IsEnabled(cell))
                enabled.push_back(cell);
        return enabled;
    }

    // What the game field does between passes: refill the open cells that are empty and tick until the
    // moving chain is over and every open cell holds a ball at rest.
    void Settle()
    {
        // The 1000-tick cap ends a field that never rests with a failed assertion instead of a
        // hang. Enabled cells with free places are refilled before every tick, so cells opened by
        // a pass get balls.
        for (int tick = 0; tick < 1000 && !Rested(); ++tick)
        {
            CellIndices empty;
            for (int cell = 0; cell < level.GetCellCount(); ++cell)
                if (field.IsEnabled(cell) && field.HasFreePlace(cell))
                    empty.push_back(cell);
            field.FillCells(empty, 0, 0, 0, 0);
            Tick();
        }
        // ASSERT_TRUE only returns from this helper, so the calling test keeps running after a
        // failure here.
        ASSERT_TRUE(Rested());
    }

    bool Rested() const
    {
        // A moving chain still running means the field is not at rest, even if every cell is.
        if (field.HasMovingChain())
            return false;
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            if (field.IsEnabled(cell) && !field.IsAtRest(cell))
                return false;
        return true;
    }

    LogWatch watch;
    bool checkLog = true;
    CRegionOpening region;
};

} // namespace

// The last two cases hold a box or wall whose index is one away from a chain cell across a row
// boundary; it must keep its level and count no hit.
TEST_F(RegionOpeningTest, EachBoxAndWallBesideTheHitCellsTakesOneHit)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> map;
        CellIndices chain;
        int cell;  // the box or wall watched
        int level; // its level afterwards
        int boxes_hit;
        int walls_hit;
    };
    const Case cases[] = {
        {"a row of three, a box above the middle", {"oBo", "ooo"}, {3, 4, 5}, 1, 1, 1, 0},
        {"a box beside two chain cells", {"oBo", "ooo"}, {0, 4}, 1, 1, 1, 0},
        {"a wall of level 2 beside two chain cells", {"o2o", "ooo"}, {0, 2, 4}, 1, 1, 0, 1},
        {"the first column, a box at the end of the row above", {"ooB", "ooo"}, {3}, 2, 2, 0, 0},
        {"the last column, a wall at the start of the next row", {"ooo", "2oo"}, {2}, 3, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadMap(c.map);
        // LoadMap reloads the field but not the region object, so each case starts it afresh.
        region = CRegionOpening();
        ChainInfo hits;
        EXPECT_FALSE(Hit(c.chain, &hits)) << "no wall broke";
        // Reads the wall level when the watched cell has a wall, otherwise its box level.
        EXPECT_EQ(field.HasWall(c.cell) ? field.GetWallLevel(c.cell) : field.GetBoxLevel(c.cell), c.level);
        EXPECT_EQ(hits.boxes_hit, c.boxes_hit);
        EXPECT_EQ(hits.walls_hit, c.walls_hit);
        EXPECT_TRUE(region.GetRegionCells().empty());
    }
}

TEST_F(RegionOpeningTest, AWallOnACellThatDoesNotExistIsOnlyWarnedAbout)
{
    // The wall on a missing cell logs a verify failure, so TearDown's empty-log check is turned
    // off and the failure is checked here.
    checkLog = false;
    LoadMap({"ow", "oo"});
    ChainInfo hits;
    EXPECT_FALSE(Hit({0}, &hits));
    EXPECT_EQ(field.GetWallLevel(1), 1);
    EXPECT_EQ(hits.walls_hit, 0);
    EXPECT_EQ(watch.Problems().size(), 1u);
    EXPECT_TRUE(watch.Saw("Verify {_BallsField.IsValid(cell_index)} failed"));
}

// The first hit lowers the level-2 wall to 1 and returns false; only the second removes it, and
// the region is then the wall's own cell 2, as seed, plus the closed cell 3.
TEST_F(RegionOpeningTest, ADoubleWallOpensOnItsSecondHit)
{
    LoadMap({"oo", "2x"});
    EXPECT_FALSE(Hit({0}));
    EXPECT_EQ(field.GetWallLevel(2), 1);
    EXPECT_FALSE(region.IsOpening());

    ChainInfo hits;
    EXPECT_TRUE(Hit({0}, &hits));
    EXPECT_EQ(hits.walls_hit, 1);
    EXPECT_FALSE(field.HasWall(2));
    EXPECT_TRUE(region.IsOpening());
    EXPECT_TRUE(region.HasWork());
    EXPECT_EQ(region.GetRegionCells(), (CellIndices{2, 3}));
    EXPECT_TRUE(region.GetTable()[2].seed);
    EXPECT_FALSE(region.GetTable()[3].seed);
    EXPECT_EQ(EnabledAmong({2, 3}), CellIndices{}) << "the region stays closed until its passes open it";
}

// The region is just the wall's cell 4, so Step opens it directly with no path and no moving
// chain, and the region has no more work.
TEST_F(RegionOpeningTest, ABrokenWallWithNothingClosedBehindItOpensOnTheNextPass)
{
    LoadMap({"ooo", "o1o"});
    EXPECT_TRUE(Hit({1}));
    EXPECT_EQ(region.GetRegionCells(), CellIndices{4});

    region.Step(field);
    EXPECT_TRUE(region.GetPaths().empty());
    EXPECT_FALSE(field.HasMovingChain());
    EXPECT_TRUE(field.IsEnabled(4));
    EXPECT_FALSE(region.HasWork());
    Settle();
    EXPECT_TRUE(field.HasBall(4)) << "the refill fills it";
}

// The wall at 7 floods the nine closed cells below it. The first pass opens every region cell
// except 13, which no path reaches and which the next pass opens on its own.
TEST_F(RegionOpeningTest, AClosedSquareOpensAlongOnePathThatTurnsClockwiseWheneverItCan)
{
    LoadMap({"olo", //
             "ooo", //
             ".1.", //
             "xxx", //
             "xxx", //
             "xxx"});
    EXPECT_TRUE(Hit({3, 4, 5}));
    EXPECT_EQ(region.GetRegionCells(), (CellIndices{7, 10, 11, 13, 9, 14, 16, 12, 17, 15}))
        << "flooded breadth first, neighbours up, right, down, left";

    region.Step(field);
    const CellIndices path = {7, 10, 9, 12, 15, 16, 17, 14, 11};
    EXPECT_EQ(Paths(), std::vector<CellIndices>{path});
    EXPECT_EQ(EnabledAmong(region.GetRegionCells()), (CellIndices{7, 10, 11, 9, 14, 16, 12, 17, 15}));
    EXPECT_EQ(region.GetPassCounter(), 2);

    // The balls above the wall come in, the farthest first; the locked one stays where it is.
    CellIndices chain = {1, 4};
    // The moving chain starts with ball 1, the farther of the two above the wall, then 4, then the
    // path cells in path order.
    chain.insert(chain.end(), path.begin(), path.end());
    EXPECT_EQ(ChainCells(), chain);
    const std::vector<MovingChainEntry>& entries = field.GetMovingChain();
    EXPECT_TRUE(entries[0].locked);
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_FALSE(entries[i].locked) << "entry " << i;
    Settle();

    region.Step(field);
    EXPECT_TRUE(region.GetPaths().empty()) << "no broken wall is left to start from";
    EXPECT_FALSE(field.HasMovingChain());
    EXPECT_TRUE(field.IsEnabled(13));
    EXPECT_FALSE(region.HasWork());
}

// The region is the wall's cell 4 and the closed column below it, with 6 as a side pocket; the
// path goes into 6, finds no way on, marks it a dead end and continues down, leaving 6 closed
// until the second pass.
TEST_F(RegionOpeningTest, APathStuckInAPocketStepsBackWhileMostOfTheRegionIsClosed)
{
    LoadMap({"ooo", //
             "o1o", //
             "xxo", //
             "oxo", //
             "oxo", //
             "oxo"});
    EXPECT_TRUE(Hit({1}));
    EXPECT_EQ(region.GetRegionCells(), (CellIndices{4, 7, 10, 6, 13, 16}));

    // Down from the wall, clockwise into the pocket at 6, back out of it and on down the column.
    region.Step(field);
    EXPECT_EQ(Paths(), (std::vector<CellIndices>{{4, 7, 10, 13, 16}}));
    EXPECT_TRUE(region.GetTable()[6].dead_end);
    EXPECT_EQ(EnabledAmong(region.GetRegionCells()), (CellIndices{4, 7, 10, 13, 16}));
    EXPECT_EQ(ChainCells(), (CellIndices{1, 4, 7, 10, 13, 16}));
    Settle();

    region.Step(field);
    EXPECT_TRUE(field.IsEnabled(6));
    EXPECT_FALSE(region.HasWork());
}

// Hitting 4 breaks the walls above and below it at once, so walls_hit is 2 and the region holds
// both floods, the cells behind 1 listed first.
TEST_F(RegionOpeningTest, TwoWallsBrokenByOneChainOpenLowerCellFirst)
{
    LoadMap({"x1.", //
             "ooo", //
             "x1x", //
             "xxx"});
    ChainInfo hits;
    EXPECT_TRUE(Hit({4}, &hits));
    EXPECT_EQ(hits.walls_hit, 2);
    EXPECT_EQ(region.GetRegionCells(), (CellIndices{1, 7, 0, 8, 10, 6, 11, 9}));

    // Its head was reached by the first step and is stuck: with most of the region still closed a longer
    // path would step back, but a path of two cells finishes.
    region.Step(field);
    // The first pass opens only the two-cell path from 1, and HasWork stays true for the flood
    // behind 7.
    EXPECT_EQ(Paths(), (std::vector<CellIndices>{{1, 0}}));
    EXPECT_TRUE(region.HasWork());
    Settle();

    region.Step(field);
    // The second pass opens the lower flood in one path, and after it every region cell is
    // enabled.
    EXPECT_EQ(Paths(), (std::vector<CellIndices>{{7, 6, 9, 10, 11, 8}}));
    EXPECT_EQ(ChainCells(), (CellIndices{7, 6, 9, 10, 11, 8}));
    EXPECT_FALSE(region.HasWork());
    Settle();
    EXPECT_EQ(EnabledAmong(region.GetRegionCells()), region.GetRegionCells());
}

// Each case puts cells with consecutive indices at the end of one row and the start of the next;
// the flood, a path and the line of balls beyond the wall must all treat them as not adjacent.
TEST_F(RegionOpeningTest, NothingPassesFromOneRowsEndToTheNextRowsStart)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> map;
        CellIndices chain;
        CellIndices region;
        std::vector<CellIndices> paths; // of the first pass
        CellIndices moving_chain;
    };
    const Case cases[] = {
        {"the flood", {"oo1", "xoo"}, {1}, {2}, {}, {}},
        {"a path", {"oox", "xxx", "o1o"}, {6}, {7, 4, 5, 3, 2}, {{7, 4, 5, 2}}, {7, 4, 5, 2}},
        {"the line beyond the wall", {"oooo", "ox1o", "oooo"}, {2}, {6, 5}, {{6, 5}}, {7, 6, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadMap(c.map);
        region = CRegionOpening();
        EXPECT_TRUE(Hit(c.chain));
        EXPECT_EQ(region.GetRegionCells(), c.region);
        region.Step(field);
        EXPECT_EQ(Paths(), c.paths);
        EXPECT_EQ(ChainCells(), c.moving_chain);
    }
}

// Checks that the path's own cells are not also fed in again from outside the wall, so each cell
// appears once on the moving chain.
TEST_F(RegionOpeningTest, TheLineBeyondTheWallStopsAtTheCellsOfItsOwnPath)
{
    // The path leaves the wall to the left and comes back to the cell on its right, which the line beyond
    // the wall would otherwise run through before it reaches the balls outside.
    LoadMap({"ooooo", //
             "x1xoo", //
             "xxxoo"});
    EXPECT_TRUE(Hit({1}));
    region.Step(field);
    EXPECT_EQ(Paths(), (std::vector<CellIndices>{{6, 5, 10, 11, 12, 7}}));
    EXPECT_EQ(ChainCells(), (CellIndices{6, 5, 10, 11, 12, 7})) << "no cell is on the moving chain twice";
    Settle();
}
