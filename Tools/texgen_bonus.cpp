#include "texgen_bonus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

using tex::Canvas;
using tex::Color;
using tex::Over;
using tex::SegmentDistance;
using tex::WithAlpha;

constexpr float kPi = 3.14159265f;
constexpr int kChangeFrames = 8;
constexpr int kLoopFrames = 4;

const Color kClear{0, 0, 0, 0};

float Smooth(float edge0, float edge1, float x)
{
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// How far a one-shot change has run at a frame, 0 to 1, and how much of it still shows: whole for the
// first three quarters, then fading to nothing on the last frame.
float Progress(int frame)
{
    return (frame + 0.5f) / kChangeFrames;
}

float Fade(float t)
{
    return 1.0f - Smooth(0.7f, 1.0f, t);
}

// A four-pointed twinkle of size s about its middle (lx, ly): 1 at the middle, 0 at and beyond its edge.
float Twinkle(float lx, float ly, float s)
{
    float q = (std::sqrt(std::fabs(lx)) + std::sqrt(std::fabs(ly))) / std::sqrt(s);
    return std::clamp(1.0f - q, 0.0f, 1.0f);
}

// A colour of the rainbow, 0..1 round the circle.
Color Hue(float h)
{
    h = (h - std::floor(h)) * 6.0f;
    auto ramp = [&](float centre)
    {
        float d = std::fabs(std::fmod(h - centre + 9.0f, 6.0f) - 3.0f);
        return std::clamp(d - 1.0f, 0.0f, 1.0f);
    };
    return Color{ramp(3.0f), ramp(5.0f), ramp(1.0f), 1.0f};
}

// The magic wand's change over a ball turning into a multiball: a flash in every hue at the ball, and a
// ring of gold and violet twinkles that turns and opens beyond the cell.
Color WandChange(float x, float y, int frame)
{
    const float t = Progress(frame);
    const float fade = Fade(t);
    const float dx = x - 32.0f, dy = y - 32.0f;
    const float d = std::hypot(dx, dy);
    Color c = kClear;
    // The rainbow ring: the colours the ball is about to take on.
    const float ringR = 6.0f + 16.0f * t;
    const float off = d - ringR;
    const float ring = std::exp(-off * off / 5.0f) * (1.0f - t) * fade;
    c = Over(c, WithAlpha(tex::Mix(Hue(std::atan2(dy, dx) / (2 * kPi) + t), tex::Rgb(255, 255, 255), 0.35f),
                          ring * 0.9f));
    // The flash at the ball, brightest early.
    const float flash = std::exp(-d * d / (2.0f * (5.0f + 6.0f * t) * (5.0f + 6.0f * t))) *
                        std::sin(kPi * std::min(1.0f, t / 0.8f)) * fade;
    c = Over(c, WithAlpha(tex::Rgb(255, 250, 230), flash * 0.85f));
    // Six twinkles on a turning, widening ring.
    const float starR = 9.0f + 19.0f * t;
    for (int i = 0; i < 6; ++i)
    {
        const float a = i * kPi / 3.0f + t * 1.4f;
        const float lx = dx - std::cos(a) * starR, ly = dy - std::sin(a) * starR;
        const float s = 7.5f - 2.5f * t;
        const float v = Twinkle(lx, ly, s);
        if (v <= 0.0f)
            continue;
        const Color tint = i % 2 == 0 ? tex::Rgb(255, 214, 84) : tex::Rgb(206, 140, 255);
        const Color star = tex::Mix(tint, tex::Rgb(255, 255, 255), Smooth(0.45f, 0.9f, v));
        c = Over(c, WithAlpha(star, Smooth(0.0f, 0.25f, v) * fade));
    }
    return c;
}

// One round leaf of the clover's change, lit from the top left, with a dark rim and a pale vein.
Color Leaf(float lx, float ly, float r)
{
    const float d = std::hypot(lx, ly);
    if (d > r + 1.2f)
        return kClear;
    const float lit = std::clamp(0.5f - (lx + ly) / (2.83f * r), 0.0f, 1.0f);
    Color c = tex::Mix(tex::Rgb(40, 128, 44), tex::Rgb(126, 214, 100), lit);
    if (d > r - 1.2f)
        c = tex::Rgb(22, 62, 24);
    return WithAlpha(c, 1.0f - Smooth(r, r + 1.2f, d));
}

// The clover's change over a repainted ball: four leaves open from the ball, turn a quarter and fade, with
// white glints between them.
Color CloverChange(float x, float y, int frame)
{
    const float t = Progress(frame);
    const float fade = Fade(t);
    const float dx = x - 32.0f, dy = y - 32.0f;
    Color c = kClear;
    const float spread = 5.0f + 17.0f * Smooth(0.0f, 0.8f, t);
    const float r = 8.5f - 3.0f * t;
    for (int i = 0; i < 4; ++i)
    {
        const float a = i * kPi / 2.0f + t * kPi / 2.0f - kPi / 4.0f;
        c = Over(c, Leaf(dx - std::cos(a) * spread, dy - std::sin(a) * spread, r));
    }
    for (int i = 0; i < 4; ++i)
    {
        const float a = i * kPi / 2.0f + t * kPi / 2.0f;
        const float v = Twinkle(dx - std::cos(a) * spread * 1.2f, dy - std::sin(a) * spread * 1.2f, 5.0f);
        c = Over(c, WithAlpha(tex::Rgb(255, 255, 230), Smooth(0.0f, 0.3f, v) * (1.0f - t)));
    }
    c.a *= fade;
    return c;
}

// The burner's flame running right along its row: a round head at the leading edge, a tail that flickers
// behind it, white-hot at the head's heart and red at its rim.
Color FlameRight(float x, float y, int frame)
{
    const float headX = 23.0f, headR = 9.5f, tailX = 1.0f;
    if (x < tailX || x > headX + headR)
        return kClear;
    const float behind = (headX - x) / (headX - tailX); // 0 at the head, 1 at the tail's end
    const float wobble = std::sin(x * 0.42f + frame * kPi / 2.0f) * 2.6f * std::clamp(behind, 0.0f, 1.0f);
    const float yc = 18.0f + wobble;
    float half;
    if (x >= headX)
        half = std::sqrt(std::max(0.0f, headR * headR - (x - headX) * (x - headX)));
    else
        half = headR * std::pow(std::clamp(1.0f - behind, 0.0f, 1.0f), 0.7f) *
               (1.0f + 0.12f * std::sin(x * 0.9f + frame * 1.9f));
    if (half <= 0.05f)
        return kClear;
    const float q = std::fabs(y - yc) / half;
    if (q >= 1.0f)
        return kClear;
    const float heat = (1.0f - q) * (1.0f - 0.7f * std::clamp(behind, 0.0f, 1.0f));
    Color c = tex::Mix(tex::Rgb(214, 60, 18), tex::Rgb(255, 190, 50), std::clamp(heat * 1.7f, 0.0f, 1.0f));
    c = tex::Mix(c, tex::Rgb(255, 250, 214), Smooth(0.5f, 0.85f, heat));
    const float alpha = Smooth(1.0f, 0.65f, q) * Smooth(0.0f, 0.35f, 1.0f - behind);
    return WithAlpha(c, alpha);
}

Color FlameLeft(float x, float y, int frame)
{
    return FlameRight(36.0f - x, y, frame);
}

// The flash where a bolt meets its ball: a white heart in a blue halo, with six short rays that turn.
Color Joint(float x, float y, int frame)
{
    static const float kPulse[kLoopFrames] = {1.0f, 0.75f, 0.95f, 0.65f};
    const float p = kPulse[frame];
    const float dx = x - 24.0f, dy = y - 24.0f;
    const float d = std::hypot(dx, dy);
    Color c = WithAlpha(tex::Rgb(130, 180, 255), std::exp(-d * d / 120.0f) * 0.8f * p);
    const float a = std::atan2(dy, dx) + frame * 0.5f;
    const float ray = std::pow(std::fabs(std::cos(3.0f * a)), 24.0f) * Smooth(21.0f, 6.0f, d);
    c = Over(c, WithAlpha(tex::Rgb(210, 234, 255), ray * p));
    c = Over(c, WithAlpha(tex::Rgb(255, 255, 255), Smooth(7.0f * p, 2.0f, d)));
    return c;
}

// The zigzag of one bolt frame, from the top of the picture down to the ball's middle 18 pixels above the
// bottom edge, and a side branch: points x0, y0, x1, y1, ... drawn from a small fixed generator, so every
// frame has its own path and the same every time.
struct BoltPath
{
    std::vector<float> main;
    std::vector<float> branch;
};

BoltPath MakeBoltPath(int frame)
{
    std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(frame + 1);
    auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
    };
    BoltPath path;
    const int steps = 11;
    for (int i = 0; i <= steps; ++i)
    {
        const float y = 198.0f * i / steps;
        const float x = (i == 0 || i == steps) ? 20.0f : 20.0f + next() * 9.0f;
        path.main.push_back(x);
        path.main.push_back(y);
    }
    const int from = 4 + frame % 3;
    float bx = path.main[from * 2], by = path.main[from * 2 + 1];
    const float side = frame % 2 == 0 ? 1.0f : -1.0f;
    path.branch = {bx, by};
    for (int i = 0; i < 3; ++i)
    {
        bx += side * (4.0f + 2.0f * std::fabs(next()));
        by += 12.0f;
        bx = std::clamp(bx, 9.0f, 31.0f);
        path.branch.push_back(bx);
        path.branch.push_back(by);
    }
    return path;
}

float PolylineDistance(float x, float y, const std::vector<float>& xy)
{
    float best = 1e9f;
    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        best = std::min(best, SegmentDistance(x, y, xy[i - 2], xy[i - 1], xy[i], xy[i + 1]));
    return best;
}

// A bolt coming down onto its ball: a white core in a blue glow, fading in from the top of the picture.
Color Bolt(float x, float y, const BoltPath& path)
{
    const float dMain = PolylineDistance(x, y, path.main);
    const float dBranch = PolylineDistance(x, y, path.branch) + 0.6f;
    const float d = std::min(dMain, dBranch);
    const float glow = std::exp(-d * d / 18.0f) * (dBranch < dMain ? 0.6f : 0.85f);
    Color c = WithAlpha(tex::Rgb(120, 170, 255), glow);
    const float core = Smooth(dBranch < dMain ? 1.0f : 1.7f, 0.4f, d);
    c = Over(c, WithAlpha(tex::Rgb(250, 252, 255), core));
    c.a *= Smooth(0.0f, 60.0f, y);
    return c;
}

} // namespace

Canvas PaintBonusEffects()
{
    Canvas atlas(512, 512);
    for (int frame = 0; frame < kChangeFrames; ++frame)
    {
        atlas.Paint(64 * frame, 0, 64, 64, [&](float x, float y) { return WandChange(x, y, frame); });
        atlas.Paint(64 * frame, 64, 64, 64, [&](float x, float y) { return CloverChange(x, y, frame); });
    }
    for (int frame = 0; frame < kLoopFrames; ++frame)
    {
        atlas.Paint(2 + 40 * frame, 130, 36, 36, [&](float x, float y) { return FlameRight(x, y, frame); });
        atlas.Paint(162 + 40 * frame, 130, 36, 36, [&](float x, float y) { return FlameLeft(x, y, frame); });
        atlas.Paint(4 + 52 * frame, 176, 48, 48, [&](float x, float y) { return Joint(x, y, frame); });
        const BoltPath path = MakeBoltPath(frame);
        atlas.Paint(4 + 48 * frame, 236, 40, 216, [&](float x, float y) { return Bolt(x, y, path); });
    }
    return atlas;
}
