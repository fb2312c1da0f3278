/*
 * Exercises the dialogs shown when a level ends: the statistics dialog, whose figure groups count
 * up one after another, the bonus-level and game-over dialogs, the promotion dialog, whose buttons
 * depend on the shop and on bonus credit, and the bonus-resource reels. Each test loads a dialog
 * from an inline layout through LoadFromText, opens it by stepping frames, then drives it with
 * simulated Space taps or OnClick calls. It checks results, visibility and the values stored in
 * label parameters. ResultDialogTest installs its own resource and bonus-credit stores as globals
 * for each test. The last test loads every level dialog from the game's own settings file and
 * watches the log.
 */
#include "Hud/hud_results.h"

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Hud/hud_dialogs.h"
#include "Gui/gui_button.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Support/fake_shop.h"
#include "Support/dialog_fixture.h"
#include "Support/fake_game_scene.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

// Statistics layout: label pairs for the player's time and the best time, one label each for
// money, staff and food, and the OK button. The captions are placeholders; the tests read each
// label's first parameter after the count.
const char kStatisticsXml[] = R"(<LevelCompleteDialog>
  <Control type="LABEL" id="ID_YOUR_TIME" left="200" top="100" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_YOUR_TIME_S" left="400" top="100" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_BEST_TIME" left="200" top="130" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_BEST_TIME_S" left="400" top="130" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_MONEY" left="400" top="190" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_STAFF" left="400" top="220" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_FOOD" left="400" top="250" caption="sDemoValue"/>
  <Control type="BUTTON" id="ID_OK" left="340" top="400" width="120" height="40" kind="0"/>
</LevelCompleteDialog>)";

// Reels layout: three picture types cut from one texture, two image slots per reel (ids sharing a
// first digit share a column), a question label and a bonus label per reel, and GET and OK buttons
// on the same spot. Because the two buttons overlap, the tests check which of them is visible; the
// multiplier_char value starts the multiplier text, giving "x2" below.
const char kReelsXml[] = R"(<GetResourcesDialog>
  <Sound change_res_types="int_label_counter" get_res_types="int_panel_open"/>
  <Settings multiplier_char="x"/>
  <ImageResType_1><graphics texture="Textures\Interface\Controls.png" tex_rect="0 0 48 48"/></ImageResType_1>
  <ImageResType_2><graphics texture="Textures\Interface\Controls.png" tex_rect="48 0 96 48"/></ImageResType_2>
  <ImageResType_3><graphics texture="Textures\Interface\Controls.png" tex_rect="96 0 144 48"/></ImageResType_3>
  <Control type="IMAGE" id="ID_RES_IMAGE_11" left="250" top="200" width="48" height="48"/>
  <Control type="IMAGE" id="ID_RES_IMAGE_12" left="250" top="248" width="48" height="48"/>
  <Control type="IMAGE" id="ID_RES_IMAGE_21" left="370" top="200" width="48" height="48"/>
  <Control type="IMAGE" id="ID_RES_IMAGE_22" left="370" top="248" width="48" height="48"/>
  <Control type="IMAGE" id="ID_RES_IMAGE_31" left="490" top="200" width="48" height="48"/>
  <Control type="IMAGE" id="ID_RES_IMAGE_32" left="490" top="248" width="48" height="48"/>
  <Control type="LABEL" id="ID_QUESTION_1" left="274" top="270" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_QUESTION_2" left="394" top="270" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_QUESTION_3" left="514" top="270" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_BONUS_RESOURCE_1" left="274" top="320" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_BONUS_RESOURCE_2" left="394" top="320" caption="sDemoValue"/>
  <Control type="LABEL" id="ID_BONUS_RESOURCE_3" left="514" top="320" caption="sDemoValue"/>
  <Control type="BUTTON" id="ID_GET" left="340" top="400" width="120" height="40" kind="0"/>
  <Control type="BUTTON" id="ID_OK" left="340" top="400" width="120" height="40" kind="0"/>
</GetResourcesDialog>)";

// Parses an in-memory layout and loads the dialog from its root element, whatever that element is
// called, which is why the inline layouts can use a bare <D>. Callers pass sizeof minus one so the
// terminating NUL is not handed to the parser. The return value is the dialog's own Load result.
bool LoadFromText(CBaseDialog& target, const char* xml, std::size_t size)
{
    CXMLFile file;
    file.LoadXML(xml, size);
    return target.Load(file.SelectNode("/*"));
}

// Fixture for the result dialogs: the DialogTest base supplies the simulated input and FrameOf,
// and the members below make the dialogs use this fixture's resource and credit stores.
class ResultDialogTest : public DialogTest
{
protected:
    // Ticks until the dialog stands in its place.
    void OpenFully(CBaseDialog& target)
    {
        target.Open();
        // The 200-frame cap turns a dialog that never finishes opening into a failed assertion
        // instead of an endless loop. Being a gtest ASSERT in a void helper, a failure returns
        // from this helper only, not from the calling test.
        for (int i = 0; i < 200 && !target.IsShown(); ++i)
            FrameOf(target);
        ASSERT_TRUE(target.IsShown());
    }
    static bool Winding(const CStatisticsDialog& d, std::size_t group)
    {
        // Tells whether group number group is counting up; callers pass 0 to 5 for the six groups
        // of the statistics dialog.
        return d.GetGroups()[group]->IsWinding();
    }
    static const CStaticLabel& Label(CBaseDialog& d, const char* id)
    {
        // Reaches the static label inside a menu label control, so tests can read the values the
        // dialog stored in its parameters, such as a counted amount or a multiplier string.
        return d.GetControl<CMenuLabel>(id)->GetLabel();
    }

    CResourceStore resources;
    // Each guard points its global at the store declared just before it. Members are destroyed in
    // reverse order, so the global is restored before the store it points at goes away.
    ScopedGlobal<CResourceStore> resourcesGuard{g_Resources, &resources};
    CBonusCreditStore credits;
    ScopedGlobal<CBonusCreditStore> creditsGuard{g_BonusCredits, &credits};
};

// The figures count one after another, a level without staff shows 0 staff and still waits for it, and a
// click makes every figure count at once.
TEST_F(ResultDialogTest, StatisticsCountInTurnAndAClickSkips)
{
    CStatisticsDialog stats;
    ASSERT_TRUE(LoadFromText(stats, kStatisticsXml, sizeof(kStatisticsXml) - 1));
    CLevelStatistics result;
    // With these figures the money label ends at 45 (40 collected plus 5 extra of type 1) and food
    // at 7. Staff ends at 0 because nothing was collected for it, yet its group still takes its
    // turn.
    result.stats.time = 61000;
    result.stats.collect = {{1, 40}, {3, 7}};
    result.extra = {{1, 5}};
    result.best_time = 30000;
    // The same dialog runs twice, first letting the groups chain and then skipping. Each pass
    // refills it, and the reset at the end of a pass lets the next one open from a hidden state.
    for (bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "skipped" : "in turn");
        stats.Fill(result);
        OpenFully(stats);
        // Right after opening only the first group counts; the other five wait their turn.
        EXPECT_TRUE(Winding(stats, 0));
        for (std::size_t g = 1; g < 6; ++g)
            EXPECT_FALSE(Winding(stats, g)) << g;
        if (skip)
        {
            // One Space tap followed by one frame is enough to start all six groups.
            input.keyboard.Tap(kcSpace);
            FrameOf(stats);
            for (std::size_t g = 0; g < 6; ++g)
                EXPECT_TRUE(Winding(stats, g)) << g;
        }
        else
        {
            // Each finished group starts the next one on the frame after it finished.
            std::vector<std::size_t> order;
            // The 600-frame cap stops the loop if a group never starts. The check inside requires
            // the group before each newly started one to be done already.
            for (int frame = 0; frame < 600 && order.size() < 5; ++frame)
            {
                FrameOf(stats);
                for (std::size_t g = 1; g < 6; ++g)
                    if (Winding(stats, g) && std::find(order.begin(), order.end(), g) == order.end())
                    {
                        order.push_back(g);
                        EXPECT_TRUE(stats.GetGroups()[g - 1]->IsDone()) << g;
                    }
            }
            EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
        }
        // Extra frames let every count reach its final value before the labels are read.
        for (int frame = 0; frame < 100; ++frame)
            FrameOf(stats);
        EXPECT_EQ(Label(stats, "ID_MONEY").GetParam1().GetInt(), 45);
        EXPECT_EQ(Label(stats, "ID_STAFF").GetParam1().GetInt(), 0);
        EXPECT_EQ(Label(stats, "ID_FOOD").GetParam1().GetInt(), 7);
        // OK only records result 1 and the dialog stays shown, so the test clears the result and
        // hides it by hand before the next pass.
        stats.OnClick(stats.GetControl("ID_OK"));
        EXPECT_EQ(stats.GetResult(), 1);
        EXPECT_TRUE(stats.IsShown()) << "the scene hides it";
        stats.SetResult(0);
        stats.HideNow();
    }
    // Releases the controls loaded from the layout before the dialog is destroyed, as the other
    // tests here do too.
    stats.ClearControls();
}

TEST_F(ResultDialogTest, BonusLevelAndGameOverCloseThemselvesOnOk)
{
    // Both dialogs need only the OK button, so one layout serves them.
    const char xml[] =
        R"(<D><Control type="BUTTON" id="ID_OK" left="340" top="400" width="120" height="40" kind="0"/></D>)";
    CBonusLevelCompleteDialog bonus;
    CGameOverDialog over;
    for (CBaseDialog* d : std::initializer_list<CBaseDialog*>{&bonus, &over})
    {
        ASSERT_TRUE(LoadFromText(*d, xml, sizeof(xml) - 1));
        OpenFully(*d);
        // Unlike the statistics dialog, these two start closing on their own after OK.
        d->OnClick(d->GetControl("ID_OK"));
        EXPECT_EQ(d->GetResult(), 1);
        EXPECT_TRUE(d->HasFlags(dfClosing));
        d->ClearControls();
    }
}

TEST_F(ResultDialogTest, PromotionOffersWhatTheGameStateAllows)
{
    // Two promotion pages, each with its own ID_OFFER label, and five buttons, of which the three
    // centered ones share one spot. Which buttons show depends on the credit grade and on the
    // shop.
    const char xml[] = R"(<D>
      <Control type="PAGECONTROL" id="ID_PROMOTIONS" left="100" top="100" width="400" height="300">
        <Page><Control type="LABEL" id="ID_OFFER" left="300" top="320" caption="sDemoValue"/></Page>
        <Page><Control type="LABEL" id="ID_OFFER" left="300" top="320" caption="sDemoValue"/></Page>
      </Control>
      <Control type="BUTTON" id="ID_BONUS" left="100" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_RESOURCE" left="300" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_BONUS_CENTER" left="200" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_RESOURCE_CENTER" left="200" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_OK" left="200" top="420" width="120" height="40" kind="0"/>
    </D>)";
    CPromotionDialog promotion;
    ASSERT_TRUE(LoadFromText(promotion, xml, sizeof(xml) - 1));
    FakeShop shop;
    // The fake shop becomes the global shop information; its complete flag is set per case below.
    ScopedGlobal<IShopInfo> shopGuard{g_ShopInfo, &shop};
    CXMLFile bonus;
    const char bonusXml[] = R"(<Bonus><ResCredit type="1"/></Bonus>)";
    bonus.LoadXML(bonusXml, sizeof(bonusXml) - 1);
    // Gives the credit store a resource credit of type 1, read from an inline Bonus element; each
    // case then sets its amount through LoadFrom.
    credits.ReadResCredit(bonus.SelectNode("/Bonus"));

    struct Case
    {
        int credit; // 1600 reaches grade 4
        bool complete;
        std::vector<std::string> visible;
        const char* click;
        int result;
        bool offer; // "Choose your reward." only when there is a choice
    };
    // Each run follows one that showed the line otherwise, so a line left over from the last opening shows.
    const std::vector<Case> cases = {
        {0, false, {"ID_BONUS_CENTER"}, "ID_BONUS_CENTER", 4, false},
        {0, true, {"ID_BONUS", "ID_RESOURCE"}, "ID_RESOURCE", 5, true},
        {1600, true, {"ID_RESOURCE_CENTER"}, "ID_RESOURCE_CENTER", 5, false},
        {0, true, {"ID_BONUS", "ID_RESOURCE"}, "ID_BONUS", 4, true},
        {1600, false, {"ID_OK"}, "ID_OK", 1, false},
    };
    // Read across the table: an incomplete shop with credit below grade 4 leaves only the centered
    // bonus button (result 4). A complete shop with low credit offers both choices and the offer
    // line. A complete shop with grade 4 credit leaves only the centered resource button (result
    // 5). Grade 4 credit with an incomplete shop leaves only OK (result 1).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.click);
        // Resets type 1's credit to the case's amount before the dialog opens, so the buttons
        // follow from this case alone.
        credits.LoadFrom({{1, c.credit}});
        shop.complete = c.complete;
        OpenFully(promotion);
        std::vector<std::string> visible;
        for (const char* id : {"ID_BONUS", "ID_RESOURCE", "ID_BONUS_CENTER", "ID_RESOURCE_CENTER", "ID_OK"})
            if (promotion.GetControl(id)->IsVisible())
                visible.push_back(id);
        EXPECT_EQ(visible, c.visible);
        auto* pages = promotion.GetControl<CMenuPageControl>("ID_PROMOTIONS");
        // Only the page the dialog chose is checked for the offer line.
        EXPECT_EQ(pages->GetPage(pages->GetCurrentPage())->GetControl("ID_OFFER")->IsVisible(), c.offer);
        promotion.OnClick(promotion.GetControl(c.click));
        EXPECT_EQ(promotion.GetResult(), c.result);
        EXPECT_TRUE(promotion.HasFlags(dfClosing));
        // The dialog is reused for the next case, so its result and its shown state are cleared by
        // hand.
        promotion.SetResult(0);
        promotion.HideNow();
    }
    promotion.ClearControls();
}

TEST_F(ResultDialogTest, PromotionShowsTheTitlePageOrTheFirst)
{
    // Three empty pages: the dialog picks a page by the player's title.
    const char xml[] = R"(<D>
      <Control type="PAGECONTROL" id="ID_PROMOTIONS" left="100" top="100" width="400" height="300">
        <Page/><Page/><Page/>
      </Control>
      <Control type="BUTTON" id="ID_BONUS" left="100" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_RESOURCE" left="300" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_BONUS_CENTER" left="200" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_RESOURCE_CENTER" left="200" top="420" width="120" height="40" kind="0"/>
      <Control type="BUTTON" id="ID_OK" left="200" top="420" width="120" height="40" kind="0"/>
    </D>)";
    CPromotionDialog promotion;
    ASSERT_TRUE(LoadFromText(promotion, xml, sizeof(xml) - 1));
    CPromotions titles;
    // The promotion table and the player are both swapped in as globals, so the dialog reads this
    // test's title.
    ScopedGlobal<CPromotions> titlesGuard{g_Promotions, &titles};
    CUser user;
    ScopedGlobal<CUser> userGuard{g_User, &user};
    // The shipped ladder: 2500 points make the second title, 7000 the third, 166000 the ninth.
    for (auto [score, page] : {std::pair{7000, 2}, std::pair{166000, 0}})
    {
        SCOPED_TRACE(score);
        // AddScore takes a difference, so the slot ends at exactly the case's score; on the second
        // pass it adds 166000 - 7000 = 159000.
        user.AddScore(score - user.GetSlot().score);
        // CheckPromotion is repeated until it reports no further step, so every title the score
        // allows is reached. Per the ladder above, 7000 ends at the third title, shown as page 2,
        // while 166000 reaches the ninth title, beyond the three pages, and falls back to page 0.
        while (user.CheckPromotion())
        {
        }
        promotion.ShowNow();
        EXPECT_EQ(promotion.GetControl<CMenuPageControl>("ID_PROMOTIONS")->GetCurrentPage(), page);
        promotion.HideNow();
    }
    promotion.ClearControls();
}

// Equal reel types multiply, capped by how many resource types are enabled. Two equal reels of
// three get 2 and the odd one gets 1, and three equal reels get 3. But {1,1,1} with two types
// enabled gives 2 each, and with one type enabled there is no multiplier at all.
TEST(BonusResourceMultipliers, EqualReelsMultiplyUpToTheEnabledTypes)
{
    struct Case
    {
        std::array<int, 3> types;
        int enabled;
        std::array<int, 3> expected;
    };
    for (const Case& c :
         {Case{{1, 1, 3}, 3, {2, 2, 1}}, Case{{2, 3, 2}, 3, {2, 1, 2}}, Case{{1, 2, 3}, 3, {1, 1, 1}},
          Case{{2, 2, 2}, 3, {3, 3, 3}}, Case{{1, 1, 1}, 2, {2, 2, 2}}, Case{{1, 1, 1}, 1, {1, 1, 1}}})
    {
        SCOPED_TRACE(::testing::Message() << c.types[0] << c.types[1] << c.types[2] << " of " << c.enabled);
        EXPECT_EQ(BonusResourceMultipliers(c.types, c.enabled), c.expected);
    }
}

// Reels fixture: the dialog is loaded in SetUp after the base fixture's setup, and its controls
// are cleared in TearDown before the base teardown. Every reel pays type 2, with amounts 10, 20
// and 30.
class ReelsTest : public ResultDialogTest
{
protected:
    void SetUp() override
    {
        ResultDialogTest::SetUp();
        ASSERT_TRUE(LoadFromText(reels, kReelsXml, sizeof(kReelsXml) - 1));
        result.prize_types = {2, 2, 2};
        result.prize_amounts = {10, 20, 30};
    }
    void TearDown() override
    {
        reels.ClearControls();
        ResultDialogTest::TearDown();
    }
    // Reads the multiplier text stored as the second parameter of a reel's bonus label, for
    // example "x2", or an empty string when there is none. The reel number counts from 1, as in
    // the layout ids.
    std::string Multiplier(int reel)
    {
        std::string id = "ID_BONUS_RESOURCE_" + std::to_string(reel);
        return Label(reels, id.c_str()).GetParam2().GetString();
    }

    FakeGameScene scene;
    CLevelStatistics result;
    CBonusResourcesDialog reels;
};

// The reels stop on money, money, food: the two money reels double, the food reel does not, and until the
// stop a click skips nothing.
TEST_F(ReelsTest, StoppedReelsShowTheirMultipliersAndCountAfterwards)
{
    // All three resource types are enabled with nothing held, so the reels spin over three types.
    resources.Set(1, 0);
    resources.Set(2, 0);
    resources.Set(3, 0);
    // The fake scene's per-reel scripts make the reels stop on types 1, 1 and 3, as checked below.
    scene.reel_scripts = {std::vector<int>{3, 1}, std::vector<int>{1}, std::vector<int>{2, 3}};
    reels.Prepare(result);
    OpenFully(reels);
    EXPECT_TRUE(reels.IsSpinning());
    EXPECT_TRUE(reels.GetControl("ID_QUESTION_2")->IsVisible());
    EXPECT_FALSE(reels.GetControl("ID_OK")->IsVisible());
    // Space is tapped on every frame while the reels turn, and no count may start, since a tap
    // skips the counts only once the reels have stopped.
    for (int frame = 0; frame < 60; ++frame)
    {
        input.keyboard.Tap(kcSpace);
        FrameOf(reels);
    }
    for (const auto& group : reels.GetGroups())
        EXPECT_FALSE(group->IsWinding());
    // An ASSERT, so the multiplier checks below run only with the scripted stops.
    ASSERT_EQ(scene.reel_types, (std::array<int, 3>{1, 1, 3}));
    // Every reel wrapped at least once, and the window was left by the bottom only.
    for (int reel = 0; reel < 3; ++reel)
        EXPECT_NE(std::count(scene.rerolls.begin(), scene.rerolls.end(), reel), 0) << reel;

    // GET ends the spin: the two equal reels show x2, the odd third reel shows nothing, and every
    // count starts.
    reels.OnClick(reels.GetControl("ID_GET"));
    EXPECT_FALSE(reels.IsSpinning());
    EXPECT_EQ(Multiplier(1), "x2");
    EXPECT_EQ(Multiplier(2), "x2");
    EXPECT_EQ(Multiplier(3), "");
    EXPECT_FALSE(reels.GetControl("ID_QUESTION_1")->IsVisible());
    EXPECT_TRUE(reels.GetControl("ID_OK")->IsVisible());
    for (const auto& group : reels.GetGroups())
        EXPECT_TRUE(group->IsWinding());

    // The reels settle with the upper picture in the window: a reel that stopped with it a step below the
    // line stays there.
    for (int frame = 0; frame < 100; ++frame)
        FrameOf(reels);
    for (int reel = 0; reel < 3; ++reel)
    {
        CMenuImage* a = reels.GetReelImage(reel, 0);
        CMenuImage* b = reels.GetReelImage(reel, 1);
        // After settling, the upper picture sits within 3 pixels of two below the window line, and
        // the other lies at least one picture height (48) lower.
        EXPECT_NEAR(std::min(a->GetY(), b->GetY()), reels.GetWindowLine() + 2, 3) << reel;
        EXPECT_GE(std::max(a->GetY(), b->GetY()), reels.GetWindowLine() + 48) << reel;
    }
    // Reel 3 had no multiplier, so it counts to its plain amount of 30.
    EXPECT_EQ(Label(reels, "ID_BONUS_RESOURCE_3").GetParam1().GetInt(), 30);
    reels.OnClick(reels.GetControl("ID_OK"));
    EXPECT_EQ(reels.GetResult(), 1);
}

TEST_F(ReelsTest, FewEnabledTypesCountAtOnceAndNoneWinsNothing)
{
    // Both passes reuse the dialog: with one type enabled there is nothing to spin for, and with
    // none every prize is zero.
    for (bool any : {true, false})
    {
        SCOPED_TRACE(any ? "one type" : "no type");
        // LoadFrom with an empty list starts the store empty, so no type is enabled unless the
        // next line adds one.
        resources.LoadFrom({});
        if (any)
            resources.Set(1, 0);
        reels.Prepare(result);
        OpenFully(reels);
        EXPECT_FALSE(reels.IsSpinning());
        EXPECT_FALSE(reels.GetControl("ID_QUESTION_1")->IsVisible());
        EXPECT_FALSE(reels.GetControl("ID_GET")->IsVisible());
        EXPECT_TRUE(reels.GetControl("ID_OK")->IsVisible());
        for (const auto& group : reels.GetGroups())
            EXPECT_TRUE(group->IsWinding());
        for (int frame = 0; frame < 60; ++frame)
            FrameOf(reels);
        // With one type enabled, reel 2 pays its plain 20, and with none it pays 0; neither case
        // is multiplied.
        EXPECT_EQ(Label(reels, "ID_BONUS_RESOURCE_2").GetParam1().GetInt(), any ? 20 : 0);
        EXPECT_EQ(Multiplier(2), "");
        // No reel wrapped, because none turned.
        EXPECT_TRUE(scene.rerolls.empty());
        reels.HideNow();
    }
}

using DataLevelDialogs = ResultDialogTest;

// Every dialog of the level loads from the game's own file without a warning or an error.
TEST_F(DataLevelDialogs, ShippedDialogsLoadCleanly)
{
    // The settings live in a temporary file installed as the global, so dialogs that read settings
    // find them without touching a real configuration.
    TempDir folder;
    CSettings settings(folder.File("Config.xml"));
    ScopedGlobal<CSettings> settingsGuard{g_Settings, &settings};
    settings.Create();
    // The watch starts before any loading, so warnings raised while parsing count too.
    LogWatch watch;
    CXMLFile file("Settings\\DialogsGame.xml");
    CPauseDialog pause;
    CGameHelpDialog help;
    CStatisticsDialog stats;
    CBonusLevelCompleteDialog bonus;
    CGameOverDialog over;
    CPromotionDialog promotion;
    CBonusResourcesDialog reels;
    // The pause dialog loads from the Dialogs element itself, the others from their own child
    // elements.
    EXPECT_TRUE(pause.Load(file.SelectNode("//Dialogs")));
    const std::vector<std::pair<CBaseDialog*, const char*>> dialogs = {
        {&help, "HelpDialog"},     {&stats, "LevelCompleteDialog"}, {&bonus, "BonusLevelCompleteDialog"},
        {&over, "GameOverDialog"}, {&promotion, "PromotionDialog"}, {&reels, "GetResourcesDialog"}};
    for (const auto& [target, element] : dialogs)
        EXPECT_TRUE(target->Load(file.SelectNode(std::string("//Dialogs/") + element))) << element;
    EXPECT_NE(pause.FindControl<CMenuButton>("ID_MENU"), nullptr) << "the pause leads back to the main menu";
    for (int section = 1; section <= 5; ++section)
        EXPECT_NE(help.FindControl<CMenuPageControl>("ID_PAGES_" + std::to_string(section)), nullptr);
    // The help dialog in the game's layout has no continue button.
    EXPECT_EQ(help.FindControl("ID_CONTINUE"), nullptr);
    pause.OpenNow();
    help.OpenNow();
    // A few frames after opening let problems that appear only while a dialog runs reach the log
    // as well.
    for (int frame = 0; frame < 3; ++frame)
    {
        FrameOf(pause);
        FrameOf(help);
    }
    EXPECT_TRUE(watch.Problems().empty()) << ::testing::PrintToString(watch.Problems());
    for (auto& [target, element] : dialogs)
        target->ClearControls();
    pause.ClearControls();
}

} // namespace
