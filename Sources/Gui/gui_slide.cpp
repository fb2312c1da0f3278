/*
 * Slides a dialog between a hidden and a shown point by displacing how it is drawn. CSlideAnimator
 * keeps the points, the speed and the present point; BeginDraw sets the world transform to the
 * offset and EndDraw restores the default transform, then takes one step, so a frame calls
 * BeginDraw, draws, then EndDraw. CSlideableBaseDialog starts a slide from OnShow or OnHide, plays
 * the slide's sound on its next Update and finishes the transition once the slide stops.
 */
#include "Gui/gui_slide.h"

#include <cmath>

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"
#include "Gui/gui_sound.h"

int g_PanelSpeed = 14;

void CSlideAnimator::Set(const FloatPoint& hidden, const FloatPoint& shown, float speed)
{
    _hidden = hidden;
    _shown = shown;
    _speed = speed;
    _sliding = false;
    // The negated test also catches NaN.
    if (!(speed > 0.0f))
        GetLog().Warning("Warning: slide speed %g is not above 0; the dialog will show and hide at once.",
                         static_cast<double>(speed));
}

void CSlideAnimator::StartShow()
{
    _current = _hidden;
    _target = _shown;
    _sliding = true;
}

void CSlideAnimator::StartHide()
{
    _current = _shown;
    _target = _hidden;
    _sliding = true;
}

void CSlideAnimator::Stop()
{
    _sliding = false;
    _current = _shown;
}

void CSlideAnimator::Step()
{
    float dx = _target.x - _current.x;
    float dy = _target.y - _current.y;
    float distance = std::sqrt(dx * dx + dy * dy);
    // A speed that is not above 0 would never arrive: the slide ends at once instead.
    if (!(_speed > 0.0f) || distance <= _speed)
    {
        // The point stays short of the target, but with sliding off no transform is set, so the
        // dialog is drawn in its place.
        _sliding = false;
        return;
    }
    // Moves speed pixels along the unit direction: from (0,0) to (0,768) at 14 the slide stops
    // after 54 steps with 12 left.
    _current.x += _speed * dx / distance;
    _current.y += _speed * dy / distance;
}

void CSlideAnimator::BeginDraw() const
{
    if (!_sliding || !g_Engine)
        return;
    auto [cx, cy] = g_Engine->GetScreenCenter();
    // The default transform is minus the screen centre, as in EndDraw; the offset is added to it.
    g_Engine->SetWorldTransform(0.0f, _current.x - _shown.x - cx, _current.y - _shown.y - cy);
}

void CSlideAnimator::EndDraw()
{
    if (!_sliding)
        return;
    if (g_Engine)
    {
        auto [cx, cy] = g_Engine->GetScreenCenter();
        g_Engine->SetWorldTransform(0.0f, -cx, -cy);
    }
    Step();
}

CSlideableBaseDialog::CSlideableBaseDialog() = default;

CSlideableBaseDialog::~CSlideableBaseDialog() = default;

bool CSlideableBaseDialog::Load(const CXMLNode& node)
{
    bool loaded = CBaseDialog::Load(node);
    const float height = g_Engine ? static_cast<float>(g_Engine->GetScreenHeight()) : 0.0f;
    // The slide starts with an offset of minus one screen height, so the dialog comes down from
    // above; without an engine both points coincide and the slide ends at once.
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, height), static_cast<float>(g_PanelSpeed));
    SetSounds("int_panel_open", "int_panel_open");
    return loaded;
}

void CSlideableBaseDialog::SetSounds(const std::string& openSound, const std::string& closeSound)
{
    _open_sound = openSound;
    _close_sound = closeSound;
}

void CSlideableBaseDialog::SetSlide(const FloatPoint& hidden, const FloatPoint& shown, float speed)
{
    _slide.Set(hidden, shown, speed);
}

void CSlideableBaseDialog::OnShow(bool immediate)
{
    if (immediate)
    {
        // A slide left running would draw the shown dialog away from where its controls take the mouse.
        _slide.Stop();
        return;
    }
    _pending_sound = _open_sound;
    _slide.StartShow();
}

void CSlideableBaseDialog::OnHide(bool immediate)
{
    if (immediate)
    {
        _slide.Stop();
        return;
    }
    _pending_sound = _close_sound;
    _slide.StartHide();
}

void CSlideableBaseDialog::UpdateTransition()
{
    if (_slide.IsSliding())
        _slide.BeginDraw();
    else
        FinishTransition();
}

void CSlideableBaseDialog::EndDraw()
{
    _slide.EndDraw();
}

void CSlideableBaseDialog::Update()
{
    if (_pending_sound.empty())
        return;
    if (g_SoundManager)
        g_SoundManager->PlaySound(_pending_sound);
    _pending_sound.clear();
}
