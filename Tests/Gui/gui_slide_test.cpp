#include "Gui/gui_slide.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_button.h"
#include "Gui/gui_sound.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

// The vertical displacements at which a slide is drawn, one per tick, until it stops.
std::vector<float> DrawnOffsets(CSlideAnimator& slide, int limit = 1000)
{
    std::vector<float> offsets;
    while (slide.IsSliding() && limit-- > 0)
    {
        offsets.push_back(slide.GetOffset().y);
        slide.Step();
    }
    return offsets;
}

} // namespace

TEST(SlideAnimatorTest, DefaultSlideComesDownFourteenPixelsATick)
{
    CSlideAnimator slide;
    slide.Set({0, 0}, {0, 600}, 14.0f);
    slide.StartShow();
    std::vector<float> offsets = DrawnOffsets(slide);
    ASSERT_EQ(offsets.size(), 43u);
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_FLOAT_EQ(offsets[i], -600.0f + 14.0f * static_cast<float>(i)) << i;
    // The last step stops short of the target; the dialog then jumps into place.
    EXPECT_FLOAT_EQ(slide.GetCurrent().y, 588.0f);

    slide.StartHide();
    offsets = DrawnOffsets(slide);
    ASSERT_EQ(offsets.size(), 43u);
    EXPECT_FLOAT_EQ(offsets.front(), 0.0f);
    EXPECT_FLOAT_EQ(offsets.back(), -588.0f);
}

TEST(SlideAnimatorTest, SlidesThatCannotMoveStopAtTheirFirstStep)
{
    struct Case
    {
        float distance;
        float speed;
    };
    // A speed beyond the distance, and speeds that would never arrive.
    for (Case c : {Case{10.0f, 14.0f}, Case{10.0f, 10.0f}, Case{600.0f, 0.0f}, Case{600.0f, -14.0f}})
    {
        SCOPED_TRACE(c.speed);
        CSlideAnimator slide;
        slide.Set({0, 0}, {0, c.distance}, c.speed);
        slide.StartShow();
        EXPECT_EQ(DrawnOffsets(slide), std::vector<float>{-c.distance});
        EXPECT_FLOAT_EQ(slide.GetCurrent().y, 0.0f);
    }
}

TEST(SlideAnimatorTest, SpeedThatCannotMoveIsReported)
{
    LogWatch log;
    CSlideAnimator slide;
    slide.Set({0, 0}, {0, 600}, 0.0f);
    EXPECT_TRUE(log.Saw("Warning: slide speed 0 is not above 0"));
    slide.Set({0, 0}, {0, 600}, 14.0f);
    EXPECT_EQ(log.Count("slide speed"), 1);
}

TEST(SlideAnimatorTest, DiagonalSlideStepsAlongTheLine)
{
    CSlideAnimator slide;
    slide.Set({0, 0}, {30, 40}, 10.0f);
    slide.StartShow();
    slide.Step();
    EXPECT_FLOAT_EQ(slide.GetCurrent().x, 6.0f);
    EXPECT_FLOAT_EQ(slide.GetCurrent().y, 8.0f);
    slide.Stop();
    EXPECT_FALSE(slide.IsSliding());
    EXPECT_FLOAT_EQ(slide.GetOffset().x, 0.0f);
    EXPECT_FLOAT_EQ(slide.GetOffset().y, 0.0f);
}

namespace
{

using Strings = std::vector<std::string>;

// A panel 200 x 100 in the middle of the screen and a button on it.
const char* const kSliding = R"(<Dialog>
  <Control type="PANEL" id="ID_BACK" left="300" top="250" width="200" height="96" kind="0"/>
  <Control type="BUTTON" id="ID_OK" left="340" top="280" width="116" height="40" kind="0"/>
</Dialog>)";

// A sliding dialog that notes, tick by tick, where its drawing was displaced to and in what state.
class ProbeSlide : public CSlideableBaseDialog
{
public:
    void DrawOverlay() override
    {
        drawn.push_back(GetSlide().IsSliding() ? GetSlide().GetOffset().y : 0.0f);
        opening.push_back(HasFlags(dfOpening));
    }
    std::vector<float> drawn;
    std::vector<bool> opening;
};

class SlideDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file;
        file.LoadXML(kSliding, std::char_traits<char>::length(kSliding));
        ASSERT_TRUE(slide.Load(file.SelectNode("/*")));
        input.mouse.MoveTo(0, 0);
        sounds.Take();
    }
    ~SlideDialogTest() override { slide.ClearControls(); }

    // One frame of a scene: the dialog's tick, then the sound manager at the frame's end.
    void Tick()
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        slide.Tick();
        ASSERT_TRUE(engine.EndScene());
        manager.Update();
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    CSoundManager manager;
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    ProbeSlide slide;
};

} // namespace

TEST_F(SlideDialogTest, ADefaultPanelComesDownInFortyFourTicksWithOneSound)
{
    ASSERT_EQ(g_PanelSpeed, 14);
    slide.Open();
    input.mouse.MoveTo(400, 300); // over the button, which takes no input while the panel slides
    Tick();
    EXPECT_EQ(sounds.Take(), Strings{"PlaySample int_panel_open"});
    EXPECT_FALSE(slide.IsMouseOverControl());
    slide.Show(); // already opening: nothing new
    Ticks(43);
    EXPECT_TRUE(sounds.Take().empty());
    ASSERT_EQ(slide.drawn.size(), 44u);
    for (std::size_t i = 0; i < 43; ++i)
    {
        EXPECT_FLOAT_EQ(slide.drawn[i], -600.0f + 14.0f * static_cast<float>(i)) << i;
        EXPECT_TRUE(slide.opening[i]) << i;
    }
    EXPECT_EQ(slide.drawn[43], 0.0f);
    EXPECT_TRUE(slide.IsShown());
    Tick();
    EXPECT_TRUE(slide.IsMouseOverControl());
    EXPECT_EQ(slide.GetControl<CMenuButton>("ID_OK")->GetState(), bsHover);

    // Hiding slides back up with its own sound and ends hidden, drawing nothing in its last tick.
    slide.SetSounds("panel_down", "panel_up");
    slide.Hide();
    slide.drawn.clear();
    Ticks(44);
    EXPECT_EQ(sounds.Take(), Strings{"PlaySample panel_up"});
    EXPECT_EQ(slide.drawn.size(), 43u);
    EXPECT_FLOAT_EQ(slide.drawn.back(), -588.0f);
    EXPECT_FALSE(slide.IsVisible());
}

TEST_F(SlideDialogTest, ShowingOrHidingAtOnceLeavesNoSlideBehind)
{
    slide.Show();
    Ticks(5);
    // Shown at once in the middle of its slide: drawn where its controls take the mouse.
    slide.ShowNow();
    EXPECT_FALSE(slide.GetSlide().IsSliding());
    input.mouse.MoveTo(400, 300);
    slide.EnableInput(true);
    Tick();
    EXPECT_EQ(slide.drawn.back(), 0.0f);
    EXPECT_TRUE(slide.IsMouseOverControl());

    // Hidden at once while closing, then shown at once: at rest, not finishing the old slide.
    slide.Hide();
    Ticks(3);
    slide.HideNow();
    slide.ShowNow();
    Tick();
    EXPECT_EQ(slide.drawn.back(), 0.0f);
    EXPECT_TRUE(slide.IsShown());

    // Shown again while closing: the slide starts over from the hidden point.
    slide.Hide();
    Ticks(10);
    slide.Show();
    Tick();
    EXPECT_FLOAT_EQ(slide.drawn.back(), -600.0f);
    EXPECT_TRUE(slide.HasFlags(dfOpening));
}

TEST_F(SlideDialogTest, ASlideSpeedThatCannotMoveOpensAtOnce)
{
    LogWatch log;
    ScopedValue<int> stopped(g_PanelSpeed, 0);
    CXMLFile file;
    file.LoadXML(kSliding, std::char_traits<char>::length(kSliding));
    slide.ClearControls();
    ASSERT_TRUE(slide.Load(file.SelectNode("/*")));
    EXPECT_TRUE(log.Saw("Warning: slide speed 0 is not above 0"));
    slide.Show();
    Ticks(2);
    EXPECT_TRUE(slide.IsShown());
    EXPECT_EQ(slide.drawn, (std::vector<float>{-600.0f, 0.0f}));
}

// The displacement reaches the screen: the panel is drawn where the slide has brought it.
TEST_F(SlideDialogTest, RenderTheSlidingPanelMovesOnTheScreen)
{
    auto lit = [this](int x, int y) { return (Pixel(x, y) & 0x00FFFFFF) != 0; };
    slide.Show();
    Tick();
    EXPECT_FALSE(lit(400, 300)); // 600 pixels above: off the screen
    Ticks(38);                   // the 39th tick draws it 54 pixels above its place
    Tick();
    EXPECT_TRUE(lit(400, 230));
    EXPECT_FALSE(lit(400, 320));
    Ticks(5);
    EXPECT_TRUE(slide.IsShown());
    EXPECT_TRUE(lit(400, 320));
    EXPECT_FALSE(lit(400, 230));
}
