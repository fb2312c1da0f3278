/*
 * A slider holding an integer position between a minimum and a maximum, moved by its two arrow
 * buttons one step at a time or by dragging the thumb with the left mouse button or a joystick
 * button. Its look is a private copy of one kind from the shared track-bar table, with captions
 * taken from the node; Init rebuilds the arrows, the tiled back and the thumb from that copy.
 * Layout and value changes only set dirty bits, and Refresh, run by Init and lazily by Draw,
 * rebuilds the back and thumb. The setters, arrow presses and drags report changes to the owner
 * through Changed.
 */
#include "Gui/gui_trackbar.h"

#include <algorithm>
#include <cstdint>

#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

namespace
{
// The joystick button that drags the thumb like the left mouse button.
constexpr int kJoystickDrag = 10;
} // namespace

CMenuTrackBar::CMenuTrackBar(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner)
{
    g_ControlKinds->TrackBars();
}

CMenuTrackBar::~CMenuTrackBar() = default;

// The caller decides inRange; when it is true, tb_kind must index the table, as the lookup is
// unchecked.
void CMenuTrackBar::SetKind(std::size_t tb_kind, bool inRange)
{
    const std::vector<TrackBarDesc>& kinds = g_ControlKinds->TrackBars();
    // A kind beyond the table falls back on the first one; without any the bar keeps its value unseen.
    if (inRange)
        _kind_copy = kinds[tb_kind];
    else
        _kind_copy = kinds.empty() ? TrackBarDesc() : kinds[0];
}

void CMenuTrackBar::Load(const CXMLNode& node)
{
    const std::vector<TrackBarDesc>& _trackbar_kinds = g_ControlKinds->TrackBars();
    std::size_t tb_kind = static_cast<std::size_t>(node.GetAttributeInt("kind", 0));
    VERIFY(tb_kind < _trackbar_kinds.size());
    SetKind(tb_kind, tb_kind < _trackbar_kinds.size());

    CBaseControl::Load(node);

    CXMLNode captions = node.SelectNode("Captions");
    _kind_copy.caption_dis_x = static_cast<float>(captions.GetAttributeInt("dis_x", 0));
    _kind_copy.caption_dis_y = static_cast<float>(captions.GetAttributeInt("dis_y", 0));
    // The node's captions replace any the kind had; a missing node leaves none.
    _kind_copy.captions.clear();
    if (captions.IsValid())
    {
        CXMLNodeList list = captions.SelectNodes("Caption");
        for (int i = 0; i < list.GetCount(); ++i)
            _kind_copy.captions.push_back(list[i].GetAttribute("text", ""));
    }
    // With captions the label starts on the first one; Draw then follows the position.
    _has_captions = !_kind_copy.captions.empty();
    if (_has_captions)
    {
        _caption_index = 0;
        _caption.SetLabel(ControlLabel(_kind_copy.captions[0]));
    }
    // Init runs after the base load and the captions, so it builds from the final copy.
    Init();
}

void CMenuTrackBar::InitRect(const FloatRect& rect, int tb_kind)
{
    CBaseControl::InitRect(rect);
    const std::vector<TrackBarDesc>& _trackbar_kinds = g_ControlKinds->TrackBars();
    VERIFY((size_t)tb_kind < _trackbar_kinds.size());
    SetKind(static_cast<std::size_t>(tb_kind), static_cast<std::size_t>(tb_kind) < _trackbar_kinds.size());
    _kind_copy.captions.clear();
    _has_captions = false;
    Init();
}

void CMenuTrackBar::Init()
{
    // Refresh divides the bar length by the back's width or height, so a zero size disables the
    // back.
    if (_kind_copy.has_back && (_kind_copy.back.width == 0 || _kind_copy.back.height == 0))
    {
        GetLog().Error("Error: trackbar back has invalid dimensions.");
        _kind_copy.has_back = false;
    }
    _thumb_hover = false;
    _maximum = _kind_copy.maximum;
    _minimum = _kind_copy.minimum;
    _step = _kind_copy.step;
    // Each Init puts the position back at the minimum without telling the owner.
    _position = _minimum;

    // A kind without a texture has no pictures at all: no arrows, back or thumb.
    const std::string& texture = _kind_copy.texture;
    // Old pieces are dropped so a second Init does not keep the previous kind's pictures.
    _left_button.reset();
    _right_button.reset();
    _back.Clear();
    if (texture.empty())
    {
        _kind_copy.has_back = false;
        _kind_copy.has_thumb = false;
    }
    else
    {
        auto arrow = [this, &texture](const TrackButtonDesc& piece)
        {
            // The bar is the arrows' owner; OnPress tells them apart by pointer.
            auto button = std::make_shared<CSimpleButton>(_holder, this);
            button->Init(
                FloatRect(0.0f, 0.0f, static_cast<float>(piece.width), static_cast<float>(piece.height)),
                texture, piece.tex_normal, piece.tex_hover, piece.tex_normal, piece.tex_normal);
            return button;
        };
        _left_button = arrow(_kind_copy.left_button);
        _right_button = arrow(_kind_copy.right_button);
        if (_kind_copy.has_back)
            _back.SetTexture(texture);
        if (_kind_copy.has_thumb)
        {
            GraphicsDesc picture;
            picture.texture = texture;
            _thumb.SetTexture(picture, false);
        }
    }
    // Refresh runs before UpdateLayout places the arrows; UpdateLayout marks the back and thumb
    // dirty again, so Draw rebuilds them once more.
    _dirty = tdAll;
    Refresh();
    UpdateLayout();
}

float CMenuTrackBar::BarLength() const
{
    return IsVertical() ? _height : _width;
}

float CMenuTrackBar::ArrowLength() const
{
    const TrackButtonDesc& left = _kind_copy.left_button;
    // The left arrow's size stands for both arrows.
    return static_cast<float>(IsVertical() ? left.height : left.width);
}

float CMenuTrackBar::ThumbLength() const
{
    const TrackButtonDesc& thumb = _kind_copy.thumb;
    return static_cast<float>(IsVertical() ? thumb.height : thumb.width);
}

void CMenuTrackBar::UpdateLayout()
{
    const bool vertical = IsVertical();
    if (_left_button)
        _left_button->SetPos(_x, _y);
    if (_right_button)
    {
        // The right arrow sits at the far end: a 200-wide bar with 20-wide arrows puts it 180 past
        // x.
        if (vertical)
            _right_button->SetPos(_x, _y + _height - _right_button->GetHeight());
        else
            _right_button->SetPos(_x + _width - _right_button->GetWidth(), _y);
    }
    // The back is rebuilt at its new place rather than moved: an empty set has no corner to move.
    if (_kind_copy.has_back)
        _dirty |= tdBack;
    if (_kind_copy.has_thumb)
        _dirty |= tdThumb;
    if (_has_captions)
        _caption.SetPos(_x + _kind_copy.caption_dis_x, _y + _kind_copy.caption_dis_y);
}

void CMenuTrackBar::Refresh()
{
    const bool vertical = IsVertical();
    if ((_dirty & tdBack) && _kind_copy.has_back)
    {
        const TrackBackDesc& back = _kind_copy.back;
        _back.Clear();
        const float piece = static_cast<float>(vertical ? back.height : back.width);
        // Whole tiles between the two along-bar margins, the remainder dropped: 195 long with
        // margins 10 and 10 and 30-pixel tiles gives 5.
        const int n =
            static_cast<int>((BarLength() - static_cast<float>(back.mg_right + back.mg_left)) / piece);
        for (int i = 0; i < n; ++i)
        {
            // mg_left runs along the bar and mg_top across it, in both orientations.
            float left = vertical ? _x + static_cast<float>(back.mg_top)
                                  : _x + static_cast<float>(back.mg_left + i * back.width);
            float top = vertical ? _y + static_cast<float>(back.mg_left + i * back.height)
                                 : _y + static_cast<float>(back.mg_top);
            _back.AddRect(FloatRect(left, top, left + static_cast<float>(back.width),
                                    top + static_cast<float>(back.height)),
                          back.tex_rect);
        }
    }
    if ((_dirty & tdThumb) && _kind_copy.has_thumb)
    {
        const TrackButtonDesc& thumb = _kind_copy.thumb;
        const float arrow = ArrowLength();
        // The bar less both arrows and the thumb, shifted by the thumb's margins: a 200 bar with
        // 20 arrows, a 16 thumb and no margins gives 144, and position 25 of 0 to 100 puts the
        // thumb 36 past the left arrow.
        const float travel =
            BarLength() - 2.0f * arrow - ThumbLength() + static_cast<float>(thumb.mg_left - thumb.mg_right);
        float offset = 0.0f;
        if (_maximum != _minimum)
            offset = travel * (static_cast<float>(_position) - static_cast<float>(_minimum)) /
                     (static_cast<float>(_maximum) - static_cast<float>(_minimum));
        else
            offset = travel * 0.5f - static_cast<float>(thumb.width / 2);
        _thumb_pos = (vertical ? _y : _x) + arrow + offset + static_cast<float>(thumb.mg_right);
        const float w = static_cast<float>(thumb.width);
        const float h = static_cast<float>(thumb.height);
        const float across = (vertical ? _x : _y) + static_cast<float>(thumb.mg_top);
        FloatRect rect = vertical ? FloatRect(across, _thumb_pos, across + w, _thumb_pos + h)
                                  : FloatRect(_thumb_pos, across, _thumb_pos + w, across + h);
        _thumb.SetRect(rect, _thumb_hover ? thumb.tex_hover : thumb.tex_normal);
    }
    _dirty = 0;
}

bool CMenuTrackBar::IsMouseOver() const
{
    if (!g_Mouse)
        return false;
    const int dx = static_cast<int>(static_cast<float>(g_Mouse->GetX()) - _x);
    const int dy = static_cast<int>(static_cast<float>(g_Mouse->GetY()) - _y);
    const float arrow = ArrowLength();
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    // The arrow zones are excluded and all bounds are strict: a 200-wide bar with 20 arrows takes
    // x offsets 21 to 179.
    if (IsVertical())
        return 0 < dx && fx < _width && arrow < fy && fy < _height - arrow;
    return arrow < fx && fx < _width - arrow && 0 < dy && fy < _height;
}

void CMenuTrackBar::Update()
{
    for (CSimpleButton* arrow : {_left_button.get(), _right_button.get()})
        if (arrow)
            arrow->UpdateIfActive();
    if (!_kind_copy.has_thumb || !g_Mouse)
        return;

    const bool vertical = IsVertical();
    const TrackButtonDesc& thumb = _kind_copy.thumb;
    const int mx = g_Mouse->GetX();
    const int my = g_Mouse->GetY();
    const int c = static_cast<int>(vertical ? _x : _thumb_pos);
    const int d = static_cast<int>(vertical ? _thumb_pos : _y);
    // The hover box is the thumb's size from its drawn start, with inclusive edges; a change only
    // marks the thumb for a new picture.
    const bool hover = c <= mx && mx <= c + thumb.width && d <= my && my <= d + thumb.height;
    if (hover != _thumb_hover)
    {
        _thumb_hover = hover;
        _dirty |= tdThumb;
    }

    _mouse_over = IsMouseOver();
    // Dragging needs the mouse in the bar's middle zone and a range to move in; a held button
    // moves the thumb only while the mouse stays in that zone.
    if (!_mouse_over || _minimum >= _maximum)
        return;
    if (!g_Mouse->IsDown(mbLeft) && !(g_Joystick && g_Joystick->IsDown(kJoystickDrag)))
        return;

    const float arrow = ArrowLength();
    const float length = BarLength() - 2.0f * arrow - ThumbLength();
    // A bar too short for its arrows and thumb has no room to drag in.
    if (length <= 0.0f)
        return;
    const float range = static_cast<float>(_maximum) - static_cast<float>(_minimum);
    const float along = static_cast<float>(vertical ? my : mx) - (vertical ? _y : _x);
    const int halfThumb = (vertical ? thumb.height : thumb.width) / 2;
    // The mouse point less the arrow and half the thumb, scaled from pixels to values: with the
    // bar above, range 0 to 100 and the mouse 100 along, (100 - 20 - 8) / 1.44 gives 50.
    float value =
        (along - arrow - static_cast<float>(halfThumb)) / (length / range) + static_cast<float>(_minimum);
    value = std::clamp(value, static_cast<float>(_minimum), static_cast<float>(_maximum));
    // Truncates toward zero, so 50.9 becomes position 50.
    const int v = std::clamp(static_cast<int>(value), _minimum, _maximum);
    if (v != _position)
    {
        _position = v;
        Changed();
    }
    _dirty |= tdThumb;
}

void CMenuTrackBar::OnPress(CBaseControl* control)
{
    // A step below one would walk the wrong way or nowhere.
    if (!_enabled || _step < 1)
        return;
    // 64-bit sums keep position plus or minus step from overflowing int.
    const std::int64_t position = _position;
    std::int64_t next = position;
    // The whole step must fit: at 98 with step 5 and maximum 100 the right arrow does nothing.
    if (control == _left_button.get() && position - _step >= _minimum)
        next = position - _step;
    else if (control == _right_button.get() && position + _step <= _maximum)
        next = position + _step;
    if (next == position)
        return;
    _position = static_cast<int>(next);
    Changed();
    _dirty |= tdThumb;
}

void CMenuTrackBar::Changed()
{
    if (_owner)
        _owner->OnValueChanged(this);
}

void CMenuTrackBar::SetPosition(int position)
{
    // Out-of-range positions clamp to the bounds; an unchanged position tells nobody.
    position = std::max(std::min(position, _maximum), _minimum);
    if (position == _position)
        return;
    _position = position;
    Changed();
    _dirty |= tdThumb;
}

void CMenuTrackBar::SetMax(int maximum)
{
    // The maximum never drops below the minimum and pulls the position down with it; the owner
    // hears of it even when the position stays.
    maximum = std::max(maximum, _minimum);
    if (maximum == _maximum)
        return;
    _maximum = maximum;
    _position = std::min(_position, _maximum);
    Changed();
    _dirty = tdAll;
}

void CMenuTrackBar::SetMin(int minimum)
{
    // Mirrors SetMax: the minimum never passes the maximum and pushes the position up.
    minimum = std::min(minimum, _maximum);
    if (minimum == _minimum)
        return;
    _minimum = minimum;
    _position = std::max(_position, _minimum);
    Changed();
    _dirty = tdAll;
}

void CMenuTrackBar::SetStep(int step)
{
    const std::int64_t room = static_cast<std::int64_t>(_maximum) - _minimum;
    // The step is capped at the range, computed in 64 bits: 0 to 10 turns 25 into 10. No floor is
    // set here; OnPress ignores steps below 1.
    if (step > room)
        step = static_cast<int>(room);
    if (step == _step)
        return;
    _step = step;
    Changed();
    _dirty = tdAll;
}

void CMenuTrackBar::Draw()
{
    if (!_visible)
        return;
    if (_dirty)
        Refresh();
    if (_kind_copy.has_back)
        _back.Draw();
    if (_kind_copy.has_thumb)
        _thumb.Draw();
    for (CSimpleButton* arrow : {_left_button.get(), _right_button.get()})
        if (arrow)
            arrow->Draw();
    if (!_has_captions)
        return;
    // The caption follows position less minimum: with minimum 1 and three captions, position 3
    // shows the third; a position past the list keeps the caption it had.
    const std::int64_t index = static_cast<std::int64_t>(_position) - _minimum;
    if (index != _caption_index && index >= 0 &&
        index < static_cast<std::int64_t>(_kind_copy.captions.size()))
    {
        _caption_index = static_cast<int>(index);
        _caption.SetAlias(_kind_copy.captions[static_cast<std::size_t>(index)]);
    }
    _caption.Draw();
}
