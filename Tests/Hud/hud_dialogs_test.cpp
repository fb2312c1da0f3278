/*
 * Tests the pause dialog and the help dialog, each loaded from inline XML into a DialogTest
 * fixture and driven one frame at a time through FrameOf. The pause fixture points g_Settings at a
 * CSettings backed by a config file in a temporary folder, so volume changes can be read back from
 * disk. The help fixture points g_ShopInfo at a FakeShop whose limit01 and page01 fields decide
 * what the first section may show. Each test clicks controls by id through OnClick and steps
 * frames until an animation settles, with a 200-frame cap so a stuck slide fails instead of
 * hanging.
 */
#include "Hud/hud_dialogs.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_button.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_trackbar.h"
#include "Project/Basis/Promotions.h"
#include "Support/fake_shop.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

// The pause buttons and two volume trackbars, plus the leave question as a nested dialog holding
// ID_LEAVE and ID_CANCEL, which the tests reach through GetLeaveDialog.
const char kPauseXml[] = R"(<Dialogs>
  <PauseDialog>
    <Control type="BUTTON" id="ID_GAME" left="300" top="200" width="200" height="40" kind="0"/>
    <Control type="BUTTON" id="ID_HELP" left="300" top="250" width="200" height="40" kind="0"/>
    <Control type="BUTTON" id="ID_MENU" left="300" top="300" width="200" height="40" kind="0"/>
    <Control type="TRACKBAR" id="ID_SOUND" left="300" top="360" width="200" height="20" kind="0"/>
    <Control type="TRACKBAR" id="ID_MUSIC" left="300" top="400" width="200" height="20" kind="0"/>
  </PauseDialog>
  <LeaveGameConfirmationDialog>
    <Control type="BUTTON" id="ID_LEAVE" left="300" top="260" width="90" height="40" kind="0"/>
    <Control type="BUTTON" id="ID_CANCEL" left="410" top="260" width="90" height="40" kind="0"/>
  </LeaveGameConfirmationDialog>
</Dialogs>)";

// Three sections of 4, 5 and 3 pages; the forward turn lasts as long as the lamp's blink.
const char kHelpXml[] = R"(<HelpDialog>
  <Control type="PAGECONTROL" id="ID_PAGES_1" left="100" top="100" width="400" height="300">
    <Page/><Page/><Page/><Page/>
  </Control>
  <Control type="PAGECONTROL" id="ID_PAGES_2" left="100" top="100" width="400" height="300">
    <Page/><Page/><Page/><Page/><Page/>
  </Control>
  <Control type="PAGECONTROL" id="ID_PAGES_3" left="100" top="100" width="400" height="300">
    <Page/><Page/><Page/>
  </Control>
  <Control type="BUTTON" id="ID_FORWARD" left="460" top="420" width="40" height="40" kind="0"/>
  <Control type="BUTTON" id="ID_BACKWARD" left="100" top="420" width="40" height="40" kind="0"/>
  <Control type="BUTTON" id="ID_GOTO_1" left="520" top="100" width="40" height="40" kind="0"/>
  <Control type="BUTTON" id="ID_GOTO_3" left="520" top="200" width="40" height="40" kind="0"/>
  <PageForwardEffect scale_to_x="48" scale_to_y="48">
    <graphics texture="Textures\Interface\Controls.png" tex_rect="304 48 352 96">
      <animation file="Settings\Animations\DangerLamp.xml"/>
    </graphics>
  </PageForwardEffect>
</HelpDialog>)";

class PauseDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file;
        // sizeof minus one drops the literal's terminating null, so LoadXML gets exactly the text.
        file.LoadXML(kPauseXml, sizeof(kPauseXml) - 1);
        // The //Dialogs root is passed, so one Load gets both the pause controls and the nested
        // question.
        ASSERT_TRUE(pause.Load(file.SelectNode("//Dialogs")));
        // The trackbars must show 30 and 40 once the dialog is open; the volume test also reads
        // this file back after saving.
        WriteFileText(config, "<Config><Options snd_vol=\"30\" mus_vol=\"40\"/></Config>");
    }
    void TearDown() override
    {
        // Controls are cleared before the base fixture tears down, the reverse of SetUp's order.
        pause.ClearControls();
        DialogTest::TearDown();
    }
    // Opens the dialog and lets it slide in.
    void OpenFully()
    {
        pause.Open();
        // The ASSERT after the loop turns a slide that never finishes within 200 frames into a
        // failure rather than an endless loop.
        for (int i = 0; i < 200 && !pause.IsShown(); ++i)
            FrameOf(pause);
        ASSERT_TRUE(pause.IsShown());
    }
    // Calls OnClick with the control found by id, so no mouse position or input frame is needed.
    void Click(CBaseDialog& target, const char* id) { target.OnClick(target.GetControl(id)); }

    TempDir folder;
    // config is built from folder, so folder must be declared first: members are initialised in
    // declaration order.
    std::string config = folder.File("Config.xml");
    CSettings settings{config};
    // Points g_Settings at this fixture's settings for the fixture's lifetime, so the dialog reads
    // and writes the temporary file.
    ScopedGlobal<CSettings> settingsGuard{g_Settings, &settings};
    CPauseDialog pause;
};

// Esc must never close the pause while its question slides: the player would be left with a half-drawn
// question over the game.
TEST_F(PauseDialogTest, EscapeWaitsForTheQuestionAndEitherAnswerClosesIt)
{
    OpenFully();
    EXPECT_TRUE(pause.CanEscape());

    // Both answers run in turn on the same dialog, so the second pass also checks that the first
    // answer left the dialog ready to ask again.
    for (const char* answer : {"ID_CANCEL", "ID_LEAVE"})
    {
        SCOPED_TRACE(answer);
        Click(pause, "ID_MENU");
        EXPECT_FALSE(pause.CanEscape());
        // Input stays off while the question is on its way in.
        EXPECT_FALSE(pause.HasFlags(dfInput));
        int frames = 0;
        // Steps at most 200 frames until the question is fully shown; Esc must stay blocked on
        // every one of them.
        while (!pause.GetLeaveDialog().IsShown() && frames++ < 200)
        {
            EXPECT_FALSE(pause.CanEscape());
            FrameOf(pause);
        }
        EXPECT_TRUE(pause.CanEscape());
        // With the question up, the layer behind it is dimmed to alpha 64.
        EXPECT_EQ(pause.GetDimLayer().GetAlpha(), 64);

        Click(pause.GetLeaveDialog(), answer);
        // A single frame after the answer is enough for input to come back.
        FrameOf(pause);
        EXPECT_FALSE(pause.IsConfirming());
        EXPECT_TRUE(pause.HasFlags(dfInput));
        // ID_LEAVE gives result 1, ID_CANCEL result 0.
        EXPECT_EQ(pause.GetResult(), std::string(answer) == "ID_LEAVE" ? 1 : 0);
        // Esc stays blocked until the question has slid fully away, then the dim layer is back at
        // alpha 0.
        EXPECT_FALSE(pause.CanEscape());
        for (frames = 0; pause.GetLeaveDialog().IsVisible() && frames < 200; ++frames)
            FrameOf(pause);
        EXPECT_TRUE(pause.CanEscape());
        EXPECT_EQ(pause.GetDimLayer().GetAlpha(), 0);
    }
}

TEST_F(PauseDialogTest, VolumesAreHeardAtOnceAndSavedOnceWhenTheDialogGoes)
{
    OpenFully();
    auto* music = pause.GetControl<CMenuTrackBar>("ID_MUSIC");
    auto* sound = pause.GetControl<CMenuTrackBar>("ID_SOUND");
    EXPECT_EQ(sound->GetPosition(), 30);
    EXPECT_EQ(music->GetPosition(), 40);
    // Drops what opening queued, so the next check sees only the trackbar's change.
    sounds.Take();

    music->SetPosition(90);
    // The change is heard at once, as one call carrying music 90 and sound 30.
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{"Volumes 90 30"});

    pause.Hide();
    FrameOf(pause);
    // One frame after Hide, both the live settings and the file on disk hold the new volumes.
    EXPECT_EQ(settings.mus_vol, 90);
    CSettings reread(config);
    reread.Load();
    EXPECT_EQ(reread.mus_vol, 90);
    EXPECT_EQ(reread.snd_vol, 30);

    // The file is deleted before the slide-out ends; any second save would make it reappear.
    std::filesystem::remove(config);
    for (int i = 0; i < 100 && pause.IsVisible(); ++i)
        FrameOf(pause);
    EXPECT_FALSE(pause.IsVisible());
    EXPECT_FALSE(std::filesystem::exists(config)) << "written a second time";
}

class HelpDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file;
        file.LoadXML(kHelpXml, sizeof(kHelpXml) - 1);
        ASSERT_TRUE(help.Load(file.SelectNode("/*")));
    }
    void TearDown() override
    {
        help.ClearControls();
        DialogTest::TearDown();
    }
    bool Enabled(const char* id) const { return help.GetControl(id)->IsEnabled(); }
    void Click(const char* id) { help.OnClick(help.GetControl(id)); }

    FakeShop shop;
    // Each test sets the first section's limit and default page through the shop's fields.
    ScopedGlobal<IShopInfo> shopGuard{g_ShopInfo, &shop};
    CGameHelpDialog help;
};

// What a section may show: its pages cut to what the epoch allows, at least one, and a default page
// beyond the limit opens the last allowed one.
TEST_F(HelpDialogTest, SectionLimitsDecidePagesAndArrows)
{
    // limit and defaultPage go to the shop; shown is the expected zero-based page and forward and
    // backward the arrows' enabled states.
    struct Case
    {
        int limit;
        int defaultPage;
        int shown;
        bool forward;
        bool backward;
    };
    // For the four-page first section: limit 1 allows page 0 only, so both arrows are off; limits
    // 0 and -2 still leave one page; limit 3 with default 7 opens page 2, the last of three
    // allowed, with only backward on; default 1 sits inside both arrows; limit 10 exceeds the four
    // pages, so page 0 has forward only.
    for (const Case& c :
         {Case{1, 0, 0, false, false}, Case{0, 3, 0, false, false}, Case{-2, 0, 0, false, false},
          Case{3, 7, 2, false, true}, Case{3, 1, 1, true, true}, Case{10, 0, 0, true, false}})
    {
        SCOPED_TRACE(::testing::Message() << "limit " << c.limit << " default " << c.defaultPage);
        LogWatch watch;
        shop.limit01 = c.limit;
        shop.page01 = c.defaultPage;
        help.ShowNow();
        FrameOf(help);
        EXPECT_EQ(help.GetShownPage(), c.shown);
        EXPECT_EQ(help.GetCurrentPages()->GetCurrentPage(), c.shown);
        EXPECT_EQ(Enabled("ID_FORWARD"), c.forward);
        EXPECT_EQ(Enabled("ID_BACKWARD"), c.backward);
        // No case, not even a zero or negative limit, may log a problem.
        EXPECT_TRUE(watch.Problems().empty());
        // Hidden at once so the next case starts from a closed dialog.
        help.HideNow();
    }
}

TEST_F(HelpDialogTest, WithoutACityOrTitlesEverySectionOpensWhole)
{
    // Both globals are null for this test only; the guards put the previous values back at its
    // end.
    ScopedGlobal<IShopInfo> noShop{g_ShopInfo, nullptr};
    ScopedGlobal<CPromotions> noTitles{g_Promotions, nullptr};
    help.ShowNow();
    for (int section : {1, 2, 3})
    {
        help.SelectSection(section);
        // Page 99 lands on the last page, so with no limits every page of each section is
        // reachable.
        help.GoToPage(99, true);
        EXPECT_EQ(help.GetShownPage() + 1, help.GetCurrentPages()->GetPageCount());
    }
}

TEST_F(HelpDialogTest, OnePressOnePageAndASectionSwitchCancelsTheTurn)
{
    help.ShowNow();
    FrameOf(help);
    Click("ID_FORWARD");
    EXPECT_TRUE(help.IsTurning());
    FrameOf(help);
    // A second press during the turn adds nothing: the target stays page 1.
    Click("ID_FORWARD");
    EXPECT_EQ(help.GetTargetPage(), 1);
    for (int i = 0; i < 200 && help.IsTurning(); ++i)
        FrameOf(help);
    FrameOf(help);
    EXPECT_EQ(help.GetShownPage(), 1);
    EXPECT_EQ(help.GetCurrentPages()->GetCurrentPage(), 1);

    Click("ID_FORWARD");
    ASSERT_TRUE(help.IsTurning());
    // Switching sections mid-turn drops the turn: the target falls back to the shown page, the new
    // section opens at page 0 and the first section's pages are hidden.
    Click("ID_GOTO_3");
    EXPECT_EQ(help.GetCurrentPages()->GetId(), "ID_PAGES_3");
    EXPECT_EQ(help.GetTargetPage(), help.GetShownPage());
    for (int i = 0; i < 200 && help.IsTurning(); ++i)
        FrameOf(help);
    FrameOf(help);
    EXPECT_EQ(help.GetShownPage(), 0);
    EXPECT_EQ(help.GetCurrentPages()->GetCurrentPage(), 0);
    EXPECT_FALSE(help.FindControl("ID_PAGES_1")->IsVisible());
}

} // namespace
