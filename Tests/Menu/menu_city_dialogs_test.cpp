#include "Menu/menu_city_dialogs.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_xml.h"
#include "Hud/hud_panels.h"
#include "Gui/gui_button.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_sound.h"
#include "Menu/menu_relax.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/text_files.h"

namespace
{

using Strings = std::vector<std::string>;

// The city's dialogs on a headless engine with the game's skin; the content checks carry the data label.
class CityDialogTest : public DialogTest
{
};
class DataCityDialogs : public DialogTest
{
};

// The shop panel of the game's content with its prices, the player's resources and the "last level" flag.
class ShopPanelTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        variables.RegisterBool("is_last_level", false);
        CXMLFile file(kDialogsCityFile);
        ASSERT_TRUE(shop.Load(file.SelectNode("//Dialogs/ShopDialog")));
        shop.SetTopPanel(&top);
    }
    void TearDown() override
    {
        shop.ClearControls();
        DialogTest::TearDown();
    }

    static ShopItem Item(int id, ShopItemState state, int page)
    {
        ShopItem item;
        item.id = id;
        item.state = state;
        item.bought = state == sisBought;
        item.description_page = page;
        return item;
    }
    bool Visible(const std::string& id) const { return shop.GetControl(id)->IsVisible(); }
    CMenuLabel* PriceLabel(int page, const char* id) const
    {
        return shop.GetControl<CMenuPageControl>("ID_PAGES")->GetPage(page)->GetControl<CMenuLabel>(id);
    }
    // The top panel's blinking shows its first highlight after 20 frames.
    void BlinkFrames()
    {
        for (int i = 0; i < 20; ++i)
            top.UpdateBlinking();
    }

    CConstructionPrices prices;
    ScopedGlobal<CConstructionPrices> pricesGuard{g_ConstructionPrices, &prices};
    CResourceStore resources;
    ScopedGlobal<CResourceStore> resourcesGuard{g_Resources, &resources};
    CVariableRegistry variables;
    ScopedGlobal<CVariableRegistry> variablesGuard{g_GameVariables, &variables};
    CGameTopPanel top;
    CShopPanel shop;
};

// An epoch of five constructions shows the first four; each slot shows the one button of its state, and
// the hover mark only for what is still to buy.
TEST_F(ShopPanelTest, ItemsShowTheButtonOfTheirStateInTheFirstFourSlots)
{
    shop.SetItems({Item(101, sisBought, 1), Item(102, sisAffordable, 2), Item(103, sisUnaffordable, 3),
                   Item(104, sisAffordable, 4), Item(201, sisAffordable, 5)});
    EXPECT_EQ(shop.GetShownCount(), 4);
    struct Case
    {
        bool red, green, blue;
        const char* button;
    };
    const std::array<Case, 4> cases = {{{false, true, false, "ID_BUY_G_0"},
                                        {true, false, false, "ID_BUY_R_1"},
                                        {false, false, true, "ID_BUY_B_2"},
                                        {true, false, false, "ID_BUY_R_3"}}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const Case& c = cases[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        EXPECT_EQ(Visible("ID_BUY_R_" + n), c.red);
        EXPECT_EQ(Visible("ID_BUY_G_" + n), c.green);
        EXPECT_EQ(Visible("ID_BUY_B_" + n), c.blue);
        EXPECT_EQ(Visible("ID_MARK_" + n), c.red || c.blue);
        EXPECT_EQ(shop.GetItems()[static_cast<std::size_t>(i)].button_id, c.button);
    }
    EXPECT_EQ(shop.GetItems()[4].button_id, "") << "the fifth item has no slot";

    // A purchase refills the panel: the bought item's slot turns green and loses its mark.
    shop.SetItems({Item(101, sisBought, 1), Item(102, sisBought, 2)});
    EXPECT_EQ(shop.GetShownCount(), 2);
    EXPECT_TRUE(Visible("ID_BUY_G_1"));
    EXPECT_FALSE(Visible("ID_BUY_R_1"));
    EXPECT_FALSE(Visible("ID_MARK_1"));
}

// Only the red button of an affordable item buys; green and blue buttons and the marks give nothing, and a
// hidden panel answers nothing at all.
TEST_F(ShopPanelTest, ClicksAnswerForRedButtonsAndTheWayOn)
{
    shop.SetItems({Item(101, sisBought, 1), Item(102, sisAffordable, 2), Item(103, sisUnaffordable, 3),
                   Item(104, sisAffordable, 4)});
    struct Case
    {
        const char* id;
        int result;
        int selected;
    };
    const Case cases[] = {{"ID_BUY_G_0", 0, 0},  {"ID_BUY_B_2", 0, 0},    {"ID_MARK_1", 0, 0},
                          {"ID_BUY_R_0", 0, 0},  {"ID_BUY_R_3", 1, 3},    {"ID_BUY_R_1", 1, 1},
                          {"ID_CONTINUE", 3, 1}, {"ID_FINISH_GAME", 3, 1}};
    shop.OnClick(shop.GetControl("ID_BUY_R_1"));
    EXPECT_EQ(shop.GetResult(), 0) << "hidden";
    shop.ShowNow();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        shop.SetResult(0);
        shop.OnClick(shop.GetControl(c.id));
        EXPECT_EQ(shop.GetResult(), c.result);
        EXPECT_EQ(shop.GetSelectedItem(), c.selected);
        EXPECT_TRUE(shop.IsShown()) << "the panel stays open";
    }
}

TEST_F(ShopPanelTest, TheLastLevelOffersOnlyFinishingTheGame)
{
    for (bool last : {false, true, false})
    {
        SCOPED_TRACE(last);
        variables.SetBool("is_last_level", last);
        shop.ShowNow();
        EXPECT_EQ(Visible("ID_CONTINUE"), !last);
        EXPECT_EQ(Visible("ID_FINISH_GAME"), last);
        shop.HideNow();
    }
}

// Hovering a construction the player cannot fully pay shows its price with the lacking food in red and makes
// the top panel blink food; leaving it (and only it) stops the blinking and returns to the hint page.
TEST_F(ShopPanelTest, HoverShowsThePriceAndBlinksWhatIsLacking)
{
    resources.Set(rtMoney, 2000);
    resources.Set(rtFood, 10);
    // 102 costs 1400 money and 2000 food; its description is page 2.
    shop.SetItems({Item(101, sisBought, 1), Item(102, sisUnaffordable, 2)});
    shop.ShowNow();
    auto* pages = shop.GetControl<CMenuPageControl>("ID_PAGES");

    shop.OnMouseEnter(shop.GetControl("ID_MARK_1"));
    EXPECT_EQ(shop.GetPricePage(), 2);
    EXPECT_EQ(pages->GetCurrentPage(), 2);
    CStaticLabel& money = PriceLabel(2, "ID_MONEY")->GetLabel();
    CStaticLabel& food = PriceLabel(2, "ID_FOOD")->GetLabel();
    money.Refresh();
    food.Refresh();
    EXPECT_EQ(money.GetDesc().color, CShopPanel::kPaidColor);
    EXPECT_EQ(money.GetText(), "Money: 1400");
    EXPECT_EQ(food.GetDesc().color, CShopPanel::kLackingColor);
    EXPECT_NE(CShopPanel::kLackingColor, CShopPanel::kPaidColor);
    EXPECT_EQ(food.GetText(), "Food: 2000");
    BlinkFrames();
    EXPECT_FALSE(top.GetBlink(rtMoney));
    EXPECT_FALSE(top.GetBlink(rtStaff));
    EXPECT_TRUE(top.GetBlink(rtFood));

    shop.OnMouseLeave(shop.GetControl("ID_MARK_0"));
    EXPECT_EQ(pages->GetCurrentPage(), 2) << "another mark's leaving changes nothing";
    EXPECT_TRUE(top.GetBlink(rtFood));

    shop.OnMouseLeave(shop.GetControl("ID_MARK_1"));
    EXPECT_EQ(shop.GetPricePage(), 0);
    EXPECT_EQ(pages->GetCurrentPage(), 0);
    BlinkFrames();
    EXPECT_FALSE(top.GetBlink(rtFood));

    // A bought construction shows the hint page, and a panel without a top panel still shows prices.
    shop.SetTopPanel(nullptr);
    shop.OnMouseEnter(shop.GetControl("ID_MARK_0"));
    EXPECT_EQ(shop.GetPricePage(), 0);
    shop.OnMouseEnter(shop.GetControl("ID_MARK_1"));
    EXPECT_EQ(shop.GetPricePage(), 2);
    shop.HideNow();
    EXPECT_EQ(pages->GetCurrentPage(), 0);
}

// A slot's image, buy buttons and mark are used on every refill: a dialog element that lacks one, or has it
// of another kind, fails the load instead of the first refill.
TEST_F(CityDialogTest, ShopPanelLoadChecksEverySlotControl)
{
    auto slots = [](int missing, const char* imageType)
    {
        std::string xml = "<ShopDialog>";
        for (int i = 0; i < 4; ++i)
        {
            const std::string n = std::to_string(i);
            xml += std::string("<Control type=\"") + (i == 2 ? imageType : "IMAGE") + "\" id=\"ID_IMAGE_" +
                   n + "\" left=\"0\" top=\"0\" width=\"8\" height=\"8\"/>";
            for (const char* prefix : {"ID_BUY_R_", "ID_BUY_G_", "ID_BUY_B_", "ID_MARK_"})
                if (!(i == missing && std::string(prefix) == "ID_MARK_"))
                    xml += std::string("<Control type=\"BUTTON\" id=\"") + prefix + n +
                           "\" left=\"0\" top=\"0\" width=\"8\" height=\"8\" kind=\"1\"/>";
        }
        return xml + "</ShopDialog>";
    };
    {
        CShopPanel shop;
        EXPECT_TRUE(shop.Load(Inline(slots(-1, "IMAGE")).SelectNode("/*")));
        shop.ClearControls();
    }
    {
        LogWatch watch;
        CShopPanel shop;
        EXPECT_THROW_TEXT(shop.Load(Inline(slots(3, "IMAGE")).SelectNode("/*")), std::runtime_error,
                          "Control not found");
        EXPECT_TRUE(watch.Saw("ID_MARK_3"));
        shop.ClearControls();
    }
    {
        CShopPanel shop;
        EXPECT_THROW_TEXT(shop.Load(Inline(slots(-1, "LABEL")).SelectNode("/*")), std::runtime_error,
                          "Bad control cast");
        shop.ClearControls();
    }
}

const char kButtonsXml[] = R"(<Dialog>
  <Control type="BUTTON" id="ID_OK" left="0" top="0" width="40" height="40" kind="1"/>
  <Control type="BUTTON" id="ID_YES" left="0" top="0" width="40" height="40" kind="1"/>
  <Control type="BUTTON" id="ID_NO" left="0" top="0" width="40" height="40" kind="1"/>
  <Control type="BUTTON" id="ID_CONTINUE" left="0" top="0" width="40" height="40" kind="1"/>
  <Control type="BUTTON" id="ID_EXIT" left="0" top="0" width="40" height="40" kind="1"/>
  <Control type="BUTTON" id="ID_RELAX" left="0" top="0" width="40" height="40" kind="1"/>
  <Ring centre_x="20" centre_y="20" begin="8" end="16" speed="4">
    <graphics texture="Textures\Interface\BonusPanel.png" width="48" height="48" tex_rect="384 0 448 64"/>
  </Ring>
</Dialog>)";

// What each of the city's closing buttons answers, and whether the dialog goes; a dialog that is not shown
// answers nothing.
TEST_F(CityDialogTest, CityDialogsAnswerTheirButtons)
{
    CEpochCompletePanel epoch;
    CEpochAllCompletePanel allEpochs;
    CWarningDialog warning;
    CGameCompleteDialog complete;
    CGameWonDialog won;
    CRelaxDialog relax;
    struct Case
    {
        CBaseDialog& dialog;
        const char* id;
        int result;
        bool hides;
    };
    const Case cases[] = {
        {epoch, "ID_OK", 1, true},     {allEpochs, "ID_OK", 1, true}, {warning, "ID_YES", 1, true},
        {warning, "ID_NO", 2, true},   {warning, "ID_OK", 0, false},  {complete, "ID_OK", 1, true},
        {won, "ID_CONTINUE", 1, true}, {won, "ID_EXIT", 2, true},     {won, "ID_OK", 0, false},
        {relax, "ID_RELAX", 3, false}, {relax, "ID_OK", 0, false}};
    const std::array<CBaseDialog*, 6> all = {&epoch, &allEpochs, &warning, &complete, &won, &relax};
    CXMLFile file = Inline(kButtonsXml);
    for (CBaseDialog* d : all)
        ASSERT_TRUE(d->Load(file.SelectNode("/*")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        c.dialog.HideNow();
        c.dialog.SetResult(0);
        c.dialog.OnClick(c.dialog.GetControl(c.id));
        EXPECT_EQ(c.dialog.GetResult(), 0) << "hidden";
        c.dialog.ShowNow();
        c.dialog.OnClick(c.dialog.GetControl(c.id));
        EXPECT_EQ(c.dialog.GetResult(), c.result);
        EXPECT_EQ(c.dialog.HasFlags(dfClosing), c.hides);
    }
    for (CBaseDialog* d : all)
        d->ClearControls();
}

// The won dialog's arrows lead only where there is a page: with one page neither does, and paging stops at
// both ends. Showing it again starts at the first page.
TEST_F(CityDialogTest, GameWonDialogPagesWithinItsPages)
{
    auto xml = [](int pages)
    {
        std::string out = "<Dialog><Control type=\"PAGECONTROL\" id=\"ID_PAGES\" left=\"0\" top=\"0\" "
                          "width=\"80\" height=\"80\">";
        for (int i = 0; i < pages; ++i)
            out += "<Page/>";
        return out +
               "</Control>"
               "<Control type=\"BUTTON\" id=\"ID_FORWARD\" left=\"0\" top=\"0\" width=\"8\" height=\"8\"/>"
               "<Control type=\"BUTTON\" id=\"ID_BACKWARD\" left=\"0\" top=\"0\" width=\"8\" height=\"8\"/>"
               "</Dialog>";
    };
    struct Case
    {
        int pages;
        // After each click: the page, and whether forward and backward are enabled.
        std::vector<std::string> clicks;
        std::vector<std::array<int, 3>> after;
    };
    const Case cases[] = {
        {1, {"ID_FORWARD", "ID_BACKWARD"}, {{0, 0, 0}, {0, 0, 0}}},
        {3,
         {"ID_FORWARD", "ID_FORWARD", "ID_FORWARD", "ID_BACKWARD"},
         {{1, 1, 1}, {2, 0, 1}, {2, 0, 1}, {1, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pages);
        CGameWonDialog won;
        ASSERT_TRUE(won.Load(Inline(xml(c.pages)).SelectNode("/*")));
        CBaseControl* forward = won.GetControl("ID_FORWARD");
        CBaseControl* backward = won.GetControl("ID_BACKWARD");
        won.ShowNow();
        EXPECT_EQ(won.GetPageIndex(), 0);
        EXPECT_EQ(forward->IsEnabled(), c.pages > 1);
        EXPECT_FALSE(backward->IsEnabled());
        for (std::size_t i = 0; i < c.clicks.size(); ++i)
        {
            SCOPED_TRACE(c.clicks[i]);
            won.OnClick(won.GetControl(c.clicks[i]));
            EXPECT_EQ(won.GetPageIndex(), c.after[i][0]);
            EXPECT_EQ(won.GetControl<CMenuPageControl>("ID_PAGES")->GetCurrentPage(), c.after[i][0]);
            EXPECT_EQ(forward->IsEnabled(), c.after[i][1] != 0);
            EXPECT_EQ(backward->IsEnabled(), c.after[i][2] != 0);
        }
        won.HideNow();
        won.ShowNow();
        EXPECT_EQ(won.GetPageIndex(), 0);
        won.ClearControls();
    }
}

// The ring and its sample wait until the panel stands in place, then play once; showing the panel again
// plays them again.
TEST_F(CityDialogTest, EpochCompletePanelRingsOncePerShowingWhenInPlace)
{
    CSoundManager manager;
    ScopedGlobal<CSoundManager> managerGuard{g_SoundManager, &manager};
    const std::string xml =
        std::string(kButtonsXml)
            .replace(std::string(kButtonsXml).find("<Ring "), 6, "<Ring sound=\"bn_activate\" ");
    CEpochCompletePanel panel;
    ASSERT_TRUE(panel.Load(Inline(xml).SelectNode("/*")));
    EXPECT_EQ(panel.GetSample(), "bn_activate");
    for (int showing = 0; showing < 2; ++showing)
    {
        SCOPED_TRACE(showing);
        sounds.TakeSamples();
        panel.Open();
        int frames = 0;
        for (; !panel.IsShown() && frames < 500; ++frames)
        {
            FrameOf(panel);
            manager.Update();
            EXPECT_FALSE(panel.GetRing().IsGrowing());
        }
        ASSERT_TRUE(panel.IsShown());
        EXPECT_EQ(sounds.TakeSamples(), Strings{"int_panel_open"});
        FrameOf(panel);
        manager.Update();
        EXPECT_TRUE(panel.GetRing().IsGrowing());
        EXPECT_EQ(panel.GetRing().GetLevel(), 1);
        for (int i = 0; i < 10; ++i)
        {
            FrameOf(panel);
            manager.Update();
        }
        EXPECT_FALSE(panel.GetRing().IsGrowing());
        EXPECT_EQ(sounds.TakeSamples(), Strings{"bn_activate"});
        panel.HideNow();
    }
    panel.ClearControls();
}

// Every city dialog and the relax panel load from the game's content without a complaint, and every
// construction's description page of the shop carries the three price labels.
TEST_F(DataCityDialogs, EveryDialogLoadsCleanlyWithItsPriceLabels)
{
    LogWatch watch;
    CShopPanel shop;
    CEpochCompletePanel epoch;
    CEpochAllCompletePanel allEpochs;
    CWarningDialog warning;
    CGameCompleteDialog complete;
    CGameWonDialog won;
    CRelaxDialog relax;
    {
        CXMLFile file(kDialogsCityFile);
        EXPECT_TRUE(shop.Load(file.SelectNode("//Dialogs/ShopDialog")));
        EXPECT_TRUE(epoch.Load(file.SelectNode("//Dialogs/EpochCompleteDialog")));
        EXPECT_TRUE(allEpochs.Load(file.SelectNode("//Dialogs/EpochAllCompleteDialog")));
        EXPECT_TRUE(warning.Load(file.SelectNode("//Dialogs/GameEndWarningDialog")));
        EXPECT_TRUE(complete.Load(file.SelectNode("//Dialogs/GameCompleteFailDialog")));
        EXPECT_TRUE(won.Load(file.SelectNode("//Dialogs/GameCompleteWonDialog")));
        CXMLFile menu(kDialogsMenuFile);
        EXPECT_TRUE(relax.Load(menu.SelectNode("//Dialogs/RelaxDialog")));
    }
    EXPECT_FALSE(epoch.GetSample().empty());
    auto* pages = shop.GetControl<CMenuPageControl>("ID_PAGES");
    CXMLFile constructions("Settings\\Bases\\Constructions.xml");
    CXMLNodeList descriptions = constructions.SelectNodes("//Description");
    ASSERT_GT(descriptions.GetCount(), 0);
    for (int i = 0; i < descriptions.GetCount(); ++i)
    {
        const int page = descriptions[i].GetAttributeInt("page", 0);
        SCOPED_TRACE(page);
        ASSERT_TRUE(page > 0 && page < pages->GetPageCount());
        for (const char* id : {"ID_MONEY", "ID_STAFF", "ID_FOOD"})
            EXPECT_NE(pages->GetPage(page)->FindControl<CMenuLabel>(id), nullptr) << id;
    }
    for (const char* id : {"ID_CONTINUE", "ID_FINISH_GAME"})
        EXPECT_NE(shop.FindControl<CMenuButton>(id), nullptr) << id;
    EXPECT_GT(epoch.GetControl<CMenuPageControl>("ID_PAGES")->GetPageCount(), 1);
    EXPECT_EQ(watch.Problems(), Strings{});
    for (CBaseDialog* d :
         std::initializer_list<CBaseDialog*>{&shop, &epoch, &allEpochs, &warning, &complete, &won, &relax})
        d->ClearControls();
}

} // namespace
