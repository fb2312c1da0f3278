#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_label.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Gui/gui_button.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_kinds.h"

// A slider (type "TRACKBAR"): a whole number between a minimum and a maximum, shown by a thumb that runs
// along a strip between two arrow buttons, with an optional caption naming the value. Pressing or dragging
// anywhere between the arrows puts the thumb under the mouse; an arrow steps the value once per press. Any
// change of the value or the range is reported to the owner. Owned by its dialog, or by the list box whose
// scroll bar it is; owns its arrows.
class CMenuTrackBar : public CBaseControl, public IEventHolder
{
public:
    CMenuTrackBar(IControlHolder* holder, IEventHolder* owner);
    ~CMenuTrackBar() override;

    void UpdateLayout() override;
    void Update() override;
    void Load(const CXMLNode& node) override;
    void Draw() override;
    // Between the arrows only.
    bool IsMouseOver() const override;
    // An arrow was pressed.
    void OnPress(CBaseControl* control) override;

    // A track bar built in code (the list box's scroll bar) with the kind of that index.
    void InitRect(const FloatRect& rect, int tb_kind);

    // Clamped to the range.
    void SetPosition(int position);
    // A maximum below the minimum becomes the minimum, and the position follows the range.
    void SetMax(int maximum);
    // A minimum above the maximum becomes the maximum.
    void SetMin(int minimum);
    // Never more than the range.
    void SetStep(int step);

    int GetPosition() const { return _position; }
    int GetMin() const { return _minimum; }
    int GetMax() const { return _maximum; }
    int GetStep() const { return _step; }
    bool IsVertical() const { return _kind_copy.orientation == orVertical; }
    // Where the thumb starts along the bar, in screen pixels; rebuilt at the next draw after a change.
    float GetThumbPos() const { return _thumb_pos; }
    bool IsThumbHovered() const { return _thumb_hover; }
    CSimpleButton* GetLeftButton() const { return _left_button.get(); }
    CSimpleButton* GetRightButton() const { return _right_button.get(); }
    const CStaticRectSet& GetBack() const { return _back; }
    const CSprite& GetThumb() const { return _thumb; }
    const CStaticLabel& GetCaption() const { return _caption; }
    CStaticLabel& GetCaption() { return _caption; }
    // The labels that name the value, one a step from the minimum; empty without captions.
    const std::vector<std::string>& GetCaptionAliases() const { return _kind_copy.captions; }
    // Rebuilds the back and the thumb now when marked (the next draw does it otherwise).
    void Refresh();

private:
    enum EDirty : std::uint8_t
    {
        tdBack = 1,
        tdThumb = 2,
        tdAll = 255
    };

    void SetKind(std::size_t tb_kind, bool inRange);
    void Init();
    void Changed();
    // Lengths along the bar: the bar, an arrow and the thumb.
    float BarLength() const;
    float ArrowLength() const;
    float ThumbLength() const;

    TrackBarDesc _kind_copy;
    std::uint8_t _dirty = tdAll;
    std::shared_ptr<CSimpleButton> _left_button;
    std::shared_ptr<CSimpleButton> _right_button;
    CStaticRectSet _back;
    CSprite _thumb;
    float _thumb_pos = 0.0f;
    bool _thumb_hover = false;
    bool _has_captions = false;
    int _caption_index = 0;
    CStaticLabel _caption;
    int _maximum = 100;
    int _minimum = 0;
    int _position = 0;
    int _step = 1;
};
