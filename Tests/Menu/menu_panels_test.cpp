/*
 * Tests the menu panels: the main panel with its medal dialog and bars, the options over saved
 * settings, the continue dialog with its new-game question, and how each panel loads from the
 * game's content or fails on broken elements. Each fixture points the globals its panel reads at
 * objects of its own through ScopedGlobal and loads the panel from kDialogsMenuFile. The tests
 * then drive it with OpenNow/ShowPanelNow, clicks and frames. TearDown always clears the panel's
 * controls before DialogTest::TearDown runs.
 */
#include "Menu/menu_panels.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_trackbar.h"
#include "Menu/menu_city.h"
#include "Project/City/Shop.h"
#include "Project/Statistics/GameValues.h"
#include "Project/Statistics/User.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"
#include "Support/text_files.h"

namespace
{

using Strings = std::vector<std::string>;

// Loads of the menu dialogs, from the game's content or from broken elements.
class MenuPanelsData : public DialogTest
{
};

// The main panel of the game's content with the game values its bars show.
class MainDialogTest : public DialogTest
{
protected:
    // The main panel loads from the whole Dialogs node, not its own element, because it also reads
    // the sibling medal and bar dialogs (BestCityDialog, MenuMainTopDialog, MenuMainBottomDialog
    // in the broken case below).
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file(kDialogsMenuFile);
        ASSERT_TRUE(main.Load(file.SelectNode("//Dialogs")));
    }
    void TearDown() override
    {
        // Runs before DialogTest::TearDown and before any member is destroyed, so store and the
        // values still exist while the controls are cleared.
        main.ClearControls();
        DialogTest::TearDown();
    }
    // Looks up the control on the medal dialog the panel owns, not on the panel itself.
    bool Visible(const char* id) { return main.GetVictoryDialog().GetControl(id)->IsVisible(); }
    // Clicks the centre of a control of one of the panel's dialogs through the main panel's ticks.
    void ClickOn(CBaseDialog& owner, const char* id)
    {
        // The click goes through the main panel's ticks, so it also tests that the panel passes
        // the click on to a nested bar or medal dialog. For a control at x 10 with width 30, the x
        // clicked is 10 + 15 = 25.
        const CBaseControl* c = owner.GetControl(id);
        ClickAt(main, static_cast<int>(c->GetX() + c->GetWidth() / 2),
                static_cast<int>(c->GetY() + c->GetHeight() / 2));
    }

    // Declaration order matters: useStore is set up after store, the values after useStore, and
    // main last, so main is destroyed first.
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    std::vector<std::unique_ptr<AGameValue>> values = CreateGameValues();
    CMainDialog main;
};

TEST_F(MainDialogTest, MedalValuesPickTheMedalAndOthersKeepTheLastOne)
{
    // One step of the sequence: the value passed to SetMedal, then the expected HasMedal and the
    // visibility of the two medal controls.
    struct Case
    {
        int value;
        bool has;
        bool silver;
        bool gold;
    };
    // One player after another: an unknown value leaves what the last one set.
    const Case cases[] = {{1, true, true, false},  {5, true, true, false},   {777, true, false, true},
                          {-1, true, false, true}, {0, false, false, true},  {2, false, false, true},
                          {1, true, true, false},  {777, true, false, true}, {0, false, false, true}};
    // The cases run in order on one panel. Values 1 and 5 show silver, and 777 shows gold. -1
    // reports a medal but shows the same controls as before, and 0 and 2 report none and also
    // change nothing, so each of these expectations depends on the case before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        main.SetMedal(c.value);
        EXPECT_EQ(main.HasMedal(), c.has);
        EXPECT_EQ(Visible("ID_SILVER"), c.silver);
        EXPECT_EQ(Visible("ID_GOLD"), c.gold);
    }
}

TEST_F(MainDialogTest, WithoutAMedalThePanelNeverShowsNorTakesInput)
{
    main.SetMedal(0);
    main.ShowPanelNow();
    main.EnableInput(true);
    // The comma runs both the shared frame and the panel's own frame on each of the 120 passes.
    for (int i = 0; i < 120; ++i)
        Frame(), FrameOf(main);
    EXPECT_FALSE(main.GetVictoryDialog().IsVisible());
    EXPECT_FALSE(main.GetVictoryDialog().HasFlags(dfInput));
    // The panel itself counts as shown even though its medal dialog stays hidden.
    EXPECT_TRUE(main.IsPanelShown());

    main.SetMedal(777);
    main.ShowPanelNow();
    main.EnableInput(true);
    // With a medal, ShowPanelNow starts the medal dialog opening instead of placing it at once.
    EXPECT_TRUE(main.GetVictoryDialog().HasFlags(dfOpening));
    // The medal creeps in at 2 pixels a frame over 200.
    for (int i = 0; i < 90; ++i)
        FrameOf(main);
    // At 2 pixels over 200 the slide takes 100 frames, so after 90 frames it is not yet in place
    // and after 110 it is.
    EXPECT_FALSE(main.GetVictoryDialog().IsShown());
    for (int i = 0; i < 20; ++i)
        FrameOf(main);
    EXPECT_TRUE(main.GetVictoryDialog().IsShown());
    EXPECT_TRUE(main.GetVictoryDialog().HasFlags(dfInput));
}

// Each bar's and the medal panel's buttons answer exactly as the panel's own of the same id.
TEST_F(MainDialogTest, AClickOnABarOrTheMedalAnswersAsThePanelDoes)
{
    main.SetMedal(1);
    main.ShowPanelNow();
    main.EnableInput(true);
    // Frames until the medal dialog is in place, at most 120, so the clicks below reach a dialog
    // that takes input.
    for (int i = 0; i < 120 && !main.GetVictoryDialog().IsShown(); ++i)
        FrameOf(main);
    ASSERT_TRUE(main.GetVictoryDialog().IsShown());

    struct Case
    {
        CBaseDialog* owner;
        const char* id;
        int result;
    };
    // Results run 5 to 11. The player button on the top bar answers 5 just as the panel's own, and
    // silver on the medal dialog answers 9.
    const Case cases[] = {{&main, "ID_SELECT_PROFILE", 5}, {&main.GetTopBar(), "ID_SELECT_PROFILE", 5},
                          {&main, "ID_OPTIONS", 6},        {&main, "ID_START", 7},
                          {&main, "ID_RELAX", 8},          {&main.GetVictoryDialog(), "ID_SILVER", 9},
                          {&main, "ID_EXIT", 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.owner == &main ? "panel " : "bar ") + c.id);
        ClickOn(*c.owner, c.id);
        EXPECT_EQ(main.GetResult(), c.result);
        // Only the panel records the answer. A bar or the medal dialog keeps its own result at 0.
        EXPECT_EQ(c.owner->GetResult(), c.owner == &main ? c.result : 0);
        // Reset so the next case is checked from 0 and not from the answer left by this one.
        main.SetResult(0);
    }
    // A control of no meaning to the panel answers nothing.
    main.OnClick(main.GetControl("ID_BACK"));
    EXPECT_EQ(main.GetResult(), 0);
}

TEST_F(MainDialogTest, ThePlayerButtonCarriesTheNameAndTheIconCountsOnlyWhileThePanelIsShown)
{
    main.SetUserName("Ada");
    auto* player = main.GetTopBar().GetControl<CMenuButton>("ID_SELECT_PROFILE");
    // The name travels as the first parameter of the button's caption.
    EXPECT_EQ(player->GetCaption().GetParam1().StringOrEmpty(), "Ada");

    const CBaseControl* icon = main.GetTopBar().GetControl("ID_USER_ICON");
    // Puts the mouse 4 pixels inside the icon's top-left corner.
    input.mouse.MoveTo(static_cast<int>(icon->GetX()) + 4, static_cast<int>(icon->GetY()) + 4);
    // The icon does not count as under the mouse until the panel is shown.
    EXPECT_FALSE(main.IsIconUnderMouse());
    main.ShowPanelNow();
    EXPECT_TRUE(main.IsIconUnderMouse());
    EXPECT_TRUE(main.IsMouseOverControl());
    main.HidePanel();
    EXPECT_FALSE(main.IsIconUnderMouse());
    EXPECT_FALSE(main.IsMouseOverControl());
    // HidePanel stops the icon hover, yet the main dialog itself stays shown.
    EXPECT_TRUE(main.IsShown());
}

TEST_F(MenuPanelsData, AMainPanelWithoutItsMedalsFailsToLoad)
{
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    CMainDialog main;
    // The medal element holds only ID_SILVER, and the three other dialogs are empty.
    CXMLFile file =
        Inline("<Dialogs><MenuMainDialog/><BestCityDialog>"
               "<Control type=\"BUTTON\" id=\"ID_SILVER\" left=\"0\" top=\"0\" width=\"8\" height=\"8\"/>"
               "</BestCityDialog><MenuMainTopDialog/><MenuMainBottomDialog/></Dialogs>");
    EXPECT_THROW_TEXT(main.Load(file.SelectNode("/*")), std::runtime_error, "Control not found");
    // Called after the throw too, so controls from the partial load are released.
    main.ClearControls();
}

// A mouse that remembers the sensitivity the game gave it.
class SensitiveMouse : public FakeMouse
{
public:
    int sensitivity = 0;
    // Records the last value the options passed, so the test can check it reached the mouse.
    void SetSensitivity(int value) override { sensitivity = value; }
};

// The options of the game's content over settings kept in a folder of the test's own.
class OptionsDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        settings.snd_vol = 40;
        settings.mus_vol = 60;
        settings.gamma = 3;
        settings.sensitivity = 12;
        // Makes the stored mode agree with the engine's current one before the file is written.
        settings.windowed = !engine.IsFullscreen();
        settings.Create();
        CXMLFile file(kDialogsMenuFile);
        // Unlike the main panel, the options load from their own element.
        ASSERT_TRUE(options.Load(file.SelectNode("//Dialogs/OptionsDialog")));
    }
    void TearDown() override
    {
        options.ClearControls();
        DialogTest::TearDown();
    }
    CMenuTrackBar* Bar(const char* id) { return options.GetControl<CMenuTrackBar>(id); }
    CMenuCheckBox* Box() { return options.GetControl<CMenuCheckBox>("ID_WINDOWED"); }
    void ClickBox()
    {
        // Flips the box first and then reports the click, as a player's click would.
        Box()->SetChecked(!Box()->IsChecked());
        options.OnClick(Box());
    }
    SettingsData Saved()
    {
        // A fresh CSettings over the same file, so the result is what was written to disk, not
        // what the dialog holds in memory.
        CSettings reread(config);
        reread.Load();
        return reread;
    }

    TempDir folder;
    // Placed after folder so the path exists before settings is built from it.
    std::string config = folder.File("Config.xml");
    CSettings settings{config};
    ScopedGlobal<CSettings> settingsGuard{g_Settings, &settings};
    SensitiveMouse mouse;
    ScopedGlobal<IMouse> mouseGuard{g_Mouse, &mouse};
    COptionsDialog options;
};

TEST_F(OptionsDialogTest, TheBarsShowTheSettingsAndActAtOnce)
{
    // Bars left elsewhere by an earlier showing must not leak into the settings shown.
    Bar("ID_GAMMA")->SetPosition(80);
    Bar("ID_MOUSE")->SetPosition(1);
    options.OpenNow();
    EXPECT_EQ(Bar("ID_SOUND")->GetPosition(), 40);
    EXPECT_EQ(Bar("ID_MUSIC")->GetPosition(), 60);
    EXPECT_EQ(Bar("ID_GAMMA")->GetMax(), 10);
    EXPECT_EQ(Bar("ID_GAMMA")->GetPosition(), 3);
    EXPECT_EQ(Bar("ID_MOUSE")->GetMin(), 5);
    EXPECT_EQ(Bar("ID_MOUSE")->GetMax(), 20);
    EXPECT_EQ(Bar("ID_MOUSE")->GetPosition(), 12);
    // Drops the calls made while opening, so only the bar moves below are recorded.
    sounds.calls.clear();

    Bar("ID_SOUND")->SetPosition(10);
    Bar("ID_MUSIC")->SetPosition(90);
    // Each move sends both volumes, music first: sound at 10 gives "Volumes 60 10", then music at
    // 90 gives "Volumes 90 10".
    EXPECT_EQ(sounds.calls, (Strings{"Volumes 60 10", "Volumes 90 10"}));
    Bar("ID_GAMMA")->SetPosition(7);
    EXPECT_EQ(engine.GetDeviceHolder().GetGammaLevel(), 7);
    Bar("ID_MOUSE")->SetPosition(18);
    EXPECT_EQ(mouse.sensitivity, 18);
    EXPECT_EQ(options.GetSettings().sensitivity, 18);
}

TEST_F(OptionsDialogTest, HidingSavesWhatThePlayerChoseAndTheNextShowingReadsItBack)
{
    options.OpenNow();
    Bar("ID_SOUND")->SetPosition(15);
    Bar("ID_GAMMA")->SetPosition(9);
    ClickBox();
    options.OnClick(options.GetControl("ID_BACK"));
    // ID_BACK answers 3. The saving happens at HideNow, not at the click.
    EXPECT_EQ(options.GetResult(), 3);
    options.HideNow();

    const SettingsData saved = Saved();
    EXPECT_EQ(saved.snd_vol, 15);
    EXPECT_EQ(saved.mus_vol, 60);
    EXPECT_EQ(saved.gamma, 9);
    EXPECT_EQ(saved.sensitivity, 12);
    // The saved mode is whatever the engine is in after the hide that followed the box click.
    EXPECT_EQ(saved.windowed, !engine.IsFullscreen());

    // A second showing must read back the saved values rather than keep the bar positions from the
    // first.
    options.OpenNow();
    EXPECT_EQ(Bar("ID_SOUND")->GetPosition(), 15);
    EXPECT_EQ(Bar("ID_GAMMA")->GetPosition(), 9);
    EXPECT_EQ(Box()->IsChecked(), saved.windowed);
    options.HideNow();
    EXPECT_EQ(Saved().snd_vol, 15);
}

// Alt+Enter while the options are open: the untouched box follows it, but closing goes back to the mode
// the options were opened in.
TEST_F(OptionsDialogTest, AnUntouchedBoxFollowsTheWindowAndClosingRestoresTheOpeningMode)
{
    const bool fullscreen = engine.IsFullscreen();
    options.OpenNow();
    // Stands in for Alt+Enter pressed while the options are open.
    ASSERT_TRUE(engine.ToggleFullscreen());
    FrameOf(options);
    // After the switch the untouched box shows windowed exactly when the engine started in full
    // screen.
    EXPECT_EQ(Box()->IsChecked(), fullscreen);
    options.HideNow();
    EXPECT_EQ(engine.IsFullscreen(), fullscreen);
}

// An engine whose window refuses every switch between windowed and full screen.
class RefusingEngine : public CEngineCore
{
public:
    int asked = 0;
    // Counts each request and refuses all of them, so the test can see that exactly one switch was
    // asked.
    bool ToggleFullscreen() override
    {
        ++asked;
        return false;
    }
};

TEST_F(OptionsDialogTest, ARefusedWindowSwitchIsLoggedAndTheChoiceSavedAllTheSame)
{
    options.OpenNow();
    RefusingEngine refusing;
    // Replaced only after OpenNow, so the options open over the real engine and hide over the
    // refusing one.
    ScopedGlobal<IEngineCore> useRefusing{g_Engine, &refusing};
    const bool windowed = !refusing.IsFullscreen();
    Box()->SetChecked(windowed);
    // Setting the box to the current mode and then clicking flips it, so the choice differs from
    // the engine's mode and hiding must ask for a switch.
    ClickBox();
    LogWatch watch;
    options.HideNow();
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_TRUE(watch.Saw("Error: failed to toggle windowed/fullscreen!"));
    // The flipped choice is written even though the engine refused to switch.
    EXPECT_EQ(Saved().windowed, !windowed);
}

TEST_F(MenuPanelsData, OptionsWithoutTheirControlsFailToLoad)
{
    const std::string bars = "<Control type=\"TRACKBAR\" id=\"ID_SOUND\" left=\"0\" top=\"0\" width=\"96\" "
                             "height=\"20\" kind=\"0\"/>"
                             "<Control type=\"TRACKBAR\" id=\"ID_MUSIC\" left=\"0\" top=\"0\" width=\"96\" "
                             "height=\"20\" kind=\"0\"/>"
                             "<Control type=\"TRACKBAR\" id=\"ID_GAMMA\" left=\"0\" top=\"0\" width=\"96\" "
                             "height=\"20\" kind=\"0\"/>";
    const std::string mouseBar = "<Control type=\"TRACKBAR\" id=\"ID_MOUSE\" left=\"0\" top=\"0\" "
                                 "width=\"96\" height=\"20\" kind=\"0\"/>";
    const std::string mouseLabel = "<Control type=\"LABEL\" id=\"ID_MOUSE\" left=\"0\" top=\"0\"/>";
    struct Case
    {
        std::string controls;
        const char* error;
    };
    // Without ID_MOUSE the load reports "Control not found". With ID_MOUSE given as a LABEL it
    // reports "Bad control cast".
    const Case cases[] = {{bars + mouseBar, "Control not found"}, {bars + mouseLabel, "Bad control cast"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // A fresh dialog for each case, so controls from the first load do not leak into the
        // second.
        COptionsDialog options;
        CXMLFile file = Inline("<OptionsDialog>" + c.controls + "</OptionsDialog>");
        EXPECT_THROW_TEXT(options.Load(file.SelectNode("/*")), std::runtime_error, c.error);
        options.ClearControls();
    }
}

// The continue dialog of the game's content, a player and a small shop of two epochs in the city scene.
class ContinueDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile shopFile =
            Inline("<Shop><Episode epoch_title=\"EPOCH_TITLE_1\"><Construction id=\"101\"/>"
                   "</Episode><Episode epoch_title=\"EPOCH_TITLE_2\"><Construction id=\"201\"/>"
                   "</Episode><Bonus epoch_title=\"EPOCH_TITLE_BONUS\"/></Shop>");
        // Two episodes and a bonus give epoch titles 0, 1 and 2, with the bonus last.
        city.GetShop().Load(shopFile.SelectNode("/*"));
        CXMLFile file(kDialogsMenuFile);
        // Loaded from the whole Dialogs node, as the continue dialog also holds a confirmation
        // question.
        ASSERT_TRUE(asked.Load(file.SelectNode("//Dialogs")));
    }
    void TearDown() override
    {
        asked.ClearControls();
        DialogTest::TearDown();
    }
    const CStaticLabel& Epoch() { return asked.GetControl<CMenuLabel>("ID_EPOCH")->GetLabel(); }
    void Answer(const char* id)
    {
        CConfirmationDialog& question = asked.GetConfirmation();
        // Waits up to 300 frames for the question to slide in before answering.
        for (int i = 0; i < 300 && !question.IsShown(); ++i)
            FrameOf(asked);
        ASSERT_TRUE(question.IsShown());
        question.OnClick(question.GetControl(id));
        // One more frame lets the dialog act on the answer.
        FrameOf(asked);
    }

    CUser user;
    ScopedGlobal<CUser> useUser{g_User, &user};
    CCityScene city;
    ScopedGlobal<CCityScene> useCity{g_CityScene, &city};
    CContinueGameDialog asked;
};

TEST_F(ContinueDialogTest, TheEpochLabelNamesTheLevelAndTheEpochBeingBuilt)
{
    const CShop& shop = city.GetShop();
    struct Case
    {
        int level;
        int epoch;
        bool complete;
        int shownLevel;
        std::string title;
    };
    // The shown level is the stored level plus 1 and never below 1, so -5 shows 1 and 6 shows 7.
    // Once the shop is complete the title moves on one epoch, so epoch 1 names the bonus title 2.
    const Case cases[] = {{-1, 0, false, 1, shop.GetEpochTitle(0)}, {-5, 0, false, 1, shop.GetEpochTitle(0)},
                          {0, 0, false, 1, shop.GetEpochTitle(0)},  {6, 1, false, 7, shop.GetEpochTitle(1)},
                          {11, 0, true, 12, shop.GetEpochTitle(1)}, {11, 1, true, 12, shop.GetEpochTitle(2)}};
    // The titles must differ, or a wrong epoch could not be told apart from the right one.
    ASSERT_NE(shop.GetEpochTitle(0), shop.GetEpochTitle(1));
    ASSERT_NE(shop.GetEpochTitle(2), shop.GetEpochTitle(1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.epoch));
        user.GetSlot().level = c.level;
        user.GetSlot().epoch = c.epoch;
        std::map<int, ConstructionState> bought;
        if (c.complete)
            bought = {{101, {true, 0}}, {201, {true, 0}}};
        city.GetShop().SyncWithUser(bought);
        ASSERT_EQ(shop.IsAllComplete(), c.complete);
        asked.OpenNow();
        EXPECT_EQ(Epoch().GetParam1().IntOrZero(), c.shownLevel);
        EXPECT_EQ(Epoch().GetParam2().StringOrEmpty(), c.title);
        asked.HideNow();
    }
}

TEST_F(ContinueDialogTest, TheLevelNamedIsTheOneTheSavedGameGoesOnAt)
{
    // The game's episode of 48 levels: a saved game is named where Continue takes it, mended and past a
    // next level, not where it was saved.
    struct Case
    {
        int game_state;
        int play_state;
        int level;
        int shownLevel;
    };
    // The shown level stays between 1 and 48. Ready shows 99 as 48, playing shows -3 as 1, a
    // next-level state skips one level more (5 shows 7, 47 stays 48), the city shows 5 as 6, and a
    // new game shows 1.
    const Case cases[] = {
        {ugsPlaying, upsLevelReady, 99, 48}, {ugsPlaying, upsLevelPlaying, -3, 1},
        {ugsPlaying, upsNextLevel, 5, 7},    {ugsPlaying, upsNextLevel, 47, 48},
        {ugsPlaying, upsInCity, 5, 6},       {ugsNew, upsNone, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.play_state) + " " + std::to_string(c.level));
        user.GetSlot().game_state = c.game_state;
        user.GetSlot().play_state = c.play_state;
        user.GetSlot().level = c.level;
        // A copy taken before opening, to prove that opening reads the slot without changing it.
        const CGameSlot saved = user.GetSlot();
        LogWatch watch;
        asked.OpenNow();
        EXPECT_EQ(Epoch().GetParam1().IntOrZero(), c.shownLevel);
        EXPECT_TRUE(user.GetSlot() == saved) << "showing the dialog changes the player's game";
        EXPECT_EQ(watch.NewRows(), Strings{}) << "the dialog only looks ahead: opening it logs nothing";
        asked.HideNow();
    }
}

TEST_F(ContinueDialogTest, TheNewGameQuestionDimsTheDialogAndEitherAnswerReturnsToIt)
{
    asked.OpenNow();
    EXPECT_TRUE(asked.CanEscape());
    asked.OnClick(asked.GetControl("ID_CONTINUE"));
    // Continue answers 1 and back to menu answers 3. The result is reset before the question runs.
    EXPECT_EQ(asked.GetResult(), 1);
    asked.OnClick(asked.GetControl("ID_BACK_TO_MENU"));
    EXPECT_EQ(asked.GetResult(), 3);
    asked.SetResult(0);

    for (const char* answer : {"ID_NO", "ID_YES"})
    {
        SCOPED_TRACE(answer);
        asked.OnClick(asked.GetControl("ID_NEW_GAME"));
        // The new-game question raises nested state 1 and takes the dialog's input and Esc away.
        EXPECT_EQ(asked.GetNestedState(), 1);
        EXPECT_FALSE(asked.HasFlags(dfInput));
        EXPECT_FALSE(asked.CanEscape());
        Answer(answer);
        // Right after the answer the fader still holds 64 and Esc stays refused. Only when the
        // question has slid out of sight does the fade reach 0 and Esc return. Yes answers 4 and
        // no answers 0.
        EXPECT_EQ(asked.GetFader().GetAlpha(), 64);
        EXPECT_EQ(asked.GetNestedState(), 0);
        EXPECT_TRUE(asked.HasFlags(dfInput));
        EXPECT_EQ(asked.GetResult(), std::string(answer) == "ID_YES" ? 4 : 0);
        EXPECT_FALSE(asked.CanEscape());
        for (int i = 0; i < 300 && asked.GetConfirmation().IsVisible(); ++i)
            FrameOf(asked);
        EXPECT_TRUE(asked.CanEscape());
        EXPECT_EQ(asked.GetFader().GetAlpha(), 0);
    }
}

// Every menu dialog loads from the game's content through its class without a complaint, and the title
// help has a page for every title.
TEST_F(MenuPanelsData, EveryMenuPanelLoadsCleanly)
{
    // The main panel needs the game values and the options need settings with a file, so both are
    // set up before any dialog is built.
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    std::vector<std::unique_ptr<AGameValue>> values = CreateGameValues();
    TempDir folder;
    CSettings settings{folder.File("Config.xml")};
    ScopedGlobal<CSettings> settingsGuard{g_Settings, &settings};
    settings.Create();
    LogWatch watch;
    CMainDialog main;
    COptionsDialog options;
    CContinueGameDialog continueGame;
    CUserTitleHelpDialog titles;
    {
        CXMLFile file(kDialogsMenuFile);
        EXPECT_TRUE(main.Load(file.SelectNode("//Dialogs")));
        EXPECT_TRUE(options.Load(file.SelectNode("//Dialogs/OptionsDialog")));
        EXPECT_TRUE(continueGame.Load(file.SelectNode("//Dialogs")));
        EXPECT_TRUE(titles.Load(file.SelectNode("//Dialogs/UserTitleHelpDialog")));
    }
    // The top bar carries 2 indicators and the bottom bar 3.
    EXPECT_EQ(main.GetTopBar().GetIndicators().size(), 2u);
    EXPECT_EQ(main.GetBottomBar().GetIndicators().size(), 3u);
    CXMLFile promotions("Settings\\Promotions.xml");
    // The title help needs one page per Promotion element in the promotions file.
    EXPECT_EQ(titles.GetControl<CMenuPageControl>("ID_PAGES")->GetPageCount(),
              promotions.SelectNodes("//Promotion").GetCount());
    main.ShowPanelNow();
    options.OpenNow();
    continueGame.OpenNow();
    titles.ShowPage(3);
    // One frame of each opened panel, so that faults raised only while drawing or ticking reach
    // the log watch too.
    for (CBaseDialog* panel : std::vector<CBaseDialog*>{&main, &options, &continueGame, &titles})
        FrameOf(*panel);
    EXPECT_EQ(watch.Problems(), Strings{});
    // Hidden before the controls are cleared, while the settings it saves to are still alive.
    options.HideNow();
    for (CBaseDialog* panel : std::vector<CBaseDialog*>{&main, &options, &continueGame, &titles})
        panel->ClearControls();
}

} // namespace
