#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Gui/gui_sound.h"

class AGameValue;
class CBaseControl;
class CGameIndicator;
class CMenuLabel;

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

// Figures of a result screen that roll up together: each element binds a counting figure to what shows it
// (a label, a game value with its indicator), and a group drives its elements tick by tick until every
// figure has arrived. A dialog builds its elements hidden, starts the group when it opens and goes on once
// the group is done.
namespace ScoreWinder
{

// What an element shows.
enum EElementKind
{
    ekCounter = 0,  // a number
    ekText = 1,     // a time or a fixed text
    ekIndicator = 2 // an indicator, or a progress shown through one
};

// One figure of a group. Shown (visible or not) it is active and updates; winding, it counts. Held by
// shared pointers of the group and of the dialog that made it; the controls and indicators it shows
// through belong to that dialog and outlive it.
class CBaseElement
{
public:
    virtual ~CBaseElement() = default;

    // Marks the element active, and shows or hides what it shows through.
    virtual void Show(bool visible) { _active = visible; }
    virtual void SetWinding(bool winding) { _winding = winding; }
    // One tick.
    virtual void Update() {}
    // The figure has arrived.
    virtual bool IsDone() const { return true; }

    // Shown and counting.
    void Start();
    bool IsActive() const { return _active; }
    bool IsWinding() const { return _winding; }
    int GetKind() const { return _kind; }

protected:
    explicit CBaseElement(int kind) : _kind(kind) {}

    int _kind;
    bool _active = false;
    bool _winding = false;
};

// A number that counts from a start to a target in 50 ticks with the counting sound into a label's first
// parameter; a companion control is shown and hidden with it.
class CCounterElement : public CBaseElement
{
public:
    CCounterElement(int start, int target, CBaseControl* extra, CMenuLabel* label);

    void Show(bool visible) override;
    void Update() override;
    bool IsDone() const override;

    const CValueAnimator& GetAnimator() const { return _animator; }

protected:
    CCounterElement(int kind, int start, int target, CBaseControl* extra, CMenuLabel* label);
    // What the label shows for a figure.
    virtual ParamValue Figure(float value) const;

    CValueAnimator _animator;
    CBaseControl* _extra;
    CMenuLabel* _label;
};

// Milliseconds that count up the same way, shown as a time ("1:02:03").
class CTimeElement : public CCounterElement
{
public:
    CTimeElement(int startMs, int targetMs, CBaseControl* extra, CMenuLabel* label);

protected:
    ParamValue Figure(float value) const override;
};

// A fixed text that appears with the figures.
class CStringElement : public CBaseElement
{
public:
    CStringElement(const std::string& text, CBaseControl* extra, CMenuLabel* label);

    void Show(bool visible) override;

private:
    CBaseControl* _extra;
    CMenuLabel* _label;
};

// A game value that counts from a start to a target in 50 ticks, shown by an indicator bound to it, which
// it keeps drawing while active.
class CProgressElement : public CBaseElement
{
public:
    // The value must be in the store: an unknown name throws.
    CProgressElement(int start, int target, const std::string& sound, const std::string& valueName,
                     const std::shared_ptr<CGameIndicator>& indicator);

    void Show(bool visible) override;
    void Update() override;
    bool IsDone() const override;

private:
    CValueAnimator _animator;
    std::string _value_name;
    AGameValue* _value;
    std::shared_ptr<CGameIndicator> _indicator;
};

// An indicator that appears with the figures and is drawn while active.
class CIndicatorElement : public CBaseElement
{
public:
    explicit CIndicatorElement(const std::shared_ptr<CGameIndicator>& indicator);

    void Show(bool visible) override;
    void Update() override;

private:
    std::shared_ptr<CGameIndicator> _indicator;
};

// Elements driven together, in the order they were added.
class CGroup
{
public:
    void Add(const std::shared_ptr<CBaseElement>& element) { _elements.push_back(element); }
    void Clear() { _elements.clear(); }
    std::size_t GetCount() const { return _elements.size(); }

    void Update();
    void Show(bool visible);
    // Shows every element and starts it counting.
    void Start();
    // Every figure has arrived (an empty group has).
    bool IsDone() const;
    // Every element counts (an empty group does).
    bool IsWinding() const;

private:
    std::vector<std::shared_ptr<CBaseElement>> _elements;
};

} // namespace ScoreWinder
