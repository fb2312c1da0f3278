#include "Gui/gui_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_button.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"

namespace
{

using Strings = std::vector<std::string>;

// The game's page panel (kind 1) chimes "panel_up" when highlighted; its left corners are 16 high each.
const char* const kPanels = R"(<Dialog>
  <Control type="PANEL" id="ID_FLAT" left="100" top="100" width="160" height="96" kind="1"/>
  <Control type="PANEL" id="ID_GROW" left="300" top="100" width="160" height="92" kind="1" expand_by_y="1"/>
</Dialog>)";

// Three pages; the first two have a growing panel, the last a button.
const char* const kPages = R"(<Dialog>
  <Control type="PAGECONTROL" id="ID_PAGES" left="100" top="100" width="320" height="200">
    <Page>
      <Control type="PANEL" id="ID_PANEL" left="100" top="100" width="320" height="200" kind="1" expand_by_y="1"/>
    </Page>
    <Page>
      <Control type="PANEL" id="ID_PANEL" left="100" top="100" width="320" height="200" kind="1" expand_by_y="1"/>
    </Page>
    <Page>
      <Control type="BUTTON" id="ID_ON_PAGE" left="120" top="120" width="100" height="40" kind="0"/>
    </Page>
  </Control>
</Dialog>)";

std::vector<float> Heights(const std::vector<FloatRect>& frames)
{
    std::vector<float> heights;
    for (const FloatRect& r : frames)
        heights.push_back(r.Height());
    return heights;
}

} // namespace

TEST(PanelGrowFramesTest, APanelOpensFromAMiddleBandBySixthsOfTheRoom)
{
    // Without growing: the whole panel, alone.
    std::vector<FloatRect> flat = PanelGrowFrames(FloatRect(0, 0, 50, 100), false, 40);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0], FloatRect(0, 0, 50, 100));

    // 100 high with corners of 20 and 20: a room of 60 opened 10 at a time, 5 up and 5 down.
    std::vector<FloatRect> grow = PanelGrowFrames(FloatRect(0, 0, 50, 100), true, 40);
    EXPECT_EQ(Heights(grow), (std::vector<float>{40, 50, 60, 70, 80, 90, 100}));
    EXPECT_FLOAT_EQ(grow.front().top, 30.0f);
    EXPECT_FLOAT_EQ(grow.back().top, 0.0f);
    EXPECT_FLOAT_EQ(grow.back().bottom, 100.0f);

    // A room that sixths cannot cut exactly still ends on the panel itself, not a rounding short of it.
    const FloatRect page(192, 308, 608, 500);
    EXPECT_EQ(PanelGrowFrames(page, true, 32).back(), page);

    // Corners taller than the panel leave no room: the panel stands as it is.
    EXPECT_EQ(PanelGrowFrames(FloatRect(0, 0, 50, 30), true, 40).size(), 1u);
}

TEST_F(DialogTest, PanelGrowsOneFramePerDrawAndRestartsWhereItStandsNow)
{
    ASSERT_TRUE(Load(kPanels));
    CMenuPanel* flat = dialog.GetControl<CMenuPanel>("ID_FLAT");
    CMenuPanel* grow = dialog.GetControl<CMenuPanel>("ID_GROW");
    EXPECT_EQ(flat->GetFrames().size(), 1u);
    // 92 high with corners of 16: a room of 60.
    ASSERT_EQ(grow->GetFrames().size(), 7u);
    EXPECT_FLOAT_EQ(grow->GetSkin().GetBounds().Height(), 32.0f);
    dialog.OpenNow();
    for (int draw = 1; draw <= 8; ++draw)
    {
        Frame();
        EXPECT_EQ(grow->GetFrameIndex(), std::min(draw, 6)) << draw;
    }
    EXPECT_EQ(grow->GetSkin().GetBounds(), FloatRect(300, 100, 460, 192));

    // Moved, the panel takes its skin along, and grows open again at its new place.
    grow->SetPos(320, 200);
    EXPECT_EQ(grow->GetSkin().GetBounds(), FloatRect(320, 200, 480, 292));
    grow->MoveBy(-20, 10);
    EXPECT_EQ(grow->GetSkin().GetBounds(), FloatRect(300, 210, 460, 302));
    grow->Restart();
    for (int draw = 0; draw < 7; ++draw)
        Frame();
    EXPECT_EQ(grow->GetSkin().GetBounds(), FloatRect(300, 210, 460, 302));
    EXPECT_EQ(grow->GetFrames().front().top, 240.0f);

    flat->MoveBy(5, 5);
    EXPECT_EQ(flat->GetSkin().GetBounds(), FloatRect(105, 105, 265, 201));
}

TEST_F(DialogTest, PanelChimesWhenItsHighlightChangesEitherWay)
{
    ASSERT_TRUE(Load(kPanels));
    CMenuPanel* flat = dialog.GetControl<CMenuPanel>("ID_FLAT");
    sounds.Take();
    EXPECT_TRUE(flat->SetHighlighted(true));
    EXPECT_FALSE(flat->SetHighlighted(true));
    EXPECT_TRUE(flat->SetHighlighted(false));
    EXPECT_EQ(sounds.Take(), (Strings{"PlaySample panel_up", "PlaySample panel_up"}));

    // A hidden panel cannot take the highlight, and its skin is hidden with it.
    flat->SetVisible(false);
    EXPECT_FALSE(flat->GetSkin().IsVisible());
    EXPECT_FALSE(flat->SetHighlighted(true));
    EXPECT_TRUE(sounds.Take().empty());
}

TEST_F(DialogTest, PanelOfAKindThatDoesNotExistTakesTheFirst)
{
    LogWatch log;
    ASSERT_TRUE(
        Load(R"(<Dialog><Control type="PANEL" id="ID_P" width="64" height="64" kind="7"/></Dialog>)"));
    EXPECT_TRUE(log.Saw("Error: invalid panel kind: 7!"));
    EXPECT_FALSE(dialog.GetControl<CMenuPanel>("ID_P")->GetSkin().IsEmpty());
}

TEST_F(DialogTest, PageControlTurnsPagesAndRestartsTheirPanels)
{
    ASSERT_TRUE(Load(kPages));
    CMenuPageControl* pages = dialog.GetControl<CMenuPageControl>("ID_PAGES");
    ASSERT_EQ(pages->GetPageCount(), 3);
    EXPECT_EQ(pages->GetCurrentPage(), 0);
    dialog.OpenNow();
    for (int i = 0; i < 8; ++i)
        Frame();
    CMenuPanel* second = pages->GetPage(1)->GetControl<CMenuPanel>("ID_PANEL");
    EXPECT_TRUE(pages->GetPage(0)->IsShown());
    EXPECT_FALSE(pages->GetPage(1)->IsShown());
    sounds.Take();

    pages->SetPage(0); // the page shown already: nothing at all
    EXPECT_TRUE(sounds.Take().empty());

    pages->SetPage(1);
    EXPECT_EQ(pages->GetCurrentPage(), 1);
    EXPECT_EQ(second->GetFrameIndex(), 0);
    EXPECT_TRUE(second->IsHighlighted());
    EXPECT_EQ(sounds.Take(), Strings{"PlaySample panel_up"});
    Frame();
    EXPECT_TRUE(pages->GetPage(1)->IsShown());
    EXPECT_EQ(second->GetFrameIndex(), 1);

    // Turning back restarts the growth, but the panel is still highlighted: no second chime.
    pages->SetPage(0);
    EXPECT_EQ(sounds.Take(), Strings{"PlaySample panel_up"}); // the first page's panel, highlighted at last
    pages->SetPage(1);
    EXPECT_EQ(second->GetFrameIndex(), 0);
    EXPECT_TRUE(sounds.Take().empty());

    LogWatch log;
    pages->SetPage(3);
    EXPECT_TRUE(log.Saw("Error: invalid page index: 3! Pages total = 3"));
    EXPECT_EQ(pages->GetCurrentPage(), 1);
}

TEST_F(DialogTest, ControlsOnAPageTakeInputOnlyOnceTheOwnerAllowsIt)
{
    ASSERT_TRUE(Load(kPages));
    CMenuPageControl* pages = dialog.GetControl<CMenuPageControl>("ID_PAGES");
    pages->SetPage(2);
    CMenuButton* button = pages->GetPage(2)->GetControl<CMenuButton>("ID_ON_PAGE");
    dialog.OpenNow();
    input.mouse.MoveTo(150, 140);
    Frame();
    Frame();
    EXPECT_EQ(button->GetState(), bsNormal);
    EXPECT_TRUE(dialog.TakeEvents().empty());
    // The page control answers for the page's controls, not for its own rectangle.
    EXPECT_TRUE(pages->IsMouseOver());
    input.mouse.MoveTo(400, 280);
    EXPECT_FALSE(pages->IsMouseOver());

    // With the page's input on, its button hovers and reports to the dialog that owns the page control.
    pages->GetPage(2)->EnableInput(true);
    input.mouse.MoveTo(150, 140);
    Frame();
    EXPECT_EQ(button->GetState(), bsHover);
    EXPECT_EQ(dialog.TakeEvents(), Strings{"enter:ID_ON_PAGE"});
}

TEST_F(DialogTest, ShowPageHidesOnZeroAndClampsToTheLastPage)
{
    ASSERT_TRUE(Load(kPages));
    CMenuPageControl* pages = dialog.GetControl<CMenuPageControl>("ID_PAGES");
    dialog.ShowPage(9);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(pages->GetCurrentPage(), 2);
    dialog.ShowPage(1);
    EXPECT_EQ(pages->GetCurrentPage(), 1);
    dialog.ShowPage(0);
    EXPECT_FALSE(dialog.IsVisible());
}

TEST_F(DialogTest, ADialogTurnsItsPagesToAPageItHasOrElseToTheFirst)
{
    ASSERT_TRUE(Load(kPages));
    auto* pages = dialog.GetControl<CMenuPageControl>("ID_PAGES");
    // page asked, page shown
    const int cases[][2] = {{2, 2}, {1, 1}, {3, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        dialog.SetPage(c[0]);
        EXPECT_EQ(pages->GetCurrentPage(), c[1]) << "asked " << c[0];
    }
    CBaseDialog plain;
    plain.SetPage(1); // no page control: nothing to turn
}
