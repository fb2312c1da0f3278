#pragma once

#include <string>

#include "Gui/gui_sound.h"

// Counts a figure from one value to another in equal steps, one per tick, with a looping counting sound:
// the result screens' figures and the level's rolling score. Owned by what shows the figure.
class CValueAnimator
{
public:
    CValueAnimator() = default;

    // Starts counting from start to target in `steps` ticks; the sound is left alone. Fewer than one step
    // lands at the first tick.
    void Reset(float start, float target, int steps);
    // Reset, and with a sample alias the counting sound loops while the figure counts.
    void Init(float start, float target, int steps, const std::string& alias);
    void SetSound(const std::string& alias);
    // One tick: the figure moves a step, or lands exactly on the target when it is no more than a step
    // away. After landing nothing moves and the sound is not started again.
    void Step();

    float GetCurrent() const { return _current; }
    float GetTarget() const { return _target; }
    bool IsActive() const { return _active; }

private:
    float _target = 0.0f;
    float _current = 0.0f;
    float _step = 0.0f;
    bool _active = false;
    CSoundLoop _sound;
};
