#include "Game/game_game.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_keys.h"
#include "Gui/gui_game_indicator.h"
#include "Platform/plat_system.h"
#include "Support/game_field_level.h"
#include "Support/game_scene_fixture.h"
#include "Support/log_watch.h"

namespace
{

// A level of four by three cells. With a puzzle layer under the corner it is played until the time runs out
// (two seconds); without one it is won at once.
std::string SmallLevel(bool puzzle)
{
    std::string cells;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            cells += "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                     "\" active=\"1\"><Group tile=\"1\"/>" +
                     (puzzle && x == 0 && y == 0 ? "<Group tile=\"3\"/>" : "") + "</Cell>";
    return "<Level><Config allow_ball_types=\"4\"/><Field field_width=\"4\" field_height=\"3\" "
           "field_pos_x=\"300\" "
           "field_pos_y=\"200\">" +
           cells + "</Field><State min=\"0\" max=\"2\" pos=\"2\" delta=\"-1\" delay=\"1000\"/></Level>";
}

class GameSceneTest : public GameSceneFixture
{
protected:
    void UseLevel(bool puzzle)
    {
        WriteFileText(dir.File("Small.xml"), SmallLevel(puzzle));
        variables.SetString("cur_level_file", dir.File("Small.xml"));
    }
};

} // namespace

TEST_F(GameSceneTest, ALevelFadesInToPlayAndThePauseAndHelpComeAndGo)
{
    UseLevel(true);
    LogWatch log;
    ASSERT_TRUE(Play());
    EXPECT_EQ(g_GameScene, &scene);
    EXPECT_EQ(user.GetSlot().play_state, upsLevelPlaying);
    EXPECT_TRUE(scene.GetTopPanel().IsShown());
    EXPECT_TRUE(scene.GetTimerPanel().IsShown());

    // key, mode to reach, log line
    struct Step
    {
        int key;
        EGameMode mode;
        const char* line;
    };
    const Step steps[] = {
        {vkReturn, gmPlay, ""},
        {vkEscape, gmPause, "Changing game state: ssPaused"},
        {vkEscape, gmPlay, "Changing game state: ssDefault"},
        {vkF1, gmHelp, "Changing game state: ssHelp"},
        {vkF1, gmPlay, ""},
        {vkEscape, gmPause, ""},
        {vkF1, gmHelp, ""},
        {vkEscape, gmPlay, ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.key);
        const int before = log.Count("Changing game state");
        scene.OnKeyDown(step.key);
        ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == step.mode && scene.GetCrossState() == 0; }));
        if (step.line[0])
        {
            EXPECT_TRUE(log.Saw(step.line));
        }
        if (step.key == vkReturn)
        {
            EXPECT_EQ(log.Count("Changing game state"), before) << "Enter starts nothing in play";
        }
    }
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
}

TEST_F(GameSceneTest, RefusedRequestsGoBackToTheModeTheyCameFrom)
{
    UseLevel(true);
    ASSERT_TRUE(Play());
    struct Case
    {
        EGameMode mode;
        int request;
        EGameMode mode_after;
        int cross_after;
    };
    const Case cases[] = {
        {gmHelp, ssPaused, gmHelp, 0},         {gmPlay, crsPauseToMenu, gmPlay, 0},
        {gmHint, ssHelp, gmHint, 0},           {gmPause, crsGameToRelax, gmPause, 0},
        {gmPlay, ssPaused, gmCross, ssPaused}, {gmPause, crsPauseToMenu, gmCross, crsPauseToMenu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        ASSERT_TRUE(Play()); // a fresh start leaves no cross-state behind
        GameSceneProbe::SetMode(scene, c.mode);
        scene.StartCrossState(c.request);
        EXPECT_EQ(scene.GetMode(), c.mode_after);
        EXPECT_EQ(scene.GetCrossState(), c.cross_after);
        // A running cross-state ignores every other request.
        if (c.cross_after != 0)
        {
            scene.StartCrossState(ssHelp);
            EXPECT_EQ(scene.GetCrossState(), c.cross_after);
        }
        scene.OnLeave();
    }
}

TEST_F(GameSceneTest, ATimeOutCostsALifeWithACaptionAndTheLastOneEndsTheGame)
{
    UseLevel(true);
    user.GetSlot().lives = 2;
    LogWatch log;
    ASSERT_TRUE(Play());
    ASSERT_TRUE(RunUntil([&] { return scene.GetCrossState() == crsDie; }));
    EXPECT_EQ(user.GetSlot().lives, 1);
    EXPECT_EQ(user.GetSlot().play_state, upsLevelReady);
    ASSERT_TRUE(RunUntil([&] { return GameSceneProbe::Caption(scene).IsRunning(); }));
    ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPlay; }));
    EXPECT_EQ(log.Count("Start cross-state: crsStartLevel"), 2);

    // The last life: no caption, the game-over dialog, then the epoch selector.
    ASSERT_TRUE(RunUntil([&] { return scene.GetCrossState() == crsLivesOut; }));
    EXPECT_EQ(user.GetSlot().lives, 0);
    ASSERT_TRUE(RunUntil([&] { return GameSceneProbe::GameOver(scene).IsShown(); }));
    GameSceneProbe::GameOver(scene).SetResult(1);
    GameSceneProbe::GameOver(scene).Hide();
    ASSERT_TRUE(RunUntil([&] { return scene.GetExitCode() == seNextScene; }));
    EXPECT_EQ(scene.GetNextSceneAlias(), "Selector");
    EXPECT_EQ(scene.GetExitState(), gesLivesOut);
    EXPECT_EQ(user.GetSlot().game_state, ugsNew) << "the game starts again at its epoch";
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
}

TEST_F(GameSceneTest, AWonLevelShowsItsResultSavesOnceAndGoesToTheCity)
{
    UseLevel(false);
    LogWatch log;
    scene.OnEnter();
    ASSERT_TRUE(RunUntil([&] { return GameSceneProbe::Statistics(scene).IsShown(); }))
        << "finish phase " << GameFieldProbe{scene.GetField()}.FinishPhase();
    EXPECT_EQ(user.GetSlot().play_state, upsLevelComplete);
    EXPECT_FALSE(plat::FileExists(profiles.GetPath())) << "nothing is written before the player goes on";
    GameSceneProbe::Statistics(scene).SetResult(1);
    ASSERT_TRUE(RunUntil([&] { return scene.GetExitCode() == seNextScene; }));
    EXPECT_TRUE(log.Saw("Start cross-state: crsFinishToShop"));
    EXPECT_EQ(scene.GetNextSceneAlias(), "City");
    EXPECT_EQ(scene.GetExitState(), gesShop);
    EXPECT_EQ(user.GetSlot().play_state, upsInCity);
    EXPECT_EQ(variables.Get<int>("city_start_state"), 4);
    EXPECT_EQ(variables.Get<std::string>("city_caller_scene"), "Game");

    // The game was stored in Ann's profile and the file written; it reads back.
    CProfiles again(profiles.GetPath());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetProfile("Ann").GetGame("current_game").play_state, upsInCity);
    EXPECT_TRUE(plat::FileExists(hiscores.GetPath()));
    scene.OnLeave();
    EXPECT_FALSE(user.GetSlot().saved_level.has_level) << "a finished level leaves nothing to resume";
}

TEST_F(GameSceneTest, APlayerWithoutAProfileIsPlayedButNotStored)
{
    UseLevel(false);
    profiles.RemoveProfile("Ann");
    LogWatch log;
    scene.OnEnter();
    ASSERT_TRUE(RunUntil([&] { return GameSceneProbe::Statistics(scene).IsShown(); }));
    GameSceneProbe::Statistics(scene).SetResult(1);
    ASSERT_TRUE(RunUntil([&] { return scene.GetExitCode() == seNextScene; }));
    EXPECT_TRUE(log.Saw("No profile to store the game of \"Ann\" in."));
    EXPECT_FALSE(profiles.HasProfile("Ann"));
}

TEST_F(GameSceneTest, TheDimmingLiesOverTheLevelAndUnderTheHelp)
{
    UseLevel(true);
    ASSERT_TRUE(Play());
    scene.OnKeyDown(vkF1);
    ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmHelp; }));
    Frame();
    // The top panel stays on screen under the help, dimmed; the help dialog is drawn after the dimming.
    const std::uint32_t panel = Pixel(30, 20);
    const std::uint32_t help = Pixel(400, 300);
    GameSceneProbe::MainFader(scene).GetSquare()->SetAlpha(0);
    Frame();
    // Channels within a few steps: the help's own animations move a little from frame to frame.
    const auto near = [](std::uint32_t a, std::uint32_t b)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6)
                return false;
        return true;
    };
    EXPECT_FALSE(near(Pixel(30, 20), panel)) << "the panel was dimmed";
    EXPECT_TRUE(near(Pixel(400, 300), help)) << "the help was not";
}
