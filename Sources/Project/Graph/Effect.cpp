/*
 * Implements timed effects that step a graph object's alpha and size towards targets over a fixed
 * number of ticks. Start records the target and the length through Begin; Attach then reads the
 * object's current alpha or size and turns each distance into a per-tick step with Step, dividing
 * by the ticks left. Each Tick first calls CountDown and applies the current value while ticks
 * remain; on the last tick it puts the target values on and returns false. Clone copies an effect
 * with its progress and measures the steps again against another object. CEffectCounter keeps a
 * count that Lower refuses to take below zero.
 */
#include "Project/Graph/Effect.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "Engine/engine_log.h"
#include "Project/Graph/GraphObj.h"

CEffectCounter* g_EffectCounter = nullptr;

namespace
{

// The alpha a fade shows at a step: truncated, and kept within 0..255 so that a paused fade that keeps
// stepping past its target never wraps round.
unsigned TruncAlpha(float alpha)
{
    // The negated test also sends NaN to 0.
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 255.0f)
        return 255;
    return static_cast<unsigned>(alpha);
}

} // namespace

void IBaseEffect::Begin(CGraphObj* target, std::uint32_t interval)
{
    // A zero interval would leave Step nothing to divide by.
    VERIFY_THROW(interval != 0);
    _obj = target;
    _ticks_left = interval;
    _running = true;
    _paused = false;
}

void IBaseEffect::End()
{
    _running = true;
    _paused = false;
    _ticks_left = 0;
}

// While paused, no tick is taken off, so the result stays true and the effect cannot end until it
// is unpaused.
bool IBaseEffect::CountDown()
{
    VERIFY_THROW(_obj != NULL);
    if (_running && !_paused && _ticks_left > 0)
        --_ticks_left;
    return !_running || _ticks_left != 0;
}

float IBaseEffect::Step(float distance) const
{
    // Example: alpha 0 to 255 with 3 ticks left gives 85 a tick.
    return _ticks_left != 0 ? distance / static_cast<float>(_ticks_left) : 0.0f;
}

void CAlphaEffect::Start(CGraphObj* target, unsigned alpha, std::uint32_t interval)
{
    Begin(target, interval);
    _target_alpha = static_cast<float>(alpha);
}

void CAlphaEffect::Attach(CGraphObj* obj)
{
    IBaseEffect::Attach(obj);
    _current_alpha = obj ? static_cast<float>(obj->GetAlpha(0)) : 0.0f;
    // Steps are measured from the ticks left at attach time, so a clone taken halfway covers the
    // remaining distance in the remaining ticks.
    _alpha_step = obj ? Step(_target_alpha - _current_alpha) : 0.0f;
}

std::unique_ptr<IBaseEffect> CAlphaEffect::Clone(CGraphObj* obj) const
{
    auto copy = std::make_unique<CAlphaEffect>(*this);
    copy->Attach(obj);
    return copy;
}

void CAlphaEffect::Finish()
{
    End();
    if (_obj)
        _obj->SetAlpha(TruncAlpha(_target_alpha), -1);
}

bool CAlphaEffect::Tick()
{
    if (!CountDown())
    {
        _obj->SetAlpha(TruncAlpha(_target_alpha), -1);
        return false;
    }
    // Trace for 0 to 255 over 3 ticks: the object shows 0, then 85, and the third tick puts 255
    // and returns false, so the value shown lags one step behind _current_alpha.
    _obj->SetAlpha(TruncAlpha(_current_alpha), -1);
    _current_alpha += _alpha_step;
    return true;
}

void CScaleEffect::Start(CGraphObj* target, float width, float height, std::uint32_t interval)
{
    Begin(target, interval);
    _target_width = width;
    _target_height = height;
}

void CScaleEffect::Attach(CGraphObj* obj)
{
    IBaseEffect::Attach(obj);
    _width_step = obj ? Step(_target_width - obj->GetWidth(0)) : 0.0f;
    _height_step = obj ? Step(_target_height - obj->GetHeight(0)) : 0.0f;
}

std::unique_ptr<IBaseEffect> CScaleEffect::Clone(CGraphObj* obj) const
{
    auto copy = std::make_unique<CScaleEffect>(*this);
    copy->Attach(obj);
    return copy;
}

void CScaleEffect::Finish()
{
    End();
    if (_obj)
        _obj->SetSize(_target_width, _target_height);
}

bool CScaleEffect::Tick()
{
    if (!CountDown())
    {
        _obj->SetSize(_target_width, _target_height);
        return false;
    }
    // Each tick grows the object by the steps; the last tick sets the exact target size, which
    // absorbs any rounding.
    _obj->Inflate(_width_step, _height_step);
    return true;
}

void CAppearEffect::Start(CGraphObj* target, float alpha, float low_width, float low_height,
                          float final_width, float final_height, float final_x, float final_y,
                          float overshoot_percent, std::uint32_t interval)
{
    Begin(target, interval);
    _target_alpha = alpha;
    _low_width = low_width;
    _low_height = low_height;
    _final_width = final_width;
    _final_height = final_height;
    _final_x = final_x;
    _final_y = final_y;
    _overshoot = overshoot_percent;
}

void CAppearEffect::Attach(CGraphObj* obj)
{
    IBaseEffect::Attach(obj);
    if (!obj)
    {
        _width_step = _height_step = _alpha_step = 0.0f;
        return;
    }
    _start_width = obj->GetWidth(0);
    _start_height = obj->GetHeight(0);
    // Example: final height 100 and overshoot 20 give a peak of 120; with start 0 and low 80 the
    // distance is 80 + 2·20 = 120, or 12 a tick over 10 ticks.
    _peak_height = (_overshoot + 100.0f) * _final_height * 0.01f;
    _peak_width = (_overshoot + 100.0f) * _final_width * 0.01f;
    // The way up to the peak and back down past the final size to the low one, in equal steps.
    _height_step = Step(std::fabs(_low_height - _start_height) + 2.0f * (_peak_height - _final_height));
    _width_step = Step(std::fabs(_low_width - _start_width) + 2.0f * (_peak_width - _final_width));
    _current_alpha = static_cast<float>(obj->GetAlpha(0));
    _alpha_step = Step(_target_alpha - _current_alpha);
}

std::unique_ptr<IBaseEffect> CAppearEffect::Clone(CGraphObj* obj) const
{
    auto copy = std::make_unique<CAppearEffect>(*this);
    copy->Attach(obj);
    return copy;
}

void CAppearEffect::Finish()
{
    End();
    if (!_obj)
        return;
    _obj->SetSize(_final_width, _final_height);
    _obj->SetAlpha(TruncAlpha(_target_alpha), -1);
}

bool CAppearEffect::Tick()
{
    if (!CountDown())
    {
        // Only the last tick sets the final position; Finish sets size and alpha but leaves the
        // position as it is.
        _obj->SetSize(_final_width, _final_height);
        _obj->SetPos(_final_x, _final_y);
        _obj->SetAlpha(TruncAlpha(_target_alpha), -1);
        return false;
    }
    _obj->Inflate(_width_step, _height_step);
    // At the peak the picture turns and shrinks again.
    if (_obj->GetHeight(0) >= _peak_height)
        _height_step = -_height_step;
    if (_obj->GetWidth(0) >= _peak_width)
        _width_step = -_width_step;
    _obj->SetAlpha(TruncAlpha(_current_alpha), -1);
    _current_alpha += _alpha_step;
    return true;
}

void CEffectCounter::Lower()
{
    // Throws at 0 before the decrement, so the count never goes below zero.
    VERIFY_THROW(_effect_counter);
    --_effect_counter;
}
