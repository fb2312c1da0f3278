#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plat_keys.h"
#include "Gui/gui_button.h"
#include "Gui/gui_edit.h"
#include "Project/Config/Settings.h"
#include "Menu/menu_menu.h"
#include "Support/city_scene_fixture.h"
#include "Support/frame_replay.h"
#include "Support/log_watch.h"
#include "Support/raster_off.h"

namespace
{

using Menu = CMenuScene;

// The main menu over the city on the game's content, next to the level and city scenes and the selector.
// The player "Ann" has a profile; a test may empty the player record to start without one.
class MenuSceneTest : public CitySceneFixture
{
protected:
    // These tests check the game's state over many frames: the pixels are left undrawn.
    RasterOff noPixels;

    void SetUp() override
    {
        CitySceneFixture::SetUp();
        ASSERT_TRUE(menu.Init());
        driven = &menu;
    }
    void TearDown() override
    {
        menu.Destroy();
        CitySceneFixture::TearDown();
    }

    // Enters the menu and waits for its main panel (or the first-profile dialog without a player).
    void Enter()
    {
        menu.OnEnter();
        ASSERT_TRUE(
            Until([&] { return menu.GetMode() == Menu::mmMain || menu.GetMode() == Menu::mmFirstUser; }));
    }

    void Type(const std::string& text)
    {
        for (char c : text)
        {
            input.keyboard.Tap(0, c);
            CityFrame();
            input.keyboard.EndTick();
        }
    }

    void PressEnter()
    {
        input.keyboard.Tap(kcReturn);
        CityFrame();
        input.keyboard.EndTick();
        input.keyboard.down.clear();
    }

    // The player opens the profiles list, the list removes the profile (its delete question answered yes)
    // and the player leaves it; the menu comes to `then`.
    void DeleteInTheList(const std::string& name, Menu::EMenuMode then)
    {
        Click(menu.GetMainDialog(), "ID_SELECT_PROFILE");
        ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmProfiles; }));
        profiles.RemoveProfile(name);
        Click(menu.GetProfilesDialog(), "ID_BACK");
        ASSERT_TRUE(Until([&] { return menu.GetMode() == then; }));
    }

    CMenuScene menu;
    ScopedGlobal<CMenuScene> useMenu{g_MenuScene, &menu};
};

TEST_F(MenuSceneTest, WithoutAPlayerTheFirstProfileDialogAsksForANameOverADim)
{
    user = CUser();
    Enter();
    ASSERT_EQ(menu.GetMode(), Menu::mmFirstUser);
    EXPECT_EQ(menu.GetFader().GetAlpha(), 164);
    // Esc does nothing here; "ID_BACK" only clears the name.
    menu.OnKeyDown(vkEscape);
    EXPECT_EQ(menu.GetMode(), Menu::mmFirstUser);
    Type("Bo");
    Click(menu.GetFirstProfileDialog(), "ID_BACK");
    EXPECT_EQ(menu.GetMode(), Menu::mmFirstUser);
    EXPECT_EQ(menu.GetFirstProfileDialog().GetControl<CMenuEdit>("ID_USER_NAME")->GetText(), "");

    Type("Bea");
    PressEnter();
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
    EXPECT_EQ(user.GetName(), "Bea");
    EXPECT_TRUE(profiles.HasProfile("Bea"));
    EXPECT_EQ(profiles.GetActive(), "Bea");
}

TEST_F(MenuSceneTest, StartGoesToTheSelectorOrAsksToContinueByTheGameState)
{
    struct Case
    {
        int game_state;
        bool continue_dialog;
    };
    const Case cases[] = {{ugsNone, false}, {ugsComplete, false}, {ugsNew, true}, {ugsPlaying, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.game_state);
        user.GetSlot().game_state = c.game_state;
        Enter();
        Click(menu.GetMainDialog(), "ID_START");
        if (c.continue_dialog)
        {
            ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmContinue; }));
            Click(menu.GetContinueDialog(), "ID_BACK_TO_MENU");
            ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
            menu.OnLeave();
            continue;
        }
        ASSERT_TRUE(Until([&] { return Ended(); }));
        EXPECT_EQ(menu.GetNextSceneAlias(), kSelectorAlias);
        EXPECT_EQ(menu.GetExitState(), mesNone);
        menu.OnLeave();
    }
}

TEST_F(MenuSceneTest, ContinueOpensTheCityShopOrTheLevelByThePlayState)
{
    struct Case
    {
        int play_state;
        const char* scene;
    };
    const Case cases[] = {{upsInCity, kCitySceneAlias}, {upsLevelReady, kGameSceneAlias}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        user.GetSlot().game_state = ugsPlaying;
        user.GetSlot().play_state = c.play_state;
        variables.SetInt("city_start_state", 0);
        Enter();
        Click(menu.GetMainDialog(), "ID_START");
        ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmContinue; }));
        Click(menu.GetContinueDialog(), "ID_CONTINUE");
        ASSERT_TRUE(Until([&] { return Ended(); }));
        EXPECT_EQ(menu.GetNextSceneAlias(), c.scene);
        EXPECT_EQ(menu.GetExitState(), mesContinue);
        EXPECT_EQ(variables.GetInt("city_start_state"), c.play_state == upsInCity ? 4 : 0);
        menu.OnLeave();
    }
}

TEST_F(MenuSceneTest, ChoosingAnotherProfileSavesTheOldOneFirstTheSameOneSavesNothing)
{
    profiles.AddProfile("Cy");
    user.GetSlot().score = 1234;
    Enter();
    // The player's own profile: nothing is written.
    profiles.SetActive("Ann");
    Click(menu.GetMainDialog(), "ID_SELECT_PROFILE");
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmProfiles; }));
    Click(menu.GetProfilesDialog(), "ID_OK");
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
    EXPECT_FALSE(profiles.GetProfile("Ann").HasGame("current_game"));
    EXPECT_EQ(user.GetName(), "Ann");

    // Another profile: Ann's game is stored before Cy's is loaded.
    Click(menu.GetMainDialog(), "ID_SELECT_PROFILE");
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmProfiles; }));
    CProfilesDialog& list = menu.GetProfilesDialog();
    list.OnSelectionChanged(list.GetControl("ID_PROF_LIST"), 1); // "Cy", after "Ann"
    Click(list, "ID_OK");
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
    ASSERT_TRUE(profiles.GetProfile("Ann").HasGame("current_game"));
    EXPECT_EQ(profiles.GetProfile("Ann").GetGame("current_game").score, 1234);
    EXPECT_EQ(user.GetName(), "Cy");
}

TEST_F(MenuSceneTest, APlayerWhoDeletedTheirOwnProfileTakesTheActiveOneOnLeavingTheList)
{
    profiles.AddProfile("Cy");
    profiles.SetActive("Ann");
    Enter();
    ASSERT_NO_FATAL_FAILURE(DeleteInTheList("Ann", Menu::mmMain));
    EXPECT_EQ(user.GetName(), "Cy");
    EXPECT_EQ(profiles.GetActive(), "Cy");

    // With no profile left the player is cleared and asked for a name, as at the first start.
    ASSERT_NO_FATAL_FAILURE(DeleteInTheList("Cy", Menu::mmFirstUser));
    EXPECT_TRUE(user.Empty());
    EXPECT_TRUE(Until([&] { return !menu.GetProfilesDialog().IsVisible(); }));
}

// The scenes follow the player record as the start-up wires them. Ann has money and a building; once her
// profile, the last one, is deleted, the next player's name, money and city are the ones shown.
TEST_F(MenuSceneTest, AfterTheLastProfileIsDeletedTheScenesFollowTheNextPlayer)
{
    const std::vector<IUserListener*> listeners = {&menu, &selector, &scene, &city};
    for (IUserListener* listener : listeners)
        user.AddListener(listener);
    const int building = city.GetShop().GetConstruct(0, 0).id;
    user.SetCollected(1, 5000);
    user.BuyConstruction(building);
    NotifyProfileChanged(user);
    NotifyGameChanged(user);
    ASSERT_EQ(resources.GetAmount(1), 5000);
    ASSERT_TRUE(city.GetShop().GetConstruct(0, 0).bought);

    Enter();
    ASSERT_NO_FATAL_FAILURE(DeleteInTheList("Ann", Menu::mmFirstUser));
    Type("Bea");
    PressEnter();
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));

    ASSERT_EQ(user.GetName(), "Bea");
    auto* player = menu.GetMainDialog().GetTopBar().GetControl<CMenuButton>("ID_SELECT_PROFILE");
    EXPECT_EQ(player->GetCaption().GetParam1().StringOrEmpty(), "Bea");
    EXPECT_EQ(resources.GetAmount(1), 0);
    EXPECT_FALSE(city.GetShop().GetConstruct(0, 0).bought);
    for (IUserListener* listener : listeners)
        user.RemoveListener(listener);
}

TEST_F(MenuSceneTest, TheBestCityIsOnlyLookedAtAndTheGameComesBackOnEveryWayOut)
{
    user.GetProfileData().w_param_1 = CCityScene::kMedalWon;
    CGameSlot best = user.GetSlot();
    best.score = 99999;
    profiles.GetProfile("Ann").SetGame(best, "best_game");
    user.GetSlot().score = 10;
    menu.OnProfileChanged(user);
    for (int way = 0; way < 4; ++way)
    {
        SCOPED_TRACE(way);
        Enter();
        ASSERT_TRUE(Until([&] { return menu.GetMainDialog().GetVictoryDialog().IsShown(); }));
        Click(menu.GetMainDialog().GetVictoryDialog(), "ID_GOLD");
        ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmBestCity; }));
        EXPECT_EQ(user.GetSlot().score, 99999);
        // Esc, a click on the relax view, leaving the scene at once, or the display lost under it, where the
        // scene only stores what the player did.
        if (way == 0)
            menu.OnKeyDown(vkEscape);
        else if (way == 1)
        {
            input.mouse.left = true;
            input.mouse.left_pressed = true;
            CityFrame();
            input.mouse.left = false;
        }
        if (way < 2)
        {
            ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
        }
        if (way == 3)
            menu.StoreProgress();
        else
            menu.OnLeave();
        EXPECT_EQ(user.GetSlot().alias, "current_game");
        EXPECT_EQ(user.GetSlot().score, 10);
    }
    EXPECT_EQ(profiles.GetProfile("Ann").GetGame("best_game").score, 99999) << "never written from the menu";
}

TEST_F(MenuSceneTest, ExitBlacksOutTwiceAsFastAndQuits)
{
    Enter();
    Click(menu.GetMainDialog(), "ID_EXIT");
    int frames = 0;
    while (menu.GetExitCode() == seRunning && frames < 200)
    {
        CityFrame();
        ++frames;
    }
    EXPECT_EQ(menu.GetExitCode(), seQuit);
    EXPECT_LE(frames, 34);
    EXPECT_GE(frames, 30);
}

TEST_F(MenuSceneTest, TheTestKeysScrollTheCityOnlyWhenEnabledAndOnlyOnTheMainPanel)
{
    Enter();
    const bool keys = g_KeysEnabled;
    g_KeysEnabled = false;
    menu.OnKeyDown(vkF12);
    EXPECT_FALSE(view.IsScrollEnabled());
    g_KeysEnabled = true;
    menu.OnKeyDown(vkF12);
    EXPECT_TRUE(view.IsScrollEnabled());
    g_KeysEnabled = keys;
    // Esc does nothing on the main panel.
    menu.OnKeyDown(vkEscape);
    EXPECT_EQ(menu.GetMode(), Menu::mmMain);
    EXPECT_EQ(menu.GetCrossState(), 0);
}

TEST_F(MenuSceneTest, ResultsDuringACrossStateAreDropped)
{
    Enter();
    menu.StartCrossState(Menu::crsToOptions);
    ASSERT_EQ(menu.GetMode(), Menu::mmCross);
    LogWatch log;
    menu.StartCrossState(Menu::crsToProfiles);
    menu.StartCrossState(Menu::crsExit);
    EXPECT_EQ(menu.GetCrossState(), Menu::crsToOptions);
    EXPECT_FALSE(log.Saw("crsToProfiles"));
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmOptions; }));
    menu.OnKeyDown(vkEscape);
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
}

// Esc over a nested question closes its dialog, and the question and its dim leave with it: nothing of
// them stays to see or to answer while the dialog slides away.
TEST_F(MenuSceneTest, EscOverANestedQuestionTakesItAlong)
{
    user.GetSlot().game_state = ugsPlaying;
    Enter();
    auto escape = [&](CBaseDialog& owner, CBaseDialog& question, const CCrossFader& dim)
    {
        ASSERT_TRUE(Until([&] { return question.IsShown() && dim.IsIdle(); }));
        ASSERT_EQ(dim.GetAlpha(), 64);
        menu.OnKeyDown(vkEscape);
        int answerable = 0;
        ASSERT_TRUE(Until(
            [&]
            {
                answerable += question.IsShown() ? 1 : 0;
                return !owner.IsVisible();
            }));
        EXPECT_EQ(answerable, 0) << "frames the question still took an answer";
        EXPECT_FALSE(question.IsVisible()) << "the question slid out with its dialog";
        EXPECT_EQ(dim.GetAlpha(), 0);
        ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmMain; }));
    };

    SCOPED_TRACE("the continue dialog's new-game question");
    CContinueGameDialog& asked = menu.GetContinueDialog();
    Click(menu.GetMainDialog(), "ID_START");
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmContinue; }));
    Click(asked, "ID_NEW_GAME");
    escape(asked, asked.GetConfirmation(), asked.GetFader());
    EXPECT_EQ(asked.GetNestedState(), 0);

    SCOPED_TRACE("the profiles dialog's name entry");
    CProfilesDialog& list = menu.GetProfilesDialog();
    Click(menu.GetMainDialog(), "ID_SELECT_PROFILE");
    ASSERT_TRUE(Until([&] { return menu.GetMode() == Menu::mmProfiles; }));
    Click(list, "ID_ADD");
    escape(list, list.GetCreateDialog(), list.GetFader());
    EXPECT_EQ(list.GetNestedState(), CProfilesDialog::nsNone);
}

} // namespace

// The renderer's shortcuts change no pixel of the main menu over the city, and the menu takes them.
TEST_F(MenuSceneTest, TheRenderersShortcutsLeaveTheMenuPixelForPixel)
{
    Enter();
    ASSERT_EQ(menu.GetMode(), Menu::mmMain);
    double copied = 0.0;
    EXPECT_EQ(PixelsTheShortcutsChange(*engine.GetDevice(), RecordFrame([this] { CityFrame(); }), copied),
              0u);
    EXPECT_GT(copied, 0.0);
}
