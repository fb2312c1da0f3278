#include "Game/game_game.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Platform/plat_keys.h"
#include "Engine/engine_pyro2.h"
#include "Game/game_explosions.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_random.h"
#include "Platform/plat_system.h"
#include "Support/game_field_level.h"
#include "Support/game_scene_fixture.h"
#include "Support/fake_shop.h"
#include "Support/frame_replay.h"
#include "Support/log_watch.h"
#include "Support/raster_off.h"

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
    // These tests check the game's state over many frames: the pixels are left undrawn.
    RasterOff noPixels;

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
    // The field's hints keep clear of the top panel and of the bonus panel at the bottom.
    const std::vector<FloatRect> panels = scene.GetPanelRects();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_LT(panels[0].bottom, 100.0f);
    EXPECT_GT(panels[1].top, 500.0f);
    EXPECT_GT(panels[0].Width(), 700.0f);
    EXPECT_GT(panels[1].Width(), 700.0f);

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

// Back to play (Esc) or to the help (F1) while the leave question stands over the pause: the question slides
// out with the pause and its dim clears, so nothing of it stays to see or to click.
TEST_F(GameSceneTest, TheLeaveQuestionGoesWithThePause)
{
    UseLevel(true);
    CPauseDialog& pause = GameSceneProbe::Pause(scene);
    CLeaveGameDialog& leave = pause.GetLeaveDialog();
    struct Case
    {
        int key;
        EGameMode mode;
    };
    for (const Case& c : {Case{vkEscape, gmPlay}, Case{vkF1, gmHelp}})
    {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(Play());
        scene.OnKeyDown(vkEscape);
        ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPause; }));
        ClickWith(pause, "ID_MENU", [this] { Frame(); });
        ASSERT_TRUE(RunUntil([&] { return leave.IsShown() && pause.GetDimLayer().IsIdle(); }));
        ASSERT_EQ(pause.GetDimLayer().GetAlpha(), 64);

        scene.OnKeyDown(c.key);
        int answerable = 0;
        ASSERT_TRUE(RunUntil(
            [&]
            {
                answerable += leave.IsShown() ? 1 : 0;
                return !pause.IsVisible();
            }));
        EXPECT_EQ(answerable, 0) << "frames the question still took a click";
        EXPECT_FALSE(leave.IsVisible()) << "the question slid out with the pause";
        EXPECT_EQ(pause.GetDimLayer().GetAlpha(), 0);
        ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == c.mode && scene.GetCrossState() == 0; }));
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

// Once the whole city is built a won level, regular or bonus, goes straight on to the next one: an Esc as its
// result slides away or as the screen darkens toward the next level is that level's, and pauses it as it
// comes into play.
TEST_F(GameSceneTest, AnEscAsAWonLevelDarkensTowardTheNextLevelPausesThatOne)
{
    FakeShop shop;
    shop.complete = true;
    ScopedGlobal<IShopInfo> useShop{g_ShopInfo, &shop};
    struct Case
    {
        const char* what;
        int play_state;
        bool bonus;
        // Pressed as the result slides away rather than once the screen darkens.
        bool sliding;
    };
    const Case cases[] = {{"after a regular level, darkening", upsLevelReady, false, false},
                          {"after a bonus level, darkening", upsBonusReady, true, false},
                          {"after a regular level, its result sliding away", upsLevelReady, false, true},
                          {"after a bonus level, its result sliding away", upsBonusReady, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A bonus level without bonus balls is won at once, as the regular level without a puzzle.
        std::string xml = SmallLevel(false);
        xml.insert(xml.find("allow_ball_types"), "allow_bonus_types=\"0\" ");
        WriteFileText(dir.File("Small.xml"), xml);
        variables.SetString("cur_level_file", dir.File("Small.xml"));
        user.GetSlot().play_state = c.play_state;
        scene.OnEnter();
        CBaseDialog& result = c.bonus ? static_cast<CBaseDialog&>(GameSceneProbe::BonusComplete(scene))
                                      : GameSceneProbe::Statistics(scene);
        ASSERT_TRUE(RunUntil([&] { return result.IsShown(); }));
        result.SetResult(1);
        result.Hide();
        const CCrossFader& fader = GameSceneProbe::MainFader(scene);
        if (c.sliding)
        {
            // The scene has taken the answer; the result is still on its way off the screen.
            Frame();
            ASSERT_TRUE(result.IsVisible());
            ASSERT_LT(fader.GetAlpha(), 200);
        }
        else
        {
            // Past the dimming under the result: the screen goes dark toward the next level.
            ASSERT_TRUE(RunUntil([&] { return !fader.IsIdle() && fader.GetAlpha() > 200; }));
        }
        scene.OnKeyDown(vkEscape);
        ASSERT_TRUE(RunUntil([&] { return scene.GetExitCode() == seNextScene; }));
        EXPECT_EQ(scene.GetNextSceneAlias(), "Game");
        scene.OnLeave();

        // The next level, one that is not won at once.
        UseLevel(true);
        user.GetSlot().play_state = upsLevelReady;
        scene.OnEnter();
        ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPause || scene.GetMode() == gmPlay; }));
        EXPECT_EQ(scene.GetMode(), gmPause);
        scene.OnLeave();
    }
}

TEST_F(GameSceneTest, ALevelWhoseDataFailsItsChecksIsRefusedAtItsStartWithTheGameKept)
{
    // Ann resumes a level in progress; each damaged copy of its file must leave her saved grid alone.
    CGameSlot& slot = user.GetSlot();
    slot.play_state = upsLevelPlaying;
    slot.saved_level.has_level = true;
    slot.saved_level.ball_types = {1, 2};
    slot.saved_level.places = {SavedPlace{1.0f, 1.0f, false, 0}};
    slot.saved_level.balls = {SavedBall{1.0f, 1.0f, 2, 0, 0}};
    const CGameSlot before = slot;

    // The small level with one text replaced, and the element the error names.
    struct Case
    {
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"<State", "<Broken", "XML parse error!"},
        {"Level>", "Stage>", "no \"Level\" root element"},
        {"<State ", "<Timer ", "no \"State\" element"},
        {"allow_ball_types=\"4\"", "allow_ball_types=\"0\" allow_bonus_types=\"0\"",
         "Config allow_ball_types=\"0\" allow_bonus_types=\"0\": the level needs ball types, and no more "
         "bonus types than ball types"},
        {"<Group tile=\"3\"/>", "<Group tile=\"9999\"/>",
         "Field/Cell (0 , 0) Group tile=\"9999\" has no \"DEFAULT\" picture in "
         "\"Settings\\Bases\\Tiles.xml\""},
        {"<Group tile=\"3\"/>", "<Group tile=\"3\"/><Group tile=\"1\"/>",
         "Found invalid puzzle layer in cell."},
        {"</Field>",
         "</Field><Balls><Cell x=\"1\" y=\"1\"><Ball graph_type=\"1\"/></Cell>"
         "<Cell x=\"1\" y=\"1\"><Ball graph_type=\"1\"/></Cell></Balls>",
         "Balls/Cell (1 , 1): no active Field/Cell there, or a second ball for it"},
        {"allow_ball_types=\"4\"",
         "allow_ball_types=\"4\" ordinary_boxed_probability=\"70\" double_boxed_probability=\"30\"",
         "Config ordinary_boxed_probability=\"70\" double_boxed_probability=\"30\": each must be 0 or more "
         "and "
         "together below 100"},
    };
    const std::string path = dir.File("Damaged.xml");
    variables.SetString("cur_level_file", path);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        std::string text = SmallLevel(true);
        std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        if (c.from == std::string("<State"))
            text.erase(at); // the file ends in the middle
        else
            for (; at != std::string::npos; at = text.find(c.from, at + std::string(c.to).size()))
                text.replace(at, std::string(c.from).size(), c.to);
        WriteFileText(path, text);

        LogWatch log;
        scene.OnEnter();
        EXPECT_EQ(scene.GetExitCode(), seNextScene);
        EXPECT_EQ(scene.GetExitState(), gesLevelRefused);
        EXPECT_EQ(scene.GetNextSceneAlias(), "Menu");
        EXPECT_FALSE(scene.IsLevelLoaded());
        EXPECT_TRUE(log.Saw("Error: level \"" + path + "\": " + c.error + "; the level is refused"));
        EXPECT_FALSE(log.Saw("Verify")) << "a check of the program fired on data";
        EXPECT_EQ(g_ExplosionManager, nullptr) << "the refused level's explosions stayed";
        EXPECT_EQ(slot.play_state, before.play_state);
        EXPECT_EQ(slot.level, before.level);
        EXPECT_TRUE(slot.saved_level == before.saved_level);
        EXPECT_FALSE(plat::FileExists(profiles.GetPath())) << "nothing is written for a refused level";
    }

    // The sound file plays, restoring the grid that was kept; no variable of the refused files stays behind.
    WriteFileText(path, SmallLevel(true));
    ASSERT_TRUE(Play());
    const BallDesc* kept = scene.GetField().GetBalls().GetBallType(g_LevelCfg->CellIndex(1.0f, 1.0f));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->graph_type, 2);
}

TEST_F(GameSceneTest, TheExplosionsOfAHalfStartedLevelGoWithTheSceneBeforeTheParticleLibrary)
{
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    // A level start that failed after the explosions were made, as a fault in the middle of it leaves them.
    GetExplosionManager();
    ASSERT_GT(CPyro2::chain_size(), 0);
    scene.Destroy();
    EXPECT_EQ(g_ExplosionManager, nullptr);
    LogWatch log;
    ShutdownParticleLibrary();
    EXPECT_FALSE(log.Saw("Verify")) << "an emitter set outlived the particle library";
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
    RasterOff pixels(false);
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

TEST_F(GameSceneTest, TheLevelMusicFallsBackToTheFirstEpochAndRotatesOnceTheCityIsBuilt)
{
    FakeShop shop; // epoch music "MUS_GAME1", bonus music "MUS_GAME4"
    ScopedGlobal<IShopInfo> useShop{g_ShopInfo, &shop};
    struct Case
    {
        const char* what;
        bool bonus;
        bool built;
        const char* slot_music;
        int plays;
        const char* expected; // null: any other of the four game tunes
        int plays_after;
    };
    const Case cases[] = {
        {"a new game takes the first epoch's music", false, false, "", 0, "MUS_GAME1", 1},
        {"a chosen music stays while the city is unfinished", false, false, "MUS_GAME3", 5, "MUS_GAME3", 6},
        {"the finished city keeps a music for three levels", false, true, "MUS_GAME2", 2, "MUS_GAME2", 3},
        {"then changes it", false, true, "MUS_GAME2", 3, nullptr, 1},
        {"bonus levels take the bonus music and count nothing", true, true, "MUS_GAME2", 3, "MUS_GAME4", 3},
    };
    SeedRandom(7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shop.complete = c.built;
        CGameSlot& slot = user.GetSlot();
        slot.SetMusic(MusicTrack{c.slot_music, 0});
        slot.bonus_music = MusicTrack{};
        slot.music_plays = c.plays;
        GameSceneProbe::SetBonusLevel(scene, c.bonus);
        GameSceneProbe::ChooseLevelMusic(scene);
        const std::string chosen = scene.GetLevelMusic().alias;
        if (c.expected)
            EXPECT_EQ(chosen, c.expected);
        else
        {
            EXPECT_NE(chosen, c.slot_music);
            EXPECT_TRUE(chosen.rfind("MUS_GAME", 0) == 0 && chosen.size() == 9) << chosen;
        }
        EXPECT_EQ(slot.music_plays, c.plays_after);
    }
}

TEST_F(GameSceneTest, EnteringKeepsTheTuneAlreadyPlayingAndTheNatureWaitsOutCrossStates)
{
    FakeShop shop;
    ScopedGlobal<IShopInfo> useShop{g_ShopInfo, &shop};
    GameSceneProbe::ChooseLevelMusic(scene); // "MUS_GAME1"
    // The city plays the same tune: it goes on; a different one fades out.
    user.SetPlayingMusic(MusicTrack{"MUS_GAME1", 0});
    soundManager.PlayMusic(MusicTrack{"MUS_GAME1", 0}, 0, 100);
    GameSceneProbe::StartLevelMusic(scene);
    EXPECT_FALSE(soundManager.IsMusicFading("MUS_GAME1"));
    user.SetPlayingMusic(MusicTrack{"MUS_CITY", 0});
    soundManager.PlayMusic(MusicTrack{"MUS_CITY", 0}, 0, 100);
    GameSceneProbe::StartLevelMusic(scene);
    EXPECT_TRUE(soundManager.IsMusicFading("MUS_CITY"));
    EXPECT_TRUE(soundManager.IsMusicPlaying("MUS_NATURE"));
    EXPECT_EQ(user.GetPlayingMusic().alias, "MUS_GAME1");

    // Past the longest wait for the nature sounds, but in a cross-state: nothing switches until play.
    GameSceneProbe::SetMode(scene, gmCross);
    clock.Advance(241000);
    GameSceneProbe::UpdateMusic(scene);
    EXPECT_FALSE(scene.IsNatureOn());
    GameSceneProbe::SetMode(scene, gmPlay);
    GameSceneProbe::UpdateMusic(scene);
    EXPECT_TRUE(scene.IsNatureOn());
    EXPECT_TRUE(soundManager.IsMusicFading("MUS_NATURE"));
    EXPECT_TRUE(soundManager.IsMusicFading("MUS_GAME1"));
    // Once the nature sounds are up, the pause lowers them, what is heard now.
    clock.Advance(5000);
    soundManager.Update();
    scene.LimitMusicVolume(33);
    clock.Advance(1000);
    soundManager.Update();
    EXPECT_EQ(soundManager.GetMusicVolume("MUS_NATURE"), 33);
}

TEST(LevelBackground, TheSlotsChoiceIsKeptMendedOrRotated)
{
    FakeShop shop;
    shop.background = 2;
    shop.bonus_background = 1;
    struct Case
    {
        const char* what;
        bool bonus;
        bool built;
        bool with_shop;
        int index;
        int shows;
        int count;
        int expected;
        int shows_after;
        bool warned;
    };
    const Case cases[] = {
        {"a new game takes the first epoch's", false, false, true, kNoBackground, 5, 3, 2, 1, false},
        {"without a shop the first one", false, false, false, kNoBackground, 0, 3, 0, 1, false},
        {"a slot from other content is mended", false, false, true, 7, 1, 3, 0, 2, true},
        {"a negative index too", false, false, true, -3, 1, 3, 0, 2, true},
        {"the finished city keeps one for three levels", false, true, true, 1, 2, 3, 1, 3, false},
        {"then takes another, never the last", false, true, true, 1, 3, 3, 0, 1, false},
        {"with two there is nothing to rotate to", false, true, true, 1, 3, 2, 1, 4, false},
        {"bonus levels take the bonus one and count nothing", true, true, true, kNoBackground, 3, 3, 1, 3,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shop.complete = c.built;
        CGameSlot slot;
        (c.bonus ? slot.bonus_background : slot.background) = c.index;
        slot.bg_shows = c.shows;
        LogWatch log;
        SeedRandom(3);
        EXPECT_EQ(ChooseLevelBackground(slot, c.bonus, c.count, c.with_shop ? &shop : nullptr), c.expected);
        EXPECT_EQ(c.bonus ? slot.bonus_background : slot.background, c.expected) << "stored";
        EXPECT_EQ(slot.bg_shows, c.shows_after);
        EXPECT_EQ(log.Saw("is not in"), c.warned);
    }
}

TEST_F(GameSceneTest, TheMoveHintShowsOnceInPlayAndEscClosesItForGood)
{
    CHintsManager hints;
    ScopedGlobal<CHintsManager> useHints{g_HintsManager, &hints};
    hints.Load();
    hints.RebuildPending(user);
    variables.SetString("cur_level_file", "Settings\\Levels\\Level01.xml");
    LogWatch log;
    ASSERT_TRUE(Play());
    ASSERT_NE(scene.GetExplosionManager(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmHint; }, 200));
    EXPECT_EQ(hints.GetActiveId(), 100);
    EXPECT_TRUE(log.Saw("Changing game state: ssHint"));

    scene.OnKeyDown(vkEscape);
    EXPECT_FALSE(hints.IsShown()) << "Esc leaves no hint behind to pop up later";
    EXPECT_TRUE(user.IsHintShown(100));
    EXPECT_FALSE(hints.IsPending(100));
    ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPlay; }, 300));
    EXPECT_GE(scene.GetHintCountdown().GetFrames(), 1u) << "the next hint waits its delay";

    // The level goes, and with it its explosion manager: nothing may reach the old one.
    scene.OnLeave();
    EXPECT_EQ(scene.GetExplosionManager(), nullptr);
    EXPECT_EQ(g_ExplosionManager, nullptr);
}

// The renderer's shortcuts change no pixel of the first level in play, nor of the pause dialog dimming it,
// and both frames take them.
TEST_F(GameSceneTest, TheRenderersShortcutsLeaveTheLevelAndThePausePixelForPixel)
{
    variables.SetString("cur_level_file", "Settings\\Levels\\Level01.xml");
    ASSERT_TRUE(Play());
    auto check = [this](const char* what)
    {
        SCOPED_TRACE(what);
        double copied = 0.0;
        EXPECT_EQ(PixelsTheShortcutsChange(*engine.GetDevice(), RecordFrame([this] { Frame(); }), copied),
                  0u);
        EXPECT_GT(copied, 800.0 * 600.0 / 2) << "most of the background is copied";
    };
    check("level");
    scene.OnKeyDown(vkEscape);
    ASSERT_TRUE(
        RunUntil([&] { return scene.GetMode() == gmPause && GameSceneProbe::MainFader(scene).IsIdle(); }));
    check("pause");
}
