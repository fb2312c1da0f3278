/*
 * Rectangles are stored as four edges, so width and height are derived and go negative when an
 * edge pair is reversed. FloatRect converts from IntRect only explicitly and offers both in-place
 * and copying moves. Points carry vector helpers, with free AddPoints and SubPoints writing into
 * an out parameter. Colours pass between GetAlpha, SetAlpha and FloatColor as ARGB words. FromARGB
 * spreads each byte over 0 to 1, the arithmetic operators mix the channels, and ToARGB packs them
 * back.
 */
#pragma once

#include <cmath>
#include <cstdint>

// The small value types of all 2D code: rectangles by their edges, points and colours. Plain structures
// with inline operations; colours travel through the game as 32-bit ARGB words, and FloatColor exists only
// for arithmetic on them (fades, blinking).

struct IntRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct FloatRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    FloatRect() = default;
    FloatRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // Explicit, so an IntRect never turns into a FloatRect unnoticed; each edge converts exactly
    // up to 2^24 in magnitude.
    explicit FloatRect(const IntRect& r)
        : left(static_cast<float>(r.left)), top(static_cast<float>(r.top)),
          right(static_cast<float>(r.right)), bottom(static_cast<float>(r.bottom))
    {
    }

    void Clear() { left = top = right = bottom = 0.0f; }
    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // Negative when right lies left of left; no operation reorders the edges.
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    void Offset(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    FloatRect Offsetted(float dx, float dy) const
    {
        FloatRect r = *this;
        r.Offset(dx, dy);
        return r;
    }
    // Grows the rectangle about its centre.
    void Inflate(float dw, float dh)
    {
        // Half of each amount goes to each side: Inflate(4, 2) on 0,0,10,10 gives -2,-1,12,11.
        left -= dw * 0.5f;
        top -= dh * 0.5f;
        right += dw * 0.5f;
        bottom += dh * 0.5f;
    }
    // Edges are included, so a point on the border counts as inside.
    bool Contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    // Whether the two rectangles touch or overlap.
    bool Intersects(const FloatRect& o) const
    {
        // Inclusive on both sides: a rectangle whose left edge equals this one's right edge
        // intersects it.
        return o.right >= left && o.left <= right && o.bottom >= top && o.top <= bottom;
    }
    // The same size centred on the origin and moved by minus the pivot: the local form in which sprites
    // keep their corners, so a rotation turns about the centre plus the pivot.
    FloatRect Centered(float px, float py) const
    {
        float w = Width();
        float h = Height();
        // Example: edges 10,20,50,40 with pivot (5, 0) give width 40 and height 20, hence
        // -25,-10,15,10.
        return FloatRect(-w / 2 - px, -h / 2 - py, w / 2 - px, h / 2 - py);
    }
    bool operator!=(const FloatRect& o) const
    {
        // A NaN edge makes a rectangle unequal even to itself.
        return left != o.left || top != o.top || right != o.right || bottom != o.bottom;
    }
    bool operator==(const FloatRect& o) const { return !(*this != o); }
};

struct IntPoint
{
    int x = 0;
    int y = 0;

    IntPoint() = default;
    IntPoint(int px, int py) : x(px), y(py) {}
    void Clear() { x = y = 0; }
    void Set(int px, int py)
    {
        x = px;
        y = py;
    }
};

struct FloatPoint
{
    float x = 0.0f;
    float y = 0.0f;

    FloatPoint() = default;
    FloatPoint(float px, float py) : x(px), y(py) {}

    float Length() const { return std::sqrt(x * x + y * y); }
    void Scale(float f)
    {
        x *= f;
        y *= f;
    }
    // A zero vector stays zero.
    void Normalize()
    {
        float len = Length();
        if (len > 0.0f)
        {
            x /= len;
            y /= len;
        }
    }
    bool operator==(const FloatPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const FloatPoint& o) const { return !(*this == o); }
};

inline void AddPoints(const FloatPoint& a, const FloatPoint& b, FloatPoint& out)
{
    out.x = a.x + b.x;
    out.y = a.y + b.y;
}

inline void SubPoints(const FloatPoint& a, const FloatPoint& b, FloatPoint& out)
{
    out.x = a.x - b.x;
    out.y = a.y - b.y;
}

// Nearest integer, halves to the even neighbour.
inline int RoundToInt(float f)
{
    // std::nearbyint follows the current floating-point rounding mode; halves go to even under the
    // default mode.
    return static_cast<int>(std::nearbyint(f));
}

inline float RoundToFloat(float f)
{
    return std::nearbyint(f);
}

inline float SquareRoot(float f)
{
    return std::sqrt(f);
}

inline std::uint32_t GetAlpha(std::uint32_t argb)
{
    // The top byte: 0x80FF0000 gives 0x80.
    return argb >> 24;
}

inline std::uint32_t SetAlpha(std::uint32_t argb, std::uint32_t alpha)
{
    // Only the low eight bits of alpha survive the shift: SetAlpha(0x12345678, 0xFF) gives
    // 0xFF345678.
    return (alpha << 24) | (argb & 0x00FFFFFF);
}

inline float ClampUnit(float f)
{
    // NaN fails both tests and comes back unchanged.
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

struct FloatColor
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    FloatColor() = default;
    FloatColor(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}

    static FloatColor FromARGB(std::uint32_t argb)
    {
        // Red comes from bits 16 to 23 and alpha from the top byte; each byte maps into 0 to 1, so
        // 255 gives about 1.0.
        const float k = 0.003921569f;
        return FloatColor(((argb >> 16) & 255) * k, ((argb >> 8) & 255) * k, (argb & 255) * k,
                          (argb >> 24) * k);
    }
    // Each product is truncated and the parts are added, not or-ed: clamp first.
    std::uint32_t ToARGB() const
    {
        // Truncates rather than rounds: 0.5 gives 127 and 0.999 gives 254.
        auto part = [](float c) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(c * 255.0f)); };
        // Because the parts are added, a channel above 1, such as 1.5 giving 382, carries into the
        // next channel's bits.
        return (part(a) << 24) + (part(r) << 16) + (part(g) << 8) + part(b);
    }
    void Clamp()
    {
        r = ClampUnit(r);
        g = ClampUnit(g);
        b = ClampUnit(b);
        a = ClampUnit(a);
    }

    FloatColor& operator+=(const FloatColor& o)
    {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    FloatColor& operator-=(const FloatColor& o)
    {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        a -= o.a;
        return *this;
    }
    FloatColor& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
    FloatColor operator-() const { return FloatColor(-r, -g, -b, -a); }
    bool operator==(const FloatColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const FloatColor& o) const { return !(*this == o); }
};

inline FloatColor operator+(const FloatColor& x, const FloatColor& y)
{
    return FloatColor(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline FloatColor operator-(const FloatColor& x, const FloatColor& y)
{
    return FloatColor(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline FloatColor operator*(const FloatColor& x, const FloatColor& y)
{
    return FloatColor(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline FloatColor operator/(const FloatColor& x, const FloatColor& y)
{
    return FloatColor(x.r / y.r, x.g / y.g, x.b / y.b, x.a / y.a);
}
inline FloatColor operator+(const FloatColor& x, float s)
{
    return FloatColor(x.r + s, x.g + s, x.b + s, x.a + s);
}
inline FloatColor operator+(float s, const FloatColor& x)
{
    return x + s;
}
inline FloatColor operator-(const FloatColor& x, float s)
{
    return FloatColor(x.r - s, x.g - s, x.b - s, x.a - s);
}
inline FloatColor operator-(float s, const FloatColor& x)
{
    // With s = 1 this inverts every channel, alpha included.
    return FloatColor(s - x.r, s - x.g, s - x.b, s - x.a);
}
inline FloatColor operator*(const FloatColor& x, float s)
{
    return FloatColor(x.r * s, x.g * s, x.b * s, x.a * s);
}
inline FloatColor operator*(float s, const FloatColor& x)
{
    return x * s;
}
inline FloatColor operator/(const FloatColor& x, float s)
{
    // Multiplies by the reciprocal, so results may differ in the last bit from dividing each
    // channel.
    return x * (1.0f / s);
}
inline FloatColor operator/(float s, const FloatColor& x)
{
    return FloatColor(s / x.r, s / x.g, s / x.b, s / x.a);
}
