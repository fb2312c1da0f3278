/*
 * Converts game values between text and numbers, and fills label texts from parameters. ParamValue
 * keeps one value with a kind tag, and each getter converts from that kind on demand, caching the
 * result in its own field even on a const object. FormatParams rebuilds a printf-style format one
 * conversion at a time, giving each a single parameter of the type it asks for, so a format from
 * data never reads more than it was handed. Split supplies the list parsers that ParseRect and
 * ParsePoint use. CVariableRegistry holds named std::any values, and every getter and setter finds
 * its name through FindVariable, which throws for an unregistered name.
 */
#include "Engine/engine_helpers.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/engine_log.h"

CVariableRegistry* g_GameVariables = nullptr;

namespace
{

// Hexadecimal as the game reads it: optional sign, optional 0x, then digits; the low 32 bits count.
int ReadHex(const char* s)
{
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    // The prefix is skipped only when a hex digit follows it, so "0x" alone reads as the leading 0
    // and stops at the x.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<unsigned char>(s[2])))
        s += 2;
    std::uint32_t value = 0;
    // Digits past eight wrap modulo 2^32 instead of failing: "1FFFFFFFF" keeps 0xFFFFFFFF, which
    // becomes -1 in the cast below.
    for (; std::isxdigit(static_cast<unsigned char>(*s)); ++s)
    {
        int c = std::tolower(static_cast<unsigned char>(*s));
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // The sign is applied in unsigned arithmetic, so "-80000000" yields 0x80000000, which is
    // INT_MIN, with no signed overflow.
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// Leading decimal digits; out-of-range numbers stop at the int limits.
int ReadDecimal(const char* s)
{
    // strtoll skips leading spaces and stops at the first non-digit, so "12abc" reads 12 and "abc"
    // reads 0, before the int clamp.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

float ReadFloat(const char* s)
{
    // Clamped so that text such as "1e40" gives FLT_MAX instead of an infinity from the narrowing
    // cast.
    double d = std::atof(s);
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(d);
}

int TruncateToInt(float f)
{
    // Only NaN compares unequal to itself; it becomes 0.
    if (!(f == f))
        return 0;
    // 2147483520 is the largest float below 2^31, and no float lies between them, so every float
    // that would overflow the cast lands here.
    if (f >= 2147483520.0f)
        return INT_MAX;
    if (f <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(f);
}

// Runs of separators are skipped as one, so no empty piece is ever converted: "1,,2, " split on "
// ," gives exactly two pieces. Returns how many pieces were kept.
template <typename T, typename Convert>
int Split(std::vector<T>* parsed, const std::string& text, const std::string& separators, Convert convert)
{
    VERIFY(parsed != NULL);
    if (!parsed)
        return 0;
    parsed->clear();
    size_t pos = 0;
    while (pos < text.size())
    {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string::npos)
            break;
        size_t end = text.find_first_of(separators, pos);
        if (end == std::string::npos)
            end = text.size();
        parsed->push_back(convert(text.substr(pos, end - pos)));
        pos = end;
    }
    return static_cast<int>(parsed->size());
}

} // namespace

ParamValue& ParamValue::operator=(const std::string& value)
{
    _type = ptString;
    _string = value;
    return *this;
}

ParamValue& ParamValue::operator=(const char* value)
{
    // A null pointer stores an empty string, which is still of the string kind.
    return *this = std::string(value ? value : "");
}

// For a string, any 'x' anywhere selects hex: "0x1F" gives 31, while "1A" reads as decimal 1. The
// result is cached in _int, so later reads of the int kind see it too.
int ParamValue::GetInt() const
{
    switch (_type)
    {
    case ptNone:
        _int = 0;
        break;
    case ptInt:
        break;
    case ptFloat:
        _int = TruncateToInt(_float);
        break;
    case ptString:
        _int =
            _string.find('x') != std::string::npos ? ReadHex(_string.c_str()) : ReadDecimal(_string.c_str());
        break;
    }
    return _int;
}

float ParamValue::GetFloat() const
{
    switch (_type)
    {
    case ptNone:
        _float = 0.0f;
        break;
    case ptInt:
        _float = static_cast<float>(_int);
        break;
    case ptFloat:
        break;
    case ptString:
        _float = ReadFloat(_string.c_str());
        break;
    }
    return _float;
}

// Floats use "%f", so 1.5 becomes "1.500000"; the text is cached in _string.
const std::string& ParamValue::ToString() const
{
    switch (_type)
    {
    case ptNone:
        _string.clear();
        break;
    case ptInt:
        _string = std::to_string(_int);
        break;
    case ptFloat:
    {
        char buffer[100];
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(_float));
        _string = buffer;
        break;
    }
    case ptString:
        break;
    }
    return _string;
}

// Unlike ToString, a number gives "" here, not its text; the pointer lives as long as the value or
// the static empty string.
const char* ParamValue::GetString() const
{
    return StringOrEmpty().c_str();
}

const std::string& ParamValue::StringOrEmpty() const
{
    return _type == ptString ? _string : EmptyString();
}

// A zero number counts as empty, just as an empty string or no value does.
bool ParamValue::IsEmpty() const
{
    switch (_type)
    {
    case ptInt:
        return _int == 0;
    case ptFloat:
        return _float == 0.0f;
    case ptString:
        return _string.empty();
    case ptNone:
    default:
        return true;
    }
}

// Values of different kinds never compare equal, so int 1 and float 1.0 differ.
bool ParamValue::operator==(const ParamValue& o) const
{
    if (_type != o._type)
        return false;
    switch (_type)
    {
    case ptInt:
        return _int == o._int;
    case ptFloat:
        return _float == o._float;
    case ptString:
        return _string == o._string;
    case ptNone:
    default:
        return true;
    }
}

int StrToInt(const std::string& text)
{
    return ParamValue(text).GetInt();
}

// Follows the same hex-or-decimal rule as GetInt for strings, but without building a ParamValue;
// null gives 0.
int StrToInt(const char* text)
{
    // Read in place: the player files convert every attribute they hold through here.
    if (!text)
        return 0;
    return std::strchr(text, 'x') ? ReadHex(text) : ReadDecimal(text);
}

float StrToFloat(const std::string& text)
{
    return ParamValue(text).GetFloat();
}

float StrToFloat(const char* text)
{
    return ParamValue(text).GetFloat();
}

std::string IntToStr(int value)
{
    return std::to_string(value);
}

std::string FloatToStr(float value)
{
    return ParamValue(value).ToString();
}

std::string LongToStr(int value)
{
    return std::to_string(value);
}

std::string UIntToStr(unsigned value)
{
    return std::to_string(value);
}

// 3723000 ms gives "1:02:03"; under an hour the hours are left out, so 83000 ms gives "1:23".
std::string FormatTime(unsigned ms)
{
    unsigned hours = ms / 3600000;
    unsigned minutes = (ms % 3600000) / 60000;
    unsigned seconds = ((ms % 3600000) % 60000) / 1000;
    char buffer[256];
    if (hours > 0)
        std::snprintf(buffer, sizeof(buffer), "%u:%02u:%02u", hours, minutes, seconds);
    else
        std::snprintf(buffer, sizeof(buffer), "%u:%02u", minutes, seconds);
    return buffer;
}

// The prefix forces the hex path, so "FF8800" gives 0xFF8800; an empty text reads "0x" and gives
// 0.
std::uint32_t HexToColor(const std::string& text)
{
    return static_cast<std::uint32_t>(StrToInt("0x" + text));
}

const std::string& EmptyString()
{
    static const std::string empty;
    return empty;
}

namespace
{

// One conversion of a label text, fed with one parameter of the kind it asks for.
void FormatOne(std::string& out, const std::string& spec, char conversion, const ParamValue& value)
{
    // The output of one conversion is cut at 599 characters; n is the full length snprintf wanted,
    // hence the min when appending.
    char buffer[600];
    int n = 0;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    switch (conversion)
    {
    case 'd':
    case 'i':
    case 'c':
        // %c receives the int value and prints it as a character.
        n = std::snprintf(buffer, sizeof(buffer), spec.c_str(), value.GetInt());
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        // Unsigned conversions get the int's bit pattern, so -1 under %x prints ffffffff.
        n = std::snprintf(buffer, sizeof(buffer), spec.c_str(), static_cast<unsigned>(value.GetInt()));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        n = std::snprintf(buffer, sizeof(buffer), spec.c_str(), static_cast<double>(value.GetFloat()));
        break;
    case 's':
        n = std::snprintf(buffer, sizeof(buffer), spec.c_str(), value.ToString().c_str());
        break;
    default:
        return;
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (n > 0)
        out.append(buffer, std::min(static_cast<size_t>(n), sizeof(buffer) - 1));
}

// Returns the full formatted length even when the buffer holds less, as snprintf does; the copy in
// buffer is always NUL-terminated when size is above zero.
int FormatParams(char* buffer, size_t size, const char* format, const ParamValue* const* params, int count)
{
    std::string out;
    if (format)
    {
        // Parameters with no value are dropped before matching, so an empty p1 lets p2 fill the
        // first conversion.
        std::vector<const ParamValue*> args;
        for (int i = 0; i < count; ++i)
            if (params[i]->GetType() != ptNone)
                args.push_back(params[i]);
        size_t next = 0;
        const char* p = format;
        while (*p)
        {
            if (*p != '%')
            {
                out += *p++;
                continue;
            }
            const char* start = p++;
            if (*p == '%')
            {
                out += '%';
                ++p;
                continue;
            }
            std::string spec = "%";
            while (*p && std::strchr("-+ #0", *p))
                spec += *p++;
            // Widths and precisions are limited so one conversion cannot grow without bound.
            int width = 0;
            // Width digits are capped while they accumulate and again when written: "%9999d"
            // becomes "%255d".
            while (std::isdigit(static_cast<unsigned char>(*p)))
                width = std::min(width * 10 + (*p++ - '0'), 999);
            if (width > 0)
                spec += std::to_string(std::min(width, 255));
            if (*p == '.')
            {
                ++p;
                int precision = 0;
                while (std::isdigit(static_cast<unsigned char>(*p)))
                    precision = std::min(precision * 10 + (*p++ - '0'), 999);
                spec += "." + std::to_string(std::min(precision, 255));
            }
            // Length modifiers are dropped because the parameter's own kind picks the argument
            // type.
            while (*p && std::strchr("hlLqjzt", *p))
                ++p; // the parameter decides the size, not the text
            char conversion = *p;
            if (!conversion || !std::strchr("diucxXofFeEgGaAsnp", conversion))
            {
                // Only the text up to the unknown character is copied here; the next pass of the
                // loop copies that character itself.
                out.append(start, static_cast<size_t>(p - start)); // not a conversion: keep it as text
                continue;
            }
            ++p;
            // %n and %p print nothing and use up no parameter; a conversion with no parameter left
            // also prints nothing.
            if (conversion == 'n' || conversion == 'p' || next >= args.size())
                continue;
            spec += conversion;
            FormatOne(out, spec, conversion, *args[next++]);
        }
    }
    if (buffer && size > 0)
    {
        size_t n = std::min(out.size(), size - 1);
        std::memcpy(buffer, out.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(out.size());
}

} // namespace

int ParamSnprintf(char* buffer, size_t size, const char* format, const ParamValue& p1)
{
    const ParamValue* params[] = {&p1};
    return FormatParams(buffer, size, format, params, 1);
}

int ParamSnprintf(char* buffer, size_t size, const char* format, const ParamValue& p1, const ParamValue& p2)
{
    const ParamValue* params[] = {&p1, &p2};
    return FormatParams(buffer, size, format, params, 2);
}

int ParseIntList(std::vector<int>* parsed, const std::string& text, const std::string& separators)
{
    return Split(parsed, text, separators, [](const std::string& piece) { return StrToInt(piece); });
}

int ParseFloatList(std::vector<float>* parsed, const std::string& text, const std::string& separators)
{
    return Split(parsed, text, separators, [](const std::string& piece) { return StrToFloat(piece); });
}

int ParseStringList(std::vector<std::string>* parsed, const std::string& text, const std::string& separators)
{
    return Split(parsed, text, separators, [](const std::string& piece) { return piece; });
}

FloatRect ParseRect(const std::string& text)
{
    std::vector<float> v;
    // Fewer than four numbers give the default rect; any beyond four are ignored.
    if (ParseFloatList(&v, text, " ,") < 4)
        return FloatRect();
    return FloatRect(v[0], v[1], v[2], v[3]);
}

FloatPoint ParsePoint(const std::string& text)
{
    std::vector<float> v;
    if (ParseFloatList(&v, text, " ,") < 2)
        return FloatPoint();
    return FloatPoint(v[0], v[1]);
}

// All four edges count as inside.
bool PointInRect(const IntPoint& point, const IntRect& rect)
{
    return rect.left <= point.x && point.x <= rect.right && rect.top <= point.y && point.y <= rect.bottom;
}

// Throws std::runtime_error naming the variable, so a setter can only change a name that is
// already registered.
std::any& FindVariable(CVariableRegistry& registry, const std::string& name)
{
    auto it = registry._vars.find(name);
    if (it == registry._vars.end())
        throw std::runtime_error("Variable " + name + " not registered!");
    return it->second;
}

const std::any& FindVariable(const CVariableRegistry& registry, const std::string& name)
{
    auto it = registry._vars.find(name);
    if (it == registry._vars.end())
        throw std::runtime_error("Variable " + name + " not registered!");
    return it->second;
}

// Stores the value into the out parameter and also returns it.
int CVariableRegistry::GetInt(const std::string& name, int& value) const
{
    value = Get<int>(name);
    return value;
}

void CVariableRegistry::GetFloat(const std::string& name, float& value) const
{
    value = Get<float>(name);
}

int CVariableRegistry::GetInt(const std::string& name) const
{
    return Get<int>(name);
}

float CVariableRegistry::GetFloat(const std::string& name) const
{
    return Get<float>(name);
}

void CVariableRegistry::GetString(const std::string& name, std::string& value) const
{
    value = Get<std::string>(name);
}

void CVariableRegistry::GetBool(const std::string& name, bool& value) const
{
    value = Get<bool>(name);
}

void CVariableRegistry::SetInt(const std::string& name, int value)
{
    FindVariable(*this, name) = value;
}

void CVariableRegistry::SetFloat(const std::string& name, float value)
{
    FindVariable(*this, name) = value;
}

void CVariableRegistry::SetString(const std::string& name, const std::string& value)
{
    FindVariable(*this, name) = value;
}

void CVariableRegistry::SetBool(const std::string& name, bool value)
{
    FindVariable(*this, name) = value;
}

// Copies the current name and value and then advances; at the end it returns false and leaves both
// outputs untouched.
bool CVariableRegistry::Cursor::Next(std::string& name, std::any& value)
{
    if (_it == _map.end())
        return false;
    name = _it->first;
    value = _it->second;
    ++_it;
    return true;
}
