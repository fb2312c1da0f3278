#include "Gui/gui_trackbar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/controls_fixture.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"

namespace
{

using Strings = std::vector<std::string>;

// The game's horizontal kind 0: arrows 20 x 20, a thumb 12 wide. Between the arrows a bar 248 wide has 196
// pixels for the thumb to travel.
const char* const kBar = R"(<Dialog>
  <Control type="TRACKBAR" id="ID_T" left="100" top="100" width="248" height="20" kind="0"/>
</Dialog>)";

const char* const kCaptioned = R"(<Dialog>
  <Control type="TRACKBAR" id="ID_T" left="100" top="100" width="80" height="20" kind="0">
    <Captions dis_x="92" dis_y="2">
      <Caption text="sSpeedSlow"/>
      <Caption text="sSpeedNormal"/>
      <Caption text="sSpeedFast"/>
    </Captions>
  </Control>
</Dialog>)";

class TrackBarTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(Load(kBar));
        bar = dialog.GetControl<CMenuTrackBar>("ID_T");
        input.mouse.MoveTo(0, 0);
        dialog.OpenNow();
        Frame();
        dialog.TakeEvents();
    }

    // A click: the left button goes down at the point in one tick and up in the next.
    // A click, and the mouse taken away again.
    void Click(int x, int y)
    {
        ClickAt(dialog, x, y);
        input.mouse.MoveTo(0, 0);
        Frame();
    }

    CMenuTrackBar* bar = nullptr;
    static constexpr int kLeftArrow = 110;  // x of the left arrow's middle
    static constexpr int kRightArrow = 338; // x of the right arrow's middle
};

} // namespace

TEST_F(TrackBarTest, ArrowsStepOncePerPressAndNeverCrossTheRange)
{
    EXPECT_EQ(bar->GetMin(), 0);
    EXPECT_EQ(bar->GetMax(), 100);
    EXPECT_EQ(bar->GetPosition(), 0);
    struct Case
    {
        const char* what;
        int step, start, arrow, end;
        int events;
    };
    const Case cases[] = {
        {"at the top the right arrow does nothing", 1, 100, kRightArrow, 100, 0},
        {"one below the top", 1, 99, kRightArrow, 100, 1},
        {"a step over the top is ignored, not cut", 30, 80, kRightArrow, 80, 0},
        {"a step down", 30, 80, kLeftArrow, 50, 1},
        {"a step under the bottom is ignored", 30, 20, kLeftArrow, 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bar->SetStep(c.step);
        bar->SetPosition(c.start);
        dialog.TakeEvents();
        Click(c.arrow, 110);
        EXPECT_EQ(bar->GetPosition(), c.end);
        EXPECT_EQ(dialog.TakeEvents(), Strings(static_cast<std::size_t>(c.events), "value:ID_T"));
    }

    // Holding an arrow steps once.
    bar->SetStep(1);
    bar->SetPosition(10);
    input.mouse.MoveTo(kLeftArrow, 110);
    input.mouse.left = true;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(bar->GetPosition(), 9);
}

TEST_F(TrackBarTest, DraggingPutsTheThumbUnderTheMouse)
{
    bar->SetMax(98); // two pixels a unit
    dialog.TakeEvents();
    struct Step
    {
        int dx;
        bool left;
        int position;
        int events;
    };
    // The thumb's middle goes under the mouse: 20 for the arrow, 6 for half the thumb.
    const Step steps[] = {
        {107, false, 0, 0}, // moving over the bar does nothing
        {107, true, 40, 1}, // (107 - 26) / 2 = 40.5
        {108, true, 41, 1}, // dragged
        {108, true, 41, 0}, // held still: no report
        {226, true, 98, 1}, // past the end: the maximum
        {21, true, 0, 1},   // before the start: the minimum
        {150, false, 0, 0}, // let go
        {240, true, 1, 1},  // on the right arrow: a step, not a drag
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.dx);
        input.mouse.MoveTo(100 + s.dx, 110);
        input.mouse.left = s.left;
        Frame();
        EXPECT_EQ(bar->GetPosition(), s.position);
        EXPECT_EQ(dialog.TakeEvents().size(), static_cast<std::size_t>(s.events));
    }
    input.mouse.left = false;
    Frame();
    EXPECT_EQ(bar->GetPosition(), 1);

    bar->SetPosition(49);
    Frame();
    EXPECT_FLOAT_EQ(bar->GetThumbPos(), 100.0f + 20.0f + 98.0f);
    // The thumb shows its hover picture while the mouse is on it.
    input.mouse.MoveTo(222, 110);
    Frame();
    EXPECT_TRUE(bar->IsThumbHovered());
}

TEST_F(TrackBarTest, RangeSettersKeepThePositionInsideAndReportChanges)
{
    bar->SetPosition(60);
    dialog.TakeEvents();
    bar->SetPosition(60);
    EXPECT_TRUE(dialog.TakeEvents().empty());

    bar->SetMin(20);
    bar->SetMax(10); // below the minimum: the minimum, and the position with it
    EXPECT_EQ(bar->GetMax(), 20);
    EXPECT_EQ(bar->GetPosition(), 20);
    bar->SetMin(40); // above the maximum: the maximum
    EXPECT_EQ(bar->GetMin(), 20);
    EXPECT_EQ(dialog.TakeEvents(), Strings(2, "value:ID_T"));

    // An empty range: the thumb rests in the middle and neither dragging nor the arrows move anything.
    bar->SetStep(5);
    EXPECT_EQ(bar->GetStep(), 0);
    Frame();
    EXPECT_FLOAT_EQ(bar->GetThumbPos(), 100.0f + 20.0f + 196.0f * 0.5f - 6.0f);
    dialog.TakeEvents();
    ClickAt(dialog, 200, 110);
    Click(kRightArrow, 110);
    Click(kLeftArrow, 110);
    EXPECT_EQ(bar->GetPosition(), 20);
    EXPECT_TRUE(dialog.TakeEvents().empty());
}

TEST_F(DialogTest, TrackBarCaptionNamesThePositionWhileThereIsOne)
{
    ASSERT_TRUE(Load(kCaptioned));
    CMenuTrackBar* bar = dialog.GetControl<CMenuTrackBar>("ID_T");
    dialog.OpenNow();
    Frame();
    EXPECT_EQ(bar->GetCaption().GetText(), "Slide: slow");
    bar->SetPosition(1);
    Frame();
    EXPECT_EQ(bar->GetCaption().GetText(), "Slide: normal");
    bar->SetPosition(5); // beyond the captions: the last one shown stays
    Frame();
    EXPECT_EQ(bar->GetCaption().GetText(), "Slide: normal");
}

TEST(TrackBarKindsTest, BadKindsAreReportedAndTheBarStillHoldsItsValue)
{
    ControlsFileFixture file(R"(<Controls><TrackBars>
      <TrackBar texture="Textures\Missing.png"><Back tex_rect="0 0 8 6" width="0" height="6"/></TrackBar>
    </TrackBars></Controls>)");
    LogWatch log;
    CMenuTrackBar bar(nullptr, nullptr);
    bar.InitRect(FloatRect(0, 0, 200, 20), 3);
    EXPECT_TRUE(log.Saw("Verify {(size_t)tb_kind < _trackbar_kinds.size()} failed"));
    EXPECT_TRUE(log.Saw("Error: trackbar back has invalid dimensions."));
    EXPECT_TRUE(bar.GetBack().IsEmpty());
    bar.SetPosition(42);
    EXPECT_EQ(bar.GetPosition(), 42);
}
