#include "Main/main_demo.h"

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "Gui/gui_button.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_listbox.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_progress.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"
#include "Support/published_bases.h"
#include "Support/scoped_global.h"

namespace
{

// The demonstration dialog of the plain screen, loaded from the game's content and played with the mouse.
class DemoDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadDemo(demo));
        input.mouse.MoveTo(0, 0);
        demo.OpenNow();
    }
    ~DemoDialogTest() override { demo.ClearControls(); }

    void Tick() { FrameOf(demo); }
    void Click(int x, int y) { ClickAt(demo, x, y); }

    CDemoDialog demo;
};

} // namespace

TEST_F(DemoDialogTest, ButtonsMoveTheValueThatEveryBarShows)
{
    CMenuProgressBar* bar = demo.GetControl<CMenuProgressBar>("ID_BAR");
    EXPECT_EQ(bar->GetPosition(), 60);
    Click(322, 320); // More
    EXPECT_EQ(demo.GetValue(), 70);
    Click(194, 320); // Less
    Click(194, 320);
    EXPECT_EQ(demo.GetValue(), 50);
    for (const char* id : {"ID_BAR", "ID_CELLS", "ID_STARS", "ID_RING", "ID_VBAR"})
        EXPECT_EQ(demo.GetControl<CMenuProgressBar>(id)->GetPosition(), 50) << id;
    EXPECT_EQ(demo.GetControl<CMenuLabel>("ID_VALUE")->GetLabel().GetParam1(), ParamValue(50));
}

TEST_F(DemoDialogTest, TheGemUnlocksTheButtonAndTheCrossCloses)
{
    CMenuButton* locked = demo.GetControl<CMenuButton>("ID_LOCKED");
    EXPECT_EQ(locked->GetState(), bsDisabled);
    Click(160, 440); // the gem
    EXPECT_TRUE(locked->IsEnabled());
    EXPECT_EQ(locked->GetState(), bsNormal);

    // The name field takes keys from the start.
    input.keyboard.Tap(kcA, 'A');
    Tick();
    EXPECT_EQ(demo.GetControl<CMenuEdit>("ID_NAME")->GetText(), "A");

    EXPECT_EQ(demo.GetResult(), 0);
    Click(672, 88);
    EXPECT_EQ(demo.GetResult(), CDemoDialog::kResultClose);
}

namespace
{

// The demonstration panel of the game's content, slid in and played with the mouse.
class DemoPanelTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LogWatch log;
        CXMLFile file("Settings\\DialogsDemo.xml");
        ASSERT_TRUE(panel.Load(file.SelectNode("//Dialogs/DemoPanel")));
        EXPECT_EQ(log.Problems(), std::vector<std::string>());
        input.mouse.MoveTo(0, 0);
    }
    ~DemoPanelTest() override { panel.ClearControls(); }

    // A frame of the scene: the panel's tick, then the sound manager at the frame's end.
    void Tick()
    {
        FrameOf(panel);
        manager.Update();
    }
    void Click(int x, int y) { ClickAt(panel, x, y); }

    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    CSoundManager manager;
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    CDemoPanel panel;
};

} // namespace

TEST_F(DemoPanelTest, PanelSlidesInAndItsControlsWorkTogether)
{
    EXPECT_EQ(store.Get("demo_value"), &panel.GetValue());
    sounds.Take();
    panel.Open();
    int ticks = 0;
    while (!panel.IsShown() && ticks < 100)
    {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 44);
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{"PlaySample panel_down"});

    // The volume slider feeds the indicator; at 100 the indicator turns to its full look.
    Click(407 - 20 - 1, 214);
    EXPECT_EQ(panel.GetValue().volume, 100);
    Tick();
    EXPECT_EQ(panel.GetIndicator()->GetCurrentState()->GetLabel()->GetText(), "Volume: 100 - full!");

    // Count rolls the score up to ten times the volume.
    Click(518, 196);
    for (int i = 0; i < 60 && !panel.GetCount().IsDone(); ++i)
        Tick();
    EXPECT_TRUE(panel.GetCount().IsDone());
    EXPECT_EQ(panel.GetControl<CMenuLabel>("ID_SCORE")->GetLabel().GetParam1(), ParamValue(1000));

    // The list is on the first page; a click on its third row picks that name.
    CMenuPageControl* pages = panel.GetControl<CMenuPageControl>("ID_PAGES");
    Click(300, 320 + 4 + 2 * 24 + 10);
    CBaseDialog* listPage = pages->GetPage(0);
    EXPECT_EQ(listPage->GetControl<CMenuListBox>("ID_LIST")->GetSelected(), 2);
    EXPECT_EQ(listPage->GetControl<CMenuLabel>("ID_PICKED")->GetLabel().GetParam1(), ParamValue("Clara"));

    // The tabs turn the pages; the cross slides the panel away.
    Click(352, 284);
    EXPECT_EQ(pages->GetCurrentPage(), 1);
    Click(600, 116);
    EXPECT_EQ(panel.GetResult(), CDemoPanel::kResultClosed);
    for (int i = 0; i < 50 && panel.IsVisible(); ++i)
        Tick();
    EXPECT_FALSE(panel.IsVisible());
}

namespace
{

// The row of the level grid's pictures over the game's own bases.
class DemoRowTest : public DialogTest
{
protected:
    CEffectCounter counter;
    ScopedGlobal<CEffectCounter> useCounter{g_EffectCounter, &counter};
    GameBases bases;
    CRenderKeeper keeper;
    CDemoGraphRow row;

    void Ticks(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            row.Update();
    }
    // The centre of the i-th picture.
    float CentreX(std::size_t i) const { return row.GetItem(i).GetX() + CDemoGraphRow::kSize / 2; }
    static constexpr float kCentreY = CDemoGraphRow::kTop + CDemoGraphRow::kSize / 2;
};

} // namespace

TEST_F(DemoRowTest, PicturesComeInAndAClickedBallDiesAndComesBack)
{
    row.Build(&keeper, {1, 2, 3, 4, 5, 6, 7, 8, 200, 201});
    ASSERT_EQ(row.GetCount(), 20u) << "every picture of the row exists in its base";
    EXPECT_EQ(counter.GetCount(), 20);
    Ticks(CDemoGraphRow::kAppearTicks + 2 * 20);
    EXPECT_EQ(counter.GetCount(), 0);
    // The first ball, and the first picture after the balls (a lock).
    std::size_t ball = row.GetCount(), lock = row.GetCount();
    for (std::size_t i = 0; i < row.GetCount(); ++i)
    {
        const CGraphObj& item = row.GetItem(i);
        EXPECT_EQ(item.GetWidth(), CDemoGraphRow::kSize) << i;
        EXPECT_EQ(item.GetAlpha(), 255u) << i;
        EXPECT_EQ(item.GetY(), CDemoGraphRow::kTop) << i;
        if (row.IsBall(i) && ball == row.GetCount())
            ball = i;
        if (!row.IsBall(i) && i > ball)
            lock = std::min(lock, i);
    }
    ASSERT_LT(ball, row.GetCount());
    ASSERT_LT(lock, row.GetCount());

    EXPECT_FALSE(row.Click(CentreX(lock), kCentreY)) << "only balls die";
    EXPECT_FALSE(row.Click(CentreX(ball), CDemoGraphRow::kTop - 1));
    const float x = row.GetItem(ball).GetX();
    ASSERT_TRUE(row.Click(CentreX(ball), kCentreY));
    EXPECT_EQ(row.GetItem(ball).GetState()->type, gosDead);
    EXPECT_FALSE(row.Click(CentreX(ball), kCentreY)) << "a dying ball cannot die again";
    Ticks(CDemoGraphRow::kDeathTicks);
    EXPECT_EQ(row.GetItem(ball).GetState()->type, gosDefault);
    EXPECT_EQ(row.GetItem(ball).GetAlpha(), 0u);
    EXPECT_EQ(row.GetItem(ball).GetX(), x) << "back in its own place";
    EXPECT_EQ(row.GetItem(ball).GetWidth(), CDemoGraphRow::kSize);
    Ticks(CDemoGraphRow::kReturnTicks);
    EXPECT_EQ(row.GetItem(ball).GetAlpha(), 255u);
    EXPECT_EQ(counter.GetCount(), 0);
    row.Clear();
}
