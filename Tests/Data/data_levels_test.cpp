#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Project/Statistics/User.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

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
class DataLevels : public HeadlessEngineTest
{
protected:
    InGameFolder game;
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
    CEffectCounter counter;
    ScopedGlobal<CEffectCounter> useCounter{g_EffectCounter, &counter};
    CGameCfg config;
    ScopedGlobal<CGameCfg> useConfig{g_GameCfg, &config};
    CLevelCfg level;
    ScopedGlobal<CLevelCfg> useLevel{g_LevelCfg, &level};
    CGraphObjBase tiles{kTilesBaseFile};
    ScopedGlobal<CGraphObjBase> useTiles{g_TilesBase, &tiles};
};

} // namespace

// Every level reads cleanly into the level configuration and the tiles field, fits the screen and, but for
// bonus levels, has puzzle layers to break.
TEST_F(DataLevels, EveryLevelLoadsCleanlyAndFitsTheScreen)
{
    config.Load();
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

        CLevelInfo info;
        CTilesField field;
        field.Load(level.GetCellCount(), root, info);
        const bool bonus = xml.SelectNode("//Level/State").GetAttributeInt("moves", 0) > 0;
        if (!bonus)
        {
            EXPECT_GT(info.n_puzzles, 0);
        }
        field.Clear();
        EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    }
}
