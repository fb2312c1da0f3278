#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/game_game.h"
#include "Project/Config/Settings.h"
#include "Main/main_startup.h"
#include "Project/Basis/Promotions.h"
#include "Project/Statistics/GameValues.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Support/game_field_fixture.h"
#include "Support/temp_dir.h"

namespace ulk
{
// Reaches into the level scene for tests that drive it by hand: its mode, dialogs, caption and fader.
template <> struct test_access<CGameScene>
{
    static void SetMode(CGameScene& scene, EGameMode mode) { scene._mode = mode; }
    static CStatisticsDialog& Statistics(CGameScene& scene) { return scene._statistics_dialog; }
    static CGameOverDialog& GameOver(CGameScene& scene) { return scene._game_over_dialog; }
    static CBonusLevelCompleteDialog& BonusComplete(CGameScene& scene)
    {
        return scene._bonus_complete_dialog;
    }
    static CPromotionDialog& Promotion(CGameScene& scene) { return scene._promotion_dialog; }
    static CBonusResourcesDialog& BonusResources(CGameScene& scene) { return scene._bonus_resources_dialog; }
    static CPauseDialog& Pause(CGameScene& scene) { return scene._pause_dialog; }
    // The panel over the field that takes the player's input: the bonus level has its own.
    static CBaseDialog& PlayPanel(CGameScene& scene)
    {
        return scene._bonus_level ? static_cast<CBaseDialog&>(scene._bonus_top_panel) : scene._top_panel;
    }
    static CGameHelpDialog& Help(CGameScene& scene) { return scene._help_dialog; }
    static CCaptionLabel& Caption(CGameScene& scene) { return scene._caption; }
    static CCrossFader& MainFader(CGameScene& scene) { return scene._main_fader; }
    // Whether the level holds a pause asked for before it came on.
    static bool PauseAtEntry(const CGameScene& scene) { return scene._pause_at_entry; }
    // The step a cross-state has reached.
    static int Step(const CGameScene& scene, int cross_state) { return scene._step[cross_state]; }
    static void SetBonusLevel(CGameScene& scene, bool bonus) { scene._bonus_level = bonus; }
    static void ChooseLevelMusic(CGameScene& scene) { scene.ChooseLevelMusic(); }
    static void StartLevelMusic(CGameScene& scene) { scene.StartLevelMusic(); }
    static void UpdateMusic(CGameScene& scene) { scene.UpdateMusic(); }
};
} // namespace ulk
using GameSceneProbe = ulk::test_access<CGameScene>;

// The level play scene over the game's content on a headless engine, with a player "Ann" who has a profile,
// its frames run by hand on the test's clock.
class GameSceneFixture : public HeadlessEngineTest, protected GameModel, protected LevelGlobals
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        engine.SetFrameTime(0.016f);
        WriteFileText(dir.File("Config.xml"), "<Config><Options/></Config>");
        config.Load();
        RegisterGameVariables();
        profiles.AddProfile("Ann");
        user.LoadFromProfile(profiles.GetProfile("Ann"), "current_game");
        user.NewGame();
        user.GetSlot().game_state = ugsPlaying;
        user.GetSlot().play_state = upsLevelReady;
        user.GetSlot().level = 0;
        ASSERT_TRUE(scene.Init());
    }
    void TearDown() override { scene.Destroy(); }

    void Frame()
    {
        // The fake plays every sample in an instant.
        for (auto& entry : sounds.states)
            entry.second = csStopped;
        clock.Advance(16);
        ASSERT_TRUE(engine.BeginScene());
        scene.OnFrame();
        ASSERT_TRUE(engine.EndScene());
        scene.AfterFrame();
    }

    template <typename Condition> bool RunUntil(Condition condition, int limit = 3000)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    // A player's click on a dialog's control: the left button goes down over it on one frame and up on the
    // next, each frame run by `next`.
    template <typename NextFrame> void ClickWith(CBaseDialog& dialog, const std::string& id, NextFrame next)
    {
        const CBaseControl* control = dialog.GetControl(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->IsVisible()) << id;
        input.mouse.MoveTo(static_cast<int>(control->GetX() + control->GetWidth() / 2),
                           static_cast<int>(control->GetY() + control->GetHeight() / 2));
        input.mouse.left = true;
        input.mouse.left_pressed = true;
        next();
        input.mouse.left = false;
        input.mouse.left_pressed = false;
        next();
    }

    bool Play()
    {
        scene.OnEnter();
        return RunUntil([&] { return scene.GetMode() == gmPlay; });
    }

    TempDir dir;
    CVariableRegistry variables;
    ScopedGlobal<CVariableRegistry> useVariables{g_GameVariables, &variables};
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    std::vector<std::unique_ptr<AGameValue>> values = CreateGameValues();
    CPromotions promotions;
    ScopedGlobal<CPromotions> usePromotions{g_Promotions, &promotions};
    CProfiles profiles{dir.File("Profiles.xml")};
    ScopedGlobal<CProfiles> useProfiles{g_Profiles, &profiles};
    CHiscores hiscores{dir.File("Hiscores.xml")};
    ScopedGlobal<CHiscores> useHiscores{g_Hiscores, &hiscores};
    CSettings settings{dir.File("Config.xml")};
    ScopedGlobal<CSettings> useSettings{g_Settings, &settings};
    CGameScene scene;
    ScopedGlobal<IGameScene> useScene{g_GameScene, &scene};
};
