/*
 * Checks the dialog itself: building controls from XML, finding and removing them, and the order
 * of work inside one tick. It also checks when controls take input, how arrow keys move the focus,
 * and what happens when a click handler changes the control list mid-tick. Load builds from text,
 * Frame runs a tick, and TakeHooks and TakeEvents drain the recorded hook names and control
 * events. dialog.react runs test code inside a control's handler.
 */
#include "Gui/gui_dialog.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_progress.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"

namespace
{

using Strings = std::vector<std::string>;

// Nine elements yield seven controls: the one without a type and the lower-case type are skipped,
// and ID_LABEL appears twice.
const char* const kEveryType = R"(<Dialog>
  <Control type="BUTTON" id="ID_OK" left="100" top="100" width="116" height="40"><Caption label="sDemoMore"/></Control>
  <Control type="LABEL" id="ID_LABEL" left="10" top="60" caption="sDemoValue"/>
  <Control type="IMAGE" id="ID_IMAGE" left="10" top="80" width="48" height="48">
    <graphics texture="Textures\Interface\Controls.png" tex_rect="64 176 112 224"/>
  </Control>
  <Control type="EDIT" id="ID_EDIT" left="10" top="140" width="200" height="20" text="sDemoNameEdit"/>
  <Control type="CHECK_BOX" id="ID_CHECK" left="10" top="170" width="200" height="24" caption="sDemoSound"/>
  <Control type="PROGRESS_BAR" id="ID_BAR" left="10" top="200" width="208" height="22" pos="30"/>
  <Control id="ID_NOTHING"/>
  <Control type="button" id="ID_LOWER"/>
  <Control type="LABEL" id="ID_LABEL" left="300" top="60" caption="sDemoValue"/>
</Dialog>)";

} // namespace

TEST_F(DialogTest, BuildsEveryControlTypeFromItsElement)
{
    LogWatch watch;
    ASSERT_TRUE(Load(kEveryType));
    EXPECT_EQ(dialog.GetControls().size(), 7u);
    EXPECT_EQ(dialog.GetFlags(), 0);
    EXPECT_TRUE(watch.Saw("Error: unknown control type 'button'"));

    EXPECT_EQ(dialog.GetControl<CMenuButton>("ID_OK")->GetWidth(), 116.0f);
    EXPECT_NE(dialog.GetControl<CMenuImage>("ID_IMAGE"), nullptr);
    EXPECT_NE(dialog.GetControl<CMenuEdit>("ID_EDIT"), nullptr);
    EXPECT_NE(dialog.GetControl<CMenuCheckBox>("ID_CHECK"), nullptr);
    EXPECT_EQ(dialog.GetControl<CMenuProgressBar>("ID_BAR")->GetPosition(), 30);
    // A repeated id finds the first control, while both are kept and drawn.
    EXPECT_EQ(dialog.GetControl<CMenuLabel>("ID_LABEL")->GetX(), 10.0f);
    EXPECT_EQ(dialog.GetControls().back()->GetX(), 300.0f);
    // FindControl returns null for a missing id or a wrong type, where GetControl throws.
    EXPECT_EQ(dialog.FindControl<CMenuImage>("ID_OK"), nullptr);
    EXPECT_EQ(dialog.FindControl("ID_NOTHING"), nullptr);

    // GetControl logs the reason before throwing, and the log names the id.
    EXPECT_THROW_TEXT(dialog.GetControl("ID_NOTHING"), std::runtime_error, "Control not found");
    EXPECT_TRUE(watch.Saw("Error: control 'ID_NOTHING' not found in dialog!"));
    EXPECT_THROW_TEXT(dialog.GetControl<CMenuImage>("ID_OK"), std::runtime_error, "Bad control cast");
    EXPECT_TRUE(watch.Saw("Error: control 'ID_OK' has different type!"));

    FloatPoint lt, rb;
    // lt is 10,60 from the first label. rb's x is 300, the second label's left, which adds no
    // width. rb's y is 222, the bar's 200 + 22.
    ASSERT_TRUE(dialog.GetControlsBounds(lt, rb));
    EXPECT_EQ(lt, FloatPoint(10, 60));
    EXPECT_EQ(rb, FloatPoint(300, 222)); // the second label has no size

    // Removing the second of two controls with one id leaves the first one found.
    EXPECT_TRUE(dialog.RemoveControl(dialog.GetControls().back().get()));
    EXPECT_EQ(dialog.GetControl<CMenuLabel>("ID_LABEL")->GetX(), 10.0f);
    EXPECT_TRUE(dialog.RemoveControl("ID_LABEL"));
    EXPECT_EQ(dialog.FindControl("ID_LABEL"), nullptr);
    // A second removal by the same id finds nothing and reports false.
    EXPECT_FALSE(dialog.RemoveControl("ID_LABEL"));
    EXPECT_EQ(dialog.GetControls().size(), 5u);
    dialog.ClearControls();
    // With no controls the bounds call fails and leaves lt at 0,0.
    EXPECT_FALSE(dialog.GetControlsBounds(lt, rb));
    EXPECT_EQ(lt, FloatPoint(0, 0));
    // An empty node does not load.
    EXPECT_FALSE(dialog.Load(CXMLNode()));
}

TEST_F(DialogTest, TickRunsInputUpdateTransitionAndDrawingInOrder)
{
    ASSERT_TRUE(Load("<Dialog/>"));
    // Hidden, a tick returns false and runs no hook.
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(dialog.TakeHooks().empty());

    // Shown with its transition: opening for one tick, no input yet.
    dialog.Show();
    EXPECT_TRUE(dialog.HasFlags(dfOpening));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(dialog.TakeHooks(),
              (Strings{"show", "update", "transition", "overlay", "end draw", "post tick"}));
    EXPECT_TRUE(dialog.IsShown());
    dialog.EnableInput(true);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(dialog.TakeHooks(),
              (Strings{"input", "update", "transition", "overlay", "end draw", "post tick"}));

    // Closing ends in the tick's transition: nothing more is drawn, the tick still counts.
    dialog.Hide();
    EXPECT_TRUE(Frame());
    // The closing tick skips overlay and end draw but still returns true.
    EXPECT_EQ(dialog.TakeHooks(), (Strings{"hide", "update", "transition", "post tick"}));
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_FALSE(Frame());

    // Hide does nothing to an opening dialog, HideNow hides it; Show turns a closing dialog round.
    dialog.Show();
    dialog.Hide();
    EXPECT_TRUE(dialog.HasFlags(dfOpening));
    dialog.HideNow();
    EXPECT_FALSE(dialog.IsVisible());
    dialog.ShowNow();
    dialog.Hide();
    dialog.Show();
    EXPECT_TRUE(dialog.HasFlags(dfOpening));
    EXPECT_FALSE(dialog.HasFlags(dfClosing));
    // Hide on the opening dialog recorded nothing; each call that changed state left one hook.
    EXPECT_EQ(dialog.TakeHooks(), (Strings{"show", "hide now", "show now", "hide", "show"}));

    // Open clears the result; the owner reads and clears it after a tick.
    dialog.SetResult(3);
    dialog.OpenNow();
    EXPECT_EQ(dialog.GetResult(), 0);
    EXPECT_TRUE(dialog.HasFlags(dfInput));
}

TEST_F(DialogTest, ControlsTakeInputOnlyWhileShownWithInput)
{
    ASSERT_TRUE(Load(kEveryType));
    // The mouse waits over ID_OK before the dialog shows.
    input.mouse.MoveTo(150, 120);
    dialog.Show();
    // While the dialog is opening, the mouse counts as over no control.
    EXPECT_FALSE(dialog.IsMouseOverControl()); // opening
    Frame();
    EXPECT_TRUE(dialog.TakeEvents().empty()); // shown, but without input
    EXPECT_TRUE(dialog.IsMouseOverControl());
    dialog.EnableInput(true);
    Frame();
    EXPECT_EQ(dialog.TakeEvents(), Strings{"enter:ID_OK"});
}

TEST_F(DialogTest, ArrowKeysStepTheFocusRoundAndRoundAndBringTheMouseAlong)
{
    // ID_B is disabled and the label takes no focus, so only ID_A and ID_C share the round.
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="BUTTON" id="ID_A" left="100" top="100" width="116" height="40"/>
  <Control type="LABEL" id="ID_LABEL" left="10" top="60" caption="sDemoValue"/>
  <Control type="BUTTON" id="ID_B" left="100" top="200" width="116" height="40" enabled="0"/>
  <Control type="BUTTON" id="ID_C" left="300" top="100" width="116" height="40"/>
</Dialog>)"));
    dialog.OpenNow();
    CMenuButton* a = dialog.GetControl<CMenuButton>("ID_A");
    CMenuButton* c = dialog.GetControl<CMenuButton>("ID_C");
    // Centres are left plus half of 116 and top plus half of 40: 158,120 and 358,120.
    const std::pair<int, int> centreA{158, 120}, centreC{358, 120};

    struct Step
    {
        int key;
        CMenuButton* focused;
        std::pair<int, int> mouse;
    };
    // Two whole rounds down and one step back up: every step marks one button and brings the mouse onto it.
    const Step steps[] = {{vkDown, a, centreA},
                          {vkDown, c, centreC},
                          {vkDown, a, centreA},
                          {vkDown, c, centreC},
                          {vkUp, a, centreA}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.focused->GetId());
        // Moving the mouse away and clearing the warps each step makes the single recorded warp
        // the one OnKeyDown made.
        input.mouse.MoveTo(5, 5);
        input.mouse.warps.clear();
        dialog.OnKeyDown(step.key);
        EXPECT_EQ(input.mouse.warps, (std::vector<std::pair<int, int>>{step.mouse}));
        EXPECT_TRUE(step.focused->IsHighlighted());
        EXPECT_FALSE((step.focused == a ? c : a)->IsHighlighted());
        // After a frame the focused button is in bsHover.
        Frame();
        EXPECT_EQ(step.focused->GetState(), bsHover);
    }
    EXPECT_FALSE(dialog.GetControl("ID_B")->IsHighlighted());

    // Nothing to focus: no step, no mouse move.
    a->SetEnabled(false);
    c->SetVisible(false);
    input.mouse.warps.clear();
    // With A disabled and C hidden nothing can take focus, so MoveFocus reports false and warps
    // nothing.
    EXPECT_FALSE(dialog.MoveFocus(1));
    EXPECT_TRUE(input.mouse.warps.empty());
}

namespace
{

// Four buttons on one spot: a click there reaches each of them in list order.
const char* const kStackedButtons = R"(<Dialog>
  <Control type="BUTTON" id="ID_A" left="100" top="100" width="116" height="40"/>
  <Control type="BUTTON" id="ID_B" left="100" top="100" width="116" height="40"/>
  <Control type="BUTTON" id="ID_C" left="100" top="100" width="116" height="40"/>
  <Control type="BUTTON" id="ID_D" left="100" top="100" width="116" height="40"/>
</Dialog>)";

// A control built in code that counts the ticks it takes part in.
class CountingControl : public CBaseControl
{
public:
    explicit CountingControl(CBaseDialog& dialog) : CBaseControl(&dialog, &dialog)
    {
        // The rectangle at 0,0 to 10,10 lies away from the stacked buttons, so clicks at 150,120
        // miss this control.
        InitRect(FloatRect(0, 0, 10, 10));
    }
    void Update() override { ++updates; }
    void Draw() override { ++draws; }

    int updates = 0;
    int draws = 0;
};

Strings Clicks(const Strings& events)
{
    Strings clicks;
    for (const std::string& e : events)
        if (e.rfind("click:", 0) == 0)
            clicks.push_back(e);
    return clicks;
}

} // namespace

TEST_F(DialogTest, AClickHandlerRemovesControlsWithoutRobbingTheOthersOfTheirInput)
{
    struct Case
    {
        const char* removed; // by B's click handler
        Strings clicks;
        Strings left;
    };
    // Removing B itself, or A, whose turn has passed, still lets C and D click; removing C before
    // its turn drops its click and keeps D's.
    const Case cases[] = {
        {"ID_B", {"click:ID_A", "click:ID_B", "click:ID_C", "click:ID_D"}, {"ID_A", "ID_C", "ID_D"}},
        {"ID_A", {"click:ID_A", "click:ID_B", "click:ID_C", "click:ID_D"}, {"ID_B", "ID_C", "ID_D"}},
        {"ID_C", {"click:ID_A", "click:ID_B", "click:ID_D"}, {"ID_A", "ID_B", "ID_D"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.removed);
        // Each case starts from an empty list and a fresh set of four buttons.
        dialog.ClearControls();
        ASSERT_TRUE(Load(kStackedButtons));
        dialog.OpenNow();
        dialog.react = [this, &c](const std::string& what, CBaseControl* control)
        {
            if (what == "click" && control->GetId() == "ID_B")
            {
                EXPECT_TRUE(dialog.RemoveControl(c.removed));
            }
        };
        ClickAt(dialog, 150, 120);
        // The handler captures c by reference, so it is dropped before the case ends.
        dialog.react = nullptr;
        EXPECT_EQ(Clicks(dialog.TakeEvents()), c.clicks);
        EXPECT_EQ(dialog.FindControl(c.removed), nullptr);
        Strings left;
        for (const auto& control : dialog.GetControls())
            left.push_back(control->GetId());
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(DialogTest, ControlsAddedOrReloadedByAHandlerTakePartFromTheNextTick)
{
    ASSERT_TRUE(Load(kStackedButtons));
    dialog.OpenNow();
    auto added = std::make_shared<CountingControl>(dialog);
    dialog.react = [this, &added](const std::string& what, CBaseControl* control)
    {
        if (what == "click" && control->GetId() == "ID_A")
        {
            EXPECT_TRUE(dialog.AddControl(added));
            EXPECT_FALSE(dialog.AddControl(added)) << "held once";
        }
    };
    ClickAt(dialog, 150, 120);
    // A control added during a tick plays no part in that tick.
    EXPECT_EQ(added->updates, 0);
    EXPECT_EQ(added->draws, 0);
    ASSERT_EQ(dialog.GetControls().size(), 5u);
    // AddControl appends at the end of the list.
    EXPECT_EQ(dialog.GetControls().back(), added);
    Frame();
    EXPECT_EQ(added->updates, 1);
    EXPECT_EQ(added->draws, 1);

    // A handler that reloads the dialog: the old controls go at once, the new ones come with the next tick.
    LogWatch watch;
    dialog.react = [this](const std::string& what, CBaseControl* control)
    {
        if (what == "click" && control->GetId() == "ID_B")
        {
            dialog.ClearControls();
            EXPECT_TRUE(Load(
                R"(<Dialog><Control type="BUTTON" id="ID_NEW" left="100" top="100" width="116" height="40"/></Dialog>)"));
            dialog.OpenNow();
        }
    };
    dialog.TakeEvents();
    ClickAt(dialog, 150, 120);
    dialog.react = nullptr;
    // The reload inside B's handler means C and D never see the click.
    EXPECT_EQ(Clicks(dialog.TakeEvents()), (Strings{"click:ID_A", "click:ID_B"}));
    // The counting control ran in one more tick before the reload removed it.
    EXPECT_EQ(added->updates, 2) << "gone from the tick of the reload on";
    EXPECT_TRUE(watch.Problems().empty());
    ASSERT_EQ(dialog.GetControls().size(), 1u);
    EXPECT_EQ(dialog.GetControls().front()->GetId(), "ID_NEW");
    // The loaded control answers clicks from the following tick.
    ClickAt(dialog, 150, 120);
    EXPECT_EQ(Clicks(dialog.TakeEvents()), Strings{"click:ID_NEW"});
}
