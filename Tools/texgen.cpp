// Paints the game's procedural textures.
//
//   kel_texgen OUTDIR [--sheet SHEET.png]
//
// Writes under OUTDIR/Textures/: "Balls.png" (the eight ball types in a row of 64 x 64 cells, each colour
// with its own mark), "Tile.dds" (a DXT1 floor tile), "Panel.png" (the panel skin piece: a rounded frame to
// be cut in nine) and "White.dds" (the plain white square of the screen fader, uncompressed). The same
// sources give the same bytes. With --sheet it also writes a contact sheet of the files as the game decodes
// them, for a person to look at. "Cursors.png" holds the mouse pointers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/plat_image.h"
#include "tex/tex_canvas.h"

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
    return {
        {"red", tex::Rgb(214, 46, 46), HeartMark()},
        {"orange", tex::Rgb(240, 132, 28), PolygonMark({0.0f, -0.92f, 0.95f, 0.78f, -0.95f, 0.78f})},
        {"yellow", tex::Rgb(246, 214, 40), StarMark()},
        {"green", tex::Rgb(58, 170, 62), CrossMark()},
        {"cyan", tex::Rgb(40, 192, 214), DiamondMark()},
        {"blue", tex::Rgb(44, 84, 214), DropMark()},
        {"purple", tex::Rgb(142, 62, 196), MoonMark()},
        {"pink", tex::Rgb(240, 112, 180), RingMark()},
    };
}

// A lit sphere with a dark rim and the type's mark in white with a dark outline.
Canvas PaintBall(const BallType& type)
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
            Color shade = tex::Scaled(type.color, 0.38f + 0.78f * diffuse);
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
    const float markScale = radius * 0.5f;
    Shape mark = [&](float x, float y) { return type.mark((x - cx) / markScale, (y - cy) / markScale); };
    c.Fill(tex::Grown(mark, 2.0f), tex::Scaled(type.color, 0.28f), 0, 0, kBall, kBall);
    c.Fill(mark, tex::Rgb(255, 255, 255), 0, 0, kBall, kBall);
    return c;
}

Canvas PaintBalls()
{
    std::vector<BallType> types = BallTypes();
    Canvas atlas(kBall * static_cast<int>(types.size()), kBall);
    for (size_t i = 0; i < types.size(); ++i)
        atlas.Put(PaintBall(types[i]), static_cast<int>(i) * kBall, 0);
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

bool WriteSheet(const std::string& dir, const std::string& sheetPath)
{
    plat::Image balls, tile, panel, white;
    if (!Decode(dir + "/Textures/Balls.png", balls) || !Decode(dir + "/Textures/Tile.dds", tile) ||
        !Decode(dir + "/Textures/Panel.png", panel) || !Decode(dir + "/Textures/White.dds", white))
        return false;
    Canvas sheet(1088, 560);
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
        plat::Image one;
        one.width = kBall;
        one.height = kBall;
        for (int y = 0; y < kBall; ++y)
            for (int x = 0; x < kBall; ++x)
                one.argb.push_back(balls.argb[static_cast<size_t>(y) * balls.width + i * kBall + x]);
        Place(sheet, one, 40 + i * 56, 176, 1, 48);
        Place(sheet, one, 584 + i * 56, 176, 1, 48);
        Place(sheet, one, 40 + i * 40, 240, 1, 32);
        Place(sheet, one, 584 + i * 40, 240, 1, 32);
    }
    Place(sheet, tile, 32, 296, 2);
    Place(sheet, panel, 200, 296, 2);
    Place(sheet, white, 480, 296, 4);
    Place(sheet, panel, 584, 296, 2);
    Place(sheet, tile, 880, 296, 2);
    std::vector<std::uint32_t> argb = sheet.ToArgb();
    return tex::WritePng(sheetPath, sheet.Width(), sheet.Height(), argb);
}

} // namespace

// The mouse pointers, 32 x 32 each in one row: the arrow, and a hand for things that can be picked up.
// The arrow's tip is at the cell's top-left corner.
Canvas PaintCursors()
{
    Canvas c(64, 32);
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
    Canvas tile = PaintTile();
    Canvas panel = PaintPanel();
    Canvas white = PaintWhite();
    Canvas cursors = PaintCursors();
    bool ok =
        tex::WritePng(dir + "/Textures/Balls.png", balls.Width(), balls.Height(), balls.ToArgb()) &&
        tex::WriteDdsDxt1(dir + "/Textures/Tile.dds", tile.Width(), tile.Height(), tile.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Panel.png", panel.Width(), panel.Height(), panel.ToArgb()) &&
        tex::WriteDdsArgb(dir + "/Textures/White.dds", white.Width(), white.Height(), white.ToArgb()) &&
        tex::WritePng(dir + "/Textures/Cursors.png", cursors.Width(), cursors.Height(), cursors.ToArgb());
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
