#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"

class CMenuProgressBar;
class CXMLNode;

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
    // Logs the error of a name the store does not hold and gives the exception to throw.
    static std::runtime_error Unregistered(const std::string& name);

private:
    std::map<std::string, AGameValue*> _values;
};

// Set by the start-up code once the store exists; nullptr until then.
extern CGameValuesStorage* g_GameValuesStorage;

// The store's value of that name, with the store's error for a name it does not hold (also while there is
// no store at all).
AGameValue* GetGameValue(const std::string& name);

// One look of an indicator: an optional text with the value as its parameter, an optional progress bar
// over the value's range and an optional icon, each at its offset from the look's corner. A look can stay
// blank while the value is empty (0, an empty text). Owned by its indicator.
class CGameIndicatorState : ulk::noncopyable
{
public:
    CGameIndicatorState() = default;

    // Reads the look from a "State" element and builds its pieces; an invalid node throws, and so does a
    // progress kind that does not exist.
    void Load(const CXMLNode& node);
    // Takes what changed in the value (or everything, the first time) into the text and the bar.
    void Update(const AGameValue& value);
    void Draw();
    void SetVisible(bool visible);
    bool IsVisible() const;

    CStaticLabel* GetLabel() const { return _label.get(); }
    CMenuProgressBar* GetBar() const { return _bar.get(); }
    CSprite* GetIcon() const { return _icon.get(); }
    bool IsValueEmpty() const { return _value_empty; }

private:
    float _x = 0.0f;
    float _y = 0.0f;
    bool _has_text = false;
    FloatPoint _text_offset;
    std::string _label_alias;
    bool _has_bar = false;
    FloatPoint _bar_offset;
    int _bar_kind = 0;
    int _bar_width = 0;
    int _bar_height = 0;
    bool _has_icon = false;
    FloatPoint _icon_offset;
    GraphicsDesc _icon_picture;
    bool _render_when_zero = true;
    std::shared_ptr<CStaticLabel> _label;
    std::shared_ptr<CMenuProgressBar> _bar;
    std::shared_ptr<CSprite> _icon;
    bool _refresh_forced = true;
    bool _value_empty = false;

public:
    // The next Update takes the value whatever its flags say.
    void ForceRefresh() { _refresh_forced = true; }
};

// Shows one game value, bound by its name ("src_id"), in one of several looks picked by the value's state
// number. Every Render asks the value to recompute itself, takes its changes and draws the current look.
// Held by the dialog or scene that shows it, through a shared pointer; the value outlives it.
class CGameIndicator : ulk::noncopyable
{
public:
    CGameIndicator() = default;

    // Binds the value and reads the looks ("State" children, by "id"); the lowest id is shown first. An
    // invalid node, a value the store does not hold or a broken look throws; a repeated id is logged and
    // skipped.
    void Load(const CXMLNode& node);
    // Recomputes the value and takes its changes: a new state picks its look, a new value or range
    // refreshes every look. The value's flags are cleared.
    void Refresh();
    void Render();
    void SetVisible(bool visible);

    AGameValue* GetValue() const { return _value; }
    CGameIndicatorState* GetCurrentState() const { return _current.get(); }
    CGameIndicatorState* GetState(int id) const;
    std::size_t GetStateCount() const { return _states.size(); }

private:
    AGameValue* _value = nullptr;
    std::map<int, std::shared_ptr<CGameIndicatorState>> _states;
    std::shared_ptr<CGameIndicatorState> _current;
    // Set by Load: the first refresh fills every look, even when another indicator of the same value has
    // already taken its changes.
    bool _refresh_all = false;
    // What this indicator showed last. The value's flags are cleared by whichever indicator renders first
    // after a change: the menu's score bar, bound to the same value as the level's top panel, would keep
    // the figure it showed before the levels were played.
    int _shown_state = 0;
    ParamValue _shown_min;
    ParamValue _shown_max;
    ParamValue _shown_value;
};
