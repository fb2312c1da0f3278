#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Project/Statistics/User.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/game_model.h"
#include "Support/scoped_global.h"
#include "Support/raster_off.h"

namespace
{

// The level files the package holds, in their order.
std::vector<std::string> LevelFiles(const CFileSystem& files)
{
    std::vector<std::string> levels;
    for (const std::string& name : files.GetPackedNames())
        if (name.rfind("SETTINGS\\LEVELS\\", 0) == 0)
            levels.push_back(name);
    return levels;
}

// The game's content on a headless engine: its configuration and the picture bases the fields draw with.
class DataLevels : public HeadlessEngineTest, protected GameModel
{
protected:
    // These tests check the game's state over many frames: the pixels are left undrawn.
    RasterOff noPixels;
};

// What a level brings, by its file's number: the feature each of the first levels introduces.
struct Feature
{
    const char* file;
    bool (*has)(const CLevelInfo& info);
};
const Feature kFeatures[] = {
    {"SETTINGS\\LEVELS\\LEVEL01.XML",
     [](const CLevelInfo& i) { return i.n_puzzles > 0 && !i.was_double_puzzles; }},
    {"SETTINGS\\LEVELS\\LEVEL02.XML", [](const CLevelInfo& i) { return i.was_double_puzzles; }},
    {"SETTINGS\\LEVELS\\LEVEL03.XML", [](const CLevelInfo& i) { return i.was_locks; }},
    {"SETTINGS\\LEVELS\\LEVEL04.XML", [](const CLevelInfo& i) { return i.was_double_boxes; }},
    {"SETTINGS\\LEVELS\\LEVEL05.XML", [](const CLevelInfo& i) { return i.was_triple_walls; }},
    {"SETTINGS\\LEVELS\\LEVEL06.XML", [](const CLevelInfo& i) { return i.was_disable_areas && i.was_walls; }},
    {"SETTINGS\\LEVELS\\LEVEL07.XML", [](const CLevelInfo& i) { return i.n_finishers == 3; }},
};

} // namespace

// Every level reads cleanly into the level configuration and the tiles field, fits the screen and, but for
// bonus levels, has puzzle layers to break.
TEST_F(DataLevels, EveryLevelLoadsCleanlyAndFitsTheScreen)
{
    config.Load();
    SeedRandom(7);
    const std::vector<std::string> files = LevelFiles(game.Files());
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        LogWatch watch;
        CXMLFile xml(file);
        CXMLNode root = xml.SelectNode("//Level");
        ASSERT_TRUE(root.IsValid());
        level.Load(root);
        ASSERT_GT(level.GetCellCount(), 0);
        float left = -1, top = -1, right = 801, bottom = 601;
        ASSERT_TRUE(level.CellRect(0, left, top));
        ASSERT_TRUE(level.CellRect(level.GetCellCount() - 1, right, bottom));
        EXPECT_GE(left, 0.0f);
        EXPECT_GE(top, 0.0f);
        EXPECT_LE(right + config.GetCellWidth(), 800.0f);
        EXPECT_LE(bottom + config.GetCellHeight(), 600.0f);

        // A bonus level counts moves; every other level runs a time bar down from full to its minimum.
        const CXMLNode state = xml.SelectNode("//Level/State");
        const bool bonus = state.GetAttributeInt("moves", 0) > 0;
        if (!bonus)
        {
            EXPECT_LT(state.GetAttributeFloat("delta", 1.0f), 0.0f);
            EXPECT_GT(state.GetAttributeInt("delay", 1000), 0);
            EXPECT_EQ(state.GetAttributeFloat("pos", 0.0f), state.GetAttributeFloat("max", 1.0f));
            EXPECT_GT(state.GetAttributeFloat("pos", 0.0f), state.GetAttributeFloat("min", 0.0f));
        }
        CLevelInfo info;
        info.is_bonus_level = bonus;
        CTilesField tileField;
        tileField.Load(level.GetCellCount(), root, info);
        CBallsField ballField;
        ballField.Load(level.GetCellCount(), root, info);
        // The refill fills every open cell; the field then runs a second without a word in the log.
        std::vector<int> empty;
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            if (ballField.HasFreePlace(cell))
                empty.push_back(cell);
        ballField.FillCells(empty, 0, 0, 0, 0);
        for (int tick = 0; tick < 60; ++tick)
        {
            ballField.Update();
            ballField.Draw();
            tileField.Update();
            tileField.Draw();
        }
        if (!bonus)
        {
            EXPECT_GT(info.n_puzzles, 0);
        }
        for (const Feature& feature : kFeatures)
            if (file == feature.file)
            {
                EXPECT_TRUE(feature.has(info)) << "the level brings its feature";
            }
        ballField.Clear();
        tileField.Clear();
        EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    }
}

// The first level opens on a grid it gives whole, so a player (or a check) finds its chains where the file
// puts them: one straight run along a row and one down a column, and no other ball touching more than one
// of its colour. A player whose city granted the second type of every resource gets the same grid in those.
TEST_F(DataLevels, TheFirstLevelOpensOnItsWholeGridWithOneRunAlongARowAndOneDownAColumn)
{
    config.Load();
    SeedRandom(7);
    for (const bool veteran : {false, true})
    {
        SCOPED_TRACE(veteran ? "veteran" : "new game");
        if (veteran)
            for (int type : {2, 4, 6, 8})
                depot.SetAvailable(type, true);
        LogWatch watch;
        CXMLFile xml("Settings\\Levels\\Level01.xml");
        CXMLNode root = xml.SelectNode("//Level");
        level.Load(root);
        CLevelInfo info;
        CBallsField field;
        field.Load(level.GetCellCount(), root, info);
        std::set<int> types;
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
        {
            ASSERT_TRUE(field.IsValid(cell) && field.HasBall(cell)) << cell;
            types.insert(field.GetBallGraphType(cell));
        }
        EXPECT_EQ(types.count(1) > 0, !veteran) << "the veteran's level took the second types";

        // The groups of touching balls of one type, by flood fill.
        std::vector<bool> seen(static_cast<size_t>(level.GetCellCount()), false);
        int row_runs = 0;
        int column_runs = 0;
        for (int start = 0; start < level.GetCellCount(); ++start)
        {
            if (seen[static_cast<size_t>(start)])
                continue;
            std::vector<int> group = {start};
            seen[static_cast<size_t>(start)] = true;
            std::set<int> columns, rows;
            for (size_t i = 0; i < group.size(); ++i)
            {
                int column = 0, row = 0;
                level.CellToColRow(group[i], column, row);
                columns.insert(column);
                rows.insert(row);
                for (auto [dx, dy] : {std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}})
                {
                    const int neighbour =
                        level.CellIndex(static_cast<float>(column + dx), static_cast<float>(row + dy));
                    if (neighbour >= 0 && !seen[static_cast<size_t>(neighbour)] &&
                        field.GetBallGraphType(neighbour) == field.GetBallGraphType(start))
                    {
                        seen[static_cast<size_t>(neighbour)] = true;
                        group.push_back(neighbour);
                    }
                }
            }
            if (group.size() <= 2)
                continue;
            // A straight run covers as many rows (or columns) as it has balls.
            EXPECT_GE(group.size(), 4u) << "cell " << start;
            row_runs += rows.size() == 1 && columns.size() == group.size();
            column_runs += columns.size() == 1 && rows.size() == group.size();
            EXPECT_TRUE(rows.size() == 1 || columns.size() == 1)
                << "cell " << start << " starts a bent chain";
        }
        EXPECT_EQ(row_runs, 1);
        EXPECT_EQ(column_runs, 1);
        field.Clear();
        EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    }
}
