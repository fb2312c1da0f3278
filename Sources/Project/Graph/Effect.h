#pragma once

#include <cstdint>
#include <memory>

#include "Engine/ulk.h"

class CGraphObj;

// A timed change of a graph object spread over a number of frame ticks: a fade, a scale, or the bouncing
// grow-and-fade with which the field comes in and goes away. Made on the heap by its user, started, and
// handed to CGraphObj::SetEffect, which owns it from then on: the object ticks it once per frame and
// deletes it when it ends, is stopped, replaced, changes state or dies.
class IBaseEffect
{
public:
    IBaseEffect() = default;
    virtual ~IBaseEffect() = default;
    IBaseEffect(const IBaseEffect&) = default;
    IBaseEffect& operator=(const IBaseEffect&) = default;

    // Takes the object as its target and measures its per-tick steps from the object's current look.
    virtual void Attach(CGraphObj* obj) { _obj = obj; }
    // The same effect with its parameters, progress and ticks left, measured against another object: a
    // ball hands clones of its effect to its lock and box pictures.
    virtual std::unique_ptr<IBaseEffect> Clone(CGraphObj* obj) const = 0;
    // Puts the final values on the target at once.
    virtual void Finish() = 0;
    // One step; false when this tick was the effect's last. Throws without a target.
    virtual bool Tick() = 0;

    bool IsRunning() const { return _running; }
    // While paused the ticks do not count down: the effect goes on stepping and never ends.
    void SetPaused(bool paused) { _paused = paused; }
    bool IsPaused() const { return _paused; }
    std::uint32_t GetTicksLeft() const { return _ticks_left; }
    CGraphObj* GetTarget() const { return _obj; }

protected:
    // Stores the target and the length; an interval of 0 throws.
    void Begin(CGraphObj* target, std::uint32_t interval);
    // Marks the effect as ended at once, before the final values go on.
    void End();
    // Counts one tick down; true while the effect goes on after it, false when this tick is the last.
    bool CountDown();
    // A per-tick step that covers the distance in the ticks left (none when no tick is left).
    float Step(float distance) const;

    std::uint32_t _ticks_left = 0;
    bool _running = false;
    bool _paused = false;
    CGraphObj* _obj = nullptr;
};

// Fades every layer of the object to an alpha.
class CAlphaEffect : public IBaseEffect
{
public:
    void Start(CGraphObj* target, unsigned alpha, std::uint32_t interval);

    void Attach(CGraphObj* obj) override;
    std::unique_ptr<IBaseEffect> Clone(CGraphObj* obj) const override;
    void Finish() override;
    bool Tick() override;

private:
    float _target_alpha = 0.0f;
    float _current_alpha = 0.0f;
    float _alpha_step = 0.0f;
};

// Scales the object to a size about its centre; the balls field shrinks a dying ball to 1 x 1 with it.
class CScaleEffect : public IBaseEffect
{
public:
    void Start(CGraphObj* target, float width, float height, std::uint32_t interval);

    void Attach(CGraphObj* obj) override;
    std::unique_ptr<IBaseEffect> Clone(CGraphObj* obj) const override;
    void Finish() override;
    bool Tick() override;

private:
    float _target_width = 0.0f;
    float _target_height = 0.0f;
    float _width_step = 0.0f;
    float _height_step = 0.0f;
};

// The field's way in and out: the object swells past its final size by the overshoot, turns back at that
// peak and runs through the low size towards the final one while it fades to the target alpha; the last
// tick puts it at its final size and place.
class CAppearEffect : public IBaseEffect
{
public:
    void Start(CGraphObj* target, float alpha, float low_width, float low_height, float final_width,
               float final_height, float final_x, float final_y, float overshoot_percent,
               std::uint32_t interval);

    void Attach(CGraphObj* obj) override;
    std::unique_ptr<IBaseEffect> Clone(CGraphObj* obj) const override;
    void Finish() override;
    bool Tick() override;

private:
    float _target_alpha = 0.0f;
    float _low_width = 0.0f;
    float _low_height = 0.0f;
    float _final_width = 0.0f;
    float _final_height = 0.0f;
    float _final_x = 0.0f;
    float _final_y = 0.0f;
    float _overshoot = 0.0f;
    float _current_alpha = 0.0f;
    float _alpha_step = 0.0f;
    float _start_width = 0.0f;
    float _start_height = 0.0f;
    float _peak_width = 0.0f;
    float _peak_height = 0.0f;
    float _width_step = 0.0f;
    float _height_step = 0.0f;
};

// How many graph objects hold a running effect: the field and the scenes wait for it to reach 0 before a
// level starts or ends. Built by the start-up code before the bases and destroyed after them; null until
// then, and graph objects made without it count nothing.
class CEffectCounter : ulk::noncopyable
{
public:
    void Raise() { ++_effect_counter; }
    // Throws when no effect is counted.
    void Lower();
    bool IsRunning() const { return _effect_counter != 0; }
    int GetCount() const { return _effect_counter; }

private:
    int _effect_counter = 0;
};

extern CEffectCounter* g_EffectCounter;
