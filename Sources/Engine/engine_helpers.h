#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/engine_types.h"

enum EParamType
{
    ptNone = 0,
    ptInt = 1,
    ptFloat = 2,
    ptString = 3
};

// A small tagged value: nothing, an int, a float or a string. It carries the parameters of text labels and
// is the road of every text-to-number conversion. The conversion getters keep their result in the member
// of the target kind, so a value converts once.
class ParamValue
{
public:
    ParamValue() = default;
    ParamValue(int value) : _type(ptInt), _int(value) {}
    ParamValue(float value) : _type(ptFloat), _float(value) {}
    ParamValue(double value) : ParamValue(static_cast<float>(value)) {}
    ParamValue(const std::string& value) : _type(ptString), _string(value) {}
    ParamValue(const char* value) : _type(ptString), _string(value ? value : "") {}

    ParamValue& operator=(const std::string& value);
    ParamValue& operator=(const char* value);

    EParamType GetType() const { return _type; }

    // ptString: a text holding a lower-case x is read as hexadecimal (all 32 bits count), any other by its
    // leading decimal digits.
    int GetInt() const;
    float GetFloat() const;
    const std::string& ToString() const;
    const char* GetString() const;
    const std::string& StringOrEmpty() const;
    int IntOrZero() const { return _type == ptInt ? _int : 0; }
    float FloatOrZero() const { return _type == ptFloat ? _float : 0.0f; }
    bool IsEmpty() const;

    bool operator==(const ParamValue& o) const;
    bool operator!=(const ParamValue& o) const { return !(*this == o); }

private:
    EParamType _type = ptNone;
    mutable int _int = 0;
    mutable float _float = 0.0f;
    mutable std::string _string;
};

int StrToInt(const std::string& text);
int StrToInt(const char* text);
float StrToFloat(const std::string& text);
float StrToFloat(const char* text);
std::string IntToStr(int value);
std::string FloatToStr(float value);
std::string LongToStr(int value);
std::string UIntToStr(unsigned value);
// Milliseconds as "m:ss", or "h:mm:ss" from one hour on.
std::string FormatTime(unsigned ms);
// Eight hex digits, alpha first ("FFFFFFFF"), to an ARGB word.
std::uint32_t HexToColor(const std::string& text);
const std::string& EmptyString();

// Formats a label text with up to two parameters into a buffer of `size` bytes (always terminated when size
// is not 0). Label texts come from data files, so the text is never handed to printf as it stands: each
// conversion is checked and fed the next parameter converted to the kind it asks for; a conversion with
// no parameter left writes nothing. Returns the length of the full text.
int ParamSnprintf(char* buffer, size_t size, const char* format, const ParamValue& p1);
int ParamSnprintf(char* buffer, size_t size, const char* format, const ParamValue& p1, const ParamValue& p2);

// Splitting attribute texts: each separator character splits, runs count as one.
int ParseIntList(std::vector<int>* parsed, const std::string& text, const std::string& separators);
int ParseFloatList(std::vector<float>* parsed, const std::string& text, const std::string& separators);
int ParseStringList(std::vector<std::string>* parsed, const std::string& text, const std::string& separators);
// Four numbers separated by spaces or commas: left, top, right, bottom; fewer give an empty rectangle.
FloatRect ParseRect(const std::string& text);
// Two numbers: x, y; fewer give (0, 0).
FloatPoint ParsePoint(const std::string& text);
// Edges included.
bool PointInRect(const IntPoint& point, const IntRect& rect);

// How a picture of the game is described in XML: the "graphics" element of sprites, controls, cursors and
// game objects. A plain value.
struct GraphicsDesc
{
    std::string texture;
    std::string animation_file;
    std::uint32_t color = 0xFFFFFFFF;
    int width = 0;
    int height = 0;
    int angle = 0;
    bool grayed = false;
    int frames = 0;
    int speed = 0;
    FloatRect tex_rect;
};

// Named values of four kinds (int, float, bool, string), registered with defaults, read and written by
// name and reloaded from an XML element's attributes. The game and level configurations and the game
// variables are such registries; nothing is ever removed from one.
class CVariableRegistry
{
public:
    using Map = std::map<std::string, std::any>;

    // A name that is already registered keeps its first value and type.
    void RegisterInt(const std::string& name, int value) { _vars.emplace(name, value); }
    void RegisterFloat(const std::string& name, float value) { _vars.emplace(name, value); }
    void RegisterString(const std::string& name, const std::string& value) { _vars.emplace(name, value); }
    void RegisterBool(const std::string& name, bool value) { _vars.emplace(name, value); }

    // GetInt also returns the value, so a caller can read a tuning number in one expression.
    int GetInt(const std::string& name, int& value) const;
    void GetFloat(const std::string& name, float& value) const;
    int GetInt(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    void GetString(const std::string& name, std::string& value) const;
    void GetBool(const std::string& name, bool& value) const;
    // The stored value as T; another stored type throws std::bad_any_cast.
    template <typename T> T Get(const std::string& name) const;

    void SetInt(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetString(const std::string& name, const std::string& value);
    void SetBool(const std::string& name, bool value);

    bool IsRegistered(const std::string& name) const { return _vars.count(name) != 0; }

    // Walks the registry in name order.
    class Cursor
    {
    public:
        explicit Cursor(const CVariableRegistry& registry) : _map(registry._vars), _it(_map.begin()) {}
        bool Next(std::string& name, std::any& value);

    private:
        const Map& _map;
        Map::const_iterator _it;
    };

private:
    friend std::any& FindVariable(CVariableRegistry& registry, const std::string& name);
    friend const std::any& FindVariable(const CVariableRegistry& registry, const std::string& name);
    Map _vars;
};

// The entry of a registered name; throws "Variable " + name + " not registered!" for any other.
std::any& FindVariable(CVariableRegistry& registry, const std::string& name);
const std::any& FindVariable(const CVariableRegistry& registry, const std::string& name);

template <typename T> T CVariableRegistry::Get(const std::string& name) const
{
    return std::any_cast<T>(FindVariable(*this, name));
}

// The game variables: how scenes pass parameters to each other.
extern CVariableRegistry* g_GameVariables;
