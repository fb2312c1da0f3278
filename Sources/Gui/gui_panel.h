#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_render.h"
#include "Engine/engine_types.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_dialog.h"
#include "Gui/gui_kinds.h"

// The framed background of a dialog or of a part of it (type "PANEL"), drawn from a panel kind. With
// "expand_by_y" it grows open from a band in its middle, one step per draw, and Restart runs the growth
// again; highlighting it and taking the highlight away each play the kind's activation sample. Owned by
// its dialog.
class CMenuPanel : public CBaseControl
{
public:
    CMenuPanel(IControlHolder* holder, IEventHolder* owner);
    ~CMenuPanel() override;

    // Keeps the skin and the growth at the panel's place, however the panel was moved.
    void UpdateLayout() override;
    void Load(const CXMLNode& node) override;
    void Restart() override { _frame_index = 0; }
    bool SetVisible(bool visible) override;
    bool SetHighlighted(bool highlighted) override;
    void Draw() override;

    // The rectangles of the growth, the last one the whole panel.
    const std::vector<FloatRect>& GetFrames() const { return _frames; }
    int GetFrameIndex() const { return _frame_index; }
    const CStaticRectSet& GetSkin() const { return _skin; }
    const PanelDesc& GetKind() const { return _kind_copy; }

private:
    void BuildFrame(std::size_t index);

    PanelDesc _kind_copy;
    std::vector<FloatRect> _frames;
    int _frame_index = 0;
    CStaticRectSet _skin;
    std::shared_ptr<CRenderer> _renderer;
    // Where the frames were laid out: they follow the panel by the difference.
    float _laid_x = 0.0f;
    float _laid_y = 0.0f;
};

// The rectangles of a panel's growth: the whole rectangle alone, or, growing by y, a band in the middle
// that opens by a sixth of the room between the left corners per step until it fills the rectangle.
// `cornersHeight` is the height of the top-left plus the bottom-left corner.
std::vector<FloatRect> PanelGrowFrames(const FloatRect& rect, bool expandByY, int cornersHeight);

// Several pages, each a dialog of its own read from a "Page" element, of which one is shown at a time
// (type "PAGECONTROL"). The controls on a page report to the dialog that owns the page control; they take
// input only once the owner turns the page dialog's input on. The help dialogs turn the pages from
// outside. Owned by its dialog; owns its pages.
class CMenuPageControl : public CBaseControl, public IEventHolder
{
public:
    CMenuPageControl(IControlHolder* holder, IEventHolder* owner);
    ~CMenuPageControl() override;

    void Load(const CXMLNode& node) override;
    // Ticks the current page: its input when the owner allows it, and its drawing.
    void Draw() override;
    // Over a control of the current page; the page control's own rectangle plays no part.
    bool IsMouseOver() const override;
    void OnClick(CBaseControl* control) override;

    // Shows another page; its panel "ID_PANEL", when it has one, grows open again and is highlighted. An
    // index beyond the pages is logged and changes nothing.
    void SetPage(unsigned index);
    int GetCurrentPage() const { return _current_page; }
    int GetPageCount() const { return static_cast<int>(_pages.size()); }
    // The dialog of a page, for the owner that fills its controls; null beyond the pages.
    CBaseDialog* GetPage(int index) const;

private:
    struct Page
    {
        std::shared_ptr<CBaseDialog> dialog;
        std::shared_ptr<CBaseControl> tab; // a control that selects the page when clicked; none so far
    };

    std::vector<Page> _pages;
    int _current_page = -1;
};
