#include "Gui/gui_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/engine_keys.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_panel.h"

CBaseDialog::CBaseDialog(CBaseDialog* parent) : _parent(parent) {}

CBaseDialog::~CBaseDialog()
{
    CBaseDialog::ClearControls();
}

bool CBaseDialog::Load(const CXMLNode& node)
{
    _focus_index = -1;
    bool ok = node.IsValid();
    if (ok)
    {
        VERIFY(_controls.empty());
        IEventHolder* owner = _parent ? static_cast<IEventHolder*>(_parent) : this;
        CXMLNodeList elements = node.SelectNodes("Control");
        for (int i = 0; i < elements.GetCount(); ++i)
        {
            std::shared_ptr<CBaseControl> control = CreateControl(this, owner, elements[i]);
            if (!control)
                continue;
            _controls.push_back(control);
            // A repeated id keeps the first control in the map; both stay in the list.
            _control_map.emplace(control->GetId(), control.get());
        }
    }
    _flags = 0;
    return ok;
}

void CBaseDialog::ClearControls()
{
    _control_map.clear();
    _controls.clear();
}

bool CBaseDialog::RemoveControl(const std::string& id)
{
    auto it = std::find_if(_controls.begin(), _controls.end(),
                           [&id](const std::shared_ptr<CBaseControl>& c) { return c->GetId() == id; });
    if (it == _controls.end())
        return false;
    return RemoveControl(it->get());
}

bool CBaseDialog::RemoveControl(const CBaseControl* control)
{
    auto it = std::find_if(_controls.begin(), _controls.end(),
                           [control](const std::shared_ptr<CBaseControl>& c) { return c.get() == control; });
    if (it == _controls.end())
        return false;
    // Keep the control alive until both the map and the list have let it go.
    std::shared_ptr<CBaseControl> removed = *it;
    auto entry = _control_map.find(removed->GetId());
    // Only the control's own entry goes: another control of the same id keeps being found.
    if (entry != _control_map.end() && entry->second == removed.get())
        _control_map.erase(entry);
    int index = static_cast<int>(it - _controls.begin());
    _controls.erase(it);
    if (_focus_index == index)
        _focus_index = -1;
    else if (_focus_index > index)
        --_focus_index;
    return true;
}

CBaseControl* CBaseDialog::FindControl(const std::string& id) const
{
    auto it = _control_map.find(id);
    return it == _control_map.end() ? nullptr : it->second;
}

CBaseControl* CBaseDialog::GetControl(const std::string& id) const
{
    CBaseControl* control = FindControl(id);
    if (!control)
    {
        GetLog().Error("Error: control '%s' not found in dialog!", id.c_str());
        throw std::runtime_error("Control not found");
    }
    return control;
}

void CBaseDialog::Show()
{
    if (_flags & (dfOpening | dfShown))
        return;
    _flags = (_flags & ~dfClosing) | dfOpening;
    OnShow(false);
}

void CBaseDialog::Open()
{
    Show();
    StartInput();
}

void CBaseDialog::StartInput()
{
    EnableInput(true);
    _result = 0;
    _focus_index = -1;
}

void CBaseDialog::Hide()
{
    if (!(_flags & dfShown))
        return;
    _flags = (_flags & ~(dfShown | dfInput)) | dfClosing;
    OnHide(false);
}

void CBaseDialog::ShowNow()
{
    if (_flags & dfShown)
        return;
    _flags = (_flags & ~(dfOpening | dfClosing)) | dfShown;
    OnShow(true);
}

void CBaseDialog::OpenNow()
{
    ShowNow();
    StartInput();
}

void CBaseDialog::HideNow()
{
    if (!(_flags & dfVisibleMask))
        return;
    _flags &= ~(dfOpening | dfClosing | dfShown | dfInput);
    OnHide(true);
}

void CBaseDialog::EnableInput(bool enable)
{
    if (enable)
        _flags |= dfInput;
    else
        _flags &= ~dfInput;
}

void CBaseDialog::FinishTransition()
{
    if (_flags & dfOpening)
        _flags = (_flags & ~dfOpening) | dfShown;
    else if (_flags & dfClosing)
        _flags &= ~dfClosing;
}

bool CBaseDialog::Tick()
{
    if (!IsVisible())
        return false;
    UpdateInput();
    Update();
    AnimateAndDraw();
    PostTick();
    return true;
}

void CBaseDialog::UpdateInput()
{
    if ((_flags & (dfShown | dfInput)) != (dfShown | dfInput))
        return;
    // An event handler may remove controls or reload the dialog: walk by index and hold the control being
    // updated, so nothing is freed under its own feet.
    for (std::size_t i = 0; i < _controls.size(); ++i)
    {
        std::shared_ptr<CBaseControl> control = _controls[i];
        control->UpdateIfActive();
    }
    OnInput();
}

void CBaseDialog::AnimateAndDraw()
{
    if (!IsVisible())
        return;
    UpdateTransition();
    if (!IsVisible())
        return;
    if (!(_flags & dfOwnDraw))
    {
        _render_keeper.Draw();
        for (std::size_t i = 0; i < _controls.size(); ++i)
        {
            std::shared_ptr<CBaseControl> control = _controls[i];
            control->Draw();
        }
    }
    DrawOverlay();
    EndDraw();
}

bool CBaseDialog::MoveFocus(int direction)
{
    VERIFY(abs(direction) == 1);
    const int count = static_cast<int>(_controls.size());
    if (count == 0)
        return false;
    const int start = _focus_index;
    int index = start;
    for (int tried = 0; tried < count; ++tried)
    {
        index += direction;
        if (index < 0)
            index = count - 1;
        else if (index >= count)
            index = 0;
        CBaseControl* candidate = _controls[static_cast<std::size_t>(index)].get();
        if (candidate->IsEnabled() && candidate->IsVisible() && candidate->CanFocus())
        {
            // One control carries the focus mark at a time: the others that can take the focus let it go,
            // and the chosen one takes it afresh, so a button brings the mouse back onto itself on every
            // step, round after round.
            for (std::size_t i = 0; i < _controls.size(); ++i)
            {
                CBaseControl* other = _controls[i].get();
                if (other->IsHighlighted() && (other->CanFocus() || static_cast<int>(i) == start))
                    other->SetHighlighted(false);
            }
            candidate->SetHighlighted(true);
            _focus_index = index;
            return true;
        }
        if (index == start)
            break;
    }
    return false;
}

void CBaseDialog::OnKeyDown(int virtualKey)
{
    if (virtualKey == vkLeft || virtualKey == vkUp)
        MoveFocus(-1);
    else if (virtualKey == vkRight || virtualKey == vkDown)
        MoveFocus(1);
}

bool CBaseDialog::IsMouseOverControl() const
{
    if (!(_flags & dfShown))
        return false;
    for (const auto& control : _controls)
        if (control->IsMouseOver())
            return true;
    return false;
}

void CBaseDialog::ShowPage(int page)
{
    if (page <= 0)
    {
        HideNow();
        return;
    }
    CMenuPageControl* pages = FindControl<CMenuPageControl>("ID_PAGES");
    if (!pages)
        return;
    if (page >= pages->GetPageCount() - 1)
        page = pages->GetPageCount() - 1;
    pages->SetPage(static_cast<unsigned>(page));
    if (!IsShown())
        ShowNow();
}

void CBaseDialog::MoveControlsBy(float dx, float dy)
{
    for (const auto& control : _controls)
        control->SetPos(control->GetX() + dx, control->GetY() + dy);
}

bool CBaseDialog::GetControlsBounds(FloatPoint& leftTop, FloatPoint& rightBottom) const
{
    leftTop = FloatPoint(0.0f, 0.0f);
    rightBottom = FloatPoint(0.0f, 0.0f);
    if (_controls.empty())
        return false;
    leftTop = FloatPoint(_controls[0]->GetX(), _controls[0]->GetY());
    rightBottom = FloatPoint(_controls[0]->GetX() + _controls[0]->GetWidth(),
                             _controls[0]->GetY() + _controls[0]->GetHeight());
    for (const auto& c : _controls)
    {
        leftTop.x = std::min(leftTop.x, c->GetX());
        leftTop.y = std::min(leftTop.y, c->GetY());
        rightBottom.x = std::max(rightBottom.x, c->GetX() + c->GetWidth());
        rightBottom.y = std::max(rightBottom.y, c->GetY() + c->GetHeight());
    }
    return true;
}
