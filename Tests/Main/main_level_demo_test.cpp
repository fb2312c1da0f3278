#include "Main/main_level_demo.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_model.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// The game's levels shown through the stand-in on a headless engine, with the game's configuration,
// picture bases and ball types, and the refill's generator seeded.
class LevelDemoTest : public HeadlessEngineTest, protected GameModel
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        config.Load();
        SeedRandom(2024);
    }
    void TearDown() override { demo.Clear(); }

    // Loads a level of the game and waits until its balls have faded in.
    void Show(const std::string& file)
    {
        ASSERT_TRUE(demo.Load(file));
        ASSERT_TRUE(Settle());
    }

    // One tick of the game: the step, then a drawn frame.
    void Tick()
    {
        demo.Update();
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        demo.Draw();
        ASSERT_TRUE(engine.EndScene());
    }

    // Ticks until no column slides and every ball is at rest; false when that takes too long.
    bool Settle()
    {
        for (int tick = 0; tick < 300; ++tick)
        {
            bool resting = !demo.GetBalls().HasMovingChain();
            for (int cell = 0; cell < level.GetCellCount(); ++cell)
                resting = resting && demo.GetBalls().IsAtRest(cell);
            if (resting)
                return true;
            Tick();
        }
        return false;
    }

    int Cell(int column, int row) const
    {
        return level.CellIndex(static_cast<float>(column), static_cast<float>(row));
    }

    bool ClickCell(int column, int row)
    {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(level.CellCenter(Cell(column, row), x, y));
        return demo.Click(x, y);
    }

    // The graph types of a column's balls from the top down to a row, 0 for none.
    std::vector<int> Column(int column, int last_row) const
    {
        std::vector<int> types;
        for (int row = 0; row <= last_row; ++row)
            types.push_back(demo.GetBalls().GetBallGraphType(Cell(column, row)));
        return types;
    }

    // Every cell of the grid that exists holds a ball.
    bool Full() const
    {
        for (int cell = 0; cell < level.GetCellCount(); ++cell)
            if (demo.GetBalls().IsValid(cell) && !demo.GetBalls().HasBall(cell))
                return false;
        return true;
    }

    CLevelDemo demo;
};

} // namespace

TEST_F(LevelDemoTest, AClickedBallDiesItsTileBreaksAndTheColumnSlidesDownAndIsRefilled)
{
    LogWatch watch;
    Show("Settings\\Levels\\Level03.xml");
    ASSERT_TRUE(Full()) << "the refill fills every cell of the level";
    const int cell = Cell(2, 4);
    ASSERT_EQ(demo.GetTiles().GetLayersLeft(cell), 1);
    const std::vector<int> before = Column(2, 4);
    const CGraphObj* above = demo.GetBalls().GetCellGraphObjects(Cell(2, 3))[0];

    ASSERT_TRUE(ClickCell(2, 4));
    EXPECT_EQ(demo.GetBalls().GetBallAction(cell), gosDead);
    EXPECT_EQ(demo.GetTiles().GetTopState(cell), gosDead);
    EXPECT_TRUE(demo.GetBalls().HasMovingChain());
    EXPECT_FALSE(ClickCell(5, 4)) << "a click waits while a column slides";

    // The ball above leaves its cell only once the dead one has gone.
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_EQ(demo.GetBalls().GetCellGraphObjects(Cell(2, 3))[0], above);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(demo.GetTiles().GetLayersLeft(cell), 0);
    EXPECT_FALSE(demo.GetTiles().HasTile(cell));
    EXPECT_EQ(demo.GetBalls().GetCellGraphObjects(cell)[0], above);
    const std::vector<int> after = Column(2, 4);
    EXPECT_EQ(std::vector<int>(after.begin() + 1, after.end()),
              std::vector<int>(before.begin(), before.end() - 1))
        << "every ball above slid down one cell";
    EXPECT_TRUE(Full()) << "the refill filled the top";
    EXPECT_FALSE(demo.GetBalls().HasMovingChain());
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

TEST_F(LevelDemoTest, ALockedBallHoldsItsPlaceAndTheCellBelowItIsRefilled)
{
    // Column 1 of level 3 has a locked ball in row 1: rows 2 and 3 slide, row 1 stays, row 2 is refilled.
    Show("Settings\\Levels\\Level03.xml");
    ASSERT_TRUE(demo.GetBalls().IsLocked(Cell(1, 1)));
    const std::vector<int> before = Column(1, 4);
    const CGraphObj* locked = demo.GetBalls().GetCellGraphObjects(Cell(1, 1))[0];
    const CGraphObj* second = demo.GetBalls().GetCellGraphObjects(Cell(1, 2))[0];
    ASSERT_TRUE(ClickCell(1, 4));
    ASSERT_TRUE(Settle());
    const std::vector<int> after = Column(1, 4);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(demo.GetBalls().GetCellGraphObjects(Cell(1, 1))[0], locked);
    EXPECT_EQ(demo.GetBalls().GetCellGraphObjects(Cell(1, 3))[0], second);
    EXPECT_EQ(after[4], before[3]);
    EXPECT_TRUE(Full());
}

TEST_F(LevelDemoTest, ACoveredCellTakesTheHitOnItsCoverAndKeepsItsBall)
{
    struct Case
    {
        const char* file;
        int column;
        int row;
        int (CBallsField::*cover)(int) const;
        int level;
    };
    const Case cases[] = {
        {"Settings\\Levels\\Level03.xml", 1, 1, &CBallsField::GetLockLevel, 1},
        {"Settings\\Levels\\Level04.xml", 3, 3, &CBallsField::GetBoxLevel, 2},
        {"Settings\\Levels\\Level05.xml", 4, 4, &CBallsField::GetWallLevel, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Show(c.file);
        const int cell = Cell(c.column, c.row);
        ASSERT_EQ((demo.GetBalls().*c.cover)(cell), c.level);
        const int type = demo.GetBalls().GetBallGraphType(cell);
        const int layers = demo.GetTiles().GetLayersLeft(cell);
        for (int hit = 1; hit <= c.level; ++hit)
        {
            ASSERT_TRUE(ClickCell(c.column, c.row));
            EXPECT_EQ((demo.GetBalls().*c.cover)(cell), c.level - hit);
            EXPECT_FALSE(demo.GetBalls().HasMovingChain());
            ASSERT_TRUE(Settle());
        }
        EXPECT_EQ(demo.GetBalls().GetBallGraphType(cell), type);
        EXPECT_EQ(demo.GetTiles().GetLayersLeft(cell), layers);

        // Bare at last, the ball plays like any other.
        ASSERT_TRUE(ClickCell(c.column, c.row));
        EXPECT_EQ(demo.GetBalls().GetBallAction(cell), gosDead);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(Full());
    }
}

TEST_F(LevelDemoTest, TheSceneFindsAPackedLevelByEitherSeparatorAndAFileWithoutALevelFails)
{
    for (const char* path : {"Settings/Levels/Level01.xml", "settings\\levels\\LEVEL01.XML"})
    {
        SCOPED_TRACE(path);
        CLevelDemoScene scene(path);
        bool shown = false;
        EXPECT_NO_THROW(shown = scene.Init());
        EXPECT_TRUE(shown);
        scene.Destroy();
    }

    TempDir dir;
    WriteFileText(dir.File("NoLevel.xml"), "<Dialogs/>");
    LogWatch watch;
    EXPECT_FALSE(demo.Load(dir.File("NoLevel.xml")));
    EXPECT_TRUE(watch.Saw("holds no Level element"));
    EXPECT_THROW(demo.Load("Settings\\Levels\\Missing.xml"), std::runtime_error);
}
