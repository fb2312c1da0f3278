/*
 * Loads CLevelCfg from Level elements and checks the grid it builds: cell counts, conversions
 * between screen points, column and row pairs and cell indices, and what a later load keeps or
 * clears. Cell sizes come from the CGameCfg published in g_GameCfg, so the LevelGeometry fixture
 * loads the default game config and publishes it for each test. Problems logged during a load are
 * read through LogWatch.
 */
#include "Project/Config/LevelCfg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Project/Config/GameCfg.h"
#include "Support/game_cfg_file.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

CXMLFile Parse(const std::string& text)
{
    CXMLFile file;
    file.LoadXML(text.data(), text.size());
    return file;
}

void LoadLevel(CLevelCfg& level, const std::string& text)
{
    // The parsed file is a temporary that lives until the end of this statement, so Load gets a
    // node whose file still exists.
    level.Load(Parse(text).SelectNode("//Level"));
}

// A level grid of 8 x 9 cells of 36 x 36 pixels with its corner at (100, 100).
class LevelGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game defaults give 36-pixel cells; the field corner at (100, 100) comes from the
        // level's own defaults.
        LoadGameCfgText(game, "<GameCFG/>");
        LoadLevel(level, "<Level><Field field_width=\"8\" field_height=\"9\"/></Level>");
    }

    CGameCfg game;
    // Declared after game, so it is built after game and destroyed before it, unpublishing game
    // while game still exists.
    ScopedGlobal<CGameCfg> useGame{g_GameCfg, &game};
    CLevelCfg level;
};

} // namespace

TEST_F(LevelGeometry, PositionsIndicesAndScreenPointsAgree)
{
    EXPECT_EQ(level.GetCellCount(), 72);

    // The field spans x from 100 to below 100 + 8 * 36 = 388 and y to below 100 + 9 * 36 = 424;
    // (136, 136) is column 1, row 1, index 1 * 8 + 1 = 9; and 1e30 must give -1 rather than a
    // wrapped index.
    const struct
    {
        float x, y;
        int cell;
    } points[] = {{100, 100, 0},    {387.9f, 100, 7}, {388, 100, -1}, {100, 424, -1},
                  {99.9f, 150, -1}, {100, 99.9f, -1}, {136, 136, 9},  {387.9f, 423.9f, 71},
                  {1e30f, 100, -1}, {100, 1e30f, -1}};
    for (const auto& p : points)
        EXPECT_EQ(level.PointToCell(p.x, p.y), p.cell) << "point " << p.x << ", " << p.y;

    // A column past either edge of a row never reaches the neighbouring row.
    const struct
    {
        float column, row;
        int cell;
    } cells[] = {{8, 0, -1}, {-1, 1, -1}, {0, 9, -1}, {0, -1, -1}, {3, 2, 19}, {7, 8, 71}, {0, 1e30f, -1}};
    // Column 8 in row 0 would compute index 8, the first cell of row 1, if the column were not
    // checked against the width; (3, 2) gives 2 * 8 + 3 = 19.
    for (const auto& c : cells)
        EXPECT_EQ(level.CellIndex(c.column, c.row), c.cell) << "column " << c.column << ", row " << c.row;

    float x = 0, y = 0;
    // Cell 9 is column 1, row 1, so its centre is 100 + 36 + 18 = 154 on both axes, while CellRect
    // for cell 71 gives the top-left corner, 100 + 7 * 36 = 352 and 100 + 8 * 36 = 388.
    ASSERT_TRUE(level.CellCenter(9, x, y));
    EXPECT_EQ(x, 154.0f);
    EXPECT_EQ(y, 154.0f);
    ASSERT_TRUE(level.CellRect(71, x, y));
    EXPECT_EQ(x, 352.0f);
    EXPECT_EQ(y, 388.0f);

    int column = 0, row = 0;
    ASSERT_TRUE(level.CellToColRow(71, column, row));
    EXPECT_EQ(column, 7);
    EXPECT_EQ(row, 8);
    float fcolumn = 0, frow = 0;
    ASSERT_TRUE(level.CellToPos(9, fcolumn, frow));
    EXPECT_EQ(fcolumn, 1.0f);
    EXPECT_EQ(frow, 1.0f);

    // -1 and 72 lie one step outside each end of the 72 cells.
    for (int outside : {-1, 72})
    {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(level.InField(outside));
        float a = -5, b = -5;
        int i = -5, j = -5;
        EXPECT_FALSE(level.CellToPos(outside, a, b));
        EXPECT_FALSE(level.CellToColRow(outside, i, j));
        EXPECT_FALSE(level.CellRect(outside, a, b));
        EXPECT_FALSE(level.CellCenter(outside, a, b));
        EXPECT_EQ(a, -5.0f) << "the outputs are left as they were";
        EXPECT_EQ(b, -5.0f);
        EXPECT_EQ(i, -5);
        EXPECT_EQ(j, -5);
    }
    EXPECT_TRUE(level.InField(0));
    EXPECT_TRUE(level.InField(71));

    std::vector<int> offsets = {42};
    // The offsets are appended after what the vector already holds; for width 8, up and down are
    // -8 and +8.
    level.GetNeighbourOffsets(offsets);
    EXPECT_EQ(offsets, (std::vector<int>{42, -8, 1, 8, -1})) << "appended: up, right, down, left";
}

TEST_F(LevelGeometry, AGridWithoutColumnsHasNoCells)
{
    // Reloading with width 0 replaces the 8 x 9 grid built in SetUp.
    LoadLevel(level, "<Level><Field field_width=\"0\" field_height=\"9\"/></Level>");
    EXPECT_EQ(level.GetCellCount(), 0);
    EXPECT_FALSE(level.InField(0));
    EXPECT_EQ(level.CellIndex(0, 0), -1);
    EXPECT_EQ(level.PointToCell(100, 100), -1);
    float x = 0, y = 0;
    EXPECT_FALSE(level.CellToPos(0, x, y));
}

TEST_F(LevelGeometry, NoScreenPointHitsACellWithoutCellSizes)
{
    // Clears g_GameCfg for the rest of this test.
    ScopedGlobal<CGameCfg> noGame(g_GameCfg, nullptr);
    EXPECT_EQ(level.PointToCell(100, 100), -1);
}

// "Field" wins over "Config", and the registry is never reset: a key no level gives since keeps the last
// level's value, and a level without either element changes nothing.
TEST(LevelCfg, KeysNotGivenKeepTheLastLevelsValue)
{
    CLevelCfg level;
    EXPECT_EQ(level.GetCellCount(), 0);

    // Config gives field_width 5 and allow_ball_types 6, but Field overrides both with 8 and 7.
    // bonus_probability, which only Config gives, is still taken, and field_pos_y, which neither
    // gives, reads 100.
    LoadLevel(level,
              "<Level><Config field_width=\"5\" bonus_probability=\"20\" allow_ball_types=\"6\"/>"
              "<Field field_width=\"8\" field_height=\"9\" field_pos_x=\"120\" allow_ball_types=\"7\"/>"
              "</Level>");
    EXPECT_EQ(level.GetWidth(), 8);
    EXPECT_EQ(level.GetHeight(), 9);
    EXPECT_EQ(level.GetCellCount(), 72);
    EXPECT_EQ(level.Get<int>("allow_ball_types"), 7);
    EXPECT_EQ(level.Get<int>("bonus_probability"), 20);
    EXPECT_EQ(level.Get<int>("field_pos_y"), 100);

    // This level names none of bonus_probability, allow_ball_types or field_pos_x, so all three
    // keep the first level's values while the size changes to 6 x 7.
    LoadLevel(
        level,
        "<Level><Config allow_bonus_types=\"3\"/><Field field_width=\"6\" field_height=\"7\"/></Level>");
    EXPECT_EQ(level.GetWidth(), 6);
    EXPECT_EQ(level.GetCellCount(), 42);
    EXPECT_EQ(level.Get<int>("bonus_probability"), 20) << "from the level before";
    EXPECT_EQ(level.Get<int>("allow_ball_types"), 7);
    EXPECT_EQ(level.Get<int>("allow_bonus_types"), 3);
    EXPECT_EQ(level.Get<int>("field_pos_x"), 120);

    // An empty Level leaves the 6 x 7 grid and every key as they were.
    LoadLevel(level, "<Level/>");
    EXPECT_EQ(level.GetCellCount(), 42);
    EXPECT_EQ(level.Get<int>("allow_bonus_types"), 3);
}

// A negative side would give a negative cell count and a large pair would overflow it: such a level is
// reported and gets no cells, and so does the next one that leaves the size out.
TEST(LevelCfg, FieldSizesOutsideTheLimitLeaveTheGridEmpty)
{
    // Each side may be 0 to 64. A side of 65 or a negative side is refused, and so is 100000 x
    // 100000, whose 10^10 cells would not fit in an int.
    const struct
    {
        const char* size;
        bool refused;
        int cells;
    } cases[] = {
        {"field_width=\"-1\" field_height=\"9\"", true, 0},
        {"field_width=\"8\" field_height=\"-3\"", true, 0},
        {"field_width=\"65\" field_height=\"9\"", true, 0},
        {"field_width=\"8\" field_height=\"65\"", true, 0},
        {"field_width=\"100000\" field_height=\"100000\"", true, 0},
        {"field_width=\"64\" field_height=\"64\"", false, 4096},
        {"field_width=\"0\" field_height=\"0\"", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        CLevelCfg level;
        // Each case starts from a valid 8 x 9 grid, so a refused size must actively clear it.
        LoadLevel(level, "<Level><Field field_width=\"8\" field_height=\"9\"/></Level>");
        LogWatch watch;
        LoadLevel(level, std::string("<Level><Field ") + c.size + "/></Level>");
        EXPECT_EQ(level.GetCellCount(), c.cells);
        if (c.refused)
        {
            EXPECT_EQ(level.GetWidth(), 0);
            EXPECT_EQ(level.GetHeight(), 0);
            EXPECT_FALSE(level.InField(0));
            ASSERT_EQ(watch.Problems().size(), 1u);
            EXPECT_EQ(watch.Problems()[0].rfind("Error: ", 0), 0u) << watch.Problems()[0];
            // A following level that gives no size keeps the empty grid and logs a second problem.
            LoadLevel(level, "<Level><Config bonus_probability=\"5\"/></Level>");
            EXPECT_EQ(level.GetCellCount(), 0);
            EXPECT_EQ(watch.Problems().size(), 2u);
        }
        else
        {
            EXPECT_EQ(watch.Problems(), std::vector<std::string>());
        }
    }
}
