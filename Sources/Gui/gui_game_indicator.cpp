/*
 * Ties named game values to indicators drawn on screen. Each AGameValue registers itself under its
 * name in the global store when built, and its setters record in its flags whether the value, the
 * range or the state changed. A CGameIndicator finds its value through the "src_id" attribute and
 * loads one CGameIndicatorState per "State" child, keyed by id. On each Render it refreshes: it
 * picks the state matching the value's state, pushes changes into every state's label, bar and
 * icon, and clears the value's flags. The store must exist before values are built and before
 * indicators load.
 */
#include "Gui/gui_game_indicator.h"

#include <cmath>
#include <stdexcept>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_progress.h"

// While this is null, building a value fails the check and GetGameValue throws.
CGameValuesStorage* g_GameValuesStorage = nullptr;

namespace
{

bool HoldsInt(const ParamValue& held, int value)
{
    // A held value of another type counts as different, so setting an int over a string or an
    // empty value always marks a change.
    return held.GetType() == ptInt && held.IntOrZero() == value;
}

// A float cut toward zero, held to the range of int.
int TruncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483520 is the largest float below 2^31, so the cast stays within int. Example: 3e9f
    // gives 2147483520, and -7.9f gives -7.
    if (value >= 2147483520.0f)
        return 2147483520;
    if (value <= -2147483520.0f)
        return -2147483520;
    return static_cast<int>(value);
}

// What a bar shows of a tagged value: an int as it is, a float cut toward zero, anything else 0.
int BarNumber(const ParamValue& value)
{
    switch (value.GetType())
    {
    case ptInt:
        return value.IntOrZero();
    case ptFloat:
        return TruncToInt(value.FloatOrZero());
    default:
        return 0;
    }
}

FloatPoint Offset(const CXMLNode& node)
{
    return FloatPoint(static_cast<float>(node.GetAttributeInt("dis_x", 0)),
                      static_cast<float>(node.GetAttributeInt("dis_y", 0)));
}

} // namespace

AGameValue::AGameValue(const std::string& name) : _name(name)
{
    // A value built while no store exists could never be found by an indicator.
    VERIFY(g_GameValuesStorage);
    if (g_GameValuesStorage)
        g_GameValuesStorage->Add(this);
}

void AGameValue::SetValue(int value)
{
    // Unchanged values leave the flags alone, so an indicator redraws only on a real change.
    if (HoldsInt(_value, value))
        return;
    _value = ParamValue(value);
    _flags |= gvValueChanged;
}

void AGameValue::SetText(const std::string& text)
{
    if (_value.GetType() == ptString && _value.StringOrEmpty() == text)
        return;
    _value = ParamValue(text);
    _flags |= gvValueChanged;
}

void AGameValue::SetMinimum(int value)
{
    if (HoldsInt(_min, value))
        return;
    _min = ParamValue(value);
    _flags |= gvRangeChanged;
}

void AGameValue::SetMaximum(int value)
{
    if (HoldsInt(_max, value))
        return;
    _max = ParamValue(value);
    _flags |= gvRangeChanged;
}

void AGameValue::SetState(int state)
{
    if (_state == state)
        return;
    _state = state;
    _flags |= gvStateChanged;
}

void CGameValuesStorage::Add(AGameValue* value)
{
    if (!value)
        return;
    if (!_values.emplace(value->GetName(), value).second)
    {
        GetLog().Error("Error: register game value %s one more time.", value->GetName().c_str());
        throw std::runtime_error("Re-register game value");
    }
}

AGameValue* CGameValuesStorage::Get(const std::string& name) const
{
    auto it = _values.find(name);
    if (it == _values.end())
        throw Unregistered(name);
    return it->second;
}

std::runtime_error CGameValuesStorage::Unregistered(const std::string& name)
{
    GetLog().Error("Error: try to obtain unregistered game value %s.", name.c_str());
    return std::runtime_error("Try to obtain unregistered game value");
}

AGameValue* GetGameValue(const std::string& name)
{
    if (!g_GameValuesStorage)
        throw CGameValuesStorage::Unregistered(name);
    return g_GameValuesStorage->Get(name);
}

// --- CGameIndicatorState ----------------------------------------------------------------------------------

void CGameIndicatorState::Load(const CXMLNode& node)
{
    VERIFY_THROW(node.IsValid());
    _x = static_cast<float>(node.GetAttributeInt("pos_x", 0));
    _y = static_cast<float>(node.GetAttributeInt("pos_y", 0));
    // Draw uses this to skip the state while the value is empty.
    _render_when_zero = node.GetAttributeBool("render_when_zero", true);

    CXMLNode text = node.SelectNode("Text");
    _has_text = text.IsValid();
    _text_offset = Offset(text);
    _label_alias = text.GetAttribute("label", "");
    // The old pieces are dropped first, so a reload keeps nothing of a child that is now absent.
    _label.reset();
    if (_has_text)
        _label = std::make_shared<CStaticLabel>(_x + _text_offset.x, _y + _text_offset.y, _label_alias);

    CXMLNode bar = node.SelectNode("ProgressBar");
    _has_bar = bar.IsValid();
    _bar_offset = Offset(bar);
    _bar_kind = bar.GetAttributeInt("kind", 0);
    _bar_width = bar.GetAttributeInt("width", 0);
    _bar_height = bar.GetAttributeInt("height", 0);
    _bar.reset();
    if (_has_bar)
    {
        const float left = _x + _bar_offset.x;
        const float top = _y + _bar_offset.y;
        // Built outside any dialog: with no owner it reports nothing, and the state draws it
        // itself.
        _bar = std::make_shared<CMenuProgressBar>(nullptr, nullptr);
        _bar->InitRect(FloatRect(left, top, left + static_cast<float>(_bar_width),
                                 top + static_cast<float>(_bar_height)),
                       _bar_kind);
    }

    CXMLNode icon = node.SelectNode("MainIcon");
    _has_icon = icon.IsValid();
    _icon_offset = Offset(icon);
    _icon_picture = GraphicsDesc();
    _icon.reset();
    if (_has_icon)
    {
        LoadGraphicsDesc(icon, _icon_picture);
        _icon = std::make_shared<CSprite>();
        _icon->Set(_x + _icon_offset.x, _y + _icon_offset.y, _icon_picture, false);
    }
    // The next Update then pushes the current value and range into the freshly built pieces,
    // whatever the flags say.
    _refresh_forced = true;
}

void CGameIndicatorState::Update(const AGameValue& value)
{
    const int flags = value.GetFlags();
    const ParamValue& v = value.GetValue();
    // The range is set before the position, so the new position is placed within the new bounds.
    if (((flags & gvRangeChanged) || _refresh_forced) && _bar)
    {
        // The kind of the value, not of the bounds, says how the bounds are read.
        int minimum = 0;
        int maximum = 0;
        // Example: a float value with bounds 0.0 and 99.9 gives a bar from 0 to 99; a string value
        // gives 0 to 0.
        if (v.GetType() == ptInt)
        {
            minimum = value.GetMin().IntOrZero();
            maximum = value.GetMax().IntOrZero();
        }
        else if (v.GetType() == ptFloat)
        {
            minimum = TruncToInt(value.GetMin().FloatOrZero());
            maximum = TruncToInt(value.GetMax().FloatOrZero());
        }
        _bar->SetMin(minimum);
        _bar->SetMax(maximum);
    }
    if ((flags & gvValueChanged) || _refresh_forced)
    {
        if (_label)
            _label->SetParam(v);
        if (_bar)
            _bar->SetPosition(BarNumber(v));
        _value_empty = v.IsEmpty();
    }
    // Cleared on every call, so one forced refresh serves one update.
    _refresh_forced = false;
}

void CGameIndicatorState::Draw()
{
    if (_value_empty && !_render_when_zero)
        return;
    if (_label)
        _label->Draw();
    if (_bar)
        _bar->Draw();
    if (_icon)
        _icon->Draw();
}

void CGameIndicatorState::SetVisible(bool visible)
{
    if (_label)
        _label->SetVisible(visible);
    if (_bar)
        _bar->SetVisible(visible);
    if (_icon)
        _icon->SetVisible(visible);
}

bool CGameIndicatorState::IsVisible() const
{
    // The first piece present, in the order label, bar, icon, stands for the whole state.
    if (_label)
        return _label->IsVisible();
    if (_bar)
        return _bar->IsVisible();
    if (_icon)
        return _icon->IsVisible();
    return false;
}

// --- CGameIndicator ---------------------------------------------------------------------------------------

void CGameIndicator::Load(const CXMLNode& node)
{
    VERIFY_THROW(node.IsValid());
    VERIFY(_states.empty());
    _states.clear();
    _current.reset();
    // An unregistered name throws, so an indicator never loads without its value.
    _value = GetGameValue(node.GetAttribute("src_id", ""));
    CXMLNodeList states = node.SelectNodes("State");
    for (int i = 0; i < states.GetCount(); ++i)
    {
        const int id = states[i].GetAttributeInt("id", 0);
        // A repeated id is logged and skipped; the first state of that id is kept.
        if (_states.count(id))
        {
            GetLog().Error("Error: creating indicator - state with id = %d already present!", id);
            continue;
        }
        auto state = std::make_shared<CGameIndicatorState>();
        state->Load(states[i]);
        _states.emplace(id, state);
    }
    VERIFY(!_states.empty());
    if (!_states.empty())
        _current = _states.begin()->second;
    _refresh_all = true;
}

CGameIndicatorState* CGameIndicator::GetState(int id) const
{
    auto it = _states.find(id);
    return it == _states.end() ? nullptr : it->second.get();
}

void CGameIndicator::Refresh()
{
    if (!_value)
        return;
    _value->Update();
    const int flags = _value->GetFlags();
    // A state id with no State element leaves the current state as it was.
    if ((flags & gvStateChanged) || _value->GetState() != _shown_state || _refresh_all)
    {
        auto it = _states.find(_value->GetState());
        if (it != _states.end())
            _current = it->second;
    }
    // Changes another indicator of the same value has taken show here too.
    const bool stale = _value->GetValue() != _shown_value || _value->GetMin() != _shown_min ||
                       _value->GetMax() != _shown_max;
    if ((flags & (gvValueChanged | gvRangeChanged)) || _refresh_all || stale)
        for (auto& [id, state] : _states)
        {
            // The flags may already have been cleared by another indicator, so ForceRefresh makes
            // Update push the value and the range anyway.
            if (stale)
                state->ForceRefresh();
            state->Update(*_value);
        }
    _refresh_all = false;
    _shown_state = _value->GetState();
    _shown_min = _value->GetMin();
    _shown_max = _value->GetMax();
    _shown_value = _value->GetValue();
    // Each change is flagged for the first indicator that refreshes; the others catch it through
    // the shown copies compared above.
    _value->ClearFlags();
}

void CGameIndicator::Render()
{
    // Refreshed on every render, so a value changed between frames shows on the next one.
    Refresh();
    if (_current)
        _current->Draw();
}

void CGameIndicator::SetVisible(bool visible)
{
    for (auto& [id, state] : _states)
        state->SetVisible(visible);
}
