/*
 * Tests CChainSelection, which builds a line of same-coloured balls from the cells the player
 * drags over. It also tests CCellHighlight, which marks the hovered cell and the cells a waiting
 * bonus would hit. Grid loads a 5 x 5 level from letters, Add feeds a cell to the chain along with
 * the fixture's field, and Expected turns cells back into the records the chain should hold. For
 * drawing, WritePictures writes small textures in known colours and DrawFrame renders one frame on
 * a cleared screen. CellPixel then reads a point of a cell to see which picture covers it.
 */
#include "Project/GameField/ChainSelection.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Support/balls_fixture.h"
#include "Support/log_watch.h"

namespace
{

using Rows = std::array<const char*, 5>;
using Spot = std::pair<int, int>; // column, row
using Spots = std::vector<Spot>;

// Graph types as GraphType maps them; the chain reports them as its colour, and a chain of
// multiballs alone reports -1.
constexpr int kRed = 1;
constexpr int kBlue = 3;
constexpr int kFinisher = 201;

// The pictures' colours. The cell marker shows in a cell's top-left corner; the arrow, two cells wide,
// shows its tail in the middle of its first cell and its head in the middle of its second.
constexpr std::uint32_t kMarker = 0xFFFFFFFF;
constexpr std::uint32_t kTail = 0xFFFF0000;
constexpr std::uint32_t kHead = 0xFF00FF00;
// The hover pictures are single colours: kUnder for the picture under the cell and kOver for the
// one over it. kBlink is the second frame of the animated over picture.
constexpr std::uint32_t kUnder = 0xFF0000FF;
constexpr std::uint32_t kOver = 0xFFFFFF00;
constexpr std::uint32_t kBlink = 0xFFFF00FF;

// A 5 x 5 grid of 40-pixel cells at (100, 100) over the balls fixture, whose engine outlives the pictures
// of the chain under test.
class ChainTest : public BallsFieldTest
{
protected:
    // Five rows of five letters: R, G, B red, green and blue balls, M a multiball, F a finisher, L a locked
    // and X a boxed red ball, D a red ball in a disabled cell, '.' a cell without ball.
    void Grid(const Rows& rows)
    {
        std::string cells;
        std::string balls;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // Rows are indexed by row, then column, so rows[y][x] is the letter at column x.
                const char c = rows[static_cast<std::size_t>(y)][x];
                // Every cell is active; D only adds the disable attribute, and its ball is still
                // red.
                cells += "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                         "\" active=\"1\"" + (c == 'D' ? " disable=\"1\"" : "") + "/>";
                // '.' is the only letter without a ball; L and X differ from R only by the lock or
                // box attribute.
                if (c != '.')
                    balls += balls_fixture::Ball(x, y, GraphType(c),
                                                 c == 'L' ? "lock=\"1\"" : (c == 'X' ? "box=\"1\"" : ""));
            }
        LoadLevel("<Level><Config field_width=\"5\" field_height=\"5\"/><Field>" + cells + "</Field><Balls>" +
                  balls + "</Balls></Level>");
        // The letters are kept so Expected can tell which cells hold multiballs.
        _rows = rows;
    }

    // Every letter not listed, R, L, X and D included, maps to red.
    static int GraphType(char c)
    {
        switch (c)
        {
        case 'G':
            return 2;
        case 'B':
            return 3;
        case 'M':
            return 200;
        case 'F':
            return 201;
        default:
            return 1;
        }
    }

    // Row-major index on the five-column grid, so (4,4) is 24.
    static int At(int column, int row) { return row * 5 + column; }
    static int At(const Spot& spot) { return At(spot.first, spot.second); }

    bool Add(const Spot& spot) { return chain.Add(At(spot), field); }

    // The chain's records as they should read for those cells of the grid.
    std::vector<HitCell> Expected(const Spots& spots) const
    {
        // Each record holds the index, column and row, and is flagged only where the grid letter
        // is M.
        std::vector<HitCell> cells;
        for (const Spot& s : spots)
            cells.push_back(
                HitCell{At(s), s.first, s.second, _rows[static_cast<std::size_t>(s.second)][s.first] == 'M'});
        return cells;
    }

    // The picture elements, over textures of the colours above.
    void WritePictures()
    {
        // Pictures at the size they are drawn, so that no filtering blurs their edges.
        std::vector<std::uint32_t> arrow(80 * 40, 0);
        // Two 20-pixel squares centred in the two 40-pixel halves: kTail from x 10 to 29, and
        // kHead 40 pixels further right.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
            {
                arrow[static_cast<std::size_t>(y * 80 + x)] = kTail;
                arrow[static_cast<std::size_t>(y * 80 + x + 40)] = kHead;
            }
        ASSERT_TRUE(WriteTga32(dir.File("arrow.tga"), 80, 40, arrow));
        // A 10-pixel square in the top-left corner of a 40-pixel cell, so only points near a
        // cell's corner show the marker.
        std::vector<std::uint32_t> marker(40 * 40, 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                marker[static_cast<std::size_t>(y * 40 + x)] = kMarker;
        ASSERT_TRUE(WriteTga32(dir.File("select.tga"), 40, 40, marker));
        ASSERT_TRUE(WriteTga32(dir.File("under.tga"), 4, 4, std::vector<std::uint32_t>(16, kUnder)));
        ASSERT_TRUE(WriteTga32(dir.File("over.tga"), 4, 4, std::vector<std::uint32_t>(16, kOver)));
        // Two frames of a tick each: the over colour, then the blink colour.
        std::vector<std::uint32_t> blink(8 * 4, kOver);
        for (std::size_t i = 0; i < blink.size(); ++i)
            if (i % 8 >= 4)
                blink[i] = kBlink;
        ASSERT_TRUE(WriteTga32(dir.File("blink.tga"), 8, 4, blink));
        WriteFileText(
            dir.File("blink.xml"),
            "<Animation speed='1'><Frame tex_rect='0 0 4 4'/><Frame tex_rect='4 0 8 4'/></Animation>");
        // Builds the element name holding a graphics node with the texture path from the test
        // directory, the given tex_rect and any inner text.
        auto picture =
            [&](const char* name, const char* file, const char* rect, const std::string& inside = "")
        {
            return std::string("<") + name + "><graphics texture=\"" + dir.File(file) + "\" tex_rect=\"" +
                   rect + "\">" + inside + "</graphics></" + name + ">";
        };
        const std::string text = "<Common>" + picture("ChainArrow", "arrow.tga", "0 0 80 40") +
                                 picture("ChainSelect", "select.tga", "0 0 40 40") +
                                 picture("MouseOverCell", "under.tga", "0 0 4 4") +
                                 picture("MouseOverCellTop", "over.tga", "0 0 4 4") +
                                 picture("BlinkingTop", "blink.tga", "0 0 4 4",
                                         "<animation file=\"" + dir.File("blink.xml") + "\"/>") +
                                 "</Common>";
        ASSERT_TRUE(common.LoadXML(text.data(), text.size()));
    }

    // Tests pass the name Missing, which WritePictures never writes, to load a chain or highlight
    // without one of its pictures.
    CXMLNode Picture(const char* name) const { return common.SelectNode("Common").SelectNode(name); }

    // Each frame starts from the clear colour 0xFF000000, which is what a point no picture covers
    // reads.
    template <typename DrawFn> void DrawFrame(DrawFn draw)
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        draw();
        ASSERT_TRUE(engine.EndScene());
    }

    // The screen at a point of a cell, given from the cell's top-left corner.
    std::uint32_t CellPixel(const Spot& spot, int dx, int dy) const
    {
        // Cells are 40 pixels wide and start at (100, 100), so dx and dy are offsets inside the
        // cell.
        return Pixel(100 + 40 * spot.first + dx, 100 + 40 * spot.second + dy);
    }

    static void ExpectColour(std::uint32_t actual, std::uint32_t expected)
    {
        // Only the red, green and blue channels are compared, within the nearness ExpectRgbNear
        // allows; alpha is ignored.
        ExpectRgbNear(actual, Channel(expected, 16), Channel(expected, 8), Channel(expected, 0));
    }

    CXMLFile common;
    CChainSelection chain;

private:
    // An empty grid until Grid runs, so Expected marks nothing as a multiball.
    Rows _rows = {".....", ".....", ".....", ".....", "....."};
};

} // namespace

TEST_F(ChainTest, AChainStartedOnAMultiballTakesTheColourOfItsFirstOrdinaryBall)
{
    Grid({"MRB..", "MMR..", "FMF..", ".....", "....."});
    // A multiball alone gives no colour: -1, and no ordinary ball.
    ASSERT_TRUE(Add({0, 0}));
    EXPECT_FALSE(chain.IsEmpty());
    EXPECT_EQ(chain.GetColour(), -1);
    EXPECT_FALSE(chain.HasOrdinary());
    // The first ordinary ball, red, fixes the colour, and a blue ball after it is refused with the
    // chain unchanged.
    ASSERT_TRUE(Add({1, 0}));
    EXPECT_EQ(chain.GetColour(), kRed);
    EXPECT_TRUE(chain.HasOrdinary());
    EXPECT_FALSE(Add({2, 0})) << "a blue ball after a red one";
    EXPECT_EQ(chain.GetCells(), Expected({{0, 0}, {1, 0}}));
    EXPECT_EQ(chain.GetColour(), kRed);

    // A path that starts on multiballs takes the colour of the first ordinary ball it reaches.
    chain.Clear();
    EXPECT_TRUE(chain.IsEmpty());
    // (0,1) and (2,1) are two apart, so Add fills the gap with the multiball at (1,1); the one red
    // ball at (2,1) gives the colour and makes a valid chain of three.
    ASSERT_TRUE(Add({0, 1}));
    ASSERT_TRUE(Add({2, 1}));
    EXPECT_EQ(chain.GetCells(), Expected({{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(chain.GetColour(), kRed);
    EXPECT_EQ(chain.CountOrdinary(), 1);
    EXPECT_TRUE(chain.IsValid());
    EXPECT_FALSE(chain.IsFinisherColour());

    // The finisher is a colour like any other; the depot says it finishes the level.
    chain.Clear();
    // Row 2 reads F M F, and both finishers count as ordinary balls of colour 201.
    ASSERT_TRUE(Add({0, 2}));
    ASSERT_TRUE(Add({2, 2}));
    EXPECT_EQ(chain.GetColour(), kFinisher);
    EXPECT_EQ(chain.CountOrdinary(), 2);
    EXPECT_TRUE(chain.IsFinisherColour());
    int position = -1;
    // Contains reports the cell's place in the chain, here 1 for the middle multiball.
    EXPECT_TRUE(chain.Contains(At(1, 2), &position));
    EXPECT_EQ(position, 1);
    // The last cell is (2,2), and (4,4) is 2 columns and 2 rows away from it, so the distance is
    // their sum, 4.
    EXPECT_EQ(chain.DistanceToLast(At(4, 4)), 4);
}

TEST_F(ChainTest, TheGapToATargetIsFilledByAPathThatStepsAColumnBeforeARowAndNeverMovesAway)
{
    struct Case
    {
        const char* name;
        Rows rows;
        Spots drag; // every cell but the last joins the chain
        bool added;
        Spots chain;
    };
    // Gap filling tries a column step before a row step, only towards the target, and backs out of
    // dead ends. A distance of 4, from (0,0) to (3,1), is filled, and one of 5, to (4,1), is
    // refused. In the dead-end case the path reaches (1,0), finds (2,0) blue and (1,1) green,
    // returns, and goes down through (0,1) and (0,2) before stepping along to (2,2). In the deep
    // failure the target (2,1) is green, and no cell stepped through on the way is kept.
    const Case cases[] = {
        {"both routes free: the column route",
         {"RRRR.", "RRRR.", ".....", ".....", "....."},
         {{0, 0}, {3, 1}},
         true,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
        {"a wrong colour on the column route: a row step there",
         {"RRG..", "RRRR.", ".....", ".....", "....."},
         {{0, 0}, {3, 1}},
         true,
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}}},
        {"a dead end is left and the path goes round it",
         {"RRB..", "RGG..", "RRR..", ".....", "....."},
         {{0, 0}, {2, 2}},
         true,
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"leftwards and upwards",
         {".....", ".....", "RRRR.", "RRRR.", "....."},
         {{3, 3}, {0, 2}},
         true,
         {{3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}}},
        {"a locked ball joins",
         {"LLR..", ".....", ".....", ".....", "....."},
         {{0, 0}, {2, 0}},
         true,
         {{0, 0}, {1, 0}, {2, 0}}},
        {"a target at distance 5",
         {"RRRRR", "....R", ".....", ".....", "....."},
         {{0, 0}, {4, 1}},
         false,
         {{0, 0}}},
        {"every route through a boxed ball",
         {"RXR..", "XRR..", ".....", ".....", "....."},
         {{0, 0}, {2, 1}},
         false,
         {{0, 0}}},
        {"every route through a cell without ball",
         {"R.R..", ".RR..", ".....", ".....", "....."},
         {{0, 0}, {2, 1}},
         false,
         {{0, 0}}},
        {"every route through a disabled cell",
         {"RDR..", "DRR..", ".....", ".....", "....."},
         {{0, 0}, {2, 1}},
         false,
         {{0, 0}}},
        {"the only route through a chain cell",
         {"RRR..", ".....", ".....", ".....", "....."},
         {{1, 0}, {0, 0}, {2, 0}},
         false,
         {{1, 0}, {0, 0}}},
        {"a route that fails deep leaves the chain as it was",
         {"RRR..", "G.G..", ".....", ".....", "....."},
         {{0, 0}, {2, 1}},
         false,
         {{0, 0}}},
        {"a boxed target", {"RRX..", ".....", ".....", ".....", "....."}, {{0, 0}, {2, 0}}, false, {{0, 0}}},
        {"a disabled target",
         {"RRD..", ".....", ".....", ".....", "....."},
         {{0, 0}, {2, 0}},
         false,
         {{0, 0}}},
        {"a first cell that is boxed", {"X....", ".....", ".....", ".....", "....."}, {{0, 0}}, false, {}},
        {"a first cell without ball", {".....", ".....", ".....", ".....", "....."}, {{0, 0}}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Grid(c.rows);
        chain.Clear();
        // Every drag cell but the last must join; the last one's result and the chain after it are
        // what each case checks.
        for (std::size_t i = 0; i + 1 < c.drag.size(); ++i)
            ASSERT_TRUE(Add(c.drag[i]));
        // A refused target leaves the chain exactly as the drag before it left it.
        EXPECT_EQ(Add(c.drag.back()), c.added);
        EXPECT_EQ(chain.GetCells(), Expected(c.chain));
        // A chain left empty, by a first cell that is boxed or has no ball, reports IsEmpty.
        EXPECT_EQ(chain.IsEmpty(), c.chain.empty());
    }
}

TEST_F(ChainTest, DraggingBackOntoOneOfTheTwoCellsBeforeTheLastShortensTheChain)
{
    Grid({"RRRRR", "R....", ".....", ".....", "....."});
    struct Case
    {
        const char* name;
        int cell;
        bool truncated;
        int count;
    };
    // Only the second-last and third-last cells shorten the chain, keeping the cells up to and
    // including the one given, so 5 cells become 4 or 3. The last cell, earlier cells, cells
    // outside the chain and -1 leave it at 5.
    const Case cases[] = {
        {"the last cell", At(4, 0), false, 5},
        {"the cell before the last", At(3, 0), true, 4},
        {"the third-last cell", At(2, 0), true, 3},
        {"the fourth-last cell", At(1, 0), false, 5},
        {"the first cell, fifth-last", At(0, 0), false, 5},
        {"a cell not in the chain", At(0, 1), false, 5},
        {"no cell", -1, false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        chain.Clear();
        ASSERT_TRUE(Add({0, 0}));
        ASSERT_TRUE(Add({4, 0}));
        EXPECT_EQ(chain.Truncate(c.cell), c.truncated);
        EXPECT_EQ(static_cast<int>(chain.GetCells().size()), c.count);
        // Even three cells stay valid here, so the configured line size is at most three.
        EXPECT_TRUE(chain.IsValid());
        EXPECT_EQ(chain.GetColour(), kRed);
    }

    // The cells dropped are free again, and a chain shortened below the line is not valid but keeps its
    // colour.
    ASSERT_TRUE(chain.Truncate(At(2, 0)));
    ASSERT_TRUE(Add({4, 0}));
    EXPECT_EQ(chain.GetCells().size(), 5u);
    ASSERT_TRUE(chain.Truncate(At(2, 0)));
    // Of three cells, (0,0) is the third-last, leaving one red cell: too short to be valid, but
    // still red.
    ASSERT_TRUE(chain.Truncate(At(0, 0)));
    EXPECT_EQ(chain.GetCells(), Expected({{0, 0}}));
    EXPECT_FALSE(chain.IsValid());
    EXPECT_EQ(chain.GetColour(), kRed);
    // (0,0) is now the last cell, and the last cell never shortens the chain.
    EXPECT_FALSE(chain.Truncate(At(0, 0)));
    EXPECT_FALSE(CChainSelection().Truncate(At(0, 0))) << "an empty chain";
}

TEST_F(ChainTest, ShorteningToMultiballsAloneMakesTheChainColourlessAndInvalid)
{
    Grid({"MMRR.", ".B...", ".....", ".....", "....."});
    ASSERT_TRUE(Add({0, 0}));
    ASSERT_TRUE(Add({3, 0}));
    EXPECT_TRUE(chain.IsValid());
    // Of the four cells, (1,0) is the third-last, so the chain keeps the two multiballs and loses
    // both red balls, and with them its colour.
    ASSERT_TRUE(chain.Truncate(At(1, 0)));
    EXPECT_EQ(chain.GetCells(), Expected({{0, 0}, {1, 0}}));
    EXPECT_EQ(chain.GetColour(), -1);
    EXPECT_FALSE(chain.HasOrdinary());
    EXPECT_FALSE(chain.IsValid());
    EXPECT_FALSE(chain.IsFinisherColour());

    // Colourless again, it takes a ball of any colour.
    ASSERT_TRUE(Add({1, 1}));
    EXPECT_EQ(chain.GetColour(), kBlue);
    EXPECT_TRUE(chain.IsValid());
}

TEST_F(ChainTest, AChainIsValidFromTheConfiguredLineSizeWithAnOrdinaryBall)
{
    Grid({"RRR..", "MMM..", "MRM..", ".....", "....."});
    struct Case
    {
        Spots drag;
        int line_size;
        bool valid;
    };
    // On the grid RRR / MMM / MRM, three reds are valid at a line size of 3 but not of 4, and two
    // reds at 2 but not at 3. Three multiballs fail at any size, even 1, for want of an ordinary
    // ball. MRM is valid at 3 and MR is not.
    const Case cases[] = {
        {{{0, 0}, {1, 0}}, 3, false}, {{{0, 0}, {2, 0}}, 3, true},  {{{0, 1}, {2, 1}}, 3, false},
        {{{0, 2}, {1, 2}}, 3, false}, {{{0, 2}, {2, 2}}, 3, true},  {{{0, 0}, {1, 0}}, 2, true},
        {{{0, 0}, {2, 0}}, 4, false}, {{{0, 1}, {2, 1}}, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "line " << c.line_size << " from " << At(c.drag[0]) << " to " << At(c.drag[1]));
        gameCfg.SetInt("line_size", c.line_size);
        chain.Clear();
        ASSERT_TRUE(Add(c.drag[0]));
        ASSERT_TRUE(Add(c.drag[1]));
        EXPECT_EQ(chain.IsValid(), c.valid);
    }
}

TEST_F(ChainTest, TheHighlightKeepsOnlyACellOfTheGridThatItsMarkerCanShow)
{
    WritePictures();
    CCellHighlight highlight;
    EXPECT_EQ(highlight.GetCell(), -1);
    // With no under picture the highlight refuses every cell, so GetCell stays -1.
    highlight.LoadSprites(Picture("Missing"), Picture("MouseOverCellTop"));
    EXPECT_FALSE(highlight.HasUnderSprite());
    // The second argument bounds the cell index: with 25 cells, 25 and -1 are refused below and
    // reset the cell to -1.
    highlight.SetCell(3, 25);
    EXPECT_EQ(highlight.GetCell(), -1) << "no marker to show it";

    highlight.LoadSprites(Picture("MouseOverCell"), Picture("MouseOverCellTop"));
    highlight.SetCell(3, 25);
    EXPECT_EQ(highlight.GetCell(), 3);
    // Affected cells survive a SetCell to the same cell and are cleared when the cell changes.
    highlight.SetAffectedCells({4, 8});
    highlight.SetCell(3, 25);
    EXPECT_EQ(highlight.GetAffectedCells(), (std::vector<int>{4, 8})) << "the same cell keeps its cells";
    highlight.SetCell(7, 25);
    EXPECT_EQ(highlight.GetCell(), 7);
    EXPECT_TRUE(highlight.GetAffectedCells().empty());
    for (int outside : {25, -1})
    {
        highlight.SetCell(7, 25);
        highlight.SetCell(outside, 25);
        EXPECT_EQ(highlight.GetCell(), -1) << outside;
    }
    highlight.SetCell(7, 25);
    highlight.SetShown(true);
    // Loading pictures again drops the cell and hides the highlight.
    highlight.LoadSprites(Picture("MouseOverCell"), Picture("MouseOverCellTop"));
    EXPECT_EQ(highlight.GetCell(), -1);
    EXPECT_FALSE(highlight.IsShown());
}

TEST_F(ChainTest, RenderTheCellMarkersAndAnArrowFromEachCellToTheNext)
{
    WritePictures();
    Grid({".....", ".....", ".RRR.", ".....", "....."});
    chain.LoadSprites(Picture("ChainArrow"), Picture("ChainSelect"));
    struct Case
    {
        const char* name;
        Spot to;
        Spot behind; // the cell on the other side of the first one, which the arrow must not reach
    };
    // Only the level arrows are probed: the software renderer draws a quad turned by exactly 90 degrees as
    // if it were not turned, so the vertical ones would show its fault, not the chain's.
    const Spot from{2, 2};
    const Case cases[] = {{"right", {3, 2}, {1, 2}}, {"left", {1, 2}, {3, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        chain.Clear();
        ASSERT_TRUE(Add(from));
        ASSERT_TRUE(Add(c.to));
        chain.Show(true);
        DrawFrame([&] { chain.Draw(); });
        // The point (4,4) lies in the marker's corner square and (20,20) in the arrow's squares,
        // so each point reads one picture.
        ExpectColour(CellPixel(from, 4, 4), kMarker);
        ExpectColour(CellPixel(c.to, 4, 4), kMarker);
        ExpectColour(CellPixel(from, 20, 20), kTail);
        ExpectColour(CellPixel(c.to, 20, 20), kHead);
        // The cell behind the first one shows neither marker nor arrow, so the arrow runs from the
        // first cell towards the second only.
        ExpectColour(CellPixel(c.behind, 20, 20), 0xFF000000);
        ExpectColour(CellPixel(c.behind, 4, 4), 0xFF000000);
    }

    // A hidden chain draws nothing.
    chain.Show(false);
    DrawFrame([&] { chain.Draw(); });
    ExpectColour(CellPixel(from, 4, 4), 0xFF000000);

    // Without both pictures the chain has nothing to draw, and says nothing about it.
    LogWatch watch;
    CChainSelection bare;
    bare.LoadSprites(Picture("ChainArrow"), Picture("Missing"));
    ASSERT_TRUE(bare.Add(At(from), field));
    bare.Show(true);
    DrawFrame([&] { bare.Draw(); });
    ExpectColour(CellPixel(from, 4, 4), 0xFF000000);
    EXPECT_TRUE(watch.Problems().empty());
}

TEST_F(ChainTest, RenderAnAnimatedMarkerStepsOnceAFrameHoweverLongTheChain)
{
    WritePictures();
    Grid({".....", ".....", ".RRR.", ".....", "....."});
    chain.LoadSprites(Picture("ChainArrow"), Picture("BlinkingTop"));
    // Adding (1,2) and then (3,2) fills (2,2) between them, so three cells carry the marker.
    ASSERT_TRUE(chain.Add(At(1, 2), field));
    ASSERT_TRUE(chain.Add(At(3, 2), field));
    chain.Show(true);
    std::vector<std::uint32_t> shown;
    // In each frame all three cells must show the colour of the first. Frames 0 and 2 agree and
    // frame 1 differs, as with one step of the two-frame animation per drawn frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        DrawFrame([&] { chain.Draw(); });
        shown.push_back(CellPixel({1, 2}, 4, 4));
        ExpectColour(CellPixel({2, 2}, 4, 4), shown.back());
        ExpectColour(CellPixel({3, 2}, 4, 4), shown.back());
    }
    EXPECT_NE(shown[0] & 0xFFFFFF, shown[1] & 0xFFFFFF) << "the marker animates";
    EXPECT_EQ(shown[0] & 0xFFFFFF, shown[2] & 0xFFFFFF) << "one step a frame, not one a cell";
}

TEST_F(ChainTest, RenderTheHighlightUnderTheHoveredCellAndOverTheCellsAWaitingBonusWouldHit)
{
    WritePictures();
    Grid({".....", ".....", ".....", ".....", "....."});
    CCellHighlight highlight;
    highlight.LoadSprites(Picture("MouseOverCell"), Picture("MouseOverCellTop"));
    const Spot hovered{1, 1};
    const Spot hit{3, 1};
    highlight.SetCell(At(hovered), 25);
    // Before SetShown(true), Draw shows nothing, not even at the hovered cell.
    DrawFrame([&] { highlight.Draw(0); });
    ExpectColour(CellPixel(hovered, 20, 20), 0xFF000000); // not shown yet
    highlight.SetShown(true);

    struct Case
    {
        int mode;
        bool affected;
        std::uint32_t at_hovered;
        std::uint32_t at_hit;
    };
    // Without affected cells, mode 0 draws the under picture at the hovered cell and mode 2 draws
    // nothing. With affected cells, modes 0 and 2 draw the over picture on the hovered cell and on
    // the hit cell, while mode 1 keeps the under picture and marks no hit cell.
    const Case cases[] = {{0, false, kUnder, 0xFF000000},
                          {1, true, kUnder, 0xFF000000},
                          {2, false, 0xFF000000, 0xFF000000},
                          {2, true, kOver, kOver},
                          {0, true, kOver, kOver}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << (c.affected ? " with" : " without") << " affected cells");
        highlight.SetAffectedCells(c.affected ? std::vector<int>{At(hit)} : std::vector<int>{});
        DrawFrame([&] { highlight.Draw(c.mode); });
        ExpectColour(CellPixel(hovered, 20, 20), c.at_hovered);
        ExpectColour(CellPixel(hit, 20, 20), c.at_hit);
    }
    // DrawUnder draws the under picture at the hovered cell even though the last case left an
    // affected cell set.
    DrawFrame([&] { highlight.DrawUnder(); });
    ExpectColour(CellPixel(hovered, 20, 20), kUnder);

    // An animated marker over many cells steps once a frame, so every marked cell shows the same frame.
    CCellHighlight blinking;
    blinking.LoadSprites(Picture("MouseOverCell"), Picture("BlinkingTop"));
    blinking.SetShown(true);
    blinking.SetCell(At(hovered), 25);
    // The hovered cell and two hit cells, one of them the grid's last, are compared every frame
    // for three frames.
    blinking.SetAffectedCells({At(hit), At(4, 4)});
    std::vector<std::uint32_t> shown;
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        DrawFrame([&] { blinking.Draw(2); });
        shown.push_back(CellPixel(hovered, 20, 20));
        ExpectColour(CellPixel(hit, 20, 20), shown.back());
        ExpectColour(CellPixel({4, 4}, 20, 20), shown.back());
    }
    EXPECT_NE(shown[0] & 0xFFFFFF, shown[1] & 0xFFFFFF) << "the marker animates";
    EXPECT_EQ(shown[0] & 0xFFFFFF, shown[2] & 0xFFFFFF);
}
