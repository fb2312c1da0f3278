/*
 * Draws framed panels that can grow open over several draws, and page controls that each hold
 * several dialogs and show one of them. PanelGrowFrames lays out the rectangles of a panel's
 * growth once, at Load. Each Draw then rebuilds the skin from the next rectangle until it reaches
 * the last one, and UpdateLayout shifts all the rectangles when the panel moves. CMenuPageControl
 * loads one CBaseDialog per Page element and ticks only the current page. SetPage restarts that
 * page's ID_PANEL and highlights it.
 */
#include "Gui/gui_panel.h"

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"

// --- CMenuPanel -------------------------------------------------------------------------------------------

std::vector<FloatRect> PanelGrowFrames(const FloatRect& rect, bool expandByY, int cornersHeight)
{
    std::vector<FloatRect> frames;
    FloatRect current = rect;
    if (expandByY)
    {
        // The band starts cornersHeight tall in the middle of the rectangle. For example, a
        // rectangle 100 high with corners of 40 gives room 60 and step 10. The loop then pushes
        // bands 40, 50, 60, 70, 80 and 90 high, and the whole rectangle follows.
        const float room = rect.Height() - static_cast<float>(cornersHeight);
        current.top = rect.top + room * 0.5f;
        current.bottom = rect.bottom - room * 0.5f;
        const float step = room * 0.16666667f;
        // With no room, when the corners are at least as tall as the panel, the loop is skipped
        // and only the middle band computed above is pushed.
        if (room > 0.0f)
        {
            float total = 0.0f;
            do
            {
                frames.push_back(current);
                current.top -= step * 0.5f;
                current.bottom += step * 0.5f;
                total += step;
            } while (total < room);
            // Six sixths make the whole panel: the last frame is exactly its rectangle, so no rounding of the
            // steps opens a gap between the borders and the corners.
            current = rect;
        }
    }
    // Without expandByY this is the only frame: the whole rectangle.
    frames.push_back(current);
    return frames;
}

CMenuPanel::CMenuPanel(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner)
{
    g_ControlKinds->Panels();
}

CMenuPanel::~CMenuPanel() = default;

void CMenuPanel::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    const std::vector<PanelDesc>& kinds = g_ControlKinds->Panels();
    int kind = node.GetAttributeInt("kind", 0);
    // A kind outside the list is logged and falls back to kind 0.
    if (kind < 0 || static_cast<std::size_t>(kind) >= kinds.size())
    {
        GetLog().Error("Error: invalid panel kind: %d!", kind);
        kind = 0;
    }
    // Without any kind in the file the panel has no picture but keeps its place.
    _kind_copy = kinds.empty() ? PanelDesc() : kinds[static_cast<std::size_t>(kind)];
    _skin.Clear();
    _renderer.reset();
    // A kind without a texture gets no renderer, so BuildFrame and Draw do nothing for it.
    if (!_kind_copy.texture.empty())
        _renderer = std::make_shared<CRenderer>(_kind_copy.texture, false);

    const bool expand = node.GetAttributeBool("expand_by_y", false);
    // The frames are laid out from the panel's rectangle at load time, and UpdateLayout shifts
    // them later by each move.
    _frames = PanelGrowFrames(FloatRect(_x, _y, _x + _width, _y + _height), expand,
                              _kind_copy.top_left.height + _kind_copy.bottom_left.height);
    _laid_x = _x;
    _laid_y = _y;
    _frame_index = 0;
    // Frame 0, the smallest band, is the skin until the first draw.
    BuildFrame(0);
    _skin.SetVisible(_visible);
    // The sample is loaded only when the engine and its sound keeper exist.
    if (!_kind_copy.activate_sample.empty() && g_Engine && g_Engine->GetSoundKeeper())
        g_Engine->GetSoundKeeper()->LoadSample(_kind_copy.activate_sample);
}

void CMenuPanel::BuildFrame(std::size_t index)
{
    if (!_renderer || index >= _frames.size())
        return;
    BuildSkin(_renderer, _skin, _frames[index], _kind_copy);
}

void CMenuPanel::UpdateLayout()
{
    const float dx = _x - _laid_x;
    const float dy = _y - _laid_y;
    _laid_x = _x;
    _laid_y = _y;
    // When the panel has not moved, the frames and the skin are left untouched.
    if (dx == 0.0f && dy == 0.0f)
        return;
    // The growth moves with the panel, so a restart opens where the panel stands now.
    for (FloatRect& frame : _frames)
    {
        frame.left += dx;
        frame.right += dx;
        frame.top += dy;
        frame.bottom += dy;
    }
    _skin.MoveBy(dx, dy);
}

bool CMenuPanel::SetVisible(bool visible)
{
    // The skin follows only when the base call reports a change.
    if (!CBaseControl::SetVisible(visible))
        return false;
    _skin.SetVisible(visible);
    return true;
}

bool CMenuPanel::SetHighlighted(bool highlighted)
{
    if (!CBaseControl::SetHighlighted(highlighted))
        return false;
    // Plays the sample whenever the base call returns true, for turning the highlight on and for
    // taking it off.
    PlayControlSample(_kind_copy.activate_sample);
    return true;
}

void CMenuPanel::Draw()
{
    // Moves one frame forward before each draw and stays on the last. After Load or Restart, the
    // first draw already shows frame 1.
    if (static_cast<std::size_t>(_frame_index) + 1 < _frames.size())
        BuildFrame(static_cast<std::size_t>(++_frame_index));
    if (_renderer)
        _renderer->Draw();
}

// --- CMenuPageControl -------------------------------------------------------------------------------------

CMenuPageControl::CMenuPageControl(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner)
{
}

CMenuPageControl::~CMenuPageControl() = default;

void CMenuPageControl::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    // The controls on a page report to the dialog that owns the page control.
    CBaseDialog* parent = dynamic_cast<CBaseDialog*>(_owner);
    _pages.clear();
    CXMLNodeList pages = node.SelectNodes("Page");
    for (int i = 0; i < pages.GetCount(); ++i)
    {
        auto dialog = std::make_shared<CBaseDialog>(parent);
        dialog->Load(pages[i]);
        // No tab is set here, so OnClick matches nothing.
        _pages.push_back({dialog, nullptr});
    }
    // Page 0 is current even when there are no pages; GetPage then returns null and Draw does
    // nothing.
    _current_page = 0;
}

CBaseDialog* CMenuPageControl::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return _pages[static_cast<std::size_t>(index)].dialog.get();
}

void CMenuPageControl::Draw()
{
    CBaseDialog* page = GetPage(_current_page);
    if (!_visible || !page)
        return;
    // A page is shown the first time it is drawn as the current page.
    if (!page->IsShown())
        page->ShowNow();
    page->Tick();
}

bool CMenuPageControl::IsMouseOver() const
{
    CBaseDialog* page = GetPage(_current_page);
    return page && page->IsMouseOverControl();
}

void CMenuPageControl::OnClick(CBaseControl* control)
{
    for (std::size_t i = 0; i < _pages.size(); ++i)
        if (_pages[i].tab && _pages[i].tab.get() == control)
        {
            SetPage(static_cast<unsigned>(i));
            return;
        }
}

void CMenuPageControl::SetPage(unsigned index)
{
    // Choosing the current page returns before the range check, so its panel does not restart.
    if (static_cast<int>(index) == _current_page)
        return;
    if (index >= _pages.size())
    {
        GetLog().Error("Error: invalid page index: %d! Pages total = %d", static_cast<int>(index),
                       GetPageCount());
        return;
    }
    _current_page = static_cast<int>(index);
    if (CMenuPanel* panel = _pages[index].dialog->FindControl<CMenuPanel>("ID_PANEL"))
    {
        panel->Restart();
        panel->SetHighlighted(true);
    }
}
