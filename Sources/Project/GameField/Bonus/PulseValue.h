#pragma once

// A value that swings between two bounds by a fixed step per tick, turning at each bound: the bonus panel
// pulses its ready bonuses with it. A plain value, owned by whoever pulses.
class CPulseValue
{
public:
    // From start towards end in that many steps, then back, and so on.
    void Start(float start, float end, float steps);
    // One step; nothing while not started.
    void Update();

    bool IsActive() const { return _active; }
    float GetValue() const { return _value; }

private:
    bool _active = false;
    float _lower = 0.0f;
    float _value = 0.0f;
    float _upper = 0.0f;
    float _step = 0.0f;
};
