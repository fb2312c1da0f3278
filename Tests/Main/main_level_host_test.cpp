/*
 * Tests the level host scene on a headless engine over the game's content, with frames run by
 * hand. The fixture points the global variable registry at its own registry for the test's life,
 * and each frame advances the clock 16 ms, draws the host between BeginScene and EndScene, then
 * calls AfterFrame. One test writes a tiny level to a temporary folder and names it in
 * "cur_level_file" before Init, then waits on the host's mode and cross-state. Another presses
 * number keys to load sample levels, and a plain test checks how NextSampleLevel wraps.
 */
#include "Main/main_level_host.h"

#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_keys.h"
#include "Main/main_startup.h"
#include "Support/game_field_fixture.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

// The level host on a headless engine over the game's content, its frames run by hand on the test's clock.
class LevelHostTest : public HeadlessEngineTest, protected GameModel, protected LevelGlobals
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        config.Load();
        RegisterGameVariables();
    }
    void TearDown() override { host.Destroy(); }

    void Frame()
    {
        // The clock moves before the frame, so every frame lets the host see 16 ms pass.
        clock.Advance(16);
        ASSERT_TRUE(engine.BeginScene());
        host.OnFrame();
        ASSERT_TRUE(engine.EndScene());
        host.AfterFrame();
    }

    // Runs frames until the condition holds; false after the limit.
    template <typename Condition> bool RunUntil(Condition condition, int limit = 3000)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            if (condition())
                return true;
            Frame();
        }
        // A last check after the final frame, so a condition met by that frame still counts.
        return condition();
    }

    CVariableRegistry variables;
    // Declared after the registry, so it is built after it and undone before it.
    ScopedGlobal<CVariableRegistry> useVariables{g_GameVariables, &variables};
    TempDir dir;
    // Declared last, so the host goes before the global registry is put back.
    CLevelHostScene host;
};

TEST_F(LevelHostTest, ATimeOutShrinksTheFieldAndStartsTheSameLevelAgain)
{
    // A level of two seconds, with a puzzle layer left unbroken so that it is not won.
    std::string cells;
    // A 4 by 3 grid gives 12 active cells, each with a tile group; only cell (0, 0) gets a second
    // group with tile 3.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            cells += "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                     "\" active=\"1\"><Group tile=\"1\"/>" + (x == 0 && y == 0 ? "<Group tile=\"3\"/>" : "") +
                     "</Cell>";
    WriteFileText(dir.File("Short.xml"), "<Level><Config allow_ball_types=\"4\"/><Field field_width=\"4\" "
                                         "field_height=\"3\" field_pos_x=\"300\" field_pos_y=\"200\">" +
                                             cells +
                                             "</Field><State min=\"0\" max=\"2\" pos=\"2\" delta=\"-1\" "
                                             "delay=\"1000\"/></Level>");
    // Set before Init and OnEnter, so the host's first level is this file.
    variables.SetString("cur_level_file", dir.File("Short.xml"));
    LogWatch log;
    ASSERT_TRUE(host.Init());
    EXPECT_EQ(g_GameScene, &host);
    host.OnEnter();
    EXPECT_TRUE(log.Saw("Start cross-state: crsStartLevel"));
    ASSERT_TRUE(RunUntil([&] { return host.GetMode() == gmPlay; }));
    EXPECT_TRUE(host.GetField().IsFieldShown());
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        EXPECT_TRUE(host.GetField().GetBalls().HasBall(cell)) << cell;

    ASSERT_TRUE(RunUntil([&] { return host.GetCrossState() == crsDie; }));
    EXPECT_TRUE(log.Saw("Start cross-state: crsDie"));
    // The first start's row is still in the log, so only a second row shows the restart.
    ASSERT_TRUE(RunUntil([&] { return log.Count("Start cross-state: crsStartLevel") == 2; }));
    EXPECT_EQ(host.GetField().GetLevelFile(), dir.File("Short.xml"));
    ASSERT_TRUE(RunUntil([&] { return host.GetMode() == gmPlay; }));
    // The message is built only when the check fails, so front() is reached only when there are
    // problems.
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
}

TEST_F(LevelHostTest, NumberKeysPlayTheSampleLevelsAndABonusLevelCountsMoves)
{
    LogWatch log;
    ASSERT_TRUE(host.Init());
    host.OnEnter();
    EXPECT_EQ(host.GetField().GetLevelFile(), SampleLevelPath(1));
    EXPECT_FALSE(host.IsBonusLevel());
    // vk1 + 7 is the key 8, which loads sample level 8.
    host.OnKeyDown(vk1 + 7);
    EXPECT_EQ(host.GetField().GetLevelFile(), SampleLevelPath(8));
    EXPECT_TRUE(host.IsBonusLevel());
    EXPECT_GT(moves.GetMovesLeft(), 0);
    ASSERT_TRUE(RunUntil([&] { return host.GetMode() == gmPlay; }));
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();

    // G raises every bonus resource a grade, to try the bonuses with.
    const int grade = credits.GetGrade(10);
    host.OnKeyDown(vkG);
    EXPECT_EQ(credits.GetGrade(10), grade + 1);
    EXPECT_TRUE(credits.IsEnabled(10));
}

TEST(LevelHost, AWonLevelIsFollowedByTheNextSampleLevel)
{
    EXPECT_EQ(NextSampleLevel(SampleLevelPath(1)), SampleLevelPath(2));
    // Level 8 wraps back to level 1, and a path that is no sample level also gives level 1.
    EXPECT_EQ(NextSampleLevel(SampleLevelPath(8)), SampleLevelPath(1));
    EXPECT_EQ(NextSampleLevel("/tmp/Mine.xml"), SampleLevelPath(1));
}

} // namespace
