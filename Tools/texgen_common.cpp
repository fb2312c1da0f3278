#include "texgen_common.h"

#include <algorithm>
#include <cmath>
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
constexpr int kFrames = 8;
constexpr int kPitch = 40;
constexpr int kSide = 36;

const Color kClear{0, 0, 0, 0};
const Color kOutline = tex::Rgb(32, 22, 10);
const Color kGold = tex::Rgb(212, 170, 85);
const Color kCream = tex::Rgb(246, 226, 164);

// Signed distance to a rectangle with rounded corners centred at (cx, cy) (negative inside).
float RoundRectDistance(float px, float py, float cx, float cy, float halfW, float halfH, float radius)
{
    float qx = std::fabs(px - cx) - (halfW - radius);
    float qy = std::fabs(py - cy) - (halfH - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

bool InPolygon(float px, float py, const std::vector<float>& xy)
{
    bool inside = false;
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        float xi = xy[i * 2], yi = xy[i * 2 + 1], xj = xy[j * 2], yj = xy[j * 2 + 1];
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The angle of a point about the cell's middle, in turns from twelve o'clock clockwise (0..1).
float Turn(float dx, float dy)
{
    float turn = std::atan2(dx, -dy) / (2.0f * kPi);
    return turn < 0.0f ? turn + 1.0f : turn;
}

// How far a point is lit by a light from the top left, 0 at the bottom right to 1 at the top left.
float Lit(float dx, float dy, float radius)
{
    return std::clamp(0.5f - (dx + dy) / (2.83f * radius), 0.0f, 1.0f);
}

// The phase of a looping pulse: 0, rising to 1 halfway through the frames and back.
float Pulse(int frame)
{
    return 0.5f - 0.5f * std::cos(2.0f * kPi * frame / kFrames);
}

// The chain marker: a gold ring just round the ball with a dark line inside it, in a soft glow that swells
// and fades with the pulse.
Color ChainSelect(float x, float y, int frame)
{
    const float p = Pulse(frame);
    const float dx = x - 18.0f, dy = y - 18.0f;
    const float d = std::hypot(dx, dy);
    const float ring = 16.2f;
    const float off = d - ring;
    const float sigma = 1.6f + 0.7f * p;
    Color c =
        WithAlpha(tex::Rgb(255, 232, 150), (0.32f + 0.4f * p) * std::exp(-off * off / (2 * sigma * sigma)));
    if (off > -2.4f && off < -1.2f)
        c = Over(c, WithAlpha(kOutline, 0.75f));
    if (std::fabs(off) <= 1.2f)
        c = Over(c, tex::Mix(tex::Mix(kGold, kCream, Lit(dx, dy, ring)), tex::Rgb(255, 250, 226), 0.35f * p));
    return c;
}

// The link between two chained balls, pointing right along the middle of a two-cell picture: a gold shaft
// and head over the touching rims, clear of both balls' marks and even about the picture's middle, so it
// reads the same turned to any side.
Color ChainArrow(float x, float y)
{
    const std::vector<float> head = {35.0f, 12.0f, 46.0f, 18.0f, 35.0f, 24.0f};
    auto inside = [&](float px, float py)
    {
        bool shaft = px >= 26.0f && px <= 36.0f && std::fabs(py - 18.0f) <= 2.3f;
        return shaft || InPolygon(px, py, head);
    };
    if (inside(x, y))
    {
        Color gold = tex::Mix(kCream, kGold, std::clamp((y - 12.0f) / 12.0f, 0.0f, 1.0f));
        return tex::Mix(gold, tex::Rgb(255, 255, 255),
                        x > 27.0f && std::fabs(y - 16.6f) < 0.5f ? 0.4f : 0.0f);
    }
    // A dark outline about a pixel wide keeps it readable over any ball colour.
    for (int k = 0; k < 12; ++k)
    {
        float a = k * kPi / 6.0f;
        if (inside(x + 1.2f * std::cos(a), y + 1.2f * std::sin(a)))
            return WithAlpha(kOutline, 0.9f);
    }
    return kClear;
}

// The hover light under a ball: a pale blue square with rounded corners, brightest along its rim; the ball
// covers its middle, so it shows as a glow in the corners of the cell.
Color MouseOverCell(float x, float y)
{
    float d = RoundRectDistance(x, y, 18.0f, 18.0f, 17.0f, 17.0f, 8.0f);
    if (d > 0.0f)
        return kClear;
    Color light = tex::Rgb(170, 204, 255);
    if (d > -1.0f)
        return WithAlpha(tex::Rgb(226, 238, 255), 0.8f);
    return WithAlpha(light, 0.22f + 0.3f * std::exp(d / 3.0f));
}

// The available-move marker: four cream corner brackets round the ball that breathe in and out.
Color AvailMoveSelect(float x, float y, int frame)
{
    const float inset = 1.5f + 1.5f * Pulse(frame);
    const float arm = 8.0f;
    const float half = 1.2f;
    float best = 1e9f;
    for (int corner = 0; corner < 4; ++corner)
    {
        float cx = corner % 2 == 0 ? inset : kSide - inset;
        float cy = corner / 2 == 0 ? inset : kSide - inset;
        float sx = corner % 2 == 0 ? 1.0f : -1.0f;
        float sy = corner / 2 == 0 ? 1.0f : -1.0f;
        best = std::min(best, SegmentDistance(x, y, cx, cy, cx + arm * sx, cy));
        best = std::min(best, SegmentDistance(x, y, cx, cy, cx, cy + arm * sy));
    }
    if (best <= half)
        return tex::Mix(tex::Rgb(255, 252, 236), kCream, std::clamp((x + y) / 72.0f, 0.0f, 1.0f));
    if (best <= half + 1.0f)
        return WithAlpha(kOutline, 0.85f);
    return kClear;
}

// The finishing-move marker: eight tapering gold rays round the ball that turn a ray's width every loop,
// over a warm ring of light.
Color FinishMoveSelect(float x, float y, int frame)
{
    const float dx = x - 18.0f, dy = y - 18.0f;
    const float d = std::hypot(dx, dy);
    const float off = d - 15.5f;
    Color c = WithAlpha(tex::Rgb(255, 190, 70), 0.55f * std::exp(-off * off / 4.5f));
    if (d > 12.5f && d < 18.0f)
    {
        // The rays repeat every eighth of a turn, so turning them by an eighth over the loop is seamless.
        float turn = Turn(dx, dy) * 8.0f + static_cast<float>(frame) / kFrames;
        float across = std::fabs(turn - std::floor(turn) - 0.5f) * 2.0f; // 0 on a ray's axis, 1 between
        float width = 0.42f * (1.0f - (d - 12.5f) / 5.5f);
        if (across < width)
            c = Over(c, tex::Mix(tex::Rgb(255, 244, 190), tex::Rgb(246, 160, 40), (d - 12.5f) / 5.5f));
        else if (across < width + 0.16f)
            c = Over(c, WithAlpha(kOutline, 0.6f));
    }
    return c;
}

// The bonus target marker: a red-orange dashed ring turning round the ball, with four fixed ticks and a
// faint tint over the ball.
Color MouseOverCellTop(float x, float y, int frame)
{
    const float dx = x - 18.0f, dy = y - 18.0f;
    const float d = std::hypot(dx, dy);
    Color c = d < 15.0f ? WithAlpha(tex::Rgb(255, 96, 56), 0.16f) : kClear;
    const Color hot = tex::Mix(tex::Rgb(255, 150, 90), tex::Rgb(220, 56, 32), 1.0f - Lit(dx, dy, 16.0f));
    const float ringOff = std::fabs(d - 14.5f);
    if (ringOff < 2.4f)
    {
        float turn = Turn(dx, dy) * 8.0f - static_cast<float>(frame) / kFrames;
        bool dash = turn - std::floor(turn) < 0.62f;
        if (dash && ringOff < 1.3f)
            c = Over(c, hot);
        else if (dash)
            c = Over(c, WithAlpha(kOutline, 0.8f));
    }
    // Ticks from the ring's rim inwards at twelve, three, six and nine o'clock.
    float tick = std::min(std::min(SegmentDistance(x, y, 18.0f, 0.8f, 18.0f, 7.0f),
                                   SegmentDistance(x, y, 18.0f, 29.0f, 18.0f, 35.2f)),
                          std::min(SegmentDistance(x, y, 0.8f, 18.0f, 7.0f, 18.0f),
                                   SegmentDistance(x, y, 29.0f, 18.0f, 35.2f, 18.0f)));
    if (tick < 1.1f)
        c = Over(c, hot);
    else if (tick < 2.0f)
        c = Over(c, WithAlpha(kOutline, 0.8f));
    return c;
}

// Money: a gold coin with a raised rim and a stamped star, lit from the top left.
Color Coin(float x, float y)
{
    const float dx = x - 16.0f, dy = y - 16.0f;
    const float d = std::hypot(dx, dy);
    if (d > 14.5f)
        return kClear;
    if (d > 13.5f)
        return kOutline;
    const float lit = Lit(dx, dy, 13.5f);
    Color face = tex::Mix(tex::Rgb(170, 118, 36), tex::Rgb(255, 226, 120), lit);
    if (d > 10.5f)
        return tex::Mix(face, tex::Rgb(255, 244, 190), 0.25f);
    if (d > 9.5f)
        return tex::Rgb(140, 94, 28);
    std::vector<float> star;
    for (int i = 0; i < 10; ++i)
    {
        float r = i % 2 == 0 ? 6.8f : 2.9f;
        float a = -kPi / 2 + i * kPi / 5;
        star.push_back(r * std::cos(a));
        star.push_back(r * std::sin(a) + 0.4f);
    }
    // The star stands out: its upper left edges catch the light and a shadow falls below right.
    if (InPolygon(dx, dy, star))
        return tex::Rgb(255, 240, 170);
    if (InPolygon(dx - 0.9f, dy - 0.9f, star))
        return tex::Rgb(150, 100, 30);
    return face;
}

// Staff: two people side by side, the one in front in blue and the one behind in a darker blue.
Color People(float x, float y)
{
    struct Person
    {
        float cx;
        float headY;
        float headR;
        float bodyR;
        Color cloth;
    };
    const Person back{11.0f, 8.5f, 4.2f, 8.0f, tex::Rgb(60, 96, 160)};
    const Person front{19.5f, 11.0f, 4.8f, 9.5f, tex::Rgb(110, 154, 224)};
    auto body = [](const Person& p, float px, float py)
    {
        // Shoulders: the upper half of an ellipse below the head, cut off at the bottom of the icon.
        float top = p.headY + p.headR + 1.2f;
        float u = (px - p.cx) / p.bodyR, v = (py - (top + p.bodyR * 1.1f)) / (p.bodyR * 1.1f);
        return py <= 30.0f && u * u + v * v <= 1.0f;
    };
    auto head = [](const Person& p, float px, float py)
    { return std::hypot(px - p.cx, py - p.headY) <= p.headR; };
    auto shape = [&](const Person& p, float px, float py) { return body(p, px, py) || head(p, px, py); };
    auto outlined = [&](const Person& p, float px, float py)
    {
        if (shape(p, px, py))
            return true;
        for (int k = 0; k < 12; ++k)
        {
            float a = k * kPi / 6.0f;
            if (shape(p, px + 1.1f * std::cos(a), py + 1.1f * std::sin(a)))
                return true;
        }
        return false;
    };
    auto paint = [&](const Person& p, float px, float py)
    {
        const float shade = std::clamp(0.5f - (px - p.cx) / (2.0f * p.bodyR), 0.0f, 1.0f);
        if (head(p, px, py))
            return tex::Mix(tex::Rgb(214, 160, 112), tex::Rgb(248, 214, 172), shade);
        return tex::Mix(tex::Scaled(p.cloth, 0.72f), tex::Mix(p.cloth, tex::Rgb(255, 255, 255), 0.2f), shade);
    };
    if (shape(front, x, y))
        return paint(front, x, y);
    if (outlined(front, x, y))
        return kOutline;
    if (shape(back, x, y))
        return paint(back, x, y);
    if (outlined(back, x, y))
        return kOutline;
    return kClear;
}

// Food: a red apple with a stem, a leaf and a shine.
Color Apple(float x, float y)
{
    auto body = [](float px, float py)
    {
        bool lobes = std::hypot(px - 12.0f, py - 18.5f) <= 9.8f || std::hypot(px - 20.0f, py - 18.5f) <= 9.8f;
        bool dimple = std::hypot(px - 16.0f, py - 6.2f) <= 3.6f;
        return lobes && !dimple && py <= 29.5f;
    };
    auto leaf = [](float px, float py)
    {
        float u = (px - 21.5f) * 0.8f + (py - 5.5f) * 0.6f;
        float v = -(px - 21.5f) * 0.6f + (py - 5.5f) * 0.8f;
        return (u / 5.0f) * (u / 5.0f) + (v / 2.2f) * (v / 2.2f) <= 1.0f;
    };
    auto stem = [](float px, float py) { return SegmentDistance(px, py, 16.2f, 10.5f, 17.6f, 3.0f) <= 1.1f; };
    auto shape = [&](float px, float py) { return body(px, py) || leaf(px, py) || stem(px, py); };
    if (leaf(x, y))
        return tex::Mix(tex::Rgb(140, 214, 96), tex::Rgb(46, 132, 52),
                        std::clamp((y - 2.0f) / 7.0f, 0.0f, 1.0f));
    if (stem(x, y))
        return tex::Rgb(110, 70, 36);
    if (body(x, y))
    {
        const float dx = x - 16.0f, dy = y - 18.0f;
        if (std::hypot((x - 11.0f) / 2.2f, (y - 14.0f) / 3.4f) <= 1.0f)
            return tex::Rgb(255, 214, 200);
        return tex::Mix(tex::Rgb(140, 24, 20), tex::Rgb(236, 70, 52), Lit(dx, dy, 11.0f));
    }
    for (int k = 0; k < 12; ++k)
    {
        float a = k * kPi / 6.0f;
        if (shape(x + 1.1f * std::cos(a), y + 1.1f * std::sin(a)))
            return kOutline;
    }
    return kClear;
}

} // namespace

Canvas PaintCommon()
{
    Canvas atlas(kPitch * kFrames, kPitch * 5 + 8);
    const std::function<Color(float, float, int)> markers[4] = {ChainSelect, AvailMoveSelect,
                                                                FinishMoveSelect, MouseOverCellTop};
    for (int row = 0; row < 4; ++row)
        for (int frame = 0; frame < kFrames; ++frame)
            atlas.Paint(2 + kPitch * frame, 2 + kPitch * row, kSide, kSide,
                        [&](float x, float y) { return markers[row](x, y, frame); });
    const int y = 2 + kPitch * 4;
    atlas.Paint(2, y, kSide, kSide, MouseOverCell);
    atlas.Paint(42, y, 2 * kSide, kSide, ChainArrow);
    atlas.Paint(122, y + 2, 32, 32, Coin);
    atlas.Paint(162, y + 2, 32, 32, People);
    atlas.Paint(202, y + 2, 32, 32, Apple);
    return atlas;
}

std::vector<tex::Color> BallColors()
{
    return {tex::Rgb(214, 46, 46),  tex::Rgb(240, 132, 28), tex::Rgb(246, 214, 40), tex::Rgb(58, 170, 62),
            tex::Rgb(40, 192, 214), tex::Rgb(44, 84, 214),  tex::Rgb(142, 62, 196), tex::Rgb(240, 112, 180)};
}
