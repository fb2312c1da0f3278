/*
 * Rolls result-screen figures from a start to a target one tick at a time and ties each figure to
 * what shows it. CValueAnimator moves a value by a fixed step until it lands. Elements are built
 * hidden but active; Start shows them and sets them winding, after which the counting elements
 * step their animators and push each figure to a label or a game value. CGroup drives its elements
 * in the order they were added.
 */
#include "Gui/gui_score.h"

#include <algorithm>
#include <cmath>

#include "Gui/gui_game_indicator.h"
#include "Gui/gui_label.h"

void CValueAnimator::Reset(float start, float target, int steps)
{
    _current = start;
    _target = target;
    // For example 0 to 1000 in 50 steps gives 20 per tick; with no positive step count the step is
    // the whole distance, so the first Step lands.
    _step = steps > 0 ? (target - start) / static_cast<float>(steps) : target - start;
    _active = true;
}

void CValueAnimator::Init(float start, float target, int steps, const std::string& alias)
{
    Reset(start, target, steps);
    // A fresh loop drops any earlier sample; with an empty alias it stays without one and its
    // Update does nothing, so the figure counts silently.
    _sound = CSoundLoop();
    if (!alias.empty())
        SetSound(alias);
}

void CValueAnimator::SetSound(const std::string& alias)
{
    _sound.SetSample(alias);
    _sound.SetState(slPlay);
    _sound.SetLooping(true);
}

void CValueAnimator::Step()
{
    if (!_active)
        return;
    // The strict test moves only while more than a step remains: with a step of 20 the figure
    // lands on the tick where 20 or less is left.
    if (std::fabs(_step) < std::fabs(_target - _current))
    {
        _current += _step;
        _sound.SetState(slPlay);
    }
    else
    {
        // The count lands exactly, whatever rounding the steps carried.
        _current = _target;
        _active = false;
    }
    _sound.Update();
}

namespace ScoreWinder
{

namespace
{

// Figures count in this many ticks, with this sound.
constexpr int kSteps = 50;
const char* const kCounterSound = "int_label_counter";

void ShowControls(CBaseControl* extra, CMenuLabel* label, bool visible)
{
    if (extra)
        extra->SetVisible(visible);
    if (label)
        label->SetVisible(visible);
}

} // namespace

// Show goes through the virtual call, so each kind shows its own controls before winding lets its
// Update count.
void CBaseElement::Start()
{
    Show(true);
    SetWinding(true);
}

CCounterElement::CCounterElement(int start, int target, CBaseControl* extra, CMenuLabel* label)
    : CCounterElement(ekCounter, start, target, extra, label)
{
    // Only the plain counter shows its start here; the time element, built through the protected
    // constructor, sets its own formatted start.
    if (_label)
        _label->SetParam(ParamValue(start));
}

CCounterElement::CCounterElement(int kind, int start, int target, CBaseControl* extra, CMenuLabel* label)
    : CBaseElement(kind), _extra(extra), _label(label)
{
    // The sound is only armed here: it first plays when Update steps the animator, which happens
    // only once the element is winding.
    _animator.Init(static_cast<float>(start), static_cast<float>(target), kSteps, kCounterSound);
    CCounterElement::Show(false);
}

void CCounterElement::Show(bool visible)
{
    // Hiding leaves the element active too, so a hidden counter still counts once it is winding.
    _active = true;
    ShowControls(_extra, _label, visible);
}

void CCounterElement::Update()
{
    if (!_active || !_winding)
        return;
    _animator.Step();
    if (_label)
        _label->SetParam(Figure(_animator.GetCurrent()));
}

bool CCounterElement::IsDone() const
{
    // Exact equality holds because landing assigns the target itself; a start equal to its target
    // is done before any tick.
    return _animator.GetCurrent() == _animator.GetTarget();
}

ParamValue CCounterElement::Figure(float value) const
{
    return ParamValue(static_cast<int>(value));
}

CTimeElement::CTimeElement(int startMs, int targetMs, CBaseControl* extra, CMenuLabel* label)
    : CCounterElement(ekText, startMs, targetMs, extra, label)
{
    if (_label)
        _label->SetParam(Figure(static_cast<float>(startMs)));
}

ParamValue CTimeElement::Figure(float value) const
{
    // Negative values clamp to zero before the unsigned cast, so -5 shows as zero time.
    return ParamValue(FormatTime(static_cast<unsigned>(std::max(value, 0.0f))));
}

CStringElement::CStringElement(const std::string& text, CBaseControl* extra, CMenuLabel* label)
    : CBaseElement(ekText), _extra(extra), _label(label)
{
    if (_label)
        _label->SetParam(ParamValue(text));
    CStringElement::Show(false);
}

void CStringElement::Show(bool visible)
{
    _active = true;
    ShowControls(_extra, _label, visible);
}

CProgressElement::CProgressElement(int start, int target, const std::string& sound,
                                   const std::string& valueName,
                                   const std::shared_ptr<CGameIndicator>& indicator)
    : CBaseElement(ekIndicator), _value_name(valueName), _value(GetGameValue(valueName)),
      _indicator(indicator)
{
    _animator.Init(static_cast<float>(start), static_cast<float>(target), kSteps, sound);
    // The game value shows the start before the first tick.
    _value->SetValue(start);
    CProgressElement::Show(false);
}

void CProgressElement::Show(bool visible)
{
    _active = true;
    if (_indicator)
        _indicator->SetVisible(visible);
}

void CProgressElement::Update()
{
    if (!_active)
        return;
    // The indicator is drawn on every active tick, winding or not; only the value waits for
    // winding.
    if (_winding)
    {
        _animator.Step();
        _value->SetValue(static_cast<int>(_animator.GetCurrent()));
    }
    if (_indicator)
        _indicator->Render();
}

bool CProgressElement::IsDone() const
{
    return _animator.GetCurrent() == _animator.GetTarget();
}

CIndicatorElement::CIndicatorElement(const std::shared_ptr<CGameIndicator>& indicator)
    : CBaseElement(ekIndicator), _indicator(indicator)
{
    CIndicatorElement::Show(false);
}

void CIndicatorElement::Show(bool visible)
{
    _active = true;
    if (_indicator)
        _indicator->SetVisible(visible);
}

void CIndicatorElement::Update()
{
    if (_active && _indicator)
        _indicator->Render();
}

void CGroup::Update()
{
    for (const auto& element : _elements)
        element->Update();
}

void CGroup::Show(bool visible)
{
    for (const auto& element : _elements)
        element->Show(visible);
}

void CGroup::Start()
{
    for (const auto& element : _elements)
        element->Start();
}

// String and indicator elements keep the base IsDone, which is always true, so only counters,
// times and progress hold a group back.
bool CGroup::IsDone() const
{
    return std::all_of(_elements.begin(), _elements.end(), [](const auto& e) { return e->IsDone(); });
}

bool CGroup::IsWinding() const
{
    return std::all_of(_elements.begin(), _elements.end(), [](const auto& e) { return e->IsWinding(); });
}

} // namespace ScoreWinder
