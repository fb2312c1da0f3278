// Paints the pictures of the opening sequence and the load screen, and the fader's square; or the game's
// icon for the desktop.
//
//   kel_logogen FONT_DIR OUTDIR
//   kel_logogen --icon SIZE FILE.png
//
// Writes under OUTDIR/Textures/: "Splash/Vornel.png" (the maker's mark), "Splash/Title.png" (the game's
// name over a row of the eight ball colours), "Splash/Bar.png" (the piece the progress bar is stretched
// from), "Splash/Loading1.png" and "Splash/Loading2.png" (the load screen's pictures) and
// "Common/Square.tga" (the plain white square the screen fader tints). The lettering is DejaVu Sans Bold
// drawn through stb_truetype. The same inputs give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_truetype.h>

#include "Platform/plat_system.h"

#include "tex/tex_canvas.h"
#include "texgen_common.h"

namespace
{

using tex::Canvas;
using tex::Color;

constexpr float kPi = 3.14159265f;

// The interface skin's colours.
const Color kCream = tex::Rgb(246, 226, 164);
const Color kGold = tex::Rgb(212, 170, 85);
const Color kOutline = tex::Rgb(32, 22, 10);
const Color kNavy = tex::Rgb(52, 86, 140);
const Color kDeepNavy = tex::Rgb(26, 46, 82);

// How much of each pixel a line of text covers, 0..1, for a canvas of the given size.
class TextMask
{
public:
    TextMask(int width, int height) : _width(width), _height(height), _cover(size_t(width) * height, 0.0f) {}

    // Draws the text with its baseline at y, centred on x.
    void Draw(const stbtt_fontinfo& face, const std::string& text, float pixels, float x, float y)
    {
        const float scale = stbtt_ScaleForPixelHeight(&face, pixels);
        float width = 0.0f;
        for (size_t i = 0; i < text.size(); ++i)
            width += Advance(face, text, i, scale);
        float pen = x - width / 2.0f;
        for (size_t i = 0; i < text.size(); ++i)
        {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            const int cp = static_cast<unsigned char>(text[i]);
            stbtt_GetCodepointBitmapBox(&face, cp, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0;
            const int h = y1 - y0;
            if (w > 0 && h > 0)
            {
                std::vector<unsigned char> glyph(size_t(w) * h, 0);
                stbtt_MakeCodepointBitmap(&face, glyph.data(), w, h, w, scale, scale, cp);
                const int left = static_cast<int>(std::lround(pen)) + x0;
                const int top = static_cast<int>(std::lround(y)) + y0;
                for (int gy = 0; gy < h; ++gy)
                    for (int gx = 0; gx < w; ++gx)
                        Add(left + gx, top + gy, glyph[size_t(gy) * w + gx] / 255.0f);
            }
            pen += Advance(face, text, i, scale);
        }
    }

    float At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= _width || y >= _height)
            return 0.0f;
        return _cover[size_t(y) * _width + x];
    }

    // The mask grown by a radius: each pixel takes the largest cover within it.
    TextMask Grown(int radius) const
    {
        TextMask out(_width, _height);
        for (int y = 0; y < _height; ++y)
            for (int x = 0; x < _width; ++x)
            {
                float best = 0.0f;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        if (dx * dx + dy * dy <= radius * radius)
                            best = std::max(best, At(x + dx, y + dy));
                out._cover[size_t(y) * _width + x] = best;
            }
        return out;
    }

private:
    static float Advance(const stbtt_fontinfo& face, const std::string& text, size_t i, float scale)
    {
        int advance = 0, lsb = 0;
        const int cp = static_cast<unsigned char>(text[i]);
        stbtt_GetCodepointHMetrics(&face, cp, &advance, &lsb);
        float kern = i + 1 < text.size() ? static_cast<float>(stbtt_GetCodepointKernAdvance(
                                               &face, cp, static_cast<unsigned char>(text[i + 1])))
                                         : 0.0f;
        return (static_cast<float>(advance) + kern) * scale;
    }

    void Add(int x, int y, float cover)
    {
        if (x < 0 || y < 0 || x >= _width || y >= _height)
            return;
        float& c = _cover[size_t(y) * _width + x];
        c = std::min(1.0f, c + cover);
    }

    int _width;
    int _height;
    std::vector<float> _cover;
};

// Lettering in the skin's caption style: a soft shadow to the bottom right, a dark outline, and cream
// fading to gold from top to bottom between the rows top and bottom.
void PaintLettering(Canvas& c, const TextMask& mask, float top, float bottom)
{
    const TextMask outline = mask.Grown(3);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            c.Blend(x, y, tex::WithAlpha(kOutline, 0.55f), outline.At(x - 4, y - 4));
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            c.Blend(x, y, kOutline, outline.At(x, y));
            float t = std::clamp((static_cast<float>(y) - top) / std::max(bottom - top, 1.0f), 0.0f, 1.0f);
            c.Blend(x, y, tex::Mix(kCream, kGold, t), mask.At(x, y));
        }
}

// A glossy ball of one colour lit from the top left, centred at (cx, cy).
void PaintBall(Canvas& c, float cx, float cy, float radius, const Color& color)
{
    c.Paint(static_cast<int>(cx - radius) - 1, static_cast<int>(cy - radius) - 1,
            static_cast<int>(radius * 2) + 2, static_cast<int>(radius * 2) + 2,
            [&](float u, float v)
            {
                float dx = (u - radius - 1.0f) / radius;
                float dy = (v - radius - 1.0f) / radius;
                float d2 = dx * dx + dy * dy;
                if (d2 > 1.0f)
                    return Color{0, 0, 0, 0};
                float nz = std::sqrt(1.0f - d2);
                float diffuse = std::max(0.0f, -0.42f * dx - 0.58f * dy + 0.70f * nz);
                Color shade = tex::Scaled(color, 0.38f + 0.78f * diffuse);
                float spot = std::exp(-((dx + 0.35f) * (dx + 0.35f) + (dy + 0.4f) * (dy + 0.4f)) * 18.0f);
                shade = tex::Mix(shade, tex::Rgb(255, 255, 255), std::min(spot * 0.8f, 1.0f));
                if (d2 > 0.81f)
                    shade = tex::Scaled(shade, 1.0f - (std::sqrt(d2) - 0.9f) * 3.5f);
                shade.r = std::min(shade.r, 1.0f);
                shade.g = std::min(shade.g, 1.0f);
                shade.b = std::min(shade.b, 1.0f);
                return shade;
            });
}

// The maker's mark: its name under a gold ring with a navy face.
Canvas PaintMakerMark(const stbtt_fontinfo& face)
{
    Canvas c(400, 220);
    c.Fill(tex::Circle(200, 62, 50), kOutline, 140, 0, 260, 124);
    c.Fill(tex::Circle(200, 62, 47), kGold, 140, 0, 260, 124);
    c.Fill(tex::Circle(200, 62, 40), kNavy, 140, 0, 260, 124);
    c.Fill(tex::Polygon({200, 30, 226, 86, 174, 86}), kCream, 140, 0, 260, 124);
    TextMask mask(c.Width(), c.Height());
    mask.Draw(face, "Vornel", 80.0f, 200.0f, 196.0f);
    PaintLettering(c, mask, 136.0f, 200.0f);
    return c;
}

// The title: the game's name over the eight ball colours.
Canvas PaintTitle(const stbtt_fontinfo& face)
{
    Canvas c(600, 220);
    TextMask mask(c.Width(), c.Height());
    mask.Draw(face, "Kelmirane", 96.0f, 300.0f, 110.0f);
    PaintLettering(c, mask, 30.0f, 110.0f);
    const std::vector<Color> colors = BallColors();
    for (size_t i = 0; i < colors.size(); ++i)
        PaintBall(c, 300.0f + (static_cast<float>(i) - 3.5f) * 56.0f, 168.0f, 22.0f, colors[i]);
    return c;
}

// The desktop's icon, size x size: a navy tile in a gold frame holding four balls, three red ones linked by
// a gold chain the way a player drags them, and a blue one. Painted from shapes at every size, so the small
// icons are as sharp as the large.
Canvas PaintIcon(int size)
{
    Canvas c(size, size);
    const float u = static_cast<float>(size) / 64.0f;
    // A square inset from the edges with rounded corners, in units of a 64-pixel icon.
    const auto tile = [u](float inset, float corner)
    {
        const float lo = inset * u;
        const float hi = (64.0f - inset) * u;
        const float r = corner * u;
        return tex::Shape(
            [=](float x, float y)
            {
                const float dx = std::max({lo + r - x, 0.0f, x - (hi - r)});
                const float dy = std::max({lo + r - y, 0.0f, y - (hi - r)});
                return x >= lo && x <= hi && y >= lo && y <= hi && dx * dx + dy * dy <= r * r;
            });
    };
    c.Fill(tile(1.0f, 12.0f), kOutline, 0, 0, size, size);
    c.Fill(tile(2.5f, 10.5f), kGold, 0, 0, size, size);
    const tex::Shape face = tile(5.0f, 8.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            c.Blend(x, y, tex::Mix(kNavy, kDeepNavy, static_cast<float>(y) / static_cast<float>(size)),
                    Canvas::Coverage(face, x, y));

    const float lo = 19.0f * u;
    const float hi = 45.0f * u;
    const float chain[] = {lo, lo, lo, hi, hi, hi};
    for (int i = 0; i + 3 < 6; i += 2)
    {
        const float ax = chain[i], ay = chain[i + 1], bx = chain[i + 2], by = chain[i + 3];
        const auto link = [=](float width) {
            return tex::Shape([=](float x, float y)
                              { return tex::SegmentDistance(x, y, ax, ay, bx, by) <= width; });
        };
        c.Fill(link(4.5f * u), kOutline, 0, 0, size, size);
        c.Fill(link(3.0f * u), kCream, 0, 0, size, size);
    }
    // The balls are painted on a clear layer of their own, since a ball replaces the pixels of its square.
    Canvas balls(size, size);
    const std::vector<Color> colors = BallColors();
    const float radius = 9.0f * u;
    PaintBall(balls, hi, lo, radius, colors[5]);
    for (int i = 0; i < 6; i += 2)
        PaintBall(balls, chain[i], chain[i + 1], radius, colors[0]);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            c.At(x, y) = tex::Over(c.At(x, y), balls.At(x, y));
    return c;
}

// The progress bar's piece: a gold rod with a light top and a dark outline, stretched across.
Canvas PaintBar()
{
    Canvas c(16, 12);
    c.Paint(0, 0, 16, 12,
            [](float, float v)
            {
                if (v < 1.0f || v > 11.0f)
                    return kOutline;
                float t = (v - 1.0f) / 10.0f;
                return t < 0.3f ? tex::Mix(kCream, kGold, t / 0.3f)
                                : tex::Mix(kGold, tex::Scaled(kGold, 0.6f), t);
            });
    return c;
}

// The load screen's pictures: the eight balls in a turning ring, and a navy disc with an hourglass.
Canvas PaintLoadingRing()
{
    Canvas c(160, 160);
    const std::vector<Color> colors = BallColors();
    for (size_t i = 0; i < colors.size(); ++i)
    {
        float angle = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(colors.size()) - kPi / 2.0f;
        PaintBall(c, 80.0f + 56.0f * std::cos(angle), 80.0f + 56.0f * std::sin(angle), 17.0f, colors[i]);
    }
    return c;
}

Canvas PaintLoadingGlass()
{
    Canvas c(160, 160);
    c.Fill(tex::Circle(80, 80, 74), kOutline, 0, 0, 160, 160);
    c.Fill(tex::Circle(80, 80, 71), kGold, 0, 0, 160, 160);
    c.Fill(tex::Circle(80, 80, 64), kDeepNavy, 0, 0, 160, 160);
    c.Fill(tex::Polygon({50, 36, 110, 36, 84, 80, 110, 124, 50, 124, 76, 80}), kOutline, 0, 0, 160, 160);
    c.Fill(tex::Polygon({55, 40, 105, 40, 80, 78, 105, 120, 55, 120, 80, 82}), kCream, 0, 0, 160, 160);
    c.Fill(tex::Polygon({64, 52, 96, 52, 80, 74}), kGold, 0, 0, 160, 160);
    c.Fill(tex::Polygon({80, 96, 100, 116, 60, 116}), kGold, 0, 0, 160, 160);
    return c;
}

Canvas PaintSquare()
{
    Canvas c(4, 4);
    c.Fill([](float, float) { return true; }, tex::Rgb(255, 255, 255), 0, 0, 4, 4);
    return c;
}

bool Write(const std::string& path, const Canvas& c)
{
    return tex::WritePng(path, c.Width(), c.Height(), c.ToArgb());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--icon")
    {
        const int size = std::atoi(argv[2]);
        if (size < 16 || size > 1024)
        {
            std::fprintf(stderr, "kel_logogen: an icon's size is 16 to 1024 pixels, not %s\n", argv[2]);
            return 2;
        }
        const std::filesystem::path file = argv[3];
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!Write(file.string(), PaintIcon(size)))
        {
            std::fprintf(stderr, "kel_logogen: cannot write the icon %s\n", file.string().c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kel_logogen FONT_DIR OUTDIR | kel_logogen --icon SIZE FILE.png\n");
        return 2;
    }
    const std::string fontPath = std::string(argv[1]) + "/DejaVuSans-Bold.ttf";
    const std::string dir = argv[2];
    std::vector<char> ttf;
    stbtt_fontinfo face;
    if (!plat::ReadWholeFile(fontPath, ttf) ||
        !stbtt_InitFont(&face, reinterpret_cast<const unsigned char*>(ttf.data()),
                        stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(ttf.data()), 0)))
    {
        std::fprintf(stderr, "kel_logogen: cannot read the font %s\n", fontPath.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir + "/Textures/Splash", ec);
    std::filesystem::create_directories(dir + "/Textures/Common", ec);
    const Canvas square = PaintSquare();
    bool ok =
        Write(dir + "/Textures/Splash/Vornel.png", PaintMakerMark(face)) &&
        Write(dir + "/Textures/Splash/Title.png", PaintTitle(face)) &&
        Write(dir + "/Textures/Splash/Bar.png", PaintBar()) &&
        Write(dir + "/Textures/Splash/Loading1.png", PaintLoadingRing()) &&
        Write(dir + "/Textures/Splash/Loading2.png", PaintLoadingGlass()) &&
        tex::WriteTga(dir + "/Textures/Common/Square.tga", square.Width(), square.Height(), square.ToArgb());
    if (!ok)
    {
        std::fprintf(stderr, "kel_logogen: cannot write the pictures under %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
