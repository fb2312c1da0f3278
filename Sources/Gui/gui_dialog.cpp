/*
 * Implements the dialog's control list, its machine of showing and hiding, and its per-frame tick.
 * Controls live in a walked list that defers additions and removals while a scope is open. A map
 * from id to raw pointer serves lookups, and AddControl and RemoveControl keep the two in step.
 * Show, Hide and their immediate forms move the dfOpening, dfClosing, dfShown and dfInput bits,
 * and FinishTransition, run from the default UpdateTransition, settles a running transition. Tick
 * holds the list still while it runs input, Update, the transition and drawing, then PostTick.
 */
#include "Gui/gui_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/plat_keys.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_panel.h"

CBaseDialog::CBaseDialog(CBaseDialog* parent) : _parent(parent) {}

CBaseDialog::~CBaseDialog()
{
    // The qualified call runs this class's version; overrides of derived dialogs are no longer
    // reachable during destruction.
    CBaseDialog::ClearControls();
}

bool CBaseDialog::Load(const CXMLNode& node)
{
    // Focus is dropped even for an invalid node, so no pointer from an earlier load is kept as the
    // focus.
    _focus = nullptr;
    bool ok = node.IsValid();
    if (ok)
    {
        // Load appends, so it checks that the dialog was emptied beforehand; a reload calls
        // ClearControls first.
        VERIFY(_controls.empty());
        // The pages of a page control pass their parent, so their controls' events reach the
        // dialog holding the page control; a top-level dialog handles them itself.
        IEventHolder* owner = _parent ? static_cast<IEventHolder*>(_parent) : this;
        CXMLNodeList elements = node.SelectNodes("Control");
        for (int i = 0; i < elements.GetCount(); ++i)
            AddControl(CreateControl(this, owner, elements[i]));
    }
    // Flags are reset whatever the outcome: the dialog ends hidden and without input, and
    // dfOwnDraw is cleared too, so a dialog that draws itself must set it again after loading.
    _flags = 0;
    return ok;
}

void CBaseDialog::ClearControls()
{
    _control_map.clear();
    _controls.clear();
    // The focus pointer would otherwise refer to a control the list no longer holds.
    _focus = nullptr;
}

bool CBaseDialog::AddControl(const std::shared_ptr<CBaseControl>& control)
{
    // CreateControl yields null for a bad element, so such elements are dropped here without a
    // further message.
    if (!control || !_controls.add(control))
        return false;
    // A repeated id keeps the first control in the map; both stay in the list.
    _control_map.emplace(control->GetId(), control.get());
    return true;
}

bool CBaseDialog::RemoveControl(const std::string& id)
{
    std::shared_ptr<CBaseControl> control =
        _controls.find_if([&id](const std::shared_ptr<CBaseControl>& c) { return c->GetId() == id; });
    // Delegates to the pointer form so the map, the focus and the list are updated in one place.
    return control && RemoveControl(control.get());
}

bool CBaseDialog::RemoveControl(const CBaseControl* control)
{
    // Held here until both the map and the list have let it go.
    std::shared_ptr<CBaseControl> removed =
        _controls.find_if([control](const std::shared_ptr<CBaseControl>& c) { return c.get() == control; });
    if (!removed)
        return false;
    auto entry = _control_map.find(removed->GetId());
    // Only the control's own entry goes: another control of the same id keeps being found.
    if (entry != _control_map.end() && entry->second == removed.get())
        _control_map.erase(entry);
    // Dropping the focus now keeps MoveFocus and GetFocusIndex from referring to a control that
    // leaves the list when the scope ends.
    if (_focus == removed.get())
        _focus = nullptr;
    // Inside a tick the list takes it out only when the scope ends; the local shared pointer keeps
    // it alive at least until this returns.
    return _controls.remove(removed);
}

CBaseControl* CBaseDialog::FindControl(const std::string& id) const
{
    auto it = _control_map.find(id);
    return it == _control_map.end() ? nullptr : it->second;
}

void CBaseDialog::SetPage(int page)
{
    auto* pages = FindControl<CMenuPageControl>("ID_PAGES");
    if (!pages)
        return;
    // Example: with 3 pages, SetPage(2) selects page 2, while SetPage(3) and SetPage(-1) both
    // select page 0.
    pages->SetPage(page >= 0 && page < pages->GetPageCount() ? static_cast<unsigned>(page) : 0u);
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
    // A dialog that is closing may be shown again: its dfClosing bit is replaced by dfOpening.
    if (_flags & (dfOpening | dfShown))
        return;
    _flags = (_flags & ~dfClosing) | dfOpening;
    OnShow(false);
}

void CBaseDialog::Open()
{
    // StartInput runs even when Show did nothing, so Open on a shown dialog still turns input on
    // and clears the result and the focus.
    Show();
    StartInput();
}

void CBaseDialog::StartInput()
{
    EnableInput(true);
    _result = 0;
    _focus = nullptr;
}

void CBaseDialog::Hide()
{
    // A dialog still opening is not hidden here; HideWithOwner uses HideNow for that case.
    if (!(_flags & dfShown))
        return;
    // Input goes off as closing starts, so the controls stop reacting while the dialog slides out.
    _flags = (_flags & ~(dfShown | dfInput)) | dfClosing;
    OnHide(false);
}

void CBaseDialog::ShowNow()
{
    if (_flags & dfShown)
        return;
    // Cancels any running transition, a closing one included; dfInput is left as it was.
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
    // Hides a dialog that is opening, closing or shown; a hidden one gets no OnHide.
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
    // With neither bit set this does nothing, so the default UpdateTransition can call it on every
    // frame.
    if (_flags & dfOpening)
        _flags = (_flags & ~dfOpening) | dfShown;
    else if (_flags & dfClosing)
        _flags &= ~dfClosing;
}

bool CBaseDialog::Tick()
{
    if (!IsVisible())
        return false;
    // Controls added or removed by anything the tick runs join or leave between ticks.
    ControlList::scope tick(_controls);
    UpdateInput();
    Update();
    AnimateAndDraw();
    PostTick();
    return true;
}

void CBaseDialog::UpdateInput()
{
    // Both bits are needed. Example: after Open the flags hold dfOpening and dfInput, so no input
    // is read until FinishTransition turns dfOpening into dfShown.
    if ((_flags & (dfShown | dfInput)) != (dfShown | dfInput))
        return;
    _controls.for_each([](const std::shared_ptr<CBaseControl>& control) { control->UpdateIfActive(); });
    OnInput();
}

void CBaseDialog::AnimateAndDraw()
{
    if (!IsVisible())
        return;
    // The transition may end a closing and leave the dialog hidden, so visibility is checked again
    // before anything is drawn.
    UpdateTransition();
    if (!IsVisible())
        return;
    if (!(_flags & dfOwnDraw))
    {
        _render_keeper.Draw();
        _controls.for_each([](const std::shared_ptr<CBaseControl>& control) { control->Draw(); });
    }
    DrawOverlay();
    EndDraw();
}

int CBaseDialog::GetFocusIndex() const
{
    const auto& controls = _controls.items();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].get() == _focus)
            return static_cast<int>(i);
    return -1;
}

bool CBaseDialog::MoveFocus(int direction)
{
    VERIFY(abs(direction) == 1);
    // Taking and giving up the highlight may reach handlers: the list holds still meanwhile.
    ControlList::scope walk(_controls);
    const auto& controls = _controls.items();
    const int count = static_cast<int>(controls.size());
    if (count == 0)
        return false;
    // Without a focus start is -1: a forward step lands on index 0, a backward one wraps to count
    // - 1.
    const int start = GetFocusIndex();
    int index = start;
    for (int tried = 0; tried < count; ++tried)
    {
        index += direction;
        if (index < 0)
            index = count - 1;
        else if (index >= count)
            index = 0;
        const std::shared_ptr<CBaseControl>& listed = controls[static_cast<std::size_t>(index)];
        CBaseControl* candidate = listed.get();
        // holds rejects a control removed while the scope is open, which stays in items() until
        // the scope ends.
        if (_controls.holds(listed) && candidate->IsEnabled() && candidate->IsVisible() &&
            candidate->CanFocus())
        {
            // One control carries the focus mark at a time: the others that can take the focus let it go,
            // and the chosen one takes it afresh, so a button brings the mouse back onto itself on every
            // step, round after round.
            for (std::size_t i = 0; i < controls.size(); ++i)
            {
                CBaseControl* other = controls[i].get();
                // The i == start test also clears the old focus holder when it can no longer take
                // the focus.
                if (other->IsHighlighted() && (other->CanFocus() || static_cast<int>(i) == start))
                    other->SetHighlighted(false);
            }
            candidate->SetHighlighted(true);
            _focus = candidate;
            return true;
        }
        // The focused control itself is tried last, so when it is the only one that can take the
        // focus it is chosen again; only when it fails too does the walk stop.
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
    bool over = false;
    // Hidden and disabled controls are asked too; the short-circuit stops calling IsMouseOver
    // after the first hit.
    _controls.for_each([&over](const std::shared_ptr<CBaseControl>& control)
                       { over = over || control->IsMouseOver(); });
    return over;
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
    // Example: with 4 pages, ShowPage(7) selects page 3. Page 0 of the control is never selected
    // here, since 0 hides the dialog.
    if (page >= pages->GetPageCount() - 1)
        page = pages->GetPageCount() - 1;
    pages->SetPage(static_cast<unsigned>(page));
    // ShowNow leaves dfInput as it was, so this shows the page without turning input on.
    if (!IsShown())
        ShowNow();
}

void CBaseDialog::MoveControlsBy(float dx, float dy)
{
    // Each control's own SetPos is used, so an override can move its pictures along.
    _controls.for_each([dx, dy](const std::shared_ptr<CBaseControl>& control)
                       { control->SetPos(control->GetX() + dx, control->GetY() + dy); });
}

bool CBaseDialog::GetControlsBounds(FloatPoint& leftTop, FloatPoint& rightBottom) const
{
    leftTop = FloatPoint(0.0f, 0.0f);
    rightBottom = FloatPoint(0.0f, 0.0f);
    bool any = false;
    _controls.for_each(
        [&](const std::shared_ptr<CBaseControl>& c)
        {
            FloatPoint lt(c->GetX(), c->GetY());
            FloatPoint rb(c->GetX() + c->GetWidth(), c->GetY() + c->GetHeight());
            // The first control sets the box outright, so the box need not contain the origin.
            // Example: controls at (10,20) of size 30x5 and at (50,0) of size 10x10 give (10,0)
            // and (60,25).
            if (any)
            {
                lt = FloatPoint(std::min(leftTop.x, lt.x), std::min(leftTop.y, lt.y));
                rb = FloatPoint(std::max(rightBottom.x, rb.x), std::max(rightBottom.y, rb.y));
            }
            leftTop = lt;
            rightBottom = rb;
            any = true;
        });
    return any;
}

int CBaseDialog::TakeTickResult()
{
    if (!Tick())
        return 0;
    const int result = GetResult();
    // Cleared after reading, so a result is reported by one call only.
    SetResult(0);
    return result;
}

void LoadNamedDialog(const char* name, CBaseDialog& dialog, const CXMLNode& node, const char* failure)
{
    GetLog().Info("%s", name);
    if (!dialog.Load(node))
    {
        GetLog().ErrorAt(__LINE__, __FILE__, "Error: %s", failure);
        throw std::runtime_error(failure);
    }
}

void ClearNamedDialog(const char* name, CBaseDialog& dialog)
{
    GetLog().Info("%s", name);
    dialog.ClearControls();
}

void HideWithOwner(CBaseDialog& nested, bool immediate)
{
    if (immediate || nested.HasFlags(dfOpening))
        nested.HideNow();
    else
        nested.Hide();
}
