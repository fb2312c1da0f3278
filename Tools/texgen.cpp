// Paints the game's procedural textures.
//
//   kel_texgen OUTDIR [--sheet SHEET.png]
//
// Writes under OUTDIR/Textures/: "Balls.png" (the ball atlas: the eight ball types in a row of 64 x 64
// cells, each colour with its own mark, with the bonus balls, the grade pips, the multiball and the finisher
// below; see PaintBalls), "Field.png" (the floors, puzzle layers, locks, boxes and walls of the level grid;
// see PaintField), "Tile.dds" (a DXT1 floor tile), "Panel.png" (the panel skin piece: a rounded frame to
// be cut in nine) and "White.dds" (the plain white square of the screen fader, uncompressed). The same
// sources give the same bytes. With --sheet it also writes a contact sheet of the files as the game decodes
// them, for a person to look at. "Cursors.png" holds the mouse pointers (see PaintCursors); "Common.png" the
// game field's markers and resource icons (see texgen_common.h); "Bonuses.png" the bonuses' flames, changes
// and bolts (see texgen_bonus.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Platform/plat_image.h"
#include "tex/tex_canvas.h"
#include "texgen_bonus.h"
#include "texgen_common.h"

namespace
{

using tex::Canvas;
using tex::Color;
using tex::Shape;

constexpr int kBall = 64;
constexpr float kPi = 3.14159265f;

// A mark in unit coordinates: x to the right, y downwards, the mark within [-1, 1].
using Mark = std::function<bool(float u, float v)>;

Mark HeartMark()
{
    return [](float u, float v)
    {
        // The classic heart curve (x² + y² - 1)³ - x² y³ <= 0, y up, scaled into the unit square.
        float x = u * 1.22f;
        float y = -v * 1.22f + 0.2f;
        float a = x * x + y * y - 1.0f;
        return a * a * a - x * x * y * y * y <= 0.0f;
    };
}

Mark PolygonMark(std::vector<float> xy)
{
    Shape s = tex::Polygon(std::move(xy));
    return [s](float u, float v) { return s(u, v); };
}

Mark StarMark()
{
    std::vector<float> xy;
    for (int i = 0; i < 10; ++i)
    {
        float r = (i % 2 == 0) ? 1.0f : 0.44f;
        float a = -kPi / 2 + i * kPi / 5;
        xy.push_back(r * std::cos(a));
        xy.push_back(r * std::sin(a) + 0.08f);
    }
    return PolygonMark(xy);
}

Mark CrossMark()
{
    return [](float u, float v)
    { return (std::fabs(u) < 0.3f && std::fabs(v) < 0.9f) || (std::fabs(v) < 0.3f && std::fabs(u) < 0.9f); };
}

Mark DiamondMark()
{
    return [](float u, float v) { return std::fabs(u) * 0.8f + std::fabs(v) <= 0.95f; };
}

Mark DropMark()
{
    return [](float u, float v)
    {
        bool round = u * u + (v - 0.3f) * (v - 0.3f) <= 0.62f * 0.62f;
        bool tip = v < 0.3f && v > -1.0f && std::fabs(u) <= (v + 1.0f) * 0.46f;
        return round || tip;
    };
}

Mark MoonMark()
{
    return [](float u, float v)
    {
        bool outer = u * u + v * v <= 0.92f * 0.92f;
        bool bite = (u - 0.42f) * (u - 0.42f) + (v + 0.22f) * (v + 0.22f) <= 0.72f * 0.72f;
        return outer && !bite;
    };
}

Mark RingMark()
{
    return [](float u, float v)
    {
        float r2 = u * u + v * v;
        return r2 <= 0.9f * 0.9f && r2 >= 0.5f * 0.5f;
    };
}

struct BallType
{
    const char* name;
    Color color;
    Mark mark;
};

std::vector<BallType> BallTypes()
{
    // Hue and brightness both differ, and every colour has its own mark, so no two types depend on
    // telling colours apart.
    const std::vector<Color> colors = BallColors();
    return {
        {"red", colors[0], HeartMark()},
        {"orange", colors[1], PolygonMark({0.0f, -0.92f, 0.95f, 0.78f, -0.95f, 0.78f})},
        {"yellow", colors[2], StarMark()},
        {"green", colors[3], CrossMark()},
        {"cyan", colors[4], DiamondMark()},
        {"blue", colors[5], DropMark()},
        {"purple", colors[6], MoonMark()},
        {"pink", colors[7], RingMark()},
    };
}

// A lit sphere whose colour at a point of the unit disc (dx, dy) the function gives, with a dark rim.
Canvas PaintSphere(const std::function<Color(float dx, float dy)>& colorAt)
{
    Canvas c(kBall, kBall);
    const float cx = kBall / 2.0f;
    const float cy = kBall / 2.0f;
    const float radius = kBall / 2.0f - 2.0f;
    const float lx = -0.42f, ly = -0.58f, lz = 0.70f; // light from the top left, towards the viewer
    Shape disc = tex::Circle(cx, cy, radius);
    for (int y = 0; y < kBall; ++y)
    {
        for (int x = 0; x < kBall; ++x)
        {
            float coverage = Canvas::Coverage(disc, x, y);
            if (coverage <= 0.0f)
                continue;
            float dx = (x + 0.5f - cx) / radius;
            float dy = (y + 0.5f - cy) / radius;
            float d2 = std::min(dx * dx + dy * dy, 1.0f);
            float nz = std::sqrt(1.0f - d2);
            float diffuse = std::max(0.0f, dx * lx + dy * ly + nz * lz);
            // The reflection of the light towards the viewer makes the highlight.
            float rz = 2.0f * (dx * lx + dy * ly + nz * lz) * nz - lz;
            float specular = std::pow(std::max(0.0f, rz), 28.0f) * 0.75f;
            Color shade = tex::Scaled(colorAt(dx, dy), 0.38f + 0.78f * diffuse);
            shade = tex::Mix(shade, tex::Rgb(255, 255, 255), std::min(specular, 1.0f));
            // A darker rim keeps the ball readable on light and dark grounds alike.
            float rim = std::sqrt(d2);
            if (rim > 0.9f)
                shade = tex::Scaled(shade, 1.0f - (rim - 0.9f) * 3.5f);
            shade.r = std::min(shade.r, 1.0f);
            shade.g = std::min(shade.g, 1.0f);
            shade.b = std::min(shade.b, 1.0f);
            c.Blend(x, y, shade, coverage);
        }
    }
    return c;
}

// A mark in the middle of a ball cell, `scale` x the ball's radius to the unit, in `fill` with an `outline`.
void PaintMark(Canvas& c, const Mark& mark, const Color& outline, const Color& fill, float scale = 0.5f)
{
    const float cx = kBall / 2.0f;
    const float cy = kBall / 2.0f;
    const float markScale = (kBall / 2.0f - 2.0f) * scale;
    Shape shape = [&](float x, float y) { return mark((x - cx) / markScale, (y - cy) / markScale); };
    c.Fill(tex::Grown(shape, 2.0f), outline, 0, 0, kBall, kBall);
    c.Fill(shape, fill, 0, 0, kBall, kBall);
}

// A lit sphere with a dark rim and the type's mark in white with a dark outline.
Canvas PaintBall(const BallType& type)
{
    Canvas c = PaintSphere([&](float, float) { return type.color; });
    PaintMark(c, type.mark, tex::Scaled(type.color, 0.28f), tex::Rgb(255, 255, 255));
    return c;
}

// The look of a ball in the moment it bursts: washed towards white, with a bright ring inside its rim.
Canvas Flashed(const Canvas& ball)
{
    Canvas c = ball;
    for (int y = 0; y < c.Height(); ++y)
    {
        for (int x = 0; x < c.Width(); ++x)
        {
            Color& p = c.At(x, y);
            float a = p.a;
            p = tex::Mix(p, tex::Rgb(255, 255, 255), 0.45f);
            p.a = a;
        }
    }
    const float r = kBall / 2.0f - 2.0f;
    Shape ring = tex::Minus(tex::Circle(kBall / 2.0f, kBall / 2.0f, r - 1.5f),
                            tex::Circle(kBall / 2.0f, kBall / 2.0f, r - 4.5f));
    c.Fill(ring, tex::Rgb(255, 255, 255, 200), 0, 0, kBall, kBall);
    return c;
}

// A line of half-width w between two points with round ends, in the units of the shape it draws (pixels, or
// the unit square of a mark).
Shape Segment(float x0, float y0, float x1, float y1, float w)
{
    return [=](float x, float y)
    {
        float dx = x1 - x0, dy = y1 - y0;
        float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        float px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= w * w;
    };
}

Mark StarAt(float x, float y, float r, int points, float inner)
{
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i)
    {
        float k = (i % 2 == 0) ? r : r * inner;
        float a = -kPi / 2 + i * kPi / points;
        xy.push_back(x + k * std::cos(a));
        xy.push_back(y + k * std::sin(a));
    }
    return PolygonMark(xy);
}

// The icon of a bonus: its shape in one colour, and a detail in another drawn over it.
struct BonusIcon
{
    Mark shape;
    Color color;
    Mark detail;
    Color detailColor;
};

// By bonus resource, from the sand clock (10) to the bag (17).
std::vector<BonusIcon> BonusIcons()
{
    Mark none = [](float, float) { return false; };
    return {
        // Sand clock: two glasses meeting at the waist between two wooden bars.
        {PolygonMark({-0.62f, -0.8f, 0.62f, -0.8f, 0.08f, 0.0f, 0.62f, 0.8f, -0.62f, 0.8f, -0.08f, 0.0f}),
         tex::Rgb(236, 186, 72),
         tex::Union(Segment(-0.78f, -0.9f, 0.78f, -0.9f, 0.13f), Segment(-0.78f, 0.9f, 0.78f, 0.9f, 0.13f)),
         tex::Rgb(128, 78, 34)},
        // Dynamite: a red stick with a burning fuse.
        {Segment(-0.55f, 0.6f, 0.3f, -0.25f, 0.34f), tex::Rgb(214, 40, 36),
         tex::Union(Segment(0.3f, -0.25f, 0.62f, -0.62f, 0.07f), StarAt(0.68f, -0.7f, 0.32f, 5, 0.45f)),
         tex::Rgb(255, 206, 60)},
        // Mixer: three swirling blades round a hub.
        {[](float u, float v)
         {
             float r = std::sqrt(u * u + v * v);
             if (r > 0.95f)
                 return false;
             if (r < 0.24f)
                 return true;
             float a = std::atan2(v, u) + 1.7f * r + 2.0f * kPi;
             return std::fmod(a, 2.0f * kPi / 3.0f) < 2.0f * kPi / 3.0f * 0.42f;
         },
         tex::Rgb(44, 150, 214), tex::Circle(0.0f, 0.0f, 0.12f), tex::Rgb(255, 255, 255)},
        // Lightning: a yellow bolt.
        {PolygonMark({0.2f, -1.0f, -0.55f, 0.12f, -0.05f, 0.12f, -0.3f, 1.0f, 0.6f, -0.2f, 0.1f, -0.2f, 0.42f,
                      -1.0f}),
         tex::Rgb(252, 214, 40), none, tex::Rgb(0, 0, 0)},
        // Burner: a flame with a hot heart.
        {[](float u, float v)
         {
             bool round = u * u + (v - 0.3f) * (v - 0.3f) <= 0.62f * 0.62f;
             bool tip = v < 0.3f && v > -1.0f && std::fabs(u) <= (v + 1.0f) * 0.48f;
             return round || tip;
         },
         tex::Rgb(246, 118, 30),
         [](float u, float v)
         {
             bool round = u * u + (v - 0.5f) * (v - 0.5f) <= 0.3f * 0.3f;
             bool tip = v < 0.5f && v > -0.1f && std::fabs(u) <= (v + 0.1f) * 0.5f;
             return round || tip;
         },
         tex::Rgb(255, 226, 96)},
        // Clover: four leaves on a stem.
        {tex::Union(tex::Union(tex::Union(tex::Circle(0.0f, -0.45f, 0.4f), tex::Circle(0.45f, 0.0f, 0.4f)),
                               tex::Union(tex::Circle(-0.45f, 0.0f, 0.4f), tex::Circle(0.0f, 0.45f, 0.4f))),
                    Segment(0.1f, 0.3f, 0.45f, 1.0f, 0.1f)),
         tex::Rgb(64, 176, 64), tex::Circle(0.0f, 0.0f, 0.14f), tex::Rgb(150, 220, 120)},
        // Magic wand: a dark stick with a star at its tip.
        {Segment(-0.8f, 0.8f, 0.1f, -0.1f, 0.14f), tex::Rgb(104, 56, 156),
         StarAt(0.4f, -0.4f, 0.58f, 5, 0.45f), tex::Rgb(255, 216, 92)},
        // Bag: a tied sack.
        {tex::Union(tex::Union(tex::Circle(0.0f, 0.3f, 0.64f),
                               PolygonMark({-0.28f, -0.4f, 0.28f, -0.4f, 0.18f, -0.15f, -0.18f, -0.15f})),
                    [](float u, float v)
                    {
                        float a = u / 0.5f, b = (v + 0.62f) / 0.26f;
                        return a * a + b * b <= 1.0f;
                    }),
         tex::Rgb(176, 116, 54), Segment(-0.26f, -0.32f, 0.26f, -0.32f, 0.08f), tex::Rgb(240, 200, 90)},
    };
}

const Color kGold = tex::Rgb(214, 170, 85);

// A ring of gold just inside a ball's rim, lit from the top.
void PaintGoldRing(Canvas& c, float inset)
{
    const float r = kBall / 2.0f - 2.0f;
    Shape ring = tex::Minus(tex::Circle(kBall / 2.0f, kBall / 2.0f, r - 0.5f),
                            tex::Circle(kBall / 2.0f, kBall / 2.0f, r - inset));
    for (int y = 0; y < kBall; ++y)
    {
        Color gold = tex::Mix(tex::Rgb(246, 226, 164), tex::Rgb(150, 108, 40), y / float(kBall));
        for (int x = 0; x < kBall; ++x)
            c.Blend(x, y, gold, Canvas::Coverage(ring, x, y));
    }
}

// A bonus ball: a pearl sphere in a gold ring, which sets it apart from the coloured ones, with its icon.
Canvas PaintBonusBall(const BonusIcon& icon)
{
    Canvas c = PaintSphere([](float, float) { return tex::Rgb(206, 212, 226); });
    PaintGoldRing(c, 4.0f);
    PaintMark(c, icon.shape, tex::Scaled(icon.color, 0.3f), icon.color, 0.62f);
    PaintMark(c, icon.detail, tex::Scaled(icon.detailColor, 0.4f), icon.detailColor, 0.62f);
    return c;
}

// The grade of a bonus ball, laid over the ball as a layer of its own on a clear ground: a rim of its metal
// over the ball's gold ring (copper, silver, bright gold, and a radiant gold with a glow and glints at grade
// 4) and one to four gold pips along the bottom, so each grade reads at a glance even at the size of a cell.
Canvas PaintPips(int grade)
{
    Canvas c(kBall, kBall);
    const float r = kBall / 2.0f - 2.0f;
    const float mid = kBall / 2.0f;
    struct Metal
    {
        Color light, dark;
    };
    const Metal metals[4] = {{tex::Rgb(240, 178, 124), tex::Rgb(120, 60, 24)},
                             {tex::Rgb(250, 252, 255), tex::Rgb(110, 120, 140)},
                             {tex::Rgb(255, 240, 150), tex::Rgb(190, 120, 20)},
                             {tex::Rgb(255, 250, 210), tex::Rgb(220, 110, 40)}};
    const Metal& metal = metals[grade - 1];
    if (grade == 4)
    {
        // A soft light round the ball.
        for (int y = 0; y < kBall; ++y)
            for (int x = 0; x < kBall; ++x)
            {
                float d = std::hypot(x + 0.5f - mid, y + 0.5f - mid) - r;
                if (d > -1.0f && d < 2.5f)
                    c.Blend(x, y, tex::Rgb(255, 220, 120), 0.55f * (1.0f - std::fabs(d - 0.5f) / 2.0f));
            }
    }
    Shape ring = tex::Minus(tex::Circle(mid, mid, r - 0.5f), tex::Circle(mid, mid, r - 4.5f));
    for (int y = 0; y < kBall; ++y)
    {
        Color shade = tex::Mix(metal.light, metal.dark, y / float(kBall));
        for (int x = 0; x < kBall; ++x)
            c.Blend(x, y, shade, Canvas::Coverage(ring, x, y));
    }
    if (grade == 4)
        for (int i = 0; i < 4; ++i)
        {
            float a = -kPi * 0.75f + i * kPi / 2.0f;
            float gx = mid + std::cos(a) * (r - 2.5f), gy = mid + std::sin(a) * (r - 2.5f);
            Mark glint = StarAt(0.0f, 0.0f, 1.0f, 4, 0.3f);
            Shape at = [=](float x, float y) { return glint((x - gx) / 5.0f, (y - gy) / 5.0f); };
            c.Fill(at, tex::Rgb(255, 255, 255), 0, 0, kBall, kBall);
        }
    for (int i = 0; i < grade; ++i)
    {
        float a = kPi / 2 + (i - (grade - 1) / 2.0f) * 0.46f;
        float x = mid + std::cos(a) * r * 0.74f;
        float y = mid + std::sin(a) * r * 0.74f;
        c.Fill(tex::Circle(x, y, 6.4f), tex::Rgb(40, 26, 8), 0, 0, kBall, kBall);
        c.Fill(tex::Circle(x, y, 5.0f), tex::Rgb(246, 206, 96), 0, 0, kBall, kBall);
        c.Fill(tex::Circle(x - 1.4f, y - 1.4f, 1.9f), tex::Rgb(255, 246, 214), 0, 0, kBall, kBall);
    }
    return c;
}

// The multiball: every hue round the sphere and a white star; it stands in for any colour.
Canvas PaintMultiball()
{
    Canvas c = PaintSphere(
        [](float dx, float dy)
        {
            float h = (std::atan2(dy, dx) + kPi) / (2 * kPi) * 6.0f;
            float f = h - std::floor(h);
            int sector = static_cast<int>(h) % 6;
            float up = f, down = 1.0f - f;
            const float rgb[6][3] = {{1, up, 0},   {down, 1, 0}, {0, 1, up},
                                     {0, down, 1}, {up, 0, 1},   {1, 0, down}};
            Color pure{rgb[sector][0], rgb[sector][1], rgb[sector][2], 1.0f};
            return tex::Mix(pure, tex::Rgb(255, 255, 255), 0.15f);
        });
    PaintMark(c, StarAt(0.0f, 0.06f, 1.0f, 8, 0.42f), tex::Rgb(40, 40, 60), tex::Rgb(255, 255, 255), 0.6f);
    return c;
}

// The finisher: a black sphere in a gold ring with a gold crown.
Canvas PaintFinisher()
{
    Canvas c = PaintSphere([](float, float) { return tex::Rgb(54, 48, 70); });
    PaintGoldRing(c, 4.5f);
    Mark crown = PolygonMark({-0.85f, 0.55f, -0.85f, -0.35f, -0.42f, 0.05f, 0.0f, -0.75f, 0.42f, 0.05f, 0.85f,
                              -0.35f, 0.85f, 0.55f});
    PaintMark(c, crown, tex::Rgb(40, 26, 8), tex::Rgb(240, 198, 84), 0.62f);
    return c;
}

// The ball atlas in rows of 64 x 64 cells: the eight colours (row 0) and their bursting looks (row 1); the
// bonus balls from the sand clock to the bag (row 2) and their bursting looks (row 3); the grade pips 1 to
// 4, the multiball, the finisher and their bursting looks (row 4).
Canvas PaintBalls()
{
    std::vector<BallType> types = BallTypes();
    Canvas atlas(kBall * 8, kBall * 5);
    for (size_t i = 0; i < types.size(); ++i)
    {
        Canvas ball = PaintBall(types[i]);
        atlas.Put(ball, static_cast<int>(i) * kBall, 0);
        atlas.Put(Flashed(ball), static_cast<int>(i) * kBall, kBall);
    }
    std::vector<BonusIcon> icons = BonusIcons();
    for (size_t i = 0; i < icons.size(); ++i)
    {
        Canvas ball = PaintBonusBall(icons[i]);
        atlas.Put(ball, static_cast<int>(i) * kBall, 2 * kBall);
        atlas.Put(Flashed(ball), static_cast<int>(i) * kBall, 3 * kBall);
    }
    for (int grade = 1; grade <= 4; ++grade)
        atlas.Put(PaintPips(grade), (grade - 1) * kBall, 4 * kBall);
    Canvas multi = PaintMultiball();
    Canvas finisher = PaintFinisher();
    atlas.Put(multi, 4 * kBall, 4 * kBall);
    atlas.Put(finisher, 5 * kBall, 4 * kBall);
    atlas.Put(Flashed(multi), 6 * kBall, 4 * kBall);
    atlas.Put(Flashed(finisher), 7 * kBall, 4 * kBall);
    return atlas;
}

// A square slate tile with a bevelled edge and a faint grain; opaque, so it packs well as DXT1.
Canvas PaintTile()
{
    const int size = 64;
    const int bevel = 4;
    Canvas c(size, size);
    Color face = tex::Rgb(66, 80, 108);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            Color p =
                tex::Scaled(face, 1.0f + 0.05f * tex::Noise(x / 2, y / 2, 7) + 0.03f * tex::Noise(x, y, 11));
            int fromLeft = x, fromTop = y, fromRight = size - 1 - x, fromBottom = size - 1 - y;
            int nearest = std::min(std::min(fromLeft, fromTop), std::min(fromRight, fromBottom));
            if (nearest < bevel)
            {
                bool lit = (fromLeft == nearest || fromTop == nearest) &&
                           !(fromRight == nearest || fromBottom == nearest);
                p = tex::Scaled(p, lit ? 1.45f : 0.62f);
                if (nearest == 0)
                    p = tex::Scaled(p, 0.75f);
            }
            p.r = std::min(p.r, 1.0f);
            p.g = std::min(p.g, 1.0f);
            p.b = std::min(p.b, 1.0f);
            p.a = 1.0f;
            c.At(x, y) = p;
        }
    }
    return c;
}

// The panel skin piece: a rounded frame with a golden border around a deep blue, slightly translucent
// face. Corners of 32 x 32 and edges that repeat, so controls of any size can be cut from it in nine.
Canvas PaintPanel()
{
    const int size = 128;
    const float r = 22.0f;
    Canvas c(size, size);
    auto rounded = [](float inset, float radius, int side)
    {
        return [=](float x, float y)
        {
            float lo = inset, hi = side - inset;
            if (x < lo || y < lo || x > hi || y > hi)
                return false;
            float qx = std::max(std::max(lo + radius - x, x - (hi - radius)), 0.0f);
            float qy = std::max(std::max(lo + radius - y, y - (hi - radius)), 0.0f);
            return qx * qx + qy * qy <= radius * radius;
        };
    };
    c.Fill(rounded(1.0f, r, size), tex::Rgb(24, 20, 12), 0, 0, size, size);
    Shape border = rounded(2.0f, r - 1.0f, size);
    for (int y = 0; y < size; ++y)
    {
        Color gold = tex::Mix(tex::Rgb(250, 222, 140), tex::Rgb(176, 128, 48), y / float(size));
        for (int x = 0; x < size; ++x)
            c.Blend(x, y, gold, Canvas::Coverage(border, x, y));
    }
    Shape face = rounded(6.0f, r - 5.0f, size);
    for (int y = 0; y < size; ++y)
    {
        Color blue = tex::Mix(tex::Rgb(46, 70, 122, 238), tex::Rgb(22, 32, 70, 238), y / float(size));
        for (int x = 0; x < size; ++x)
        {
            float coverage = Canvas::Coverage(face, x, y);
            if (coverage <= 0.0f)
                continue;
            Color& d = c.At(x, y);
            // The face replaces the border colour under it rather than mixing with it, keeping its alpha.
            d = tex::Mix(d, blue, coverage);
        }
    }
    // A thin highlight just inside the top of the frame.
    Shape shine = [&](float x, float y) { return y >= 7.0f && y < 8.5f && face(x, y); };
    c.Fill(shine, tex::Rgb(140, 170, 230, 120), 0, 0, size, size);
    return c;
}

// The pieces of the level grid, 64 x 64 each, in "Field.png": a piece is drawn at the size of a cell.
constexpr int kCell = 64;

Color Clamped(Color c)
{
    c.r = std::clamp(c.r, 0.0f, 1.0f);
    c.g = std::clamp(c.g, 0.0f, 1.0f);
    c.b = std::clamp(c.b, 0.0f, 1.0f);
    return c;
}

// A rectangle with rounded corners, in pixels.
Shape RoundRect(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float x, float y)
    {
        if (x < x0 || y < y0 || x > x1 || y > y1)
            return false;
        float qx = std::max(std::max(x0 + radius - x, x - (x1 - radius)), 0.0f);
        float qy = std::max(std::max(y0 + radius - y, y - (y1 - radius)), 0.0f);
        return qx * qx + qy * qy <= radius * radius;
    };
}

// A polyline crack: a dark line with a light lip below it, so it reads as cut into the surface.
void PaintCrack(Canvas& c, const std::vector<float>& xy, float width)
{
    for (size_t i = 0; i + 3 < xy.size(); i += 2)
        c.Fill(Segment(xy[i] + 0.8f, xy[i + 1] + 0.8f, xy[i + 2] + 0.8f, xy[i + 3] + 0.8f, width * 0.6f),
               tex::Rgb(255, 240, 210, 90), 0, 0, c.Width(), c.Height());
    for (size_t i = 0; i + 3 < xy.size(); i += 2)
        c.Fill(Segment(xy[i], xy[i + 1], xy[i + 2], xy[i + 3], width), tex::Rgb(28, 22, 18, 235), 0, 0,
               c.Width(), c.Height());
}

// The first and the second round of damage, drawn one over the other.
void PaintDamage(Canvas& c, int rounds)
{
    if (rounds >= 1)
    {
        PaintCrack(c, {22, 2, 27, 15, 23, 27, 33, 36, 45, 40, 52, 58}, 1.1f);
        PaintCrack(c, {33, 36, 30, 48}, 0.8f);
    }
    if (rounds >= 2)
    {
        PaintCrack(c, {2, 41, 13, 36, 21, 44, 18, 61}, 1.1f);
        PaintCrack(c, {62, 17, 50, 22, 44, 13, 40, 3}, 1.0f);
        PaintCrack(c, {50, 22, 48, 31, 56, 36}, 0.8f);
    }
}

// The passing wave of a tile: a soft diagonal band of light.
void PaintShimmer(Canvas& c)
{
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            float d = std::fabs((x + y) - 64.0f) / 20.0f;
            if (d < 1.0f && c.At(x, y).a > 0.0f)
            {
                Color& p = c.At(x, y);
                p = Clamped(tex::Mix(p, tex::Rgb(214, 236, 255, static_cast<int>(p.a * 255)),
                                     0.42f * (1.0f - d * d)));
            }
        }
}

// A floor cell: a flat slate square with a soft bevel, calm under the balls.
Canvas PaintFloor(const Color& face, std::uint32_t seed)
{
    Canvas c(kCell, kCell);
    const int bevel = 3;
    for (int y = 0; y < kCell; ++y)
    {
        for (int x = 0; x < kCell; ++x)
        {
            Color p = tex::Scaled(face, 1.0f + 0.04f * tex::Noise(x / 2, y / 2, seed) +
                                            0.025f * tex::Noise(x, y, seed + 1));
            int fromLeft = x, fromTop = y, fromRight = kCell - 1 - x, fromBottom = kCell - 1 - y;
            int nearest = std::min(std::min(fromLeft, fromTop), std::min(fromRight, fromBottom));
            if (nearest < bevel)
            {
                bool lit = (fromLeft == nearest || fromTop == nearest) &&
                           !(fromRight == nearest || fromBottom == nearest);
                p = tex::Scaled(p, lit ? 1.25f : 0.72f);
            }
            p.a = 1.0f;
            c.At(x, y) = Clamped(p);
        }
    }
    return c;
}

// A puzzle layer: a raised tile inset in its cell, with an engraved motif.
struct PuzzleLook
{
    Color face;
    Shape motif;
};

enum class PuzzleState
{
    Normal,
    Broken,
    Glowing,
    Wave
};

Canvas PaintPuzzle(const PuzzleLook& look, PuzzleState state, std::uint32_t seed)
{
    Canvas c(kCell, kCell);
    Shape body = RoundRect(3.0f, 3.0f, 61.0f, 61.0f, 7.0f);
    Color face = look.face;
    if (state == PuzzleState::Broken)
        face = tex::Scaled(face, 0.78f);
    if (state == PuzzleState::Glowing)
        face = Clamped(tex::Scaled(face, 1.15f));
    for (int y = 0; y < kCell; ++y)
    {
        for (int x = 0; x < kCell; ++x)
        {
            float coverage = Canvas::Coverage(body, x, y);
            if (coverage <= 0.0f)
                continue;
            Color p = tex::Scaled(face, 1.0f + 0.05f * tex::Noise(x / 3, y / 3, seed));
            // Lit from the top left: the upper and left edges light, the others in shade.
            float edge = std::min(std::min(x - 3.0f, y - 3.0f), std::min(60.0f - x, 60.0f - y));
            if (edge < 4.0f)
                p = tex::Scaled(p, (x + y < kCell) ? 1.22f : 0.74f);
            c.Blend(x, y, Clamped(p), coverage);
        }
    }
    // The motif: a lighter inlay with a dark groove round it.
    c.Fill(tex::Grown(look.motif, 1.6f), tex::Scaled(face, 0.62f), 0, 0, kCell, kCell);
    c.Fill(look.motif, Clamped(tex::Scaled(face, 1.18f)), 0, 0, kCell, kCell);
    if (state == PuzzleState::Broken)
    {
        PaintDamage(c, 2);
        // Chipped corners.
        for (auto [x, y] : {std::pair{3.0f, 3.0f}, std::pair{61.0f, 61.0f}})
        {
            Shape chip = tex::Circle(x, y, 9.0f);
            for (int j = 0; j < kCell; ++j)
                for (int i = 0; i < kCell; ++i)
                    c.At(i, j).a *= 1.0f - Canvas::Coverage(chip, i, j);
        }
    }
    if (state == PuzzleState::Glowing)
    {
        // A warm light from the tile's edge inwards.
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
            {
                float edge = std::min(std::min(x - 3.0f, y - 3.0f), std::min(60.0f - x, 60.0f - y));
                if (edge >= 0.0f && edge < 9.0f && c.At(x, y).a > 0.0f)
                {
                    float a = c.At(x, y).a;
                    c.At(x, y) = tex::Mix(c.At(x, y), tex::Rgb(255, 214, 110), 0.7f * (1.0f - edge / 9.0f));
                    c.At(x, y).a = a;
                }
            }
    }
    if (state == PuzzleState::Wave)
        PaintShimmer(c);
    return c;
}

// A chain of oval links along a line, in one metal.
void PaintChain(Canvas& c, float x0, float y0, float x1, float y1, const Color& metal)
{
    float length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    float ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    int links = static_cast<int>(length / 7.0f);
    for (int k = 0; k <= links; ++k)
    {
        float cx = x0 + ux * 7.0f * k, cy = y0 + uy * 7.0f * k;
        // Links alternate between facing the viewer (rings) and edge-on (bars).
        bool open = k % 2 == 0;
        Shape link = [=](float x, float y)
        {
            float a = (x - cx) * ux + (y - cy) * uy;
            float b = -(x - cx) * uy + (y - cy) * ux;
            if (!open)
                return std::fabs(a) <= 4.8f && std::fabs(b) <= 1.4f;
            float outer = (a / 5.6f) * (a / 5.6f) + (b / 3.8f) * (b / 3.8f);
            float inner = (a / 3.4f) * (a / 3.4f) + (b / 1.6f) * (b / 1.6f);
            return outer <= 1.0f && inner > 1.0f;
        };
        c.Fill(tex::Grown(link, 1.0f), tex::Rgb(24, 22, 30), 0, 0, kCell, kCell);
        c.Fill(link, metal, 0, 0, kCell, kCell);
    }
}

// A padlock in the middle of the cell.
void PaintPadlock(Canvas& c, const Color& metal)
{
    Shape shackle = [](float x, float y)
    {
        float d = (x - 32.0f) * (x - 32.0f) + (y - 31.0f) * (y - 31.0f);
        return y <= 33.0f && d <= 7.6f * 7.6f && d >= 4.6f * 4.6f;
    };
    Shape body = RoundRect(21.0f, 31.0f, 43.0f, 49.0f, 3.0f);
    c.Fill(tex::Grown(tex::Union(shackle, body), 1.4f), tex::Rgb(24, 22, 30), 0, 0, kCell, kCell);
    c.Fill(shackle, tex::Rgb(186, 190, 204), 0, 0, kCell, kCell);
    for (int y = 31; y < 50; ++y)
    {
        Color m = tex::Mix(Clamped(tex::Scaled(metal, 1.25f)), tex::Scaled(metal, 0.7f), (y - 31) / 18.0f);
        for (int x = 20; x < 45; ++x)
            c.Blend(x, y, m, Canvas::Coverage(body, x, y));
    }
    c.Fill(tex::Union(tex::Circle(32.0f, 38.5f, 2.4f),
                      tex::Polygon({31.0f, 39.0f, 33.0f, 39.0f, 33.8f, 45.0f, 30.2f, 45.0f})),
           tex::Rgb(30, 24, 20), 0, 0, kCell, kCell);
}

// A lock: chains crossed over the ball and a padlock. The double lock has a third chain and a gold padlock.
Canvas PaintLock(int level)
{
    Canvas c(kCell, kCell);
    Color steel = tex::Rgb(176, 182, 198);
    Color iron = tex::Rgb(134, 132, 146);
    Color metal = level >= 2 ? iron : steel;
    PaintChain(c, 5, 5, 59, 59, metal);
    PaintChain(c, 59, 5, 5, 59, metal);
    if (level >= 2)
        PaintChain(c, 4, 22, 60, 22, metal);
    PaintPadlock(c, level >= 2 ? kGold : tex::Rgb(150, 156, 172));
    return c;
}

// A crate over the ball: a plank frame with a brace, the ball showing dimly through the gaps. The double
// crate is shod with iron at its corners and shows less of the ball.
Canvas PaintBox(int level)
{
    Canvas c(kCell, kCell);
    // The gaps between the planks.
    c.Fill(RoundRect(1.0f, 1.0f, 63.0f, 63.0f, 3.0f), tex::Rgb(40, 26, 14, level >= 2 ? 150 : 96), 0, 0,
           kCell, kCell);
    Color wood = tex::Rgb(164, 110, 58);
    auto plank = [&](const Shape& s, std::uint32_t seed)
    {
        c.Fill(tex::Grown(s, 1.2f), tex::Rgb(44, 28, 14), 0, 0, kCell, kCell);
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
            {
                float coverage = Canvas::Coverage(s, x, y);
                if (coverage <= 0.0f)
                    continue;
                // Grain along the plank.
                float grain = 0.08f * tex::Noise(x / 6, y, seed) + 0.05f * tex::Noise(x, y / 6, seed + 3);
                c.Blend(x, y, Clamped(tex::Scaled(wood, 1.0f + grain + (x + y < kCell ? 0.06f : -0.06f))),
                        coverage);
            }
    };
    plank(tex::Polygon({2, 2, 62, 2, 62, 10, 2, 10}), 31);
    plank(tex::Polygon({2, 54, 62, 54, 62, 62, 2, 62}), 32);
    plank(tex::Polygon({2, 10, 10, 10, 10, 54, 2, 54}), 33);
    plank(tex::Polygon({54, 10, 62, 10, 62, 54, 54, 54}), 34);
    plank(tex::Polygon({10, 48, 48, 10, 54, 16, 16, 54}), 35);
    if (level >= 2)
    {
        Color iron = tex::Rgb(120, 124, 138);
        for (auto [x, y, dx, dy] :
             {std::array{1.0f, 1.0f, 1.0f, 1.0f}, std::array{63.0f, 1.0f, -1.0f, 1.0f},
              std::array{1.0f, 63.0f, 1.0f, -1.0f}, std::array{63.0f, 63.0f, -1.0f, -1.0f}})
        {
            Shape corner = tex::Polygon({x, y, x + 17 * dx, y, x, y + 17 * dy});
            c.Fill(tex::Grown(corner, 1.0f), tex::Rgb(24, 22, 30), 0, 0, kCell, kCell);
            c.Fill(corner, iron, 0, 0, kCell, kCell);
            c.Fill(tex::Circle(x + 5.5f * dx, y + 5.5f * dy, 1.8f), tex::Rgb(220, 224, 236), 0, 0, kCell,
                   kCell);
        }
    }
    return c;
}

// A wall filling its cell: courses of bricks, a material for each strength, cracked by the hits it took.
Canvas PaintWall(const Color& stone, const Color& mortar, int damage, bool studded, std::uint32_t seed)
{
    Canvas c(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
    {
        for (int x = 0; x < kCell; ++x)
        {
            int row = y / 16;
            int shifted = x + (row % 2 == 1 ? 16 : 0);
            int column = shifted / 32;
            int bx = shifted % 32, by = y % 16;
            Color p;
            if (bx < 2 || by < 2)
            {
                p = mortar;
            }
            else
            {
                float brick = 0.08f * tex::Noise(column, row, seed);
                p = tex::Scaled(stone, 1.0f + brick + 0.05f * tex::Noise(x, y, seed + 7));
                if (bx < 4 || by < 4)
                    p = tex::Scaled(p, 1.18f);
                else if (bx > 29 || by > 13)
                    p = tex::Scaled(p, 0.78f);
            }
            p.a = 1.0f;
            c.At(x, y) = Clamped(p);
        }
    }
    if (studded)
    {
        // Iron bands with studs across the strongest walls.
        for (float band : {20.0f, 44.0f})
        {
            c.Fill(tex::Polygon({0, band - 3, 64, band - 3, 64, band + 3, 0, band + 3}), tex::Rgb(70, 70, 80),
                   0, 0, kCell, kCell);
            for (float x = 8.0f; x < 64.0f; x += 16.0f)
                c.Fill(tex::Circle(x, band, 2.2f), tex::Rgb(178, 180, 192), 0, 0, kCell, kCell);
        }
    }
    PaintDamage(c, damage);
    return c;
}

// The field atlas in 64 x 64 cells:
//   row 0: floor 1, floor 1 in the wave, floor 2, floor 2 in the wave, lock 1, lock 2, box 1, box 2;
//   row 1: puzzle A and puzzle B, each whole, broken, glowing and in the wave;
//   row 2: puzzle C the same, walls 1 to 4;
//   row 3: walls 5 and 6.
Canvas PaintField()
{
    Canvas atlas(kCell * 8, kCell * 4);
    const Color floors[2] = {tex::Rgb(62, 76, 104), tex::Rgb(76, 92, 122)};
    for (int i = 0; i < 2; ++i)
    {
        Canvas floor = PaintFloor(floors[i], 50 + i);
        atlas.Put(floor, 2 * i * kCell, 0);
        PaintShimmer(floor);
        atlas.Put(floor, (2 * i + 1) * kCell, 0);
    }
    for (int level = 1; level <= 2; ++level)
    {
        atlas.Put(PaintLock(level), (3 + level) * kCell, 0);
        atlas.Put(PaintBox(level), (5 + level) * kCell, 0);
    }
    const PuzzleLook looks[3] = {
        {tex::Rgb(178, 150, 104), RoundRect(17.0f, 17.0f, 47.0f, 47.0f, 4.0f)},
        {tex::Rgb(96, 148, 128), tex::Polygon({32, 13, 51, 32, 32, 51, 13, 32})},
        {tex::Rgb(150, 108, 146), tex::Minus(tex::Circle(32, 32, 16), tex::Circle(32, 32, 8))}};
    const PuzzleState states[4] = {PuzzleState::Normal, PuzzleState::Broken, PuzzleState::Glowing,
                                   PuzzleState::Wave};
    for (int look = 0; look < 3; ++look)
        for (int s = 0; s < 4; ++s)
            atlas.Put(PaintPuzzle(looks[look], states[s], 60 + look), (look % 2 * 4 + s) * kCell,
                      (1 + look / 2) * kCell);
    // Wall 1 stands alone; 3 and 2 are one wall whole and cracked; 6, 5 and 4 one wall in three steps.
    struct WallLook
    {
        Color stone;
        Color mortar;
        int damage;
        bool studded;
    };
    const WallLook walls[6] = {{tex::Rgb(196, 174, 132), tex::Rgb(120, 104, 80), 0, false},
                               {tex::Rgb(142, 142, 154), tex::Rgb(78, 78, 88), 1, false},
                               {tex::Rgb(142, 142, 154), tex::Rgb(78, 78, 88), 0, false},
                               {tex::Rgb(96, 92, 106), tex::Rgb(48, 46, 54), 2, true},
                               {tex::Rgb(96, 92, 106), tex::Rgb(48, 46, 54), 1, true},
                               {tex::Rgb(96, 92, 106), tex::Rgb(48, 46, 54), 0, true}};
    for (int i = 0; i < 6; ++i)
    {
        int cell = 20 + i;
        atlas.Put(PaintWall(walls[i].stone, walls[i].mortar, walls[i].damage, walls[i].studded, 70 + i / 3),
                  cell % 8 * kCell, cell / 8 * kCell);
    }
    return atlas;
}

Canvas PaintWhite()
{
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            c.At(x, y) = tex::Rgb(255, 255, 255);
    return c;
}

bool ReadBytes(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Decodes a written file the way the game does.
bool Decode(const std::string& path, plat::Image& image)
{
    std::vector<char> bytes;
    if (!ReadBytes(path, bytes))
        return false;
    plat::DdsFormat format;
    if (plat::DecodeDds(bytes.data(), bytes.size(), image, format) == plat::DdsResult::Ok)
        return true;
    std::string error;
    return plat::DecodePicture(bytes.data(), bytes.size(), image, error);
}

// Paints a decoded picture onto the sheet at a whole-number zoom (or shrunk to `fit` pixels wide when given,
// by averaging, as the game's filtering roughly does).
void Place(Canvas& sheet, const plat::Image& image, int x0, int y0, int zoom, int fitWidth = 0)
{
    auto texel = [&](int x, int y)
    {
        std::uint32_t p = image.argb[static_cast<size_t>(y) * image.width + x];
        return tex::Rgb((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24);
    };
    if (fitWidth > 0)
    {
        float scale = static_cast<float>(image.width) / fitWidth;
        int h = static_cast<int>(image.height / scale);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < fitWidth; ++x)
            {
                Color sum{0, 0, 0, 0};
                int n = 0;
                for (int sy = static_cast<int>(y * scale); sy < static_cast<int>((y + 1) * scale); ++sy)
                {
                    for (int sx = static_cast<int>(x * scale); sx < static_cast<int>((x + 1) * scale); ++sx)
                    {
                        Color t = texel(sx, sy);
                        sum.r += t.r * t.a;
                        sum.g += t.g * t.a;
                        sum.b += t.b * t.a;
                        sum.a += t.a;
                        ++n;
                    }
                }
                if (n == 0 || sum.a <= 0.0f)
                    continue;
                sheet.Blend(x0 + x, y0 + y, Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1.0f},
                            sum.a / n);
            }
        }
        return;
    }
    for (int y = 0; y < image.height * zoom; ++y)
        for (int x = 0; x < image.width * zoom; ++x)
            sheet.Blend(x0 + x, y0 + y, texel(x / zoom, y / zoom), 1.0f);
}

// One 64 x 64 cell of an atlas.
plat::Image Cut(const plat::Image& atlas, int column, int row)
{
    plat::Image one;
    one.width = kBall;
    one.height = kBall;
    for (int y = 0; y < kBall; ++y)
        for (int x = 0; x < kBall; ++x)
            one.argb.push_back(
                atlas.argb[static_cast<size_t>(row * kBall + y) * atlas.width + column * kBall + x]);
    return one;
}

// Cells laid over each other, bottom first, as the field stacks its pictures.
plat::Image Stack(const std::vector<plat::Image>& cells)
{
    Canvas c(kBall, kBall);
    for (const plat::Image& cell : cells)
        for (int y = 0; y < kBall; ++y)
            for (int x = 0; x < kBall; ++x)
            {
                std::uint32_t p = cell.argb[static_cast<size_t>(y) * kBall + x];
                c.Blend(x, y, tex::Rgb((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24), 1.0f);
            }
    plat::Image out;
    out.width = out.height = kBall;
    out.argb = c.ToArgb();
    return out;
}

// A rectangle of a picture, turned a quarter clockwise `quarters` times about its middle.
plat::Image Piece(const plat::Image& image, int left, int top, int width, int height, int quarters = 0)
{
    plat::Image piece;
    const bool across = quarters % 2 == 1;
    piece.width = across ? height : width;
    piece.height = across ? width : height;
    for (int y = 0; y < piece.height; ++y)
        for (int x = 0; x < piece.width; ++x)
        {
            int sx = x, sy = y;
            if (quarters % 4 == 1)
                sx = y, sy = height - 1 - x;
            else if (quarters % 4 == 2)
                sx = width - 1 - x, sy = height - 1 - y;
            else if (quarters % 4 == 3)
                sx = width - 1 - y, sy = x;
            piece.argb.push_back(image.argb[static_cast<size_t>(top + sy) * image.width + left + sx]);
        }
    return piece;
}

// A few cells of a level at the size the game draws them, with the field's markers over the balls: a chain
// of three along a row and on down a column, the hovered ball, a bonus's targets, the move hints and the
// resource icons.
Canvas MarkedCells(const plat::Image& balls, const plat::Image& field, const plat::Image& common)
{
    const int cell = 36;
    Canvas scene(cell * 6, cell * 4);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
        {
            Place(scene, Cut(field, (row + column) % 2 == 0 ? 0 : 2, 0), column * cell, row * cell, 1, cell);
            // The chain's balls are yellow; the others take the remaining colours in turn.
            const bool chained = (row == 0 && column <= 2) || (column == 2 && row <= 2);
            if (row < 3)
                Place(scene,
                      Cut(balls, chained ? 2 : (column + 3 * row) % 7 + ((column + 3 * row) % 7 >= 2), 0),
                      column * cell, row * cell, 1, cell);
        }
    auto marker = [&](int kind, int frame, int column, int row)
    { Place(scene, Piece(common, 2 + 40 * frame, 2 + 40 * kind, cell, cell), column * cell, row * cell, 1); };
    // A link placed as the chain places it: unturned at its left edge, turned about its middle.
    auto link = [&](int quarters, int x, int y)
    {
        const int cx = x + cell, cy = y + cell / 2;
        const bool across = quarters % 2 == 1;
        Place(scene, Piece(common, 42, 162, 2 * cell, cell, quarters), across ? cx - cell / 2 : cx - cell,
              across ? cy - cell : cy - cell / 2, 1);
    };
    // The chain: (0, 0) -> (1, 0) -> (2, 0) -> (2, 1) -> (2, 2).
    for (auto [column, row] :
         {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}, std::pair{2, 1}, std::pair{2, 2}})
        marker(0, 4, column, row);
    link(0, 0, 0);
    link(0, cell, 0);
    link(1, 2 * cell - cell / 2, cell / 2);
    link(1, 2 * cell - cell / 2, cell + cell / 2);
    // A leftward and an upward link.
    link(2, 0, 2 * cell);
    link(3, cell - cell / 2, cell + cell / 2);
    // The hover light under the ball of (3, 1) is drawn below it, so repaint that ball over it.
    Place(scene, Piece(common, 2, 162, cell, cell), 3 * cell, cell, 1);
    Place(scene, Cut(balls, 3, 0), 3 * cell, cell, 1, cell);
    marker(3, 0, 4, 0);
    marker(3, 0, 5, 0);
    marker(3, 0, 4, 1);
    marker(1, 4, 3, 2);
    marker(2, 2, 5, 2);
    for (int icon = 0; icon < 3; ++icon)
        Place(scene, Piece(common, 122 + 40 * icon, 164, 32, 32), 8 + icon * 44, 3 * cell + 2, 1);
    return scene;
}

bool WriteSheet(const std::string& dir, const std::string& sheetPath)
{
    plat::Image balls, field, tile, panel, white, common;
    if (!Decode(dir + "/Textures/Balls.png", balls) || !Decode(dir + "/Textures/Field.png", field) ||
        !Decode(dir + "/Textures/Tile.dds", tile) || !Decode(dir + "/Textures/Panel.png", panel) ||
        !Decode(dir + "/Textures/White.dds", white) || !Decode(dir + "/Textures/Common.png", common))
        return false;
    Canvas sheet(1088, 2620);
    // A light and a dark half, checkered, so transparency and contrast both show.
    for (int y = 0; y < sheet.Height(); ++y)
    {
        for (int x = 0; x < sheet.Width(); ++x)
        {
            bool check = ((x / 16) + (y / 16)) % 2 == 0;
            bool dark = x < sheet.Width() / 2;
            int v = dark ? (check ? 40 : 52) : (check ? 200 : 220);
            sheet.At(x, y) = tex::Rgb(v, v, v);
        }
    }
    Place(sheet, balls, 32, 16, 2);
    // The balls at the size of a field cell, on both grounds.
    for (int i = 0; i < 8; ++i)
    {
        plat::Image one = Cut(balls, i, 0);
        Place(sheet, one, 40 + i * 56, 672, 1, 48);
        Place(sheet, one, 584 + i * 56, 672, 1, 48);
        Place(sheet, one, 40 + i * 40, 736, 1, 32);
        Place(sheet, one, 584 + i * 40, 736, 1, 32);
    }
    Place(sheet, tile, 32, 792, 2);
    Place(sheet, panel, 200, 792, 2);
    Place(sheet, white, 480, 792, 4);
    Place(sheet, panel, 584, 792, 2);
    Place(sheet, tile, 880, 792, 2);
    Place(sheet, field, 32, 1064, 2);
    // Cells as the level shows them, at the size of a cell: floor, puzzle layer, ball, lock or box; walls.
    auto f = [&](int column, int row) { return Cut(field, column, row); };
    auto b = [&](int column, int row) { return Cut(balls, column, row); };
    const std::vector<std::vector<plat::Image>> cells = {{f(0, 0), b(0, 0)},
                                                         {f(2, 0), f(0, 1), b(5, 0)},
                                                         {f(0, 0), f(4, 1), b(3, 0), f(4, 0)},
                                                         {f(2, 0), f(0, 2), b(2, 0), f(5, 0)},
                                                         {f(0, 0), b(6, 0), f(6, 0)},
                                                         {f(2, 0), b(1, 0), f(7, 0)},
                                                         {f(0, 0), f(4, 2)},
                                                         {f(0, 0), f(6, 2)},
                                                         {f(0, 0), f(1, 3)},
                                                         {f(2, 0), b(1, 2), b(2, 4)},
                                                         {f(0, 0), b(4, 4)},
                                                         {f(2, 0), b(5, 4)},
                                                         {f(0, 0), f(1, 1)},
                                                         {f(2, 0), f(6, 1)},
                                                         {f(1, 0), f(3, 2)},
                                                         {f(0, 0), b(7, 2), b(3, 4)}};
    for (size_t i = 0; i < cells.size(); ++i)
    {
        plat::Image cell = Stack(cells[i]);
        Place(sheet, cell, 32 + static_cast<int>(i) * 36, 1600, 1, 36);
        Place(sheet, cell, 32 + static_cast<int>(i) * 52, 1656, 1, 48);
    }
    Place(sheet, common, 32, 1728, 2);
    Canvas marked = MarkedCells(balls, field, common);
    plat::Image markedImage;
    markedImage.width = marked.Width();
    markedImage.height = marked.Height();
    markedImage.argb = marked.ToArgb();
    Place(sheet, markedImage, 704, 1728, 1);
    Place(sheet, markedImage, 32, 2168, 3);
    std::vector<std::uint32_t> argb = sheet.ToArgb();
    return tex::WritePng(sheetPath, sheet.Width(), sheet.Height(), argb);
}

// The cursor that points: a small cream arrow with a dark outline, its tip at (1.5, 1.5) of the cell at
// (x0, y0), `scale` x the size of the plain arrow.
void PaintPointer(Canvas& c, float x0, float y0, float scale)
{
    std::vector<float> xy = {1.5f,  1.5f,  1.5f,  24.5f, 7.0f,  19.5f, 11.0f,
                             28.5f, 15.0f, 26.5f, 11.0f, 18.0f, 18.5f, 18.0f};
    for (size_t i = 0; i < xy.size(); i += 2)
    {
        xy[i] = x0 + 1.5f + (xy[i] - 1.5f) * scale;
        xy[i + 1] = y0 + 1.5f + (xy[i + 1] - 1.5f) * scale;
    }
    Shape arrow = tex::Polygon(xy);
    const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    c.Fill(tex::Grown(arrow, 1.4f), tex::Rgb(20, 24, 40), ix, iy, ix + 32, iy + 32);
    c.Fill(arrow, tex::Rgb(255, 250, 235), ix, iy, ix + 32, iy + 32);
}

// A picture laid over the canvas shrunk into a w x h box at (x0, y0), 4 x 4 samples to a pixel.
void PutShrunk(Canvas& c, const Canvas& picture, int x0, int y0, int w, int h)
{
    Canvas part(w, h);
    part.Paint(0, 0, w, h,
               [&](float x, float y)
               {
                   int sx = std::min(static_cast<int>(x * picture.Width() / w), picture.Width() - 1);
                   int sy = std::min(static_cast<int>(y * picture.Height() / h), picture.Height() - 1);
                   return picture.At(sx, sy);
               });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Blend(x0 + x, y0 + y, part.At(x, y), 1.0f);
}

// `below` with `above` laid over it, both the same size.
Canvas Layered(Canvas below, const Canvas& above)
{
    for (int y = 0; y < below.Height(); ++y)
        for (int x = 0; x < below.Width(); ++x)
            below.Blend(x, y, above.At(x, y), 1.0f);
    return below;
}

// A targeted bonus's cursor at a grade: the pointer, the bonus's icon on a navy disc in a gold rim below
// and right of its tip, and as many gold pips as the grade along the bottom.
void PaintBonusCursor(Canvas& c, int x0, int y0, const BonusIcon& icon, int grade)
{
    const float cx = x0 + 20.5f, cy = y0 + 16.5f, r = 10.5f;
    const int x1 = x0 + 32, y1 = y0 + 32;
    c.Fill(tex::Circle(cx, cy, r + 1.2f), tex::Rgb(32, 22, 10), x0, y0, x1, y1);
    c.Fill(tex::Circle(cx, cy, r), kGold, x0, y0, x1, y1);
    c.Fill(tex::Circle(cx, cy, r - 1.6f), tex::Rgb(26, 46, 82), x0, y0, x1, y1);
    c.Fill(tex::Circle(cx - 1.5f, cy - 1.5f, r - 3.5f), tex::Rgb(52, 86, 140), x0, y0, x1, y1);
    const float unit = 6.8f;
    auto at = [&](const Mark& mark) -> Shape
    { return [=](float x, float y) { return mark((x - cx) / unit, (y - cy) / unit); }; };
    c.Fill(tex::Grown(at(icon.shape), 0.9f), tex::Scaled(icon.color, 0.3f), x0, y0, x1, y1);
    c.Fill(at(icon.shape), icon.color, x0, y0, x1, y1);
    c.Fill(at(icon.detail), icon.detailColor, x0, y0, x1, y1);
    for (int i = 0; i < grade; ++i)
    {
        const float px = cx + (i - (grade - 1) / 2.0f) * 5.2f, py = y0 + 29.2f;
        c.Fill(tex::Circle(px, py, 2.6f), tex::Rgb(40, 26, 8), x0, y0, x1, y1);
        c.Fill(tex::Circle(px, py, 1.8f), tex::Rgb(255, 214, 96), x0, y0, x1, y1);
    }
    PaintPointer(c, static_cast<float>(x0), static_cast<float>(y0), 0.55f);
}

// The clover's cursor once it has taken a colour: the pointer, the ball whose colour it paints with, and a
// small clover leaf on the ball's shoulder.
void PaintCloverPickCursor(Canvas& c, int x0, int y0, const Canvas& ball, const BonusIcon& clover)
{
    PutShrunk(c, ball, x0 + 10, y0 + 10, 22, 22);
    const float cx = x0 + 26.0f, cy = y0 + 6.0f, unit = 5.0f;
    auto at = [&](const Mark& mark) -> Shape
    { return [=](float x, float y) { return mark((x - cx) / unit, (y - cy) / unit); }; };
    c.Fill(tex::Grown(at(clover.shape), 1.0f), tex::Rgb(20, 40, 16), x0, y0, x0 + 32, y0 + 32);
    c.Fill(at(clover.shape), clover.color, x0, y0, x0 + 32, y0 + 32);
    PaintPointer(c, static_cast<float>(x0), static_cast<float>(y0), 0.55f);
}

} // namespace

// The mouse pointers, 32 x 32 each, in "Cursors.png" (512 x 160):
//   row 0: the arrow (its tip at the cell's top-left corner) and a hand for things that can be picked up;
//   row 1: the targeted bonuses at grades 1 to 4, four cells each: the dynamite, the clover, the burner and
//   the bag;
//   rows 2 to 4, sixteen to a row: the clover's cursor after it took the colour of a ball, for the ordinary
//   balls 1 to 8 and then the bonus balls 100 to 104, 110 to 114, ... 170 to 174, each showing its ball.
Canvas PaintCursors()
{
    Canvas c(512, 160);
    Shape arrow = tex::Polygon(
        {1.5f, 1.5f, 1.5f, 24.5f, 7.0f, 19.5f, 11.0f, 28.5f, 15.0f, 26.5f, 11.0f, 18.0f, 18.5f, 18.0f});
    c.Fill(tex::Grown(arrow, 1.4f), tex::Rgb(20, 24, 40), 0, 0, 32, 32);
    c.Fill(arrow, tex::Rgb(255, 250, 235), 0, 0, 32, 32);
    // The hand: a palm with a raised finger, its tip at the cell's top-left quarter.
    Shape palm = tex::Union(tex::Circle(45.0f, 21.0f, 7.5f),
                            tex::Polygon({37.5f, 19.0f, 52.5f, 19.0f, 51.0f, 30.0f, 39.0f, 30.0f}));
    Shape finger = tex::Union(tex::Circle(42.0f, 5.5f, 3.2f),
                              tex::Polygon({38.8f, 5.5f, 45.2f, 5.5f, 45.2f, 20.0f, 38.8f, 20.0f}));
    Shape hand = tex::Union(palm, finger);
    c.Fill(tex::Grown(hand, 1.4f), tex::Rgb(20, 24, 40), 32, 0, 64, 32);
    c.Fill(hand, tex::Rgb(255, 226, 180), 32, 0, 64, 32);

    const std::vector<BonusIcon> icons = BonusIcons();
    // By bonus resource: the dynamite (11), the clover (15), the burner (14) and the bag (17).
    const int targeted[4] = {11, 15, 14, 17};
    for (int b = 0; b < 4; ++b)
        for (int grade = 1; grade <= 4; ++grade)
            PaintBonusCursor(c, 32 * (4 * b + grade - 1), 32, icons[targeted[b] - 10], grade);

    const BonusIcon& clover = icons[15 - 10];
    std::vector<Canvas> balls;
    for (const BallType& type : BallTypes())
        balls.push_back(PaintBall(type));
    for (size_t i = 0; i < icons.size(); ++i)
    {
        Canvas bonus = PaintBonusBall(icons[i]);
        balls.push_back(bonus);
        for (int grade = 1; grade <= 4; ++grade)
            balls.push_back(Layered(bonus, PaintPips(grade)));
    }
    for (size_t i = 0; i < balls.size(); ++i)
        PaintCloverPickCursor(c, 32 * static_cast<int>(i % 16), 64 + 32 * static_cast<int>(i / 16), balls[i],
                              clover);
    return c;
}

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--sheet") == 0))
    {
        std::fprintf(stderr, "usage: kel_texgen OUTDIR [--sheet SHEET.png]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir + "/Textures", ec);
    if (ec)
    {
        std::fprintf(stderr, "kel_texgen: cannot create %s/Textures\n", dir.c_str());
        return 1;
    }
    Canvas balls = PaintBalls();
    Canvas field = PaintField();
    Canvas tile = PaintTile();
    Canvas panel = PaintPanel();
    Canvas white = PaintWhite();
    Canvas cursors = PaintCursors();
    Canvas common = PaintCommon();
    Canvas bonus = PaintBonusEffects();
    bool ok =
        tex::WritePng(dir + "/Textures/Balls.png", balls.Width(), balls.Height(), balls.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Field.png", field.Width(), field.Height(), field.ToArgb()) &&
        tex::WriteDdsDxt1(dir + "/Textures/Tile.dds", tile.Width(), tile.Height(), tile.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Panel.png", panel.Width(), panel.Height(), panel.ToArgb()) &&
        tex::WriteDdsArgb(dir + "/Textures/White.dds", white.Width(), white.Height(), white.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Cursors.png", cursors.Width(), cursors.Height(), cursors.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Common.png", common.Width(), common.Height(), common.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Bonuses.png", bonus.Width(), bonus.Height(), bonus.ToArgb());
    if (!ok)
    {
        std::fprintf(stderr, "kel_texgen: cannot write the textures under %s\n", dir.c_str());
        return 1;
    }
    if (argc == 4 && !WriteSheet(dir, argv[3]))
    {
        std::fprintf(stderr, "kel_texgen: cannot write the contact sheet %s\n", argv[3]);
        return 1;
    }
    return 0;
}
