/*
 * Tests the list box control built from a dialog description. It covers selection and the
 * scrolling that follows it, refused indices with their log lines and exceptions, mouse clicks,
 * drags and the wheel, the scroll bar driving the selection, a missing row height, item texts and
 * marks, and a list kind that fails to build. ListBoxTest loads a three-row list at (100, 100) and
 * opens the dialog. Fill adds items and then drains the event queue, so later TakeEvents calls see
 * only what a test causes. Shown lists the visible items, derived from the first row and the row
 * count.
 */
#include "Gui/gui_listbox.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/gui_trackbar.h"
#include "Support/controls_fixture.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"

namespace
{

using Strings = std::vector<std::string>;

// The game's list box kind: a scroll bar 20 wide on the left (text from 30 pixels in), rows 4 pixels down
// from the top. Three rows of 30.
const char* const kList = R"(<Dialog>
  <Control type="LISTBOX" id="ID_L" left="100" top="100" width="240" height="90" item_height="30"/>
</Dialog>)";

class ListBoxTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // ASSERT inside SetUp ends the test if loading fails, so no test body runs with a null
        // list.
        ASSERT_TRUE(Load(kList));
        list = dialog.GetControl<CMenuListBox>("ID_L");
        // Parks the mouse at the origin, outside the list's 100..340 by 100..190 area, so no row
        // is under it when the dialog opens.
        input.mouse.MoveTo(0, 0);
        dialog.OpenNow();
    }

    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->AddItem("Item " + std::to_string(i));
        // Drains whatever events filling raised, so each test's later event checks count only its
        // own.
        dialog.TakeEvents();
    }

    // The items of the rows shown.
    std::vector<int> Shown() const
    {
        std::vector<int> rows;
        // Assumes the shown rows are consecutive from the first row: with first row 5 and 3 rows
        // this gives {5, 6, 7}.
        for (int i = 0; i < list->GetRows(); ++i)
            rows.push_back(list->GetFirstRow() + i);
        return rows;
    }

    CMenuListBox* list = nullptr;
};

} // namespace

TEST_F(ListBoxTest, SelectionScrollsTheRowsIntoSightAndMovesTheScrollBar)
{
    Fill(10);
    // A list 90 high with rows of 30 shows 3 rows.
    EXPECT_EQ(list->GetRows(), 3);
    CMenuTrackBar* scroll = list->GetScrollBar();
    ASSERT_NE(scroll, nullptr);
    // Ten items give a scroll range of 0..9, one position per item.
    EXPECT_EQ(scroll->GetMax(), 9);
    struct Case
    {
        int select;
        std::vector<int> shown;
    };
    // Cases run in order, each starting from the previous view. Selecting 5 from the top puts it
    // first. Selecting 9 stops at the end, so 7..9 show. Going back to 6 scrolls up until 6 is
    // first. Selecting 7, already visible, leaves the view alone.
    for (Case c : {Case{5, {5, 6, 7}}, Case{9, {7, 8, 9}}, Case{6, {6, 7, 8}}, Case{7, {6, 7, 8}}})
    {
        SCOPED_TRACE(c.select);
        list->SelectItem(c.select);
        EXPECT_EQ(list->GetSelected(), c.select);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(scroll->GetPosition(), c.select);
    }
    // The owner hears of the selection, and again when the scroll bar follows it.
    dialog.TakeEvents();
    list->SelectItem(2);
    EXPECT_EQ(dialog.TakeEvents(), (Strings{"select 2:ID_L", "select 2:ID_L"}));
    list->SelectItem(2);
    // Selecting 2 again still reports once, but the scroll bar already stands at 2, so no second
    // event follows.
    EXPECT_EQ(dialog.TakeEvents(), Strings{"select 2:ID_L"});

    // The selector band lies behind the selected row.
    const FloatRect& band = list->GetSelector().GetScreenRect(0);
    // Row index 0, because selecting 2 scrolled it to the top of the view: 100 + 4 - 2 = 102.
    EXPECT_FLOAT_EQ(band.top, 100.0f + 4.0f + 0.0f * 30.0f - 2.0f);
    // The text offset of 30 plus 4, minus 5: 100 + 30 + 4 - 5 = 129.
    EXPECT_FLOAT_EQ(band.left, 100.0f + 30.0f + 4.0f - 5.0f);
}

TEST_F(ListBoxTest, AShortListNeverScrolls)
{
    Fill(2);
    // Two items fill only two of the three rows, so there is nothing to scroll.
    EXPECT_EQ(list->GetRows(), 2);
    list->SelectItem(1);
    EXPECT_EQ(list->GetFirstRow(), 0);
    list->SelectItem(0);
    EXPECT_EQ(list->GetFirstRow(), 0);
}

TEST_F(ListBoxTest, IndicesOutsideTheListAreRefused)
{
    Fill(10);
    list->SelectItem(4);
    dialog.TakeEvents();
    LogWatch log;
    // 10 is one past the last index and -1 is one before the first; both must leave the selection
    // at 4 and raise no event.
    for (int bad : {10, -1})
    {
        SCOPED_TRACE(bad);
        list->SelectItem(bad);
        EXPECT_EQ(list->GetSelected(), 4);
        EXPECT_TRUE(dialog.TakeEvents().empty());
        EXPECT_THROW(list->GetItem(bad), std::runtime_error);
        EXPECT_THROW(list->SetItemMarked(bad, true), std::runtime_error);
    }
    // Each refused index is logged with its value and the item count.
    EXPECT_TRUE(log.Saw("Error: ListBox index 10 out of bounds! Total items = 10"));
    EXPECT_TRUE(log.Saw("Error: ListBox index -1 out of bounds! Total items = 10"));
    EXPECT_THROW_TEXT(list->SetItemText(12, "x"), std::runtime_error, "ListBox index out of bounds!");
}

TEST_F(ListBoxTest, ClicksAndDragsSelectTheRowUnderTheMouse)
{
    Fill(10);
    // Rows 3, 4 and 5 are shown from here on, so y maps to rows 3..5.
    list->SelectItem(3); // rows 3, 4, 5 shown
    Frame();
    dialog.TakeEvents();
    struct Step
    {
        const char* what;
        int x, y;
        bool left;
        int selected;
        int events;
    };
    // Rows begin 4 pixels below the top: the second shown row spans y 134 to 164.
    const Step steps[] = {
        {"over the rows, no button", 200, 140, false, 3, 0},
        {"pressed on the second row", 200, 140, true, 4, 2},
        {"held there", 200, 140, true, 4, 1},
        {"the last pixel of the first row belongs to it", 200, 133, true, 3, 2},
        {"the bottom of the third row", 200, 188, true, 5, 2},
        {"let go", 200, 188, false, 5, 0},
        {"pressed left of the text, beside the scroll bar", 125, 140, true, 5, 0},
        {"above the first row", 200, 102, true, 5, 0},
    };
    // Steps run in order with the button state carried over; the event counts are per frame.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        input.mouse.MoveTo(s.x, s.y);
        input.mouse.left = s.left;
        Frame();
        EXPECT_EQ(list->GetSelected(), s.selected);
        EXPECT_EQ(dialog.TakeEvents().size(), static_cast<std::size_t>(s.events));
    }
}

TEST_F(ListBoxTest, TheWheelStepsOneItemAndStopsAtTheEnds)
{
    Fill(3);
    list->SelectItem(1);
    // Over the second row, so the wheel goes to this list.
    input.mouse.MoveTo(200, 140);
    struct Step
    {
        int wheel;
        int selected;
    };
    // Negative wheel moves down and positive moves up, one item per frame whatever the amount: 3
    // moves from 1 only to 0. At either end a further turn changes nothing.
    for (Step s : {Step{-1, 2}, Step{-1, 2}, Step{1, 1}, Step{3, 0}, Step{1, 0}})
    {
        SCOPED_TRACE(s.wheel);
        input.mouse.wheel = s.wheel;
        Frame();
        EXPECT_EQ(list->GetSelected(), s.selected);
    }
    // Away from the list the wheel is somebody else's.
    input.mouse.MoveTo(500, 500);
    input.mouse.wheel = -1;
    Frame();
    EXPECT_EQ(list->GetSelected(), 0);
}

TEST_F(ListBoxTest, TheScrollBarDrivesTheSelection)
{
    Fill(10);
    CMenuTrackBar* scroll = list->GetScrollBar();
    Frame();
    dialog.TakeEvents();
    // The down arrow at the bottom of the bar, which is 168 high.
    input.mouse.MoveTo(110, 100 + 168 - 10);
    input.mouse.left = true;
    Frame();
    input.mouse.left = false;
    Frame();
    // A press and release on the down arrow steps one position, and the selection follows with a
    // single select event.
    EXPECT_EQ(scroll->GetPosition(), 1);
    EXPECT_EQ(list->GetSelected(), 1);
    EXPECT_EQ(dialog.TakeEvents(), Strings{"select 1:ID_L"});

    // Dragged to the bottom of its travel: the last item.
    input.mouse.MoveTo(110, 100 + 168 - 21);
    input.mouse.left = true;
    Frame();
    EXPECT_EQ(list->GetSelected(), 9);
    EXPECT_EQ(Shown(), (std::vector<int>{7, 8, 9}));
}

TEST_F(DialogTest, AListBoxWithoutRowHeightStillCountsItsRows)
{
    LogWatch log;
    ASSERT_TRUE(Load(
        R"(<Dialog><Control type="LISTBOX" id="ID_L" width="240" height="90" item_height="0"/></Dialog>)"));
    // An item height of 0 is reported through the verify log but does not stop the load.
    EXPECT_TRUE(log.Saw("Verify {_item_height != 0} failed"));
    CMenuListBox* list = dialog.GetControl<CMenuListBox>("ID_L");
    for (int i = 0; i < 5; ++i)
        list->AddItem("x");
    // The zero height is replaced by the class's default.
    EXPECT_EQ(list->GetItemHeight(), CMenuListBox::kDefaultItemHeight);
    EXPECT_EQ(list->GetRows(), 3);
}

TEST_F(DialogTest, ListBoxItemsKeepTheirTextsAndMarks)
{
    ASSERT_TRUE(Load(kList));
    CMenuListBox* list = dialog.GetControl<CMenuListBox>("ID_L");
    list->AddItem("Anna");
    list->AddItem("Boris");
    list->SetItemMarked(1, true);
    list->SetItemText(0, "Clara");
    EXPECT_EQ(list->GetItem(0).text, "Clara");
    EXPECT_TRUE(list->GetItem(1).marked);
    // The marked colour is the normal one's alpha over mid grey.
    EXPECT_EQ(list->GetMarkedColor(), (list->GetNormalColor() & 0xFF000000u) | 0x00808080u);
    // Emptying the items leaves the selection and the rows until the list is filled again.
    list->SelectItem(1);
    list->ClearItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelected(), 1);
    // Opening and drawing with selection 1 and no items runs the draw path over an empty list; the
    // test passes if the frame returns.
    dialog.OpenNow();
    Frame();
}

TEST(ListBoxKindsTest, AListOfValuesWithoutAPrinterFailsItsDialog)
{
    // Defines a list box kind whose items are values but which names no item printer.
    ControlsFileFixture file(R"(<Controls><ListBoxes><ListBox item_type="values"/></ListBoxes></Controls>)");
    const std::string xml = R"(<Control type="LISTBOX" id="ID_L" width="100" height="90"/>)";
    CXMLFile doc;
    doc.LoadXML(xml.data(), xml.size());
    // Built with null owner arguments straight from the root node; construction must throw with
    // the verify text.
    EXPECT_THROW_TEXT(CreateControl(nullptr, nullptr, doc.SelectNode("/*")), std::runtime_error,
                      "verify {!lb_desc.item_printer.empty()} failed")
        << "a list of values without a printer was built";
}
