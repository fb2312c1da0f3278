/*
 * Drives the menu controls through the DialogTest fixture one frame at a time and checks what each
 * control reports after every tick. Each test loads a dialog from XML text and opens it. It then
 * sets the fixture's fake mouse and keyboard and calls Frame. It compares the events drained by
 * TakeEvents, the control's state and the sounds drained by sounds.Take against a table row, and
 * SCOPED_TRACE names the failing row. Because both queues are drained on each read, a row sees
 * only what its own frame produced. A second fixture loads the demo dialog and samples drawn
 * pixels.
 */
#include "Gui/gui_controls.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_progress.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"
#include "Support/manual_clock.h"

namespace
{

using Strings = std::vector<std::string>;

// One skinned button at 100,100 sized 116 x 40, so the point 150,120 lies inside it and 50,50
// outside; the two glyphs differ only in tex_rect, which lets the tests tell the pressed picture
// from the normal one.
const char* const kButton = R"(<Dialog>
  <Control type="BUTTON" id="ID_OK" left="100" top="100" width="116" height="40">
    <Caption label="sDemoMore"/>
    <Glyph dis_x="3" dis_y="3"><graphics texture="Textures\Interface\Controls.png" width="110" height="34" tex_rect="152 0 168 32"/></Glyph>
    <GlyphPressed><graphics texture="Textures\Interface\Controls.png" width="110" height="34" tex_rect="200 0 216 32"/></GlyphPressed>
    <Sound button_down="int_click"/>
  </Control>
</Dialog>)";

} // namespace

TEST_F(DialogTest, ButtonHoversPressesAndClicksTickByTick)
{
    ASSERT_TRUE(Load(kButton));
    CMenuButton* button = dialog.GetControl<CMenuButton>("ID_OK");
    EXPECT_TRUE(button->HasSkin());
    // The mouse starts outside before the dialog opens, so the first frame raises no enter event
    // and the button rests in bsNormal.
    input.mouse.MoveTo(50, 50);
    dialog.OpenNow();
    Frame();
    EXPECT_TRUE(dialog.TakeEvents().empty());
    EXPECT_EQ(button->GetState(), bsNormal);

    // One row per frame: where the mouse is, whether the left button and Enter are held, and the
    // events, state and sounds that frame must produce.
    struct Step
    {
        const char* what;
        int x, y;
        bool left;
        bool enter;
        Strings events;
        EButtonState state;
        Strings sounds;
    };
    // Rows run in order and each depends on the state the one before left. The press carried off
    // in the sixth row is dropped, so letting go outside raises no click. Enter held while the
    // mouse comes back presses the button as it enters, giving two events and two sounds in a
    // single frame.
    const Step steps[] = {
        {"mouse comes over", 150, 120, false, false, {"enter:ID_OK"}, bsHover, {"PlaySample btn_enter"}},
        {"left button down", 150, 120, true, false, {"press:ID_OK"}, bsPressed, {"PlaySample int_click"}},
        {"held", 150, 120, true, false, {}, bsPressed, {}},
        {"let go", 150, 120, false, false, {"release:ID_OK", "click:ID_OK"}, bsHover, {}},
        {"down again", 150, 120, true, false, {"press:ID_OK"}, bsPressed, {"PlaySample int_click"}},
        {"carried off: the press is dropped", 50, 50, true, false, {"leave:ID_OK"}, bsNormal, {}},
        {"let go outside", 50, 50, false, false, {}, bsNormal, {}},
        {"Enter away from the button", 50, 50, false, true, {}, bsNormal, {}},
        {"back over, Enter still held",
         150,
         120,
         false,
         true,
         {"enter:ID_OK", "press:ID_OK"},
         bsPressed,
         {"PlaySample btn_enter", "PlaySample int_click"}},
        {"Enter let go", 150, 120, false, false, {"release:ID_OK", "click:ID_OK"}, bsHover, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        input.mouse.MoveTo(step.x, step.y);
        input.mouse.left = step.left;
        // Enter is inserted or erased each row so the keyboard matches the row's flag whatever the
        // previous row held.
        if (step.enter)
            input.keyboard.down.insert(kcReturn);
        else
            input.keyboard.down.erase(kcReturn);
        Frame();
        EXPECT_EQ(dialog.TakeEvents(), step.events);
        EXPECT_EQ(button->GetState(), step.state);
        EXPECT_EQ(sounds.Take(), step.sounds);
    }
    // The pressed state shows its own glyph, the others the normal one.
    EXPECT_EQ(button->GetCurrentGlyph()->GetTexRect(), FloatRect(152, 0, 168, 32));
    // The loop leaves the button in bsHover; holding the left button for one more frame presses it
    // and switches to the GlyphPressed rectangle.
    input.mouse.left = true;
    Frame();
    EXPECT_EQ(button->GetCurrentGlyph()->GetTexRect(), FloatRect(200, 0, 216, 32));
}

TEST_F(DialogTest, CaptionFadesToItsHoverColourOneStepADraw)
{
    ASSERT_TRUE(Load(kButton));
    CMenuButton* button = dialog.GetControl<CMenuButton>("ID_OK");
    // The label's own colour is where the fade starts from.
    const std::uint32_t normal = text.GetLabel("sDemoMore").color;
    // Without a "Color" element a hovered caption turns white.
    EXPECT_EQ(button->GetCaptionColor(bsHover), 0xFFFFFFFFu);
    // With no Color element, the disabled caption takes this default.
    EXPECT_EQ(button->GetCaptionColor(bsDisabled), 0xFF808080u);
    dialog.OpenNow();
    input.mouse.MoveTo(150, 120);
    // The kind fades in 10 steps: the first draw shows the normal colour, the eleventh the hover colour,
    // the twelfth ends the fade.
    Frame();
    EXPECT_EQ(button->GetCaption().GetDesc().color, normal);
    // After frames two to ten the fade is under way but unfinished, so the low channel is still
    // below 0xFC.
    for (int i = 2; i <= 10; ++i)
        Frame();
    EXPECT_LT(Channel(button->GetCaption().GetDesc().color, 0), 0xFC);
    Frame();
    // The last step lands on the hover colour up to the rounding of the steps; the end of the fade puts
    // it exactly.
    for (int shift : {0, 8, 16, 24})
        EXPECT_GE(Channel(button->GetCaption().GetDesc().color, shift), 0xFE);
    // The fade still counts as running after its last step; only the twelfth frame ends it and
    // writes the exact hover colour.
    EXPECT_TRUE(button->IsFading());
    Frame();
    EXPECT_FALSE(button->IsFading());
    EXPECT_EQ(button->GetCaption().GetDesc().color, 0xFFFFFFFFu);

    // Leaving fades back; disabled half way, the button ends in its disabled colour.
    input.mouse.MoveTo(50, 50);
    // Four frames into the fade back, disabling changes the target colour; the twelve frames that
    // follow let the fade run out and land on the disabled colour.
    for (int i = 0; i < 4; ++i)
        Frame();
    button->SetEnabled(false);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_FALSE(button->IsFading());
    EXPECT_EQ(button->GetCaption().GetDesc().color, 0xFF808080u);
}

TEST_F(DialogTest, AButtonDisabledInItsFileLooksDisabledAndIgnoresInput)
{
    // Disabled in its XML, and with its own disabled caption colour, which replaces the default
    // grey.
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="BUTTON" id="ID_OFF" left="100" top="100" width="116" height="40" enabled="0">
    <Caption label="sDemoLocked"><Color disabled="FF9A9A9A"/></Caption>
    <Glyph dis_x="3" dis_y="3"><graphics texture="Textures\Interface\Controls.png" width="110" height="34" tex_rect="152 0 168 32"/></Glyph>
  </Control>
</Dialog>)"));
    CMenuButton* button = dialog.GetControl<CMenuButton>("ID_OFF");
    EXPECT_EQ(button->GetState(), bsDisabled);
    EXPECT_EQ(button->GetCaption().GetDesc().color, 0xFF9A9A9Au);
    ASSERT_NE(button->GetCurrentGlyph(), nullptr);
    // The disabled glyph draws from a texture whose name carries (gray), a grey copy of the skin.
    EXPECT_NE(button->GetCurrentGlyph()->GetRenderer()->GetTexture()->GetName().find("(gray)"),
              std::string::npos);

    // A full press and release over the disabled button must raise no event.
    dialog.OpenNow();
    input.mouse.MoveTo(150, 120);
    input.mouse.left = true;
    Frame();
    input.mouse.left = false;
    Frame();
    EXPECT_TRUE(dialog.TakeEvents().empty());
    EXPECT_FALSE(button->CanFocus());
    // SetHighlighted reports false when the control cannot take focus.
    EXPECT_FALSE(button->SetHighlighted(true));

    // Enabling while the mouse is already over the button sets bsHover at once, but the enter
    // event waits for the next frame.
    button->SetEnabled(true);
    EXPECT_EQ(button->GetState(), bsHover);
    Frame();
    EXPECT_EQ(dialog.TakeEvents(), Strings{"enter:ID_OFF"});
}

TEST_F(DialogTest, CheckBoxTogglesOnceOnEachRelease)
{
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="CHECK_BOX" id="ID_CHECK" left="10" top="170" width="200" height="24" caption="sDemoSound"/>
</Dialog>)"));
    CMenuCheckBox* box = dialog.GetControl<CMenuCheckBox>("ID_CHECK");
    dialog.OpenNow();
    input.mouse.MoveTo(20, 180);
    // Each row sets the left button and at most one key, then gives the checked state expected
    // after that frame.
    struct Step
    {
        bool left;
        int key;
        bool checked;
    };
    // Mouse: press, hold, release, press, release. Space presses it too; Enter does not.
    const Step steps[] = {{true, 0, false}, {true, 0, false},        {false, 0, true},
                          {true, 0, true},  {false, 0, false},       {false, kcSpace, false},
                          {false, 0, true}, {false, kcReturn, true}, {false, 0, true}};
    // The box flips only on the frame where a press ends. Rows 0 and 1 hold and row 2 releases and
    // checks. Row 4 releases and unchecks. Space goes down in row 5 and up in row 6, which checks.
    // Enter in row 7 changes nothing.
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        input.mouse.left = steps[i].left;
        // The keyboard is cleared every row, so a key set in one row counts as released in the
        // next.
        input.keyboard.down.clear();
        if (steps[i].key)
            input.keyboard.down.insert(steps[i].key);
        Frame();
        EXPECT_EQ(box->IsChecked(), steps[i].checked);
    }
    // Three press, release and click triples, two from the mouse and one from Space; Enter adds
    // none, and the single enter comes from the first frame, with the mouse already over the box.
    EXPECT_EQ(dialog.TakeEvents(),
              (Strings{"enter:ID_CHECK", "press:ID_CHECK", "release:ID_CHECK", "click:ID_CHECK",
                       "press:ID_CHECK", "release:ID_CHECK", "click:ID_CHECK", "press:ID_CHECK",
                       "release:ID_CHECK", "click:ID_CHECK"}));
}

TEST_F(DialogTest, EditBoxTakesTypedLettersUpToItsLimitWhileHighlighted)
{
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="EDIT" id="ID_NAME" left="10" top="10" width="200" height="20" text="sDemoNameEdit" max_text_length="3"/>
  <Control type="EDIT" id="ID_LONG" left="10" top="40" width="200" height="20" text="sDemoNameEdit" max_text_length="200"/>
</Dialog>)"));
    CMenuEdit* edit = dialog.GetControl<CMenuEdit>("ID_NAME");
    dialog.OpenNow();
    // Taps one key with its character, runs a frame, then releases every key so the next tap is a
    // fresh press.
    auto type = [this](int key, char c)
    {
        input.keyboard.Tap(key, c);
        Frame();
        input.keyboard.down.clear();
    };
    type(kcA, 'a');
    EXPECT_EQ(edit->GetText(), ""); // not highlighted: no keys

    // Highlighting is what lets the box take keys; the call reports whether it was granted.
    ASSERT_TRUE(edit->SetHighlighted(true));
    struct Step
    {
        int key;
        char c;
        const char* text;
    };
    // With max_text_length 3, the space is the third character and fills the box, so c is dropped.
    // Tab and the period are refused, and each Backspace removes the last character.
    const Step steps[] = {
        {kcA, 'a', "a"},           {kcB, 'B', "aB"},         {kcPeriod, '.', "aB"}, // a sign is refused
        {kcTab, '\t', "aB"},       {kcSpace, ' ', "aB "},    {kcC, 'c', "aB "},     // the limit of three
        {kcBackspace, '\b', "aB"}, {kcBackspace, '\b', "a"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.text);
        type(step.key, step.c);
        EXPECT_EQ(edit->GetText(), step.text);
    }
    // Only accepted characters raise a char event; refused keys, the character over the limit and
    // Backspace raise none.
    EXPECT_EQ(dialog.TakeEvents(), (Strings{"char a:ID_NAME", "char B:ID_NAME", "char  :ID_NAME"}));

    // The caret blinks: shown in the second half of every half second.
    ManualClock clock(1300);
    ScopedClock useClock(clock);
    EXPECT_EQ(edit->GetShownText(), "a_");
    clock.Set(1100);
    EXPECT_EQ(edit->GetShownText(), "a");

    // An owner that turns Enter into another key keeps the edit box editing; Enter itself ends it.
    dialog.replaceEnter = vkTab;
    type(kcReturn, '\r');
    EXPECT_TRUE(edit->IsHighlighted());
    dialog.replaceEnter = 0;
    type(kcReturn, '\r');
    EXPECT_FALSE(edit->IsHighlighted());
    // Once the box is no longer highlighted, typing leaves the text alone and the caret is not
    // drawn even at a shown time.
    type(kcS, 's');
    EXPECT_EQ(edit->GetText(), "a");
    clock.Set(1300);
    EXPECT_EQ(edit->GetShownText(), "a");

    CMenuEdit* longer = dialog.GetControl<CMenuEdit>("ID_LONG");
    longer->SetHighlighted(true);
    // 120 taps into a box whose file asks for 200 characters stop at 100, so the length is capped
    // below the file's value.
    for (int i = 0; i < 120; ++i)
        type(kcA, 'a');
    EXPECT_EQ(longer->GetText().size(), 100u);
    longer->ClearText();
    EXPECT_EQ(longer->GetText(), "");
}

TEST_F(DialogTest, ImageClicksOnTheReleaseAndForgetsAPressCarriedOff)
{
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="IMAGE" id="ID_IMAGE" left="10" top="80" width="48" height="48">
    <graphics texture="Textures\Interface\Controls.png" tex_rect="64 176 112 224"/>
  </Control>
</Dialog>)"));
    CMenuImage* image = dialog.GetControl<CMenuImage>("ID_IMAGE");
    // The sprite rectangle is the control's left and top plus its size: 10 + 48 = 58 and 80 + 48 =
    // 128.
    EXPECT_EQ(image->GetSprite().GetRect(), FloatRect(10, 80, 58, 128));
    dialog.OpenNow();
    struct Step
    {
        int x;
        bool left;
        Strings events;
    };
    // An image raises no press event, only release and click. A press carried off to x 200 leaves
    // without a click, and releasing outside and then coming back gives only a new enter.
    const Step steps[] = {{30, false, {"enter:ID_IMAGE"}},
                          {30, true, {}},
                          {30, false, {"release:ID_IMAGE", "click:ID_IMAGE"}},
                          {30, true, {}},
                          {200, true, {"leave:ID_IMAGE"}},
                          {200, false, {}},
                          {30, false, {"enter:ID_IMAGE"}}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        input.mouse.MoveTo(steps[i].x, 100);
        input.mouse.left = steps[i].left;
        Frame();
        EXPECT_EQ(dialog.TakeEvents(), steps[i].events);
    }

    // The grey copy is made once and kept while the image is enabled again.
    EXPECT_EQ(image->GetDisabledLook(), nullptr);
    // Disabling is what builds the grey sprite.
    image->SetEnabled(false);
    const CSprite* grey = image->GetDisabledLook();
    ASSERT_NE(grey, nullptr);
    image->SetEnabled(true);
    EXPECT_EQ(image->GetDisabledLook(), grey);
}

TEST_F(DialogTest, AnImageHiddenInItsFileIsNotDrawnUntilShown)
{
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="IMAGE" id="ID_IMAGE" left="10" top="80" width="48" height="48" visible="0">
    <graphics texture="Textures\Interface\Controls.png" tex_rect="64 176 112 224"/>
  </Control>
</Dialog>)"));
    CMenuImage* image = dialog.GetControl<CMenuImage>("ID_IMAGE");
    // visible="0" reaches both the control and its sprite, and SetVisible passes the change on to
    // the sprite.
    EXPECT_FALSE(image->IsVisible());
    EXPECT_FALSE(image->GetSprite().IsVisible());
    image->SetVisible(true);
    EXPECT_TRUE(image->GetSprite().IsVisible());
}

TEST_F(DialogTest, ProgressBarFollowsItsValueWithColourAndTopBar)
{
    ASSERT_TRUE(Load(R"(<Dialog>
  <Control type="PROGRESS_BAR" id="ID_BAR" left="10" top="200" width="208" height="22" kind="0" pos="30"/>
</Dialog>)"));
    CMenuProgressBar* bar = dialog.GetControl<CMenuProgressBar>("ID_BAR");
    // The kind's colour stages: up to 25 % red, up to 60 % yellow, then green; the spark rides in between.
    struct Case
    {
        int pos;
        size_t cells;
        std::uint32_t color;
        bool topBar;
    };
    // The position is taken in a 0 to 100 range. 150 is clamped to 100, where the spark is hidden,
    // as it is at 0. 25 is still red and 26 already yellow, so each stage includes its upper
    // bound.
    const Case cases[] = {{30, 1, 0xFFF0C040, true},  {0, 0, 0xFFE0503C, false}, {10, 1, 0xFFE0503C, true},
                          {25, 1, 0xFFE0503C, true},  {26, 1, 0xFFF0C040, true}, {61, 1, 0xFF64D25A, true},
                          {150, 1, 0xFF64D25A, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pos);
        bar->SetPosition(c.pos);
        bar->Refresh();
        EXPECT_EQ(bar->GetCells().size(), c.cells);
        EXPECT_EQ(bar->GetColor(), c.color);
        EXPECT_EQ(bar->IsTopBarShown(), c.topBar);
    }
    EXPECT_EQ(bar->GetPosition(), 100);
    // Full: the cell spans the whole picture from its left edge.
    EXPECT_EQ(bar->GetCells()[0]->GetRect(), FloatRect(14, 204, 214, 218));

    // The spark took the size of 30 % (the first stage, 16 x 16) when it first showed, and keeps it.
    EXPECT_EQ(bar->GetTopBar()->GetWidth(), 16.0f);
    bar->SetPosition(50);
    bar->Refresh();
    // At 50 % the cell's right edge is 14 + 200 * 0.5 = 114.
    EXPECT_EQ(bar->GetCells()[0]->GetRect(), FloatRect(14, 204, 114, 218));
    // The 16 x 16 spark is centred on the fill's end, 114, and on the bar's middle, (204 + 218) /
    // 2 = 211.
    EXPECT_EQ(bar->GetTopBar()->GetRect(), FloatRect(106, 203, 122, 219));

    // Too little to show a cell: the spark sits where the bar starts to fill.
    bar->SetRange(0, 1000);
    bar->SetPosition(1);
    bar->Refresh();
    EXPECT_TRUE(bar->GetCells().empty());
    EXPECT_EQ(bar->GetTopBar()->GetRect(), FloatRect(6, 203, 22, 219));

    // An empty range shows an empty bar and never divides by zero.
    LogWatch watch;
    bar->SetRange(40, 40);
    bar->Refresh();
    EXPECT_EQ(bar->GetPosition(), 40);
    EXPECT_EQ(bar->GetPercent(), 0.0f);
    EXPECT_TRUE(bar->GetCells().empty());
    // The bad range is reported through the Verify log line rather than thrown.
    EXPECT_TRUE(watch.Saw("Verify {_min_pos < _max_pos} failed"));
}

TEST_F(DialogTest, AProgressBarOfAKindThatDoesNotExistFailsTheDialog)
{
    // Kinds 9 and -1 both fall outside the kinds the bar knows, so Load throws after logging.
    LogWatch watch;
    EXPECT_THROW(Load(R"(<Dialog><Control type="PROGRESS_BAR" id="ID_BAR" kind="9"/></Dialog>)"),
                 std::runtime_error);
    EXPECT_TRUE(watch.Saw("Invalid progressbar kind!"));
    EXPECT_THROW(Load(R"(<Dialog><Control type="PROGRESS_BAR" id="ID_BAR" kind="-1"/></Dialog>)"),
                 std::runtime_error);
}

TEST_F(DialogTest, ButtonOfAKindThatDoesNotExistTakesTheFirst)
{
    // Unlike the progress bar, an unknown button kind is logged and replaced by kind 0, which
    // still gets a skin.
    LogWatch watch;
    ASSERT_TRUE(
        Load(R"(<Dialog><Control type="BUTTON" id="ID_OK" width="116" height="40" kind="7"/></Dialog>)"));
    EXPECT_TRUE(watch.Saw("Error: invalid button kind: 7!"));
    EXPECT_EQ(dialog.GetControl<CMenuButton>("ID_OK")->GetKind(), 0);
    EXPECT_TRUE(dialog.GetControl<CMenuButton>("ID_OK")->HasSkin());
}

// --- The demonstration dialog, drawn
// ------------------------------------------------------------------------

namespace
{

// Loads the demo dialog, parks the mouse at 0,0 so no control is hovered, and opens it at once so
// the first Frame draws it fully.
class RenderDemoDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadDemo(dialog));
        input.mouse.MoveTo(0, 0);
        dialog.OpenNow();
    }
};

} // namespace

TEST_F(RenderDemoDialog, EveryControlShowsItsPicture)
{
    LogWatch watch;
    Frame();
    // The first frame must log no problem at all.
    EXPECT_EQ(watch.Problems(), Strings());
    ExpectRgbNear(Pixel(141, 303), 0x74, 0x90, 0xBE, 24); // "Less": the blue face, lighter at the top
    std::uint32_t locked = Pixel(141, 374);               // "Locked", disabled in the file: grey
    // Grey is judged by the channels at shifts 16 and 0 lying within 8 of each other.
    EXPECT_NEAR(Channel(locked, 16), Channel(locked, 0), 8);
    std::uint32_t fill = Pixel(470, 160); // the bar at 60 %: yellow
    EXPECT_GT(Channel(fill, 16), 150);
    EXPECT_LT(Channel(fill, 0), 90);
    std::uint32_t gem = Pixel(160, 425); // the gem: violet
    EXPECT_GT(Channel(gem, 0), Channel(gem, 8) + 40);
    EXPECT_GT(Channel(Pixel(532, 246), 16), 150); // the third star of five at 60 % is lit
    EXPECT_EQ(Pixel(560, 246), 0xFF000000u);      // the fourth is not

    // Hover shows the lighter face; a hidden bar draws nothing, not even its frame.
    input.mouse.MoveTo(180, 320);
    // Moving to 180,320 hovers the "Less" button at 141,303; the bar is hidden in the same frame.
    dialog.GetControl("ID_BAR")->SetVisible(false);
    Frame();
    EXPECT_GT(Channel(Pixel(141, 303), 0), 0xD0);
    // Both a point inside the fill and a point on the frame must stay black.
    EXPECT_EQ(Pixel(470, 160), 0xFF000000u);
    EXPECT_EQ(Pixel(461, 151), 0xFF000000u);
}

TEST_F(DialogTest, SimpleButtonShowsOnePictureForEachState)
{
    CSimpleButton button(&dialog, &dialog);
    // Init takes the screen rectangle, the texture, then one texture rectangle per state: normal,
    // hover, pressed and disabled.
    button.Init(FloatRect(10, 10, 42, 42), "Textures\\Interface\\Controls.png", FloatRect(224, 0, 256, 32),
                FloatRect(264, 0, 296, 32), FloatRect(304, 0, 336, 32), FloatRect(344, 0, 368, 24));
    EXPECT_EQ(button.GetCurrentSprite()->GetTexRect(), FloatRect(224, 0, 256, 32));
    EXPECT_EQ(button.GetCurrentSprite()->GetRect(), FloatRect(10, 10, 42, 42));
    input.mouse.MoveTo(20, 20);
    // UpdateIfActive ticks the button on its own, outside any dialog frame.
    button.UpdateIfActive();
    EXPECT_EQ(button.GetState(), bsHover);
    EXPECT_EQ(button.GetCurrentSprite()->GetTexRect(), FloatRect(264, 0, 296, 32));
    input.mouse.left = true;
    button.UpdateIfActive();
    EXPECT_EQ(button.GetCurrentSprite()->GetTexRect(), FloatRect(304, 0, 336, 32));
    input.mouse.left = false;
    button.UpdateIfActive();
    // The button was given no id, so each event ends with an empty one.
    EXPECT_EQ(dialog.TakeEvents(), (Strings{"enter:", "press:", "release:", "click:"}));
    // Only the picture of the state is in the button's batch.
    EXPECT_EQ(button.GetCurrentSprite()->GetRenderer()->GetSpriteCount(), 1u);

    button.SetEnabled(false);
    EXPECT_EQ(button.GetCurrentSprite()->GetTexRect(), FloatRect(344, 0, 368, 24));
    // Enabling restores bsHover because the mouse still lies inside the button.
    button.SetEnabled(true);
    EXPECT_EQ(button.GetState(), bsHover);
    button.SetPos(100, 50);
    input.mouse.warps.clear();
    // Highlighting warps the mouse to the button's centre: moved to 100,50 and 32 x 32, that is
    // 116,66.
    EXPECT_TRUE(button.SetHighlighted(true));
    EXPECT_EQ(input.mouse.warps, (std::vector<std::pair<int, int>>{{116, 66}}));
    EXPECT_EQ(button.GetCurrentSprite()->GetRect(), FloatRect(100, 50, 132, 82));
}
