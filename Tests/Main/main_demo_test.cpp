#include "Main/main_demo.h"

#include <gtest/gtest.h>

#include "Support/dialog_fixture.h"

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

    void Tick()
    {
        ASSERT_TRUE(engine.BeginScene());
        demo.Tick();
        ASSERT_TRUE(engine.EndScene());
        input.keyboard.EndTick();
    }
    void Click(int x, int y)
    {
        input.mouse.MoveTo(x, y);
        input.mouse.left = true;
        Tick();
        input.mouse.left = false;
        Tick();
    }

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
    input.keyboard.Tap(30, 'A');
    Tick();
    EXPECT_EQ(demo.GetControl<CMenuEdit>("ID_NAME")->GetText(), "A");

    EXPECT_EQ(demo.GetResult(), 0);
    Click(672, 88);
    EXPECT_EQ(demo.GetResult(), CDemoDialog::kResultClose);
}
