// Paints the city's constructions: one texture per epoch with its four constructions at both levels, and
// one for the golden monument that crowns a finished city.
//
// An epoch's texture (1024 x 1024) holds a row per construction, the row of place p (0..3) at y = 200 p:
//   (0, y)    the first level, 128 x 144;          (136, y)  its highlight outline, 128 x 144;
//   (272, y)  the second level, 176 x 192;         (456, y)  its highlight outline, 176 x 192;
//   (640, y)  the shop icon of the first level, 64 x 64;   (640, y + 72) the second level's, 64 x 64.
// The monument's texture (512 x 256): the monument 160 x 224 at (0, 0), its outline at (168, 0), its icon
// 64 x 64 at (336, 0).
//
// The places are a dwelling, a workshop, a tower and a hall; every epoch builds them in its own material:
// thatch, mud brick, stone and timber, brick with chimneys, steel and glass, glowing white. The second
// level is taller and gains a wing, more windows and a pennant.
//
//   citygen OUT_DIR   (writes Epoch1.png ... Epoch6.png and Monument.png)
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tex/tex_canvas.h"

namespace
{

using tex::Color;

const Color kClear{0, 0, 0, 0};

// One piece of a construction in the picture's unit square (u to the right, v downwards).
struct Piece
{
    std::function<bool(float, float)> inside;
    std::function<Color(float, float)> color;
};

using Building = std::vector<Piece>; // back to front

// How an epoch builds.
struct Material
{
    Color wall;
    Color wall_dark;
    Color roof;
    Color roof_dark;
    Color window;
    Color trim;
    int roof_kind;      // 0 steep pitched, 1 flat, 2 pitched with beams, 3 dome
    bool brick_courses; // rows of bricks on the walls
    bool beams;         // dark timber across the walls
    bool chimneys;
    bool glass_walls; // a grid of panes over the whole wall
    float glow;       // a halo around the building, 0 none
    std::uint32_t seed;
};

Material EpochMaterial(int epoch)
{
    switch (epoch)
    {
    case 0: // thatch over wattle
        return {tex::Rgb(0xB8, 0x94, 0x62),
                tex::Rgb(0x7A, 0x5C, 0x38),
                tex::Rgb(0xD9, 0xB8, 0x5A),
                tex::Rgb(0x9C, 0x7A, 0x2E),
                tex::Rgb(0x3A, 0x28, 0x18),
                tex::Rgb(0x5A, 0x40, 0x22),
                0,
                false,
                false,
                false,
                false,
                0.0f,
                11u};
    case 1: // mud brick
        return {tex::Rgb(0xC8, 0x8A, 0x5A),
                tex::Rgb(0x8E, 0x58, 0x34),
                tex::Rgb(0xA8, 0x6C, 0x42),
                tex::Rgb(0x7A, 0x48, 0x2A),
                tex::Rgb(0x2E, 0x1C, 0x12),
                tex::Rgb(0xE0, 0xB0, 0x80),
                1,
                true,
                false,
                false,
                false,
                0.0f,
                23u};
    case 2: // stone and timber
        return {tex::Rgb(0xE6, 0xDC, 0xC4),
                tex::Rgb(0x9A, 0x92, 0x82),
                tex::Rgb(0x6E, 0x74, 0x86),
                tex::Rgb(0x44, 0x4A, 0x5C),
                tex::Rgb(0x30, 0x3A, 0x50),
                tex::Rgb(0x4A, 0x32, 0x20),
                2,
                false,
                true,
                false,
                false,
                0.0f,
                37u};
    case 3: // brick and chimneys
        return {tex::Rgb(0xA8, 0x40, 0x30),
                tex::Rgb(0x6C, 0x24, 0x1C),
                tex::Rgb(0x4C, 0x4E, 0x58),
                tex::Rgb(0x2C, 0x2E, 0x36),
                tex::Rgb(0xF2, 0xD2, 0x7A),
                tex::Rgb(0xDC, 0xD0, 0xBC),
                0,
                true,
                false,
                true,
                false,
                0.0f,
                41u};
    case 4: // steel and glass
        return {tex::Rgb(0x7C, 0xB0, 0xD8),
                tex::Rgb(0x3C, 0x64, 0x8C),
                tex::Rgb(0x9A, 0xA4, 0xB0),
                tex::Rgb(0x5A, 0x62, 0x6E),
                tex::Rgb(0xC8, 0xEC, 0xFF),
                tex::Rgb(0xB8, 0xC0, 0xCA),
                1,
                false,
                false,
                false,
                true,
                0.0f,
                53u};
    default: // glowing white
        return {tex::Rgb(0xF6, 0xF8, 0xFC),
                tex::Rgb(0xC0, 0xCC, 0xDC),
                tex::Rgb(0xFF, 0xFF, 0xFF),
                tex::Rgb(0xCC, 0xDC, 0xF0),
                tex::Rgb(0x7C, 0xF0, 0xFF),
                tex::Rgb(0xA0, 0xE8, 0xFF),
                3,
                false,
                false,
                false,
                false,
                0.6f,
                67u};
    }
}

Material GoldMaterial()
{
    return {tex::Rgb(0xF0, 0xC8, 0x50),
            tex::Rgb(0xA8, 0x7C, 0x1C),
            tex::Rgb(0xFF, 0xE0, 0x78),
            tex::Rgb(0xC8, 0x96, 0x28),
            tex::Rgb(0xFF, 0xF6, 0xC8),
            tex::Rgb(0x8A, 0x5E, 0x10),
            3,
            false,
            false,
            false,
            false,
            0.5f,
            97u};
}

std::function<bool(float, float)> Rect(float u0, float v0, float u1, float v1)
{
    return [=](float u, float v) { return u >= u0 && u < u1 && v >= v0 && v < v1; };
}

std::function<bool(float, float)> Triangle(float u0, float u1, float v1, float apex_v)
{
    // A pitched roof over [u0, u1] from its eaves at v1 up to the apex at apex_v.
    return [=](float u, float v)
    {
        if (v > v1 || v < apex_v || u < u0 || u > u1)
            return false;
        const float half = (u1 - u0) * 0.5f;
        const float reach = half * (v - apex_v) / (v1 - apex_v);
        return std::fabs(u - (u0 + half)) <= reach;
    };
}

std::function<bool(float, float)> Ellipse(float cu, float cv, float ru, float rv)
{
    return [=](float u, float v)
    {
        const float a = (u - cu) / ru;
        const float b = (v - cv) / rv;
        return a * a + b * b <= 1.0f;
    };
}

std::function<Color(float, float)> Plain(Color c)
{
    return [=](float, float) { return c; };
}

// The wall's face in the epoch's material, shaded from the left.
std::function<Color(float, float)> WallFace(const Material& m, float u0, float u1)
{
    return [=](float u, float v)
    {
        Color c = tex::Mix(m.wall, m.wall_dark, std::clamp((u - u0) / (u1 - u0) * 0.6f, 0.0f, 1.0f));
        const int px = static_cast<int>(u * 400.0f);
        const int py = static_cast<int>(v * 400.0f);
        c = tex::Scaled(c, 1.0f + 0.05f * tex::Noise(px, py, m.seed));
        if (m.brick_courses)
        {
            const float row = v * 40.0f;
            const float shift = (static_cast<int>(row) % 2) ? 0.5f : 0.0f;
            const float col = u * 20.0f + shift;
            if (row - std::floor(row) < 0.15f || col - std::floor(col) < 0.08f)
                c = tex::Scaled(c, 0.78f);
        }
        if (m.beams)
        {
            const float col = (u - u0) / (u1 - u0) * 3.0f;
            if (col - std::floor(col) < 0.07f || std::fmod(v * 10.0f, 1.0f) < 0.06f)
                c = m.trim;
        }
        if (m.glass_walls)
        {
            const float gu = (u - u0) * 30.0f;
            const float gv = v * 24.0f;
            c = tex::Mix(m.wall, m.window, 0.35f + 0.3f * (1.0f - v));
            if (gu - std::floor(gu) < 0.12f || gv - std::floor(gv) < 0.12f)
                c = m.trim;
        }
        return c;
    };
}

std::function<Color(float, float)> RoofFace(const Material& m)
{
    return [=](float u, float v)
    {
        Color c = tex::Mix(m.roof, m.roof_dark, std::clamp(v * 1.2f, 0.0f, 1.0f));
        const int px = static_cast<int>(u * 500.0f);
        const int py = static_cast<int>(v * 120.0f);
        // Thatch and tiles alike show in rows.
        c = tex::Scaled(c, 1.0f + 0.09f * tex::Noise(px, py, m.seed + 5u));
        if (std::fmod(v * 30.0f, 1.0f) < 0.12f)
            c = tex::Scaled(c, 0.85f);
        return c;
    };
}

void AddWindows(Building& b, const Material& m, float u0, float u1, float v0, float v1, int columns, int rows)
{
    const float cell_u = (u1 - u0) / static_cast<float>(columns);
    const float cell_v = (v1 - v0) / static_cast<float>(rows);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            const float wu = u0 + cell_u * (static_cast<float>(c) + 0.3f);
            const float wv = v0 + cell_v * (static_cast<float>(r) + 0.25f);
            b.push_back(
                {Rect(wu - 0.012f, wv - 0.012f, wu + cell_u * 0.4f + 0.012f, wv + cell_v * 0.5f + 0.012f),
                 Plain(m.trim)});
            b.push_back({Rect(wu, wv, wu + cell_u * 0.4f, wv + cell_v * 0.5f), Plain(m.window)});
        }
}

// The place's construction at a level (0 or 1) in the unit square.
Building MakeBuilding(int place, int level, const Material& m)
{
    struct Shape
    {
        float u0, u1, top, roof_top;
        int window_columns;
        bool chimney;
    };
    static const Shape kPlaces[4] = {
        {0.22f, 0.78f, 0.52f, 0.22f, 2, false}, // dwelling
        {0.10f, 0.90f, 0.58f, 0.36f, 3, false}, // workshop
        {0.34f, 0.66f, 0.30f, 0.06f, 1, false}, // tower
        {0.12f, 0.88f, 0.46f, 0.20f, 4, true},  // hall
    };
    Shape s = kPlaces[place];
    const float bottom = 0.93f;
    if (level > 0)
    {
        // The second level rises higher.
        s.top -= 0.08f;
        s.roof_top = std::max(0.02f, s.roof_top - 0.08f);
    }
    Building b;
    b.push_back({Ellipse(0.5f, bottom, 0.46f, 0.05f), Plain(tex::Rgb(0, 0, 0, 70))});
    if (level > 0)
    {
        // A wing at the side, half the height.
        const float wing_u0 = place == 2 ? 0.66f : std::min(s.u1 - 0.06f, 0.80f);
        const float wing_u1 = std::min(0.97f, wing_u0 + 0.22f);
        const float wing_top = bottom - (bottom - s.top) * 0.55f;
        b.push_back({Rect(wing_u0, wing_top, wing_u1, bottom), WallFace(m, wing_u0, wing_u1)});
        b.push_back({Rect(wing_u0 - 0.01f, wing_top - 0.03f, wing_u1 + 0.01f, wing_top), Plain(m.roof_dark)});
        AddWindows(b, m, wing_u0, wing_u1, wing_top + 0.02f, bottom - 0.08f, 1, 1);
    }
    if (m.chimneys || s.chimney)
    {
        const float cu = s.u0 + (s.u1 - s.u0) * 0.72f;
        b.push_back(
            {Rect(cu, s.roof_top + 0.02f, cu + 0.07f, s.top), Plain(m.chimneys ? m.wall_dark : m.trim)});
        b.push_back({Rect(cu - 0.01f, s.roof_top, cu + 0.08f, s.roof_top + 0.03f), Plain(m.trim)});
    }
    const float eave = 0.04f;
    switch (m.roof_kind)
    {
    case 1: // flat, with a parapet
        b.push_back({Rect(s.u0 - 0.02f, s.top - 0.05f, s.u1 + 0.02f, s.top + 0.005f), RoofFace(m)});
        break;
    case 3: // dome
        b.push_back({Ellipse((s.u0 + s.u1) * 0.5f, s.top, (s.u1 - s.u0) * 0.5f, (s.top - s.roof_top) * 0.9f),
                     RoofFace(m)});
        break;
    default: // pitched
        b.push_back({Triangle(s.u0 - eave, s.u1 + eave, s.top + 0.02f, s.roof_top), RoofFace(m)});
        break;
    }
    b.push_back({Rect(s.u0, s.top, s.u1, bottom), WallFace(m, s.u0, s.u1)});
    if (!m.glass_walls)
        AddWindows(b, m, s.u0 + 0.02f, s.u1 - 0.02f, s.top + 0.03f, bottom - 0.16f, s.window_columns,
                   level > 0 ? 2 : 1);
    // The door.
    const float mid = (s.u0 + s.u1) * 0.5f;
    b.push_back({Rect(mid - 0.06f, bottom - 0.15f, mid + 0.06f, bottom), Plain(m.trim)});
    b.push_back(
        {Rect(mid - 0.045f, bottom - 0.135f, mid + 0.045f, bottom), Plain(tex::Scaled(m.window, 0.5f))});
    if (level > 0)
    {
        // A pennant on a pole over the roof.
        const float pu = mid + 0.02f;
        const float pole_top = std::max(0.0f, s.roof_top - 0.1f);
        b.push_back({Rect(pu, pole_top, pu + 0.012f, s.roof_top + 0.04f), Plain(m.trim)});
        b.push_back({Triangle(pu + 0.012f, pu + 0.13f, pole_top + 0.05f, pole_top),
                     Plain(tex::Rgb(0xE0, 0x3A, 0x3A))});
    }
    return b;
}

// The monument: a golden obelisk on stepped plinths, crowned with a star.
Building MakeMonument(const Material& m)
{
    Building b;
    b.push_back({Ellipse(0.5f, 0.95f, 0.48f, 0.04f), Plain(tex::Rgb(0, 0, 0, 80))});
    b.push_back({Rect(0.08f, 0.86f, 0.92f, 0.95f), WallFace(m, 0.08f, 0.92f)});
    b.push_back({Rect(0.18f, 0.78f, 0.82f, 0.86f), WallFace(m, 0.18f, 0.82f)});
    b.push_back({Triangle(0.30f, 0.70f, 0.78f, 0.16f), WallFace(m, 0.30f, 0.70f)});
    b.push_back({Rect(0.44f, 0.60f, 0.56f, 0.72f), Plain(m.window)});
    b.push_back({Ellipse(0.5f, 0.11f, 0.08f, 0.06f), Plain(m.window)});
    return b;
}

Color BuildingColor(const Building& b, float u, float v)
{
    for (auto it = b.rbegin(); it != b.rend(); ++it)
        if (it->inside(u, v))
            return it->color(u, v);
    return kClear;
}

bool Solid(const Building& b, float u, float v)
{
    // The ground shadow (the first piece) is no part of the silhouette.
    for (std::size_t i = 1; i < b.size(); ++i)
        if (b[i].inside(u, v))
            return true;
    return false;
}

void PaintBase(tex::Canvas& canvas, int x, int y, int w, int h, const Building& b, float glow)
{
    canvas.Paint(x, y, w, h,
                 [&](float px, float py)
                 {
                     const float u = px / static_cast<float>(w);
                     const float v = py / static_cast<float>(h);
                     Color c = BuildingColor(b, u, v);
                     if (c.a <= 0.0f && glow > 0.0f)
                     {
                         // A soft halo: how many of the nearby points are solid.
                         int near = 0;
                         for (int k = 0; k < 8; ++k)
                         {
                             const float a = static_cast<float>(k) * 0.785398f;
                             near += Solid(b, u + 0.05f * std::cos(a), v + 0.05f * std::sin(a)) ? 1 : 0;
                         }
                         c = tex::WithAlpha(tex::Rgb(0xE8, 0xFA, 0xFF),
                                            glow * static_cast<float>(near) / 8.0f);
                     }
                     return c;
                 });
}

// The outline the city draws over a construction the mouse is on: a bright band just outside the shape.
void PaintOutline(tex::Canvas& canvas, int x, int y, int w, int h, const Building& b)
{
    const Color band = tex::Rgb(0xFF, 0xF4, 0xB0);
    canvas.Paint(x, y, w, h,
                 [&](float px, float py)
                 {
                     const float u = px / static_cast<float>(w);
                     const float v = py / static_cast<float>(h);
                     if (Solid(b, u, v))
                         return kClear;
                     for (int k = 0; k < 12; ++k)
                     {
                         const float a = static_cast<float>(k) * 0.523599f;
                         if (Solid(b, u + 3.0f / static_cast<float>(w) * std::cos(a),
                                   v + 3.0f / static_cast<float>(h) * std::sin(a)))
                             return band;
                     }
                     return kClear;
                 });
}

// The shop's icon: the construction on a rounded tile of the epoch's colour.
void PaintIcon(tex::Canvas& canvas, int x, int y, const Building& b, const Material& m)
{
    canvas.Paint(x, y, 64, 64,
                 [&](float px, float py)
                 {
                     const float qx = std::fabs(px - 32.0f) - 24.0f;
                     const float qy = std::fabs(py - 32.0f) - 24.0f;
                     const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) - 7.0f;
                     if (d > 0.0f)
                         return kClear;
                     Color c = d > -2.0f ? m.trim
                                         : tex::Mix(tex::Rgb(0x3A, 0x56, 0x86), tex::Rgb(0x1C, 0x2C, 0x4C),
                                                    py / 64.0f);
                     const Color fg = BuildingColor(b, (px - 6.0f) / 52.0f, (py - 6.0f) / 52.0f);
                     if (px >= 6.0f && px < 58.0f && py >= 6.0f && py < 58.0f && fg.a > 0.0f)
                         c = tex::Over(c, fg);
                     return c;
                 });
}

bool Write(const tex::Canvas& canvas, const std::string& path)
{
    if (tex::WritePng(path, canvas.Width(), canvas.Height(), canvas.ToArgb()))
        return true;
    std::cerr << "citygen: cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: citygen OUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    for (int epoch = 0; epoch < 6; ++epoch)
    {
        const Material m = EpochMaterial(epoch);
        tex::Canvas canvas(1024, 1024);
        for (int place = 0; place < 4; ++place)
        {
            const int y = 200 * place;
            const Building first = MakeBuilding(place, 0, m);
            const Building second = MakeBuilding(place, 1, m);
            PaintBase(canvas, 0, y, 128, 144, first, m.glow);
            PaintOutline(canvas, 136, y, 128, 144, first);
            PaintBase(canvas, 272, y, 176, 192, second, m.glow);
            PaintOutline(canvas, 456, y, 176, 192, second);
            PaintIcon(canvas, 640, y, first, m);
            PaintIcon(canvas, 640, y + 72, second, m);
        }
        if (!Write(canvas, dir + "/Epoch" + std::to_string(epoch + 1) + ".png"))
            return 1;
    }
    const Material gold = GoldMaterial();
    const Building monument = MakeMonument(gold);
    tex::Canvas canvas(512, 256);
    PaintBase(canvas, 0, 0, 160, 224, monument, gold.glow);
    PaintOutline(canvas, 168, 0, 160, 224, monument);
    PaintIcon(canvas, 336, 0, monument, gold);
    return Write(canvas, dir + "/Monument.png") ? 0 : 1;
}
