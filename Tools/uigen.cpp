// Makes the skin of the dialogs: one texture with the pieces of the panel, button and progress-bar frames,
// the button faces in every state, the check box, the edit field, the progress pictures, the arrows, thumbs
// and grooves of the track bars, and the timer's warning lamp. Where each piece lies is written down in
// "Settings\Controls.xml" and the dialog files; the places below are the reference.
//
//   uigen OUT_PNG
//
// Every picture is painted with 4 x 4 samples per pixel, so edges are smooth; the same program always gives
// the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

#include "tex/tex_canvas.h"

namespace
{

using Rgba = tex::Color;
using tex::WithAlpha;

const Rgba kClear{0, 0, 0, 0};

Rgba Hex(std::uint32_t rgb, float a = 1.0f)
{
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// A mix whose weight is held to 0..1.
Rgba Lerp(const Rgba& x, const Rgba& y, float t)
{
    return tex::Mix(x, y, std::clamp(t, 0.0f, 1.0f));
}

class Atlas
{
public:
    // Paints a w x h picture at (x, y), 4 x 4 samples a pixel.
    void Paint(int x, int y, int w, int h, const std::function<Rgba(float, float)>& shader)
    {
        _canvas.Paint(x, y, w, h, shader);
    }

    // Copies the picture's edge pixels `pad` pixels outwards, so a stretched or cut picture never blends
    // with its neighbours when filtered.
    void Extrude(int x, int y, int w, int h, int pad)
    {
        for (int py = y - pad; py < y + h + pad; ++py)
            for (int px = x - pad; px < x + w + pad; ++px)
            {
                bool inside = px >= x && px < x + w && py >= y && py < y + h;
                if (inside || px < 0 || py < 0 || px >= _canvas.Width() || py >= _canvas.Height())
                    continue;
                _canvas.At(px, py) = _canvas.At(std::clamp(px, x, x + w - 1), std::clamp(py, y, y + h - 1));
            }
    }

    bool Write(const char* path) const
    {
        // Fully transparent pixels are written black, so nothing hidden varies.
        std::vector<std::uint32_t> argb = _canvas.ToArgb();
        for (std::uint32_t& pixel : argb)
            if ((pixel >> 24) == 0)
                pixel = 0;
        return tex::WritePng(path, _canvas.Width(), _canvas.Height(), argb);
    }

private:
    tex::Canvas _canvas{512, 256};
};

// Signed distance from a point to a rounded rectangle (negative inside).
float RoundRect(float px, float py, float w, float h, float radius)
{
    float qx = std::fabs(px - w * 0.5f) - (w * 0.5f - radius);
    float qy = std::fabs(py - h * 0.5f) - (h * 0.5f - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The rim of a frame as bands from the outer edge inwards; inside the last band the frame is clear, so the
// glass drawn beneath shows through.
struct Band
{
    float width;
    Rgba color;
};

Rgba Rim(float distance, const std::vector<Band>& bands)
{
    float depth = -distance;
    if (depth < 0.0f)
        return kClear;
    float edge = 0.0f;
    for (const Band& band : bands)
    {
        edge += band.width;
        if (depth < edge)
            return band.color;
    }
    return kClear;
}

std::function<Rgba(float, float)> Frame(float w, float h, float radius, const std::vector<Band>& bands)
{
    return [=](float x, float y) { return Rim(RoundRect(x, y, w, h, radius), bands); };
}

// A vertical gradient through three colours, with a bright line along the top.
std::function<Rgba(float, float)> Face(float h, Rgba top, Rgba middle, Rgba bottom, float shine)
{
    return [=](float, float y)
    {
        float t = y / h;
        Rgba c = t < 0.5f ? Lerp(top, middle, t * 2.0f) : Lerp(middle, bottom, (t - 0.5f) * 2.0f);
        if (y < 2.0f)
            c = Lerp(c, Hex(0xFFFFFF), shine);
        return c;
    };
}

float Segment(float px, float py, float ax, float ay, float bx, float by)
{
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - vx * t, py - ay - vy * t);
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

const float kPi = 3.14159265f;

// The round close button: a red disc in a gold ring with a white cross, and for hover a warm glow around it.
std::function<Rgba(float, float)> CloseIcon(Rgba face, float glow)
{
    return [=](float x, float y)
    {
        float d = std::hypot(x - 16.0f, y - 16.0f);
        Rgba c = kClear;
        if (d > 13.0f)
            c = WithAlpha(Hex(0xFFD870), glow * (1.0f - (d - 13.0f) / 3.0f));
        else if (d > 12.0f)
            c = Hex(0x20160A);
        else if (d > 10.0f)
            c = Hex(0xD4AA55);
        else
            c = Lerp(face, Hex(0x000000), (y - 6.0f) / 40.0f);
        float cross =
            std::min(Segment(x, y, 11.5f, 11.5f, 20.5f, 20.5f), Segment(x, y, 20.5f, 11.5f, 11.5f, 20.5f));
        if (d <= 10.0f && cross < 1.8f)
            c = Hex(0xFFF6E0);
        return c;
    };
}

// An arrow button of a track bar, 20 x 20: a gold-rimmed rounded square with a pale triangle pointing
// along (dx, dy); for hover the face is lighter.
std::function<Rgba(float, float)> ArrowButton(float dx, float dy, bool hover)
{
    const Rgba face = hover ? Hex(0x6E9AE0) : Hex(0x34568C);
    return [=](float x, float y)
    {
        float d = RoundRect(x, y, 20, 20, 4);
        Rgba rim = Rim(d, {{1.0f, Hex(0x20160A)}, {1.0f, Hex(0xD4AA55)}});
        if (rim.a > 0.0f)
            return rim;
        if (d >= 0.0f)
            return kClear;
        // The triangle in coordinates turned so that it points along +u.
        float u = (x - 10.0f) * dx + (y - 10.0f) * dy;
        float v = -(x - 10.0f) * dy + (y - 10.0f) * dx;
        if (u < 4.0f && u > -3.5f && std::fabs(v) < (4.0f - u) * 0.75f)
            return Hex(hover ? 0xFFFFFF : 0xF6E2A4);
        return Lerp(face, Hex(0x1A2E52), y / 40.0f);
    };
}

// The thumb of a track bar, w x h: a gold slab with a groove across its middle, brighter for hover.
std::function<Rgba(float, float)> Thumb(float w, float h, bool vertical, bool hover)
{
    return [=](float x, float y)
    {
        float d = RoundRect(x, y, w, h, 3);
        Rgba rim = Rim(d, {{1.0f, Hex(0x20160A)}});
        if (rim.a > 0.0f)
            return rim;
        if (d >= 0.0f)
            return kClear;
        float across = vertical ? y - h * 0.5f : x - w * 0.5f;
        if (std::fabs(across) < 0.75f)
            return Hex(0x6A4E1E);
        float t = vertical ? x / w : y / h;
        return hover ? Lerp(Hex(0xFFF2C0), Hex(0xE0B860), t) : Lerp(Hex(0xF6E2A4), Hex(0xB08838), t);
    };
}

// A piece of the groove a thumb runs in, the same all along the bar so that pieces join seamlessly:
// `depth` pixels across, dark with a light lower (or right) lip.
std::function<Rgba(float, float)> Groove(float depth, bool vertical)
{
    return [=](float x, float y)
    {
        float t = (vertical ? x : y) / depth;
        if (t < 0.2f)
            return Hex(0x0A0E18);
        if (t > 0.8f)
            return Hex(0x9C8048);
        return Hex(0x182238);
    };
}

// The timer's warning lamp, 48 x 48: a round red glass with a pale exclamation mark in a gold bezel. `lit`
// runs from 0 (off, dark glass) to 1 (fully lit, with a warm glow around the bezel).
std::function<Rgba(float, float)> WarningLamp(float lit)
{
    return [=](float x, float y)
    {
        float dx = x - 24.0f, dy = y - 24.0f;
        float d = std::hypot(dx, dy);
        if (d > 18.0f)
        {
            float glow = lit * lit * (1.0f - (d - 18.0f) / 6.0f);
            return glow > 0.0f ? WithAlpha(Hex(0xFF7040), glow * 0.8f) : kClear;
        }
        if (d > 17.0f)
            return Hex(0x20160A);
        if (d > 15.0f)
        {
            // The bezel catches the light on its top left.
            float toLight = d > 0.0f ? -(dx + dy) / (d * 1.4142f) : 0.0f;
            return Lerp(Hex(0xD4AA55), Hex(0xF6E2A4), toLight);
        }
        if (d > 14.0f)
            return Hex(0x3A2A14);
        Rgba centre = Lerp(Hex(0x5A1A14), Hex(0xFFD890), lit);
        Rgba edge = Lerp(Hex(0x240806), Hex(0xC02814), lit);
        Rgba c = Lerp(centre, edge, d / 14.0f);
        // The exclamation mark: a tapering bar and a dot.
        bool mark = (y > 14.0f && y < 27.5f && std::fabs(dx) < 2.4f - (y - 14.0f) * 0.06f) ||
                    std::hypot(dx, y - 31.5f) < 2.2f;
        if (mark)
            c = Lerp(c, Hex(0xFFF6E0), 0.35f + 0.65f * lit);
        // A small shine on the glass, towards the light.
        float shine = std::hypot(x - 18.5f, y - 17.0f);
        if (shine < 4.0f)
            c = Lerp(c, Hex(0xFFFFFF), (1.0f - shine / 4.0f) * (0.35f + 0.4f * lit));
        return c;
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: uigen OUT_PNG\n";
        return 2;
    }
    Atlas atlas;
    const Rgba dark = Hex(0x20160A);
    const Rgba gold = Hex(0xD4AA55);
    const Rgba light = Hex(0xF6E2A4);
    const Rgba inner = Hex(0x3A2A14);

    // Panel frame (0, 0, 48, 48): 16 x 16 corners, borders 8 deep, clear inside.
    atlas.Paint(0, 0, 48, 48,
                Frame(48, 48, 12, {{1.0f, dark}, {1.5f, gold}, {1.0f, light}, {1.5f, gold}, {1.5f, inner}}));
    // Panel glass (56, 0, 88, 64): deep blue, a little lighter at the top.
    atlas.Paint(56, 0, 32, 64,
                Face(64, Hex(0x34486E, 0.94f), Hex(0x243556, 0.94f), Hex(0x18233C, 0.94f), 0.0f));
    atlas.Extrude(56, 0, 32, 64, 2);

    // Button frame (96, 0, 120, 24): 8 x 8 corners, borders 4 deep.
    atlas.Paint(96, 0, 24, 24, Frame(24, 24, 6, {{1.0f, dark}, {1.0f, gold}, {1.0f, inner}}));
    // Button faces, 16 x 32 each, stretched over the button: plain glass, normal, hover (glowing) and
    // pressed (sunken). The faces stay deep enough under their middle, where the caption stands, for a
    // cream or coloured caption and a white hovered one to read clearly.
    const int faceX[] = {128, 152, 176, 200};
    atlas.Paint(faceX[0], 0, 16, 32, Face(32, Hex(0x3E6098), Hex(0x284676), Hex(0x1A3460), 0.35f));
    atlas.Paint(faceX[1], 0, 16, 32, Face(32, Hex(0x3E6098), Hex(0x284676), Hex(0x1A3460), 0.35f));
    atlas.Paint(faceX[2], 0, 16, 32, Face(32, Hex(0x6A92D0), Hex(0x466CA8), Hex(0x2C4E86), 0.6f));
    atlas.Paint(faceX[3], 0, 16, 32, Face(32, Hex(0x1A2E52), Hex(0x22406E), Hex(0x30508A), 0.0f));
    for (int x : faceX)
        atlas.Extrude(x, 0, 16, 32, 2);

    // Close button, 32 x 32: normal (224, 0), hover (264, 0), pressed (304, 0).
    atlas.Paint(224, 0, 32, 32, CloseIcon(Hex(0xB8402E), 0.0f));
    atlas.Paint(264, 0, 32, 32, CloseIcon(Hex(0xE8604A), 0.9f));
    atlas.Paint(304, 0, 32, 32, CloseIcon(Hex(0x80281E), 0.0f));

    // Check box (344, 0, 368, 24) and its mark (376, 0, 400, 24).
    atlas.Paint(344, 0, 24, 24,
                [&](float x, float y)
                {
                    float d = RoundRect(x, y, 24, 24, 5);
                    Rgba rim = Rim(d, {{1.0f, dark}, {1.5f, gold}, {1.0f, dark}});
                    if (rim.a > 0.0f)
                        return rim;
                    return d < 0.0f ? Lerp(Hex(0x0A1222), Hex(0x1C2A44), y / 24.0f) : kClear;
                });
    atlas.Paint(376, 0, 24, 24,
                [&](float x, float y)
                {
                    float d = std::min(Segment(x, y, 6.0f, 12.5f, 10.5f, 17.0f),
                                       Segment(x, y, 10.5f, 17.0f, 18.5f, 6.5f));
                    if (d < 2.0f)
                        return Lerp(Hex(0xB4F08C), Hex(0x5CC040), y / 24.0f);
                    if (d < 3.0f)
                        return Hex(0x0C2208);
                    return kClear;
                });

    // Edit field (0, 72, 240, 102): a dark well with a thin rim.
    atlas.Paint(0, 72, 240, 30,
                [&](float x, float y)
                {
                    float d = RoundRect(x, y, 240, 30, 5);
                    Rgba rim = Rim(d, {{1.0f, dark}, {1.0f, Hex(0x9C8048)}});
                    if (rim.a > 0.0f)
                        return rim;
                    if (d >= 0.0f)
                        return kClear;
                    return Lerp(Hex(0x04080F), Hex(0x101A2C), (y - 2.0f) / 8.0f);
                });

    // Progress frame (248, 72, 266, 90): 6 x 6 corners, borders 3 deep; its glass (272, 72, 288, 88).
    atlas.Paint(248, 72, 18, 18, Frame(18, 18, 4, {{1.0f, dark}, {1.0f, gold}, {0.75f, inner}}));
    atlas.Paint(272, 72, 16, 16, [](float, float) { return Hex(0x060A14, 0.92f); });
    atlas.Extrude(272, 72, 16, 16, 2);

    // Progress fills, white so a bar's colour tints them: horizontal (0, 112, 200, 126), vertical
    // (208, 112, 222, 232).
    auto tube = [](float t)
    {
        Rgba c = t < 0.3f ? Lerp(Hex(0xFFFFFF), Hex(0xF0F0F0), t / 0.3f)
                          : Lerp(Hex(0xE4E4E4), Hex(0x8C8C8C), (t - 0.3f) / 0.7f);
        return c;
    };
    atlas.Paint(0, 112, 200, 14, [&](float, float y) { return tube(y / 14.0f); });
    atlas.Extrude(0, 112, 200, 14, 2);
    atlas.Paint(208, 112, 14, 120, [&](float x, float) { return tube(x / 14.0f); });
    atlas.Extrude(208, 112, 14, 120, 2);
    // A cell of a row of cells (232, 112, 244, 130): a bevelled block with a clear column on its right.
    atlas.Paint(232, 112, 12, 18,
                [&](float x, float y)
                {
                    if (x > 10.0f)
                        return kClear;
                    float d = RoundRect(x, y, 10, 18, 2);
                    if (d > 0.0f)
                        return kClear;
                    return d > -1.0f ? Hex(0x707070) : tube(y / 18.0f);
                });

    // The ring, a quarter more of it lit in each picture: (256 + 56 k, 112, 48 x 48) for k = 0..3.
    for (int k = 0; k < 4; ++k)
    {
        float lit = (k + 1) / 4.0f;
        atlas.Paint(256 + 56 * k, 112, 48, 48,
                    [=](float x, float y)
                    {
                        float dx = x - 24.0f, dy = y - 24.0f;
                        float d = std::hypot(dx, dy);
                        if (d > 22.0f || d < 12.0f)
                            return kClear;
                        if (d > 21.0f || d < 13.0f)
                            return Hex(0x20160A);
                        // Clockwise from twelve o'clock.
                        float turn = std::atan2(dx, -dy) / (2.0f * kPi);
                        if (turn < 0.0f)
                            turn += 1.0f;
                        return turn <= lit ? Lerp(Hex(0xA8F4FF), Hex(0x3CB0D0), (d - 13.0f) / 8.0f)
                                           : Hex(0x16243A);
                    });
    }

    // A star of a rating row (0, 176, 24, 200), the spark that rides on a bar's end (32, 176, 48, 192), and a
    // gem for pictures (64, 176, 112, 224).
    std::vector<float> star;
    for (int i = 0; i < 10; ++i)
    {
        float radius = (i % 2 == 0) ? 11.0f : 4.6f;
        float angle = -kPi / 2.0f + i * kPi / 5.0f;
        star.push_back(12.0f + radius * std::cos(angle));
        star.push_back(12.5f + radius * std::sin(angle));
    }
    atlas.Paint(0, 176, 24, 24,
                [&](float x, float y)
                {
                    if (!InPolygon(x, y, star))
                        return kClear;
                    return Lerp(Hex(0xFFF0A0), Hex(0xE0A020), y / 24.0f);
                });
    atlas.Paint(32, 176, 16, 16,
                [](float x, float y)
                {
                    float d = std::hypot(x - 8.0f, y - 8.0f) / 8.0f;
                    return WithAlpha(Lerp(Hex(0xFFFFFF), Hex(0xFFD040), d * 1.5f), 1.0f - d);
                });
    const std::vector<float> gem = {24, 2, 44, 18, 24, 46, 4, 18};
    atlas.Paint(64, 176, 48, 48,
                [&](float x, float y)
                {
                    if (!InPolygon(x, y, gem))
                        return kClear;
                    // Facets: the crown above the girdle, split left and right, darker below.
                    bool left = x < 24.0f;
                    Rgba c = y < 18.0f ? (left ? Hex(0xB8A0FF) : Hex(0x9070F0))
                                       : (left ? Hex(0x6848C8) : Hex(0x4A2E9C));
                    if (std::fabs(y - 18.0f) < 0.8f || (y < 18.0f && std::fabs(x - 24.0f) < 0.6f))
                        c = Hex(0xE8DCFF);
                    return c;
                });

    // Track bars. Arrows, 20 x 20, normal then hover: left (240, 176) and (264, 176), right (288, 176) and
    // (312, 176), up (336, 176) and (360, 176), down (384, 176) and (408, 176).
    const float arrowDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int a = 0; a < 4; ++a)
        for (int hover = 0; hover < 2; ++hover)
            atlas.Paint(240 + 48 * a + 24 * hover, 176, 20, 20,
                        ArrowButton(arrowDirections[a][0], arrowDirections[a][1], hover != 0));
    // Thumbs, normal then hover: across a horizontal bar 12 x 20 at (432, 176) and (448, 176), along a
    // vertical one 20 x 12 at (464, 176) and (488, 176).
    atlas.Paint(432, 176, 12, 20, Thumb(12, 20, false, false));
    atlas.Paint(448, 176, 12, 20, Thumb(12, 20, false, true));
    atlas.Paint(464, 176, 20, 12, Thumb(20, 12, true, false));
    atlas.Paint(488, 176, 20, 12, Thumb(20, 12, true, true));
    // Groove pieces: horizontal 8 x 6 at (240, 208), vertical 6 x 8 at (256, 208).
    atlas.Paint(240, 208, 8, 6, Groove(6, false));
    atlas.Extrude(240, 208, 8, 6, 2);
    atlas.Paint(256, 208, 6, 8, Groove(6, true));
    atlas.Extrude(256, 208, 6, 8, 2);

    // The timer's warning lamp, 48 x 48: off (304, 48), half lit (360, 48), fully lit (416, 48). Its blink
    // is the animation "Settings\Animations\DangerLamp.xml".
    atlas.Paint(304, 48, 48, 48, WarningLamp(0.0f));
    atlas.Paint(360, 48, 48, 48, WarningLamp(0.55f));
    atlas.Paint(416, 48, 48, 48, WarningLamp(1.0f));

    if (!atlas.Write(argv[1]))
    {
        std::cerr << "uigen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
