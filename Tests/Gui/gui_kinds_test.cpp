/*
 * Tests the control-kind helpers: name parsers, skin layout (SkinQuads), progress-bar filling
 * (ProgressPercent, ProgressCells) and the tables that g_ControlKinds reads from the controls
 * file. The small helpers at the top build textured pieces and compare rectangles, so every case
 * checks exact screen and texture rectangles from SkinQuads and ProgressCells. The last two tests
 * use ControlsFileFixture to put a controls file in place. They show that the global reads the
 * file at its first use, keeps the tables it read, and throws from that first use when the file is
 * gone.
 */
#include "Gui/gui_kinds.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_controls.h"
#include "Support/controls_fixture.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

FloatRect R(float l, float t, float r, float b)
{
    return FloatRect(l, t, r, b);
}

// The texture rectangle starts at the origin and matches the piece's size, so a piece's texture
// and screen size always agree.
SkinPiece Piece(int w, int h)
{
    SkinPiece p;
    p.tex_rect = R(0, 0, static_cast<float>(w), static_cast<float>(h));
    p.width = w;
    p.height = h;
    return p;
}

SkinCorner Corner(int w, int h)
{
    SkinCorner c;
    // Assigning through the base reference copies only the SkinPiece part, so corner-only fields
    // such as disX and disY keep their defaults unless a test sets them.
    static_cast<SkinPiece&>(c) = Piece(w, h);
    return c;
}

// Keeps only the screen rectangles, for tests that check placement and not texture coordinates.
std::vector<FloatRect> Screens(const std::vector<PieceQuad>& quads)
{
    std::vector<FloatRect> out;
    for (const PieceQuad& q : quads)
        out.push_back(q.screen);
    return out;
}

// Compares each edge with exact equality, so expected values must be exactly what the layout code
// computes.
void ExpectRect(const FloatRect& got, const FloatRect& want)
{
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

} // namespace

TEST(ControlParsers, NamesMapExactlyAndUnknownTextsAreReported)
{
    LogWatch watch;
    // An empty type name maps to ctNone without logging, unlike an unknown non-empty name.
    EXPECT_EQ(ParseControlType(""), ctNone);
    EXPECT_TRUE(watch.NewRows().empty());
    EXPECT_EQ(ParseControlType("CHECK_BOX"), ctCheckBox);
    EXPECT_EQ(ParseControlType("PAGECONTROL"), ctPageControl);
    // Matching is case-sensitive, so a lower-case name is unknown and reported as an error.
    EXPECT_EQ(ParseControlType("button"), ctNone);
    EXPECT_TRUE(watch.Saw("Error: unknown control type 'button'"));

    EXPECT_EQ(ParseOrientation("VERTICAL"), orVertical);
    EXPECT_EQ(ParseOrientation("HORIZONTAL"), orHorizontal);
    // An unknown orientation falls back to horizontal with a warning, not to none.
    EXPECT_EQ(ParseOrientation("Vertical"), orHorizontal);
    EXPECT_TRUE(watch.Saw("Warning: unknown orientation 'Vertical'!"));

    EXPECT_EQ(ParseProgressIndicator("MULTI_IMAGE"), piMultiImage);
    EXPECT_EQ(ParseProgressIndicator("ring"), piLinear);
    EXPECT_TRUE(watch.Saw("Warning: Unknown progressbar indicator type 'ring'!"));
    EXPECT_EQ(ParseListItemType("values"), liValues);
    // An empty list item type is warned about and falls back to liLabels, unlike an empty control
    // type.
    EXPECT_EQ(ParseListItemType(""), liLabels);
    EXPECT_TRUE(watch.Saw("Warning: Unknown listbox item type ''!"));
}

TEST(ControlSkin, BordersRepeatWholePiecesBetweenTheCorners)
{
    SkinDesc skin;
    skin.top = Piece(10, 4);
    skin.top_left = Corner(5, 5);
    skin.top_right = Corner(5, 5);
    // 105 wide: the corners leave 95 pixels, nine whole pieces and five empty pixels.
    std::vector<PieceQuad> quads = SkinQuads(R(0, 0, 105, 40), skin);
    ASSERT_EQ(quads.size(), 9u + 2u);
    // The first piece starts right after the top-left corner's width of 5.
    ExpectRect(quads[0].screen, R(5, 0, 15, 4));
    // The ninth piece ends at 95, leaving 95..100 empty, because only whole pieces are placed: 95
    // / 10 = 9, remainder 5.
    ExpectRect(quads[8].screen, R(85, 0, 95, 4));
    // The corners come last: top-left, then top-right.
    ExpectRect(quads[9].screen, R(0, 0, 5, 5));
    // The top-right corner sits at right minus its width: 105 - 5 = 100.
    ExpectRect(quads[10].screen, R(100, 0, 105, 5));
}

TEST(ControlSkin, GlassIsStretchedWithItsMarginsOrTiledInWholeTiles)
{
    SkinDesc skin;
    skin.glass.tex_rect = R(0, 0, 16, 8);
    skin.glass.mg_top = skin.glass.mg_bottom = skin.glass.mg_left = skin.glass.mg_right = 4;
    // The right and bottom margins widen the glass: kinds inset it with negative ones.
    std::vector<PieceQuad> stretched = SkinQuads(R(0, 0, 100, 50), skin);
    ASSERT_EQ(stretched.size(), 1u);
    ExpectRect(stretched[0].screen, R(4, 4, 104, 54));
    // The stretched glass keeps its whole texture rectangle unchanged.
    ExpectRect(stretched[0].tex, R(0, 0, 16, 8));

    skin.glass.tiled = true;
    // (100 - 8) / 16 = 5 columns, (50 - 8) / 8 = 5 rows.
    std::vector<PieceQuad> tiles = SkinQuads(R(0, 0, 100, 50), skin);
    ASSERT_EQ(tiles.size(), 25u);
    // The first tile starts at the left and top margins and has the texture's size of 16 x 8.
    ExpectRect(tiles[0].screen, R(4, 4, 20, 12));
    // The last tile is column 4 and row 4: left 4 + 4 * 16 = 68, top 4 + 4 * 8 = 36. The 12 pixels
    // left on the right stay empty.
    ExpectRect(tiles[24].screen, R(68, 36, 84, 44));

    skin.glass.tex_rect = R(0, 0, 0, 0);
    // With tiling still on, an empty texture rectangle gives a zero tile size, and SkinQuads
    // returns nothing.
    EXPECT_TRUE(SkinQuads(R(0, 0, 100, 50), skin).empty());
}

TEST(ControlSkin, PiecesWithoutSizeAddNothingAndNeverDivideByZero)
{
    SkinDesc skin;
    // Side borders as wide as a frame but without height, a top border without width: nothing to repeat.
    skin.left = Piece(8, 0);
    skin.right = Piece(8, 0);
    skin.top = Piece(0, 8);
    skin.bottom = Piece(16, 0);
    skin.top_left = Corner(16, 0);
    // The bottom border is 16 wide but 0 high and still adds nothing, so a zero in either
    // dimension drops a piece.
    EXPECT_TRUE(SkinQuads(R(0, 0, 200, 100), skin).empty());
}

TEST(ControlSkin, SideBordersAndCornersSitOnTheirEdges)
{
    SkinDesc skin;
    skin.left = Piece(4, 10);
    skin.right = Piece(6, 10);
    skin.bottom = Piece(10, 3);
    skin.bottom_right = Corner(8, 8);
    skin.bottom_right.disX = 2;
    skin.bottom_right.disY = -1;
    // The frame is 50 wide and 30 high.
    std::vector<FloatRect> got = Screens(SkinQuads(R(10, 20, 60, 50), skin));
    // Left: 30 pixels of height, three pieces; right: ends above the bottom-right corner, two pieces;
    // bottom: from the left edge to the corner's offset place, four pieces.
    ASSERT_EQ(got.size(), 4u + 3u + 2u + 1u);
    // Quads come bottom border first, then left, right and corner. The bottom pieces sit on the
    // bottom edge: 50 - 3 = 47. The corner's offset place is 60 - 8 + 2 = 54, which leaves 44
    // pixels from 10, so four whole pieces.
    ExpectRect(got[0], R(10, 47, 20, 50));
    ExpectRect(got[4], R(10, 20, 14, 30));
    ExpectRect(got[6], R(10, 40, 14, 50));
    // The right border sits against the right edge: 60 - 6 = 54. It stops at the corner's top, 50
    // - 8 - 1 = 41, so 21 pixels hold two pieces.
    ExpectRect(got[7], R(54, 20, 60, 30));
    ExpectRect(got[8], R(54, 30, 60, 40));
    // The corner is placed at right - width + disX and bottom - height + disY, which gives 54..62
    // and 41..49.
    ExpectRect(got[9], R(54, 41, 62, 49));
}

TEST(ControlProgress, PercentOfAnEmptyRangeIsZero)
{
    // The percent is (pos - min) / (max - min) * 100: 50 / 200 gives 25, and 10 / 20 gives 50.
    EXPECT_FLOAT_EQ(ProgressPercent(0, 200, 50), 25.0f);
    EXPECT_FLOAT_EQ(ProgressPercent(-10, 10, 0), 50.0f);
    // An empty range gives 0, and so does an inverted one in the next line, instead of dividing by
    // zero or going negative.
    EXPECT_FLOAT_EQ(ProgressPercent(5, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(ProgressPercent(5, 3, 4), 0.0f);
}

namespace
{

// Picture i sits at offset (2 + 20 * i, 3), is 10 x 12, and has its own 10-wide texture strip
// starting at 100 + 10 * i.
ProgressBarDesc Kind(EProgressIndicator indicator, EOrientation orientation, int discretes)
{
    ProgressBarDesc kind;
    kind.indicator = indicator;
    kind.orientation = orientation;
    for (int i = 0; i < discretes; ++i)
    {
        ProgressDiscrete d;
        d.dis_x = static_cast<float>(2 + 20 * i);
        d.dis_y = 3;
        d.graphics.width = 10;
        d.graphics.height = 12;
        d.graphics.tex_rect = R(100.0f + 10 * i, 50, 110.0f + 10 * i, 62);
        kind.discretes.push_back(d);
    }
    return kind;
}

} // namespace

TEST(ControlProgress, CellsOfEveryIndicatorForTheirValues)
{
    struct Case
    {
        const char* name;
        ProgressBarDesc kind;
        int min, max, pos;
        std::vector<ProgressCell> cells;
    };
    // For linear bars the filled size follows the texture rectangle, 200 x 14 or 14 x 120, not
    // graphics.width and height. Half of 200 gives 102..202 and texture 0..100.
    ProgressBarDesc linearH = Kind(piLinear, orHorizontal, 1);
    linearH.discretes[0].graphics.tex_rect = R(0, 100, 200, 114);
    // A quarter of 120 is 30, so the fill spans 293..323 from the bottom of the picture, with
    // texture 90..120.
    ProgressBarDesc linearV = Kind(piLinear, orVertical, 1);
    linearV.discretes[0].graphics.tex_rect = R(40, 0, 54, 120);
    // The corner widths and heights set here shrink the room the cells can fill.
    ProgressBarDesc single = Kind(piDiscreteSingle, orHorizontal, 1);
    single.background.top_left.width = 4;
    single.background.top_right.width = 4;
    ProgressBarDesc singleV = Kind(piDiscreteSingle, orVertical, 1);
    singleV.background.top_left.height = 2;
    singleV.background.bottom_left.height = 2;
    // Multi-image bars show one picture stretched over the whole bar, 110 x 60, from the bar's
    // origin plus that picture's offset. Picture 3 lands at 100 + 62 = 162.
    ProgressBarDesc multi = Kind(piMultiImage, orHorizontal, 4);
    // Rating bars show one picture per unit of pos, each at its own offset and size. With range
    // 0..3, pos 3 still shows three of the five, not all of them.
    ProgressBarDesc rating = Kind(piDiscreteMultiple, orHorizontal, 5);

    const FloatRect bar = R(100, 200, 210, 260); // 110 x 60
    const Case cases[] = {
        // Horizontal bars fill from the left of the picture.
        {"linear, half", linearH, 0, 100, 50, {{0, {R(102, 203, 202, 217), R(0, 100, 100, 114)}}}},
        {"linear, empty", linearH, 0, 100, 0, {}},
        {"linear, empty range", linearH, 7, 7, 7, {}},
        // Vertical bars fill upwards from the bottom of the picture.
        {"vertical, quarter", linearV, 0, 100, 25, {{0, {R(102, 293, 116, 323), R(40, 90, 54, 120)}}}},
        // Room 110 - 4 - 2 - 4 = 100, cells 10 wide: 55 % shows five.
        {"cells, 55",
         single,
         0,
         100,
         55,
         {{0, {R(106, 203, 116, 215), R(100, 50, 110, 62)}},
          {0, {R(116, 203, 126, 215), R(100, 50, 110, 62)}},
          {0, {R(126, 203, 136, 215), R(100, 50, 110, 62)}},
          {0, {R(136, 203, 146, 215), R(100, 50, 110, 62)}},
          {0, {R(146, 203, 156, 215), R(100, 50, 110, 62)}}}},
        {"cells, empty range", single, 3, 3, 3, {}},
        // Room 60 - 2 - 3 - 2 = 53, cells 12 high: full shows four, piled from the bottom.
        {"cells upwards, full",
         singleV,
         0,
         10,
         10,
         {{0, {R(102, 249, 112, 261), R(100, 50, 110, 62)}},
          {0, {R(102, 237, 112, 249), R(100, 50, 110, 62)}},
          {0, {R(102, 225, 112, 237), R(100, 50, 110, 62)}},
          {0, {R(102, 213, 112, 225), R(100, 50, 110, 62)}}}},
        // Four pictures on 0..100: a step of 25.
        {"ring, 24", multi, 0, 100, 24, {}},
        {"ring, 25", multi, 0, 100, 25, {{0, {R(102, 203, 212, 263), R(100, 50, 110, 62)}}}},
        {"ring, 49", multi, 0, 100, 49, {{0, {R(102, 203, 212, 263), R(100, 50, 110, 62)}}}},
        {"ring, 100", multi, 0, 100, 100, {{3, {R(162, 203, 272, 263), R(130, 50, 140, 62)}}}},
        // A range smaller than the number of pictures: each value lights one more, never past the last.
        {"ring, range 2", multi, 0, 2, 2, {{1, {R(122, 203, 232, 263), R(110, 50, 120, 62)}}}},
        {"ring, empty range", multi, 4, 4, 4, {}},
        {"rating, 3 of 5",
         rating,
         0,
         5,
         3,
         {{0, {R(102, 203, 112, 215), R(100, 50, 110, 62)}},
          {1, {R(122, 203, 132, 215), R(110, 50, 120, 62)}},
          {2, {R(142, 203, 152, 215), R(120, 50, 130, 62)}}}},
        {"rating, range 3 of 5 pictures",
         rating,
         0,
         3,
         3,
         {{0, {R(102, 203, 112, 215), R(100, 50, 110, 62)}},
          {1, {R(122, 203, 132, 215), R(110, 50, 120, 62)}},
          {2, {R(142, 203, 152, 215), R(120, 50, 130, 62)}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ProgressCell> got = ProgressCells(c.kind, bar, c.min, c.max, c.pos);
        // The cell count is checked before the cells, so a wrong count stops the case instead of
        // indexing past the end.
        ASSERT_EQ(got.size(), c.cells.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].discrete, c.cells[i].discrete);
            ExpectRect(got[i].quad.screen, c.cells[i].quad.screen);
            ExpectRect(got[i].quad.tex, c.cells[i].quad.tex);
        }
    }
}

TEST(ControlKinds, EveryTableIsReadOnceFromTheControlsFile)
{
    ControlsFileFixture file(R"(<Controls>
  <Panels><Panel texture="P.png" activate_sample="pling">
    <Borders><Top tex_rect="1 2 3 4" width="8" height="6"/></Borders>
    <Corners><BottomRight tex_rect="5 6 7 8" width="9" height="10" disX="-1" disY="2"/></Corners>
    <Glass tex_rect="0 0 16 16" tiled="1" mg_top="1" mg_bottom="2" mg_left="3" mg_right="4"/>
  </Panel></Panels>
  <Buttons><Button texture="A.png"/><Button texture="B.png" hover_ani_steps="7"/></Buttons>
  <CheckBoxes><CheckBox><Box><graphics texture="C.png" width="20"/></Box><Check><graphics texture="D.png"/></Check></CheckBox></CheckBoxes>
  <ListBoxes><ListBox item_type="values" value_printer="sValue" item_dis_x="4"><ScrollBar kind="1" width="12"/><Selector texture="S.png"/></ListBox></ListBoxes>
  <TrackBars><TrackBar texture="T.png" orientation="VERTICAL"><LeftButton width="10" tex_hover="1 1 2 2"/><Thumb mg_left="3"/></TrackBar></TrackBars>
  <ProgressBars><ProgressBar texture="G.png" orientation="VERTICAL">
    <Indicator type="DISCRETE_SINGLE">
      <Discrete dis_x="1.5" dis_y="2"><graphics texture="G.png" width="4" height="5"/></Discrete>
      <ColorMap><Stage percentage="100" color="FF00FF00"/><Stage percentage="30" color="FFFF0000"/></ColorMap>
      <TopBar offset_x="3"><graphics texture="G.png"/><SizeMap><Stage percentage="50" width="6" height="7"/></SizeMap></TopBar>
    </Indicator>
  </ProgressBar></ProgressBars>
</Controls>)");
    LogWatch watch;
    // The fixture's file is read on this first access to g_ControlKinds.
    const PanelDesc& panel = g_ControlKinds->Panels().at(0);
    EXPECT_EQ(panel.texture, "P.png");
    EXPECT_EQ(panel.activate_sample, "pling");
    EXPECT_EQ(panel.top.width, 8);
    ExpectRect(panel.top.tex_rect, R(1, 2, 3, 4));
    EXPECT_EQ(panel.bottom_right.disX, -1);
    EXPECT_EQ(panel.bottom_right.height, 10);
    EXPECT_TRUE(panel.glass.tiled);
    EXPECT_EQ(panel.glass.mg_right, 4);
    // An absent Left border leaves a zero width.
    EXPECT_EQ(panel.left.width, 0);

    ASSERT_EQ(g_ControlKinds->Buttons().size(), 2u);
    // A button without hover_ani_steps gets 20.
    EXPECT_EQ(g_ControlKinds->Buttons()[0].hover_ani_steps, 20);
    EXPECT_EQ(g_ControlKinds->Buttons()[1].hover_ani_steps, 7);
    EXPECT_EQ(g_ControlKinds->CheckBoxes().at(0).box.width, 20);
    EXPECT_EQ(g_ControlKinds->CheckBoxes().at(0).check.texture, "D.png");

    const ListBoxDesc& list = g_ControlKinds->ListBoxes().at(0);
    EXPECT_EQ(list.item_type, liValues);
    EXPECT_EQ(list.item_printer, "sValue");
    EXPECT_EQ(list.item_dis_x, 4.0f);
    // A ScrollBar or Thumb element sets the has_ flag. A missing Back element leaves has_back
    // false, and maximum defaults to 100.
    EXPECT_TRUE(list.has_scroll_bar);
    EXPECT_EQ(list.scroll_kind, 1);
    EXPECT_EQ(list.scroll_width, 12.0f);
    EXPECT_EQ(list.selector_texture, "S.png");

    const TrackBarDesc& track = g_ControlKinds->TrackBars().at(0);
    EXPECT_EQ(track.orientation, orVertical);
    EXPECT_EQ(track.left_button.width, 10);
    ExpectRect(track.left_button.tex_hover, R(1, 1, 2, 2));
    EXPECT_TRUE(track.has_thumb);
    EXPECT_FALSE(track.has_back);
    EXPECT_EQ(track.thumb.mg_left, 3);
    EXPECT_EQ(track.maximum, 100);

    const ProgressBarDesc& bar = g_ControlKinds->ProgressBars().at(0);
    EXPECT_EQ(bar.background.texture, "G.png");
    EXPECT_EQ(bar.orientation, orVertical);
    EXPECT_EQ(bar.indicator, piDiscreteSingle);
    ASSERT_EQ(bar.discretes.size(), 1u);
    EXPECT_EQ(bar.discretes[0].dis_x, 1.5f);
    EXPECT_EQ(bar.discretes[0].graphics.height, 5);
    ASSERT_EQ(bar.color_map.size(), 2u);
    // The colour map is ordered by percentage, so 30 comes first although it is listed second.
    EXPECT_EQ(bar.color_map.begin()->first, 30);
    EXPECT_EQ(bar.top_bar.texture, "G.png");
    EXPECT_EQ(bar.top_bar_offset_x, 3.0f);
    EXPECT_EQ(bar.size_map.at(50).height, 7.0f);
    EXPECT_TRUE(watch.Problems().empty());

    // Read once: a changed file is not seen until a fresh set reads it.
    file.Rewrite("<Controls><Buttons/></Controls>");
    // The rewritten file is not read again, so the two buttons stay.
    EXPECT_EQ(g_ControlKinds->Buttons().size(), 2u);
    CControlKinds fresh;
    ScopedGlobal<CControlKinds> useFresh(g_ControlKinds, &fresh);
    EXPECT_TRUE(g_ControlKinds->Buttons().empty());
    // An empty Buttons table is reported by a failed check, not by an exception.
    EXPECT_TRUE(watch.Saw("Verify {!_button_kinds.empty()} failed"));
}

TEST(ControlKinds, AMissingFileThrowsFromTheFirstUse)
{
    ControlsFileFixture file("");
    file.Remove();
    // Removing the file after the fixture is set up shows that the failure comes from the first
    // table access.
    EXPECT_THROW(g_ControlKinds->Buttons(), std::runtime_error);
}
