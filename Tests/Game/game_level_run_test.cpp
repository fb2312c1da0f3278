#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "Platform/plat_keys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Project/Statistics/EpisodeProgress.h"
#include "Platform/plat_system.h"
#include "Support/chain_search.h"
#include "Support/game_scene_fixture.h"
#include "Support/log_watch.h"
#include "Support/raster_off.h"
#include "Support/route_player.h"

namespace
{

// A level of six by six cells in three colours, where long chains are plenty, with a puzzle layer under two
// opposite corners, so that a chain beside them does not win it. Its clock takes one step a minute from its
// last step: a test runs it out at the moment it chooses by moving the clock on.
std::string ThreeColourLevel()
{
    std::string cells;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            cells += "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                     "\" active=\"1\"><Group tile=\"1\"/>" +
                     ((x == 0 && y == 0) || (x == 5 && y == 5) ? "<Group tile=\"3\"/>" : "") + "</Cell>";
    return "<Level><Config allow_ball_types=\"3\"/><Field field_width=\"6\" field_height=\"6\" "
           "field_pos_x=\"300\" field_pos_y=\"160\">" +
           cells + "</Field><State min=\"0\" max=\"1\" pos=\"1\" delta=\"-1\" delay=\"60000\"/></Level>";
}

// The first level of the game's episode, chosen as the application chooses it in test mode, played from its
// fade-in to the city with the mouse alone.
class LevelRunTest : public GameSceneFixture
{
protected:
    // These tests check the game's state over many frames: the pixels are left undrawn.
    RasterOff noPixels;

    // The explosions and effects of the level run on the game's particle library, as in the game.
    void SetUp() override
    {
        GameSceneFixture::SetUp();
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    }

    // One frame, then the mouse's "this tick" presses are over.
    void Tick()
    {
        Frame();
        input.mouse.left_pressed = false;
    }

    bool Resting() const { return IsFieldResting(scene.GetField(), level); }

    void UseThreeColourLevel()
    {
        WriteFileText(dir.File("ThreeColours.xml"), ThreeColourLevel());
        variables.SetString("cur_level_file", dir.File("ThreeColours.xml"));
    }

    // The longest chain that leaves a puzzle layer on the grid, so that it does not win the level.
    std::vector<int> LongChainThatDoesNotWin() const
    {
        const CTilesField& tiles = scene.GetField().GetTiles();
        int layers = 0;
        for (int c = 0; c < level.GetCellCount(); ++c)
            layers += tiles.GetLayersLeft(c);
        return FindBestChain(
            scene.GetField().GetBalls(), level,
            [&](const std::vector<int>& path)
            {
                int taken = 0;
                for (int c : path)
                    taken += tiles.GetLayersLeft(c);
                return taken >= layers ? 0 : static_cast<int>(path.size());
            },
            20000, false);
    }

    // Frames until the mode is one of two, closing every hint on the way with Enter.
    bool PlayUntilResting()
    {
        return RunUntil(
            [&]
            {
                if (scene.GetMode() == gmHint)
                    scene.OnKeyDown(vkReturn);
                return scene.GetMode() == gmPlay && Resting();
            },
            2000);
    }

    // The chain that takes the most puzzle layers, then the most balls.
    std::vector<int> BestChain() const
    {
        const CTilesField& tiles = scene.GetField().GetTiles();
        return FindBestChain(
            scene.GetField().GetBalls(), level,
            [&](const std::vector<int>& path)
            {
                int value = static_cast<int>(path.size());
                for (int c : path)
                    value += 100 * tiles.GetLayersLeft(c);
                return value;
            },
            20000, false);
    }

    void MoveTo(int cell)
    {
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(level.CellCenter(cell, x, y));
        input.mouse.MoveTo(static_cast<int>(x), static_cast<int>(y));
    }

    // Presses on the first cell, moves through the others a frame each, releases on the next frame.
    void Drag(const std::vector<int>& chain)
    {
        input.mouse.left = true;
        input.mouse.left_pressed = true;
        for (int cell : chain)
        {
            MoveTo(cell);
            Tick();
        }
        input.mouse.left = false;
        Tick();
    }

    // A click of the left button in the middle of a control: down in one frame, up in the next.
    void Click(const CBaseControl& control)
    {
        input.mouse.MoveTo(static_cast<int>(control.GetX() + control.GetWidth() / 2),
                           static_cast<int>(control.GetY() + control.GetHeight() / 2));
        input.mouse.left = true;
        input.mouse.left_pressed = true;
        Tick();
        input.mouse.left = false;
        Tick();
    }

    // The same drag as a plan of the player's frames, for runs of the scene's own frame loop.
    void PlanDrag(RoutePlayer& player, const std::vector<int>& chain)
    {
        player.Do(
            [this, first = chain.front()]
            {
                MoveTo(first);
                input.mouse.left = true;
                input.mouse.left_pressed = true;
            });
        for (std::size_t i = 1; i < chain.size(); ++i)
            player.Do(
                [this, cell = chain[i]]
                {
                    input.mouse.left_pressed = false;
                    MoveTo(cell);
                });
        player.Do([this] { input.mouse.left = false; });
    }

    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
};

} // namespace

TEST_F(LevelRunTest, TheFirstLevelIsPlayedByDragsFromItsStartToTheCity)
{
    // Test mode with the episode's first level, as "kelmirane 0 0" starts it.
    CEpisodeProgress progress;
    ASSERT_TRUE(progress.CountEpisodes());
    variables.SetInt("init_episode", 0);
    variables.SetInt("init_level", 0);
    ASSERT_TRUE(progress.InitGameState());
    EXPECT_EQ(variables.Get<std::string>("cur_level_file"), progress.GetEpisode().levels.at(0).file);

    // A new player: the level's hints come up as the game plays, and each is closed with Enter.
    CHintsManager hints;
    ScopedGlobal<CHintsManager> useHints{g_HintsManager, &hints};
    hints.Load();
    hints.RebuildPending(user);

    LogWatch log;
    scene.OnEnter();
    ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPlay; })) << "the level never came into play";
    EXPECT_EQ(user.GetSlot().play_state, upsLevelPlaying);

    int drags = 0;
    int hints_seen = 0;
    const auto closeHints = [&]
    {
        for (int round = 0; round < 20 && (scene.GetMode() == gmHint || scene.GetCrossState() == ssDefault);
             ++round)
        {
            if (scene.GetMode() == gmHint)
            {
                ++hints_seen;
                scene.OnKeyDown(vkReturn);
                Frame();
            }
            ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPlay || scene.GetMode() == gmHint; }, 300))
                << "the level did not come back from a hint: mode " << scene.GetMode() << ", cross-state "
                << scene.GetCrossState();
        }
    };
    while (scene.GetMode() == gmPlay || scene.GetMode() == gmHint)
    {
        closeHints();
        ASSERT_TRUE(RunUntil([&] { return Resting() || scene.GetMode() != gmPlay; }, 1000))
            << "the field never settled after " << drags << " drags";
        if (scene.GetMode() != gmPlay)
            break;
        // A grid without a move is shuffled by the field; the player waits for it.
        std::vector<int> chain;
        ASSERT_TRUE(RunUntil(
            [&]
            {
                closeHints();
                chain = Resting() ? BestChain() : std::vector<int>();
                return !chain.empty() || scene.GetMode() != gmPlay;
            },
            1000))
            << "no chain on the field after " << drags << " drags";
        if (scene.GetMode() != gmPlay)
            break;
        // A new player looks at the first grids a while, long enough for the hints to come up.
        if (drags < 6)
        {
            for (int frame = 0; frame < 40 && scene.GetMode() == gmPlay; ++frame)
                Frame();
            if (scene.GetMode() != gmPlay)
                continue;
        }
        const int score = user.GetSlot().score;
        Drag(chain);
        ++drags;
        ASSERT_TRUE(RunUntil([&] { return Resting() || scene.GetMode() != gmPlay; }, 1000));
        EXPECT_GT(user.GetSlot().score, score) << "drag " << drags << " scored nothing";
        closeHints();
        ASSERT_LT(drags, 60) << "the level was not won by plain chains";
    }
    EXPECT_GT(user.GetSlot().score, 0);
    EXPECT_GT(hints_seen, 0);
    EXPECT_TRUE(scene.GetField().IsGoalReached());

    // The statistics come; their continue button hands the level over to the city.
    CStatisticsDialog& statistics = GameSceneProbe::Statistics(scene);
    ASSERT_TRUE(RunUntil([&] { return statistics.IsShown(); })) << "no statistics";
    EXPECT_EQ(user.GetSlot().play_state, upsLevelComplete);
    EXPECT_FALSE(plat::FileExists(profiles.GetPath()));
    const CBaseControl* ok = statistics.GetControl("ID_OK");
    ASSERT_NE(ok, nullptr);
    for (int clicks = 0; scene.GetExitCode() == seRunning && statistics.IsShown(); ++clicks)
    {
        ASSERT_LT(clicks, 10) << "the continue button does not answer";
        Click(*ok);
    }
    ASSERT_TRUE(RunUntil([&] { return scene.GetExitCode() == seNextScene; }));
    EXPECT_EQ(scene.GetNextSceneAlias(), "City");
    EXPECT_EQ(scene.GetExitState(), gesShop);
    EXPECT_EQ(scene.GetCrossState(), crsFinishToShop);
    EXPECT_EQ(user.GetSlot().play_state, upsInCity);

    // The log's rows carry their colour before a bar. Each hint is a round trip through ssHint and back.
    std::vector<std::string> states;
    for (const std::string& row : log.NewRows())
    {
        const std::string text = row.substr(row.find('|') + 1);
        if (text.find("cross-state:") != std::string::npos ||
            text.find("Changing game state:") != std::string::npos)
            states.push_back(text);
    }
    std::vector<std::string> expected = {"Start cross-state: crsStartLevel",
                                         "Changing game state: ssDefault"};
    for (int hint = 0; hint < hints_seen; ++hint)
    {
        expected.push_back("Changing game state: ssHint");
        expected.push_back("Changing game state: ssDefault");
    }
    expected.push_back("Start cross-state: crsFinishLevel");
    expected.push_back("Start cross-state: crsFinishToShop");
    EXPECT_EQ(states, expected);

    CProfiles again(profiles.GetPath());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetProfile("Ann").GetGame("current_game").play_state, upsInCity);
    EXPECT_EQ(again.GetProfile("Ann").GetGame("current_game").score, user.GetSlot().score);

    CHiscores table(hiscores.GetPath());
    ASSERT_TRUE(table.Load());
    HiscoreResult best;
    ASSERT_TRUE(table.GetBest(hkScore, 0, 0, best)) << "the level is not in the hiscores";
    EXPECT_EQ(best.name, "Ann");
    ASSERT_TRUE(table.GetBest(hkTime, 0, 0, best));
    EXPECT_GT(best.value, 0);

    for (const std::string& row : log.NewRows())
        EXPECT_EQ(row.find("Error:"), std::string::npos) << row;
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
    scene.OnLeave();
}

// One Esc at one moment of the first level, as a player presses it: the key goes down and up in SDL's queue
// and reaches the scene through the game's pump, in the scene's own frame loop. The pause opens without a
// second press, at the first frame the level can take it: not one frame of play at rest passes before it,
// since the level's clock runs there.
TEST_F(LevelRunTest, OneEscPausesAtEveryMomentOfTheStartAndOfAMove)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    variables.SetString("cur_level_file", "Settings\\Levels\\Level01.xml");
    const CGameField& field = scene.GetField();
    const CCrossFader& fader = GameSceneProbe::MainFader(scene);

    // What the player sees, whether it follows a move, and when it is: given the frames since the scene
    // began or since the chain was let go.
    struct Moment
    {
        const char* what;
        bool after_move;
        std::function<bool(int)> now;
    };
    const Moment moments[] = {
        {"the fade-in", false,
         [&](int) { return scene.GetCrossState() == crsStartLevel && !fader.IsIdle(); }},
        {"the field dropping in", false,
         [&](int frames) { return scene.GetCrossState() == crsStartLevel && fader.IsIdle() && frames > 80; }},
        {"the panels coming back", false, [&](int) { return scene.GetCrossState() == ssDefault; }},
        {"the first frame of play", false, [&](int) { return scene.GetMode() == gmPlay; }},
        {"the chain breaking", true, [&](int frames) { return frames == 1 && field.IsBusy(); }},
        {"the balls falling", true, [&](int frames) { return frames == 12 && field.IsBusy(); }},
        {"the new balls dropping in", true, [&](int frames) { return frames == 24 && field.IsBusy(); }},
        {"the scores rising", true,
         [&](int) { return !field.IsBusy() && !field.GetScoreLabels().IsEmpty(); }},
        {"the move over", true, [&](int frames) { return frames > 1 && field.GetScoreLabels().IsEmpty(); }},
    };
    for (const Moment& moment : moments)
    {
        SCOPED_TRACE(moment.what);
        RoutePlayer player(clock, 3000);
        enum
        {
            kToMove,
            kToPress,
            kPressed
        } phase = moment.after_move ? kToMove : kToPress;
        int frames = 0;
        int frames_at_rest = 0;
        bool paused = false;
        player.think = [&](RoutePlayer& p)
        {
            ++frames;
            if (phase == kToMove)
            {
                const std::vector<int> chain =
                    scene.GetMode() == gmPlay && Resting() ? BestChain() : std::vector<int>();
                if (!chain.empty())
                {
                    PlanDrag(p, chain);
                    phase = kToPress;
                    frames = 0;
                }
            }
            else if (phase == kToPress)
            {
                if (moment.now(frames))
                {
                    p.Tap(SDL_SCANCODE_ESCAPE);
                    phase = kPressed;
                }
            }
            else if (scene.GetMode() == gmPause)
            {
                paused = true;
                p.CloseWindow();
            }
            else if (scene.GetMode() == gmPlay && !field.IsBusy())
                ++frames_at_rest;
        };
        EXPECT_EQ(scene.Run(), seWindowClosed);
        EXPECT_EQ(phase, kPressed) << "the moment never came";
        EXPECT_TRUE(paused) << "one press did not pause";
        EXPECT_EQ(frames_at_rest, 0) << "frames of play at rest before the pause";
    }
}

// A new player waits on the grid of a level until the idle move hint comes, reads where it stands, closes
// it and waits for the next, on grids dealt from several clocks: German level 5 and English level 9, whose
// grids have moves along the top row. The hint stands off the top panel (the player's figures and its City
// button) and off the bonus panel: every grid dealt here has a move whose hint leaves them readable.
TEST_F(LevelRunTest, TheIdleMoveHintLeavesThePanelsAndTheCityButtonReadable)
{
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText{g_TextKeeper, &text};
    CHintsManager hints;
    ScopedGlobal<CHintsManager> useHints{g_HintsManager, &hints};
    constexpr int kMoveHint = 100;
    constexpr int kDeals = 6;
    constexpr int kHintsPerDeal = 4;

    struct Case
    {
        unsigned language;
        const char* level_file;
    };
    for (const Case& c : {Case{1, "Settings\\Levels\\Level05.xml"}, Case{0, "Settings\\Levels\\Level09.xml"}})
    {
        text.SelectLanguage(c.language);
        SCOPED_TRACE(text.GetLanguage(c.language).name + " " + c.level_file);
        // The hints' boxes are read with the language's texts in them.
        hints.Load();
        variables.SetString("cur_level_file", c.level_file);
        std::vector<std::string> over;
        int placements = 0;
        for (int deal = 0; deal < kDeals; ++deal)
        {
            clock.Advance(7919);
            user.GetSlot().saved_level.Clear();
            user.GetSlot().play_state = upsLevelReady;
            hints.RebuildPending(user);
            scene.OnEnter();
            ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPlay; })) << "deal " << deal;
            const CBaseControl* city = scene.GetTopPanel().GetControl("ID_RELAX");
            ASSERT_NE(city, nullptr);
            const FloatRect city_box(city->GetX(), city->GetY(), city->GetX() + city->GetWidth(),
                                     city->GetY() + city->GetHeight());
            const std::vector<FloatRect> panels = scene.GetPanelRects();
            ASSERT_EQ(panels.size(), 2u);
            for (int shown = 0; shown < kHintsPerDeal;)
            {
                ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmHint; }, 1000))
                    << "no hint on deal " << deal << " after " << shown << " move hints";
                if (hints.GetActiveId() == kMoveHint)
                {
                    FloatPoint left_top;
                    FloatPoint right_bottom;
                    const HintRecord& record =
                        hints.GetHints()[static_cast<std::size_t>(hints.FindHint(kMoveHint))];
                    ASSERT_TRUE(record.dialog->GetControlsBounds(left_top, right_bottom));
                    const FloatRect box(left_top.x, left_top.y, right_bottom.x, right_bottom.y);
                    const std::string at = "deal " + std::to_string(deal) + " at (" +
                                           std::to_string(static_cast<int>(box.left)) + ", " +
                                           std::to_string(static_cast<int>(box.top)) + ")";
                    if (box.Intersects(city_box))
                        over.push_back(at + " over the City button");
                    else if (box.Intersects(panels[0]))
                        over.push_back(at + " over the top panel");
                    else if (box.Intersects(panels[1]))
                        over.push_back(at + " over the bonus panel");
                    ++placements;
                    ++shown;
                }
                scene.OnKeyDown(vkReturn);
                ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPlay; }, 300));
            }
            scene.OnLeave();
        }
        EXPECT_EQ(placements, kDeals * kHintsPerDeal);
        EXPECT_EQ(over, std::vector<std::string>());
    }
}

// Esc moments after the player let go of a chain long enough to leave a multiball behind: the field still
// breaks and fills the chain, and the multiball's hint waits to explain the new ball. The press came first,
// so the pause opens first, as soon as the field rests; the hint comes once play goes on.
TEST_F(LevelRunTest, AnEscWaitingAfterAMultiballChainOpensThePauseBeforeItsHint)
{
    CHintsManager hints;
    ScopedGlobal<CHintsManager> useHints{g_HintsManager, &hints};
    hints.Load();
    UseThreeColourLevel();
    // Frames between the release and the press: at once, 0.15 s, a third of a second.
    for (int after : {1, 9, 20})
    {
        SCOPED_TRACE(std::to_string(after) + " frames after the release");
        user.GetProfileData().shown_hints.clear();
        user.GetSlot().saved_level.Clear();
        user.GetSlot().play_state = upsLevelReady;
        hints.RebuildPending(user);
        scene.OnEnter();
        ASSERT_TRUE(PlayUntilResting());
        const std::vector<int> chain = LongChainThatDoesNotWin();
        ASSERT_GE(static_cast<int>(chain.size()), 5) << "no chain long enough for a multiball";
        Drag(chain);
        for (int frame = 1; frame < after; ++frame)
            Tick();
        ASSERT_TRUE(scene.GetField().IsBusy()) << "the chain is over before the press";
        scene.OnKeyDown(vkEscape);
        ASSERT_TRUE(RunUntil([&] { return scene.GetMode() == gmPause || scene.GetMode() == gmHint; }, 600));
        EXPECT_EQ(scene.GetMode(), gmPause) << "the hint " << hints.GetActiveId() << " came before the pause";
        // Back to play: the multiball's hint was only held back, and comes among the hints that follow.
        scene.OnKeyDown(vkEscape);
        std::vector<int> seen;
        ASSERT_TRUE(RunUntil(
            [&]
            {
                if (scene.GetMode() != gmHint)
                    return false;
                seen.push_back(hints.GetActiveId());
                if (seen.back() > 1000)
                    return true;
                scene.OnKeyDown(vkEscape);
                return false;
            },
            2000));
        scene.OnKeyDown(vkEscape);
        scene.OnLeave();
    }
}

// Esc while the chain falls, and the level's time runs out before the field rests: the level is lost, and
// the press is not kept for the pause over it. The life goes, and the press goes with that change: the
// level starts again and comes into play without a pause.
TEST_F(LevelRunTest, AnEscWaitingWhenTheTimeRunsOutDuringTheFallIsDroppedWithTheLife)
{
    UseThreeColourLevel();
    user.GetSlot().lives = 3;
    ASSERT_TRUE(Play());
    ASSERT_TRUE(Resting());
    const std::vector<int> chain = LongChainThatDoesNotWin();
    ASSERT_FALSE(chain.empty());
    Drag(chain);
    ASSERT_TRUE(scene.GetField().IsBusy());
    scene.OnKeyDown(vkEscape);
    clock.Advance(60000);
    Tick();
    ASSERT_LE(timer.GetCurrent(), timer.GetMin()) << "the time has run out";
    ASSERT_TRUE(scene.GetField().IsBusy()) << "while the chain still falls";

    bool paused = false;
    bool died = false;
    RunUntil(
        [&]
        {
            paused = paused || scene.GetMode() == gmPause || scene.GetCrossState() == ssPaused;
            died = died || scene.GetCrossState() == crsDie;
            return paused || (died && scene.GetMode() == gmPlay);
        });
    EXPECT_FALSE(paused) << (died ? "the pause opened as the level started again"
                                  : "the pause opened over the lost level");
    ASSERT_TRUE(died && scene.GetMode() == gmPlay) << "the level did not start again";
    EXPECT_EQ(user.GetSlot().lives, 2);
    // The level plays on after its new start: no pause comes of the old press.
    for (int frame = 0; frame < 60; ++frame)
    {
        Tick();
        EXPECT_NE(scene.GetMode(), gmPause) << "frame " << frame << " of the new start";
        if (scene.GetMode() == gmPause)
            break;
    }
    scene.OnLeave();
}
