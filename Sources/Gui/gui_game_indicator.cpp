#include "Gui/gui_game_indicator.h"

#include <stdexcept>

#include "Engine/engine_log.h"

CGameValuesStorage* g_GameValuesStorage = nullptr;

namespace
{

bool HoldsInt(const ParamValue& held, int value)
{
    return held.GetType() == ptInt && held.IntOrZero() == value;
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
    {
        GetLog().Error("Error: try to obtain unregistered game value %s.", name.c_str());
        throw std::runtime_error("Try to obtain unregistered game value");
    }
    return it->second;
}
