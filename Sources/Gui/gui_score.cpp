#include "Gui/gui_score.h"

#include <cmath>

void CValueAnimator::Reset(float start, float target, int steps)
{
    _current = start;
    _target = target;
    _step = steps > 0 ? (target - start) / static_cast<float>(steps) : target - start;
    _active = true;
}

void CValueAnimator::Init(float start, float target, int steps, const std::string& alias)
{
    Reset(start, target, steps);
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
