/*
 * Keeps a bounded integer value and draws it as a skinned bar, using a progress kind chosen by
 * index. Load or InitRect copies the kind, builds the background once and sets up the top bar; the
 * setters only change values and set bits in _dirty. Draw calls Refresh, which clamps a marked
 * range, picks a tint from the colour map, rebuilds the indicator's sprites through ProgressCells
 * and places the top bar at the indicator's end. UpdateLayout shifts the background and marks the
 * indicator, because the cells are laid out from the control's current position.
 */
#include "Gui/gui_progress.h"

#include <algorithm>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

CMenuProgressBar::CMenuProgressBar(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner)
{
    g_ControlKinds->ProgressBars();
}

CMenuProgressBar::~CMenuProgressBar() = default;

void CMenuProgressBar::SetKind(int kind)
{
    const std::vector<ProgressBarDesc>& _progress_kinds = g_ControlKinds->ProgressBars();
    // The cast to size_t turns a negative kind into a huge value, so a negative kind fails this
    // check as well.
    VERIFY_THROW((size_t)kind < _progress_kinds.size() && "Invalid progressbar kind!");
    _pb_desc = _progress_kinds[static_cast<std::size_t>(kind)];
    // Every kind needs at least one picture, because the cells and GetIndicatorEnd index the
    // discretes.
    VERIFY_THROW(!_pb_desc.discretes.empty());
    _has_color_map = !_pb_desc.color_map.empty();
    _background.Clear();
    _has_background = false;
    // The background exists only when the kind has a texture, and it counts only when its skin is
    // not empty.
    if (!_pb_desc.background.texture.empty())
    {
        _renderer = std::make_shared<CRenderer>();
        _renderer->Init(_pb_desc.background.texture, false);
        BuildSkin(_renderer, _background, FloatRect(_x, _y, _x + _width, _y + _height), _pb_desc.background);
        _has_background = !_background.IsEmpty();
    }
    // Records where the background was built, so UpdateLayout can move it by the difference.
    _background_x = _x;
    _background_y = _y;
}

void CMenuProgressBar::SetTopBar()
{
    _top_bar = TopBar();
    _has_top_bar = false;
    // Without a texture there is no top bar, and Draw skips it.
    if (_pb_desc.top_bar.texture.empty())
        return;
    _top_bar.sprite = std::make_shared<CSprite>();
    _top_bar.sprite->Set(0.0f, 0.0f, _pb_desc.top_bar, false);
    _top_bar.offset_x = _pb_desc.top_bar_offset_x;
    _top_bar.offset_y = _pb_desc.top_bar_offset_y;
    _top_bar.size_map = _pb_desc.size_map;
    // The value -1 matches no percentage, so the first PlaceTopBar looks up the size.
    _top_bar.last_percent = -1;
    _top_bar.dirty = true;
    _has_top_bar = true;
}

void CMenuProgressBar::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    SetKind(node.GetAttributeInt("kind", 0));
    // The minimum and maximum default to the current members, which are 0 and 100 for a new bar.
    // The position defaults to the minimum.
    _min_pos = node.GetAttributeInt("min", _min_pos);
    _max_pos = node.GetAttributeInt("max", _max_pos);
    _pos = node.GetAttributeInt("pos", _min_pos);
    VERIFY(_min_pos < _max_pos);
    VERIFY(_pos <= _max_pos);
    VERIFY(_min_pos <= _pos);
    _color = HexToColor(node.GetAttribute("color", "FFFFFFFF"));
    SetTopBar();
    // Clearing the cells and setting the colour percent to -1 makes the next Refresh rebuild the
    // indicator and look up the tint afresh.
    _cells.clear();
    _color_percent = -1;
    _dirty = pdAll;
}

void CMenuProgressBar::InitRect(const FloatRect& rect, int kind)
{
    // The rectangle is set first, so SetKind builds the background at it.
    CBaseControl::InitRect(rect);
    SetKind(kind);
    SetTopBar();
    _cells.clear();
    _color_percent = -1;
    _dirty = pdAll;
}

void CMenuProgressBar::SetMin(int value)
{
    if (value == _min_pos)
        return;
    _min_pos = value;
    // The range is not checked here: pdRange makes Refresh raise the maximum to at least the
    // minimum and clamp the position into the range.
    _dirty |= pdIndicator | pdRange;
}

void CMenuProgressBar::SetMax(int value)
{
    if (value == _max_pos)
        return;
    _max_pos = value;
    _dirty |= pdIndicator | pdRange;
}

void CMenuProgressBar::SetRange(int minPos, int maxPos)
{
    if (minPos == _min_pos && maxPos == _max_pos)
        return;
    _min_pos = minPos;
    _max_pos = maxPos;
    _dirty |= pdIndicator | pdRange;
}

void CMenuProgressBar::SetPosition(int value)
{
    // The upper bound is never below the minimum, so std::clamp always gets a valid range. With
    // min 10 and max 5, any value becomes 10.
    value = std::clamp(value, _min_pos, std::max(_min_pos, _max_pos));
    if (value == _pos)
        return;
    _pos = value;
    _dirty |= pdIndicator;
}

void CMenuProgressBar::SetColor(std::uint32_t argb)
{
    // With a colour map, the next Refresh overrides this colour only when the percentage has
    // changed since the last lookup.
    _color = argb;
    _dirty |= pdIndicator;
}

void CMenuProgressBar::ReleaseGraphics()
{
    if (_renderer)
        _renderer->Release();
    // The cells are dropped here, and new ones are built the next time Refresh finds a mark.
    _cells.clear();
}

void CMenuProgressBar::Refresh()
{
    if (!_dirty)
        return;
    if (_dirty & pdRange)
    {
        // For example, min 0, max -5 and pos 3 become max 0 and pos 0.
        _max_pos = std::max(_max_pos, _min_pos);
        _pos = std::clamp(_pos, _min_pos, _max_pos);
    }
    if (_has_color_map)
    {
        // The percentage is truncated to an int, and lower_bound picks the first stage at or above
        // it. With stages 30, 70 and 100, a value of 50 takes the colour of 70; past the last
        // stage the colour stays as it is.
        int percent = static_cast<int>(GetPercent());
        if (percent != _color_percent)
        {
            _color_percent = percent;
            auto stage = _pb_desc.color_map.lower_bound(percent);
            if (stage != _pb_desc.color_map.end())
                _color = stage->second;
        }
    }
    // Any mark rebuilds the whole indicator.
    BuildCells();
    if (_has_top_bar)
        PlaceTopBar();
    _dirty = 0;
}

void CMenuProgressBar::BuildCells()
{
    if (_pb_desc.indicator == piLinear || _pb_desc.indicator == piMultiImage)
        VERIFY(_min_pos < _max_pos);
    else
        VERIFY(!_pb_desc.discretes.empty());
    std::vector<ProgressCell> cells =
        ProgressCells(_pb_desc, FloatRect(_x, _y, _x + _width, _y + _height), _min_pos, _max_pos, _pos);
    switch (_pb_desc.indicator)
    {
    case piLinear:
    case piMultiImage:
    {
        // One cell, made with the texture of the picture it first shows and kept while it shows something:
        // later values change only its rectangles and colour.
        if (cells.empty())
        {
            _cells.clear();
            break;
        }
        const ProgressCell& cell = cells.front();
        if (_cells.empty())
        {
            _cells.push_back(std::make_shared<CSprite>());
            _cells[0]->SetRect(cell.quad.screen, cell.quad.tex);
            _cells[0]->SetTexture(_pb_desc.discretes[cell.discrete].graphics, false);
        }
        _cells[0]->SetRect(cell.quad.screen, cell.quad.tex);
        _cells[0]->SetColor(_color);
        break;
    }
    case piDiscreteSingle:
    case piDiscreteMultiple:
        // Discrete cells are made anew on every rebuild, one sprite per cell, each placed at its
        // cell's top-left corner. The colour is split into RGB and alpha.
        _cells.clear();
        for (const ProgressCell& cell : cells)
        {
            auto sprite = std::make_shared<CSprite>();
            sprite->Set(cell.quad.screen.left, cell.quad.screen.top,
                        _pb_desc.discretes[cell.discrete].graphics, false);
            sprite->SetRGB(_color);
            sprite->SetAlpha(GetAlpha(_color));
            _cells.push_back(sprite);
        }
        break;
    default:
        break;
    }
}

FloatPoint CMenuProgressBar::GetIndicatorEnd() const
{
    const bool vertical = IsVertical();
    if (!_cells.empty())
    {
        // A vertical bar ends at the middle of the last cell's top edge, and a horizontal bar at
        // the middle of its right edge.
        const FloatRect& r = _cells.back()->GetRect();
        return vertical ? FloatPoint(r.left + r.Width() * 0.5f, r.top)
                        : FloatPoint(r.right, r.top + r.Height() * 0.5f);
    }
    // Before any kind is set there are no pictures, so the control's origin is returned.
    if (_pb_desc.discretes.empty())
        return FloatPoint(_x, _y);
    // Nothing shown yet: where the first picture starts to fill, its bottom or its left edge.
    const ProgressDiscrete& d0 = _pb_desc.discretes[0];
    const FloatRect& tex = d0.graphics.tex_rect;
    if (vertical)
        return FloatPoint(_x + d0.dis_x + d0.graphics.width * 0.5f, _y + d0.dis_y + (tex.bottom - tex.top));
    // For example, _x 100, dis_x 5, dis_y 2 and a picture 20 high give (105, _y + 12).
    return FloatPoint(_x + d0.dis_x, _y + d0.dis_y + d0.graphics.height * 0.5f);
}

void CMenuProgressBar::PlaceTopBar()
{
    CSprite& sprite = *_top_bar.sprite;
    // At either end of the range the top bar is hidden.
    if (_pos == _min_pos || _pos == _max_pos)
    {
        _top_bar.visible = false;
        return;
    }
    _top_bar.visible = true;
    if (_top_bar.dirty && !_top_bar.size_map.empty())
    {
        int percent = static_cast<int>(GetPercent());
        if (percent != _top_bar.last_percent)
        {
            _top_bar.last_percent = percent;
            auto stage = _top_bar.size_map.lower_bound(percent);
            if (stage != _top_bar.size_map.end())
                sprite.SetSize(stage->second.width, stage->second.height);
        }
    }
    // The size is chosen once, the first time the top bar shows.
    _top_bar.dirty = false;
    FloatPoint end = GetIndicatorEnd();
    // The sprite is centred on the indicator's end plus the offset. An end of (200, 50), an offset
    // of (0, -10) and a 16 by 16 sprite give left 192 and top 32.
    float left = end.x + _top_bar.offset_x - sprite.GetWidth() * 0.5f;
    float top = end.y + _top_bar.offset_y - sprite.GetHeight() * 0.5f;
    // The sprite is moved only when its place changes.
    if (left != sprite.GetLeft() || top != sprite.GetTop())
        sprite.SetPos(left, top);
}

void CMenuProgressBar::UpdateLayout()
{
    _background.MoveBy(_x - _background_x, _y - _background_y);
    _background_x = _x;
    _background_y = _y;
    // The indicator is rebuilt at the new place by the next draw.
    _dirty |= pdIndicator;
}

void CMenuProgressBar::Draw()
{
    // A hidden bar returns before Refresh, so its marks wait for the next visible draw.
    if (!_visible)
        return;
    Refresh();
    // Drawn back to front: the background, then the indicator cells, then the top bar over them.
    if (_has_background && _renderer)
        _renderer->Draw();
    for (const auto& cell : _cells)
        cell->Draw();
    if (_has_top_bar && _top_bar.visible)
        _top_bar.sprite->Draw();
}
