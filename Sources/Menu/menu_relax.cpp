#include "Menu/menu_relax.h"

#include <algorithm>
#include <cstdint>

#include "Engine/engine_input.h"
#include "Gui/gui_label.h"
#include "Project/Statistics/User.h"

namespace
{

constexpr float kRiseStep = 1.0f;
// Hiding fades the text out this much faster than it fades by itself.
constexpr float kHideStep = -10.0f;

} // namespace

CRelaxDialog::~CRelaxDialog() = default;

bool CRelaxDialog::Load(const CXMLNode& node)
{
    if (!CBaseDialog::Load(node))
        return false;
    _owner = FindControl<CMenuLabel>("ID_OWNER");
    _message = FindControl<CMenuLabel>("ID_MESSAGE");
    _current = nullptr;
    // The shadows as the texts' file gives them, which the fade scales.
    _owner_shadow = _owner ? _owner->GetLabel().GetDesc().shadow_color : 0;
    _message_shadow = _message ? _message->GetLabel().GetDesc().shadow_color : 0;
    SetLabelAlpha(_owner, 0);
    SetLabelAlpha(_message, 0);
    return true;
}

void CRelaxDialog::ClearControls()
{
    CBaseDialog::ClearControls();
    _owner = nullptr;
    _message = nullptr;
    _current = nullptr;
}

void CRelaxDialog::SetLabelAlpha(CMenuLabel* label, int alpha)
{
    if (!label)
        return;
    // Both texts stand in one place. The shadow fades with its text, and a text faded out is not drawn at
    // all, so that no grey copy of the one lies over the other: the player reads one text at a time.
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
    CStaticLabel& text = label->GetLabel();
    text.SetAlpha(a);
    const std::uint32_t shadow = label == _owner ? _owner_shadow : _message_shadow;
    text.SetShadowColor((((shadow >> 24) * a / 255) << 24) | (shadow & 0x00FFFFFFu));
    label->SetVisible(a > 0);
}

void CRelaxDialog::OnShow(bool immediate)
{
    (void)immediate;
    _alpha = 0.0f;
    _step = kRiseStep;
    _direction = kRising;
    _fading = true;
    _delay = kHoldFrames;
    _current = _owner;
    SetLabelAlpha(_owner, 0);
    SetLabelAlpha(_message, 0);
}

void CRelaxDialog::OnHide(bool immediate)
{
    (void)immediate;
    _step = kHideStep;
    _direction = kFalling;
    _fading = true;
    _delay = 1;
}

void CRelaxDialog::UpdateTransition()
{
    if (HasFlags(dfOpening))
        FinishTransition();
    else if (HasFlags(dfClosing) && _alpha == 0.0f)
        FinishTransition();
}

void CRelaxDialog::UpdateFade()
{
    if (!_fading)
        return;
    if (_delay > 0)
    {
        --_delay;
        if (_delay > 0)
            return;
    }
    _alpha += _step;
    if (_direction == kRising && _alpha >= 255.0f)
    {
        _alpha = 255.0f;
        _delay = kHoldFrames;
        _step = -_step;
        _direction = kFalling;
    }
    else if (_direction == kFalling && _alpha <= 0.0f)
    {
        _alpha = 0.0f;
        _delay = HasFlags(dfClosing) ? 1 : kHoldFrames;
        _step = -_step;
        _direction = kRising;
        SetLabelAlpha(_current, 0);
        _current = _current == _owner ? _message : _owner;
    }
    SetLabelAlpha(_current, static_cast<int>(_alpha));
}

void CRelaxDialog::Update()
{
    UpdateFade();
    if (IsShown() && HasFlags(dfInput) && g_Mouse && g_Mouse->IsDown(mbLeft) && g_Mouse->IsInsideWindow())
        SetResult(3);
}

void CRelaxDialog::OnClick(CBaseControl* control)
{
    if (IsShown() && control->GetId() == "ID_RELAX")
        SetResult(3);
}

void CRelaxDialog::OnKeyDown(int virtualKey)
{
    if (!IsShown())
        return;
    CBaseDialog::OnKeyDown(virtualKey);
    SetResult(3);
}

void CRelaxDialog::UpdateOwner(const CUser& user)
{
    if (!_owner)
        return;
    if (user.GetTitleIndex() != 0)
        _owner->SetParam(user.GetTitle() + " " + user.GetName());
    else
        _owner->SetParam(user.GetName());
}
