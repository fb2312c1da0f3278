/*
 * Implements a scrolling list box whose look comes from the first list-box kind. Load rebuilds
 * everything from that kind and the node: colours, the optional scroll bar (owned here and
 * reporting back through OnValueChanged), the optional selector band and the row height, and it
 * empties the items. AddItem recomputes how many rows fit, and Select moves _first_row so the
 * selected item lies in the window of _rows rows and rebuilds the band under it. Update turns the
 * wheel and left-button presses into selections, and Draw prints the visible window in each row's
 * colour.
 */
#include "Gui/gui_listbox.h"

#include <cmath>
#include <stdexcept>

#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_trackbar.h"

namespace
{
// The band behind the selected row.
constexpr std::uint32_t kSelectorColor = 0xA0666666;
} // namespace

CMenuListBox::CMenuListBox(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner)
{
    g_ControlKinds->ListBoxes();
}

CMenuListBox::~CMenuListBox() = default;

void CMenuListBox::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    const std::vector<ListBoxDesc>& kinds = g_ControlKinds->ListBoxes();
    // With no kinds defined, a default-built description is used.
    _lb_desc = kinds.empty() ? ListBoxDesc() : kinds[0];
    _item_type = _lb_desc.item_type;
    if (_item_type == liValues)
    {
        const ListBoxDesc& lb_desc = _lb_desc;
        // A value list needs a printer label, the format each item text is passed into; loading
        // fails without one.
        VERIFY_THROW(!lb_desc.item_printer.empty());
        _item_label.SetLabel(ControlLabel(_lb_desc.item_printer));
        _normal_color = _item_label.GetDesc().color;
    }
    else
        _normal_color = 0xFFFFFFFF;
    // Marked rows keep the normal alpha with a mid grey: 0xFFFFFFFF gives 0xFF808080.
    _marked_color = (_normal_color & 0xFF000000) | 0x00808080;

    _has_scroll_bar = _lb_desc.has_scroll_bar;
    _scroll_bar.reset();
    _text_indent = 0;
    if (_has_scroll_bar)
    {
        // The list box is the scroll bar's owner, so the bar's moves arrive in OnValueChanged.
        _scroll_bar = std::make_shared<CMenuTrackBar>(_holder, this);
        _scroll_bar->InitRect(FloatRect(0.0f, 0.0f, _lb_desc.scroll_width, _lb_desc.scroll_height),
                              _lb_desc.scroll_kind);
        // The range starts at 0..0; AddItem raises the maximum to the last index, so a scroll
        // position equals an item index.
        _scroll_bar->SetMin(0);
        _scroll_bar->SetMax(0);
        _scroll_bar->SetPosition(0);
        _scroll_dx = _lb_desc.scroll_left;
        _scroll_dy = _lb_desc.scroll_top;
        // Rows start right of the scroll bar plus a 10-unit gap: a bar 20 wide gives an indent of
        // 30.
        _text_indent = static_cast<int>(_lb_desc.scroll_width + 10.0f);
    }

    _has_selector = !_lb_desc.selector_texture.empty();
    _selector.Clear();
    if (_has_selector)
        _selector.SetTexture(_lb_desc.selector_texture);
    else
        _selector.DetachRenderer();

    // The node's item_height overrides the current value, which is kDefaultItemHeight on a fresh
    // control or the previously loaded height on a reload.
    _item_height = node.GetAttributeInt("item_height", _item_height);
    _item_dx = _lb_desc.item_dis_x;
    _item_dy = _lb_desc.item_dis_y;
    VERIFY(_item_height != 0);
    // Rows are counted by dividing by the height: a height that is not above 0 gives the usual one.
    if (_item_height <= 0)
        _item_height = kDefaultItemHeight;

    // Reloading drops the items and resets the scroll window; _selected is left as it was.
    _items.clear();
    _first_row = 0;
    _rows = 0;
    UpdateLayout();
}

void CMenuListBox::UpdateLayout()
{
    if (_scroll_bar)
        _scroll_bar->SetPos(_x + _scroll_dx, _y + _scroll_dy);
}

void CMenuListBox::CheckIndex(int index) const
{
    if (index < 0 || index >= GetItemCount())
        throw std::runtime_error("ListBox index out of bounds!");
}

const ListItem& CMenuListBox::GetItem(int index) const
{
    CheckIndex(index);
    return _items[static_cast<std::size_t>(index)];
}

void CMenuListBox::SetItemText(int index, const std::string& text)
{
    CheckIndex(index);
    _items[static_cast<std::size_t>(index)].text = text;
}

void CMenuListBox::SetItemMarked(int index, bool marked)
{
    CheckIndex(index);
    _items[static_cast<std::size_t>(index)].marked = marked;
}

void CMenuListBox::AddItem(const std::string& text)
{
    _items.push_back({text, false});
    // Rows shown are what fits in the height, capped by the item count: 300 high with 30-high rows
    // fits 10, but with 4 items _rows is 4.
    _rows = std::min(static_cast<int>(_height / static_cast<float>(_item_height)), GetItemCount());
    if (_scroll_bar)
        _scroll_bar->SetMax(GetItemCount() - 1);
}

void CMenuListBox::Select(int index)
{
    const int count = GetItemCount();
    if (index < 0 || index >= count)
    {
        GetLog().Error("Error: ListBox index %d out of bounds! Total items = %d", index, count);
        return;
    }
    _selected = index;
    // An index outside the window becomes the first row and is then pulled back so that the window
    // stays full: with 20 items and 10 rows, selecting 15 gives a first row of 10.
    if (index < _first_row || index >= _first_row + _rows)
    {
        _first_row = index;
        if (count - _first_row < _rows)
            _first_row = count - _rows;
    }
    if (_has_selector)
    {
        const float row = static_cast<float>(_selected - _first_row);
        const float h = static_cast<float>(_item_height);
        _selector.Clear();
        // The band runs from 5 units left of the text to the right edge plus the item offset, and
        // is raised 2 units, on the row at (selected minus first row).
        _selector.AddRect(FloatRect(_x + static_cast<float>(_text_indent) + _item_dx - 5.0f,
                                    _y + _item_dy + row * h - 2.0f, _x + _width + _item_dx,
                                    _y + _item_dy + (row + 1.0f) * h - 2.0f),
                          FloatRect(0.0f, 0.0f, 1.0f, 1.0f));
        _selector.SetColor(kSelectorColor);
    }
    // Reported on every call, even when the index was already selected.
    if (_owner)
        _owner->OnSelectionChanged(this, index);
}

void CMenuListBox::SelectItem(int index)
{
    if (!_items.empty())
        Select(index);
    // Moving the scroll bar reports back here, which selects its position once more.
    if (_scroll_bar)
        _scroll_bar->SetPosition(_selected);
}

void CMenuListBox::OnValueChanged(CBaseControl* control)
{
    // Only the owned scroll bar drives the selection, and only while there are items to select.
    if (control == _scroll_bar.get() && !_items.empty())
        Select(_scroll_bar->GetPosition());
}

void CMenuListBox::Update()
{
    // An empty list takes no input, and its scroll bar is not updated either.
    if (_items.empty())
        return;
    if (_scroll_bar)
        _scroll_bar->UpdateIfActive();
    _mouse_over = CBaseControl::IsMouseOver();
    if (!_mouse_over || !g_Mouse)
        return;

    const int wheel = g_Mouse->GetWheelDelta();
    // A negative wheel delta moves the selection one item down and a positive one moves it one
    // item up, stopping at either end.
    if (wheel < 0 && _selected + 1 < GetItemCount())
        SelectItem(_selected + 1);
    else if (wheel > 0 && _selected > 0)
        SelectItem(_selected - 1);

    const float mx = static_cast<float>(g_Mouse->GetX());
    const float my = static_cast<float>(g_Mouse->GetY());
    // Only presses right of the indent pick rows, leaving the scroll bar's strip to the bar;
    // because the button's down state is tested, dragging with it held selects each row passed
    // over.
    if (mx > _x + static_cast<float>(_text_indent) && g_Mouse->IsDown(mbLeft))
    {
        // The rows start at the kind's item offset; a press above the first shown row or below the last
        // one selects nothing.
        const int shown =
            static_cast<int>(std::floor((my - _y - _item_dy) / static_cast<float>(_item_height)));
        // With _y 100, _item_dy 10, rows 30 high and the mouse at 175, (175 - 110) / 30 floors to
        // 2, the third shown row.
        const int row = _first_row + shown;
        if (shown >= 0 && shown < _rows && row < GetItemCount())
            SelectItem(row);
    }

    // A double click activates whatever is selected by then, including a row picked by a press in
    // this same frame.
    if (g_Mouse->IsDoubleClicked(mbLeft) && _owner)
        _owner->OnItemActivated(this, _selected);
}

void CMenuListBox::Draw()
{
    if (!_visible || _items.empty())
        return;
    if (_has_selector)
        _selector.Draw();
    if (_scroll_bar)
        _scroll_bar->Draw();
    const float left = _x + static_cast<float>(_text_indent) + _item_dx;
    // Only the window from _first_row is drawn; the count check covers items removed by ClearItems
    // after _rows was set.
    for (int i = 0; i < _rows && _first_row + i < GetItemCount(); ++i)
    {
        const ListItem& item = _items[static_cast<std::size_t>(_first_row + i)];
        const float top = _y + _item_dy + static_cast<float>(i * _item_height);
        const std::uint32_t color = item.marked ? _marked_color : _normal_color;
        _item_label.SetColor(color);
        // Value lists pass the item text through the printer label's format, while label lists
        // draw the text directly.
        if (_item_type == liValues)
        {
            _item_label.SetPos(left, top);
            _item_label.SetStringParam(item.text);
            _item_label.Draw();
        }
        else
            _item_label.DrawAt(left, top, item.text);
    }
}
