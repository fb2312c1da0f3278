#pragma once

#include <map>
#include <string>

#include "Engine/engine_helpers.h"
#include "Engine/ulk.h"

// What changed in a game value since its indicator last looked.
enum EGameValueFlag
{
    gvValueChanged = 1,
    gvRangeChanged = 2,
    gvStateChanged = 4
};

// A named piece of the game's state shown by the interface (score, lives, a resource, the player's name):
// it recomputes itself from the game model in Update and keeps the result as a value with its range, a
// state number that picks the indicator's look, and flags of what changed. The indicators bound to it by
// name read the flags and clear them. A value enters the game values store when it is built; the values
// are long-lived objects built after the store and destroyed before it, and the store never owns them.
class AGameValue : ulk::noncopyable
{
public:
    // Joins the store under the name; a name the store already holds throws "Re-register game value".
    explicit AGameValue(const std::string& name);
    virtual ~AGameValue() = default;

    // Recomputes state, range and value from the game and flags what changed.
    virtual void Update() = 0;

    // Each setter flags a change only when the stored value differs, so an indicator re-formats its text
    // only when there is something new to show. A value of another kind always counts as different: a
    // shown figure never stays stale because the kind changed.
    void SetValue(int value);
    void SetText(const std::string& text);
    void SetMinimum(int value);
    void SetMaximum(int value);
    void SetState(int state);

    const std::string& GetName() const { return _name; }
    int GetState() const { return _state; }
    const ParamValue& GetMin() const { return _min; }
    const ParamValue& GetMax() const { return _max; }
    const ParamValue& GetValue() const { return _value; }
    int GetFlags() const { return _flags; }
    void ClearFlags() { _flags = 0; }

protected:
    std::string _name;
    int _state = 0;
    ParamValue _min;
    ParamValue _max;
    ParamValue _value;
    int _flags = 0;
};

// Every game value by name. Built by the start-up code before any game value and published through
// g_GameValuesStorage; the values register themselves and must not outlive it. Main thread only.
class CGameValuesStorage : ulk::noncopyable
{
public:
    CGameValuesStorage() = default;

    // Null is ignored; a name already held logs an error and throws "Re-register game value".
    void Add(AGameValue* value);
    // The value of that name; an unknown name logs an error and throws "Try to obtain unregistered game
    // value".
    AGameValue* Get(const std::string& name) const;

private:
    std::map<std::string, AGameValue*> _values;
};

// Set by the start-up code once the store exists; nullptr until then.
extern CGameValuesStorage* g_GameValuesStorage;
