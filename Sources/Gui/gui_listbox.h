#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_label.h"
#include "Engine/engine_render.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_kinds.h"

class CMenuTrackBar;

// One line of a list box: a label alias, or a text shown through the kind's value printer.
struct ListItem
{
    std::string text;
    bool marked = false; // drawn in the marked colour
};

// A vertical list of text items of which one is selected (type "LISTBOX"), the look from the first list-box
// kind. The list scrolls so that the selection stays in sight; an optional scroll bar on its left follows
// the selection and drives it, and an optional selector band marks the selected row. A click on a row, a
// drag over the rows and the mouse wheel select; every selection is reported to the owner. Owned by its
// dialog; owns its scroll bar.
class CMenuListBox : public CBaseControl, public IEventHolder
{
public:
    // The row height of a list box whose file gives none, or none that can be used.
    static constexpr int kDefaultItemHeight = 30;

    CMenuListBox(IControlHolder* holder, IEventHolder* owner);
    ~CMenuListBox() override;

    // The scroll bar follows the list box; the selector is placed by the next selection.
    void UpdateLayout() override;
    void Update() override;
    void Load(const CXMLNode& node) override;
    void Draw() override;
    // The scroll bar moved.
    void OnValueChanged(CBaseControl* control) override;

    void AddItem(const std::string& text);
    // Empties the items only: the selection and the rows stay until the next AddItem and SelectItem.
    void ClearItems() { _items.clear(); }
    // Selects an item and moves the scroll bar to it; an index outside the list is logged and changes
    // nothing.
    void SelectItem(int index);
    int GetItemCount() const { return static_cast<int>(_items.size()); }
    int GetSelected() const { return _selected; }
    // Each throws "ListBox index out of bounds!" for an index outside the list.
    const ListItem& GetItem(int index) const;
    void SetItemText(int index, const std::string& text);
    void SetItemMarked(int index, bool marked);

    int GetFirstRow() const { return _first_row; }
    int GetRows() const { return _rows; }
    int GetItemHeight() const { return _item_height; }
    float GetTextIndent() const { return static_cast<float>(_text_indent); }
    CMenuTrackBar* GetScrollBar() const { return _scroll_bar.get(); }
    const CStaticRectSet& GetSelector() const { return _selector; }
    std::uint32_t GetNormalColor() const { return _normal_color; }
    std::uint32_t GetMarkedColor() const { return _marked_color; }

private:
    void CheckIndex(int index) const;
    void Select(int index);

    std::vector<ListItem> _items;
    EListItemType _item_type = liLabels;
    ListBoxDesc _lb_desc;
    CStaticLabel _item_label;
    int _selected = 0;
    int _first_row = 0;
    int _rows = 0;
    int _item_height = kDefaultItemHeight;
    float _item_dx = 0.0f;
    float _item_dy = 0.0f;
    std::uint32_t _normal_color = 0xFFFFFFFF;
    std::uint32_t _marked_color = 0x80808080;
    bool _has_scroll_bar = false;
    std::shared_ptr<CMenuTrackBar> _scroll_bar;
    float _scroll_dx = 0.0f;
    float _scroll_dy = 0.0f;
    int _text_indent = 0;
    bool _has_selector = false;
    CStaticRectSet _selector;
};
