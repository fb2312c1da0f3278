// Paints the bonus panel's pictures into one texture, in the house skin (navy medallions in gold rims,
// light from the top left). Each bonus has its own white-edged mark in its own hue:
//   (48 k, 0)    the eight bonuses not in play, 48 x 48: a grey medallion with a faint mark;
//   (48 k, 48)   collected but not usable yet: a navy medallion with the mark in shadow;
//   (48 k, 96)   ready: the navy medallion with the mark in full colour;
//   (48 k, 144)  the glow laid over a ready bonus: a golden halo round a brightened mark;
//   (384, 0)     the grade ring, 64 x 64: a thin gold ring that fades toward its inside.
// The bonuses in order: dynamite, magic wand, lightning, clover, sand clock, burner, bag, mixer.
//
//   bonuspanelgen OUT_PNG
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "tex/tex_canvas.h"

namespace
{

using tex::Color;
using tex::Shape;

const Color kClear{0, 0, 0, 0};
const Color kNavyTop = tex::Rgb(0x34, 0x56, 0x8C);
const Color kNavyBottom = tex::Rgb(0x1A, 0x2E, 0x52);
const Color kShine = tex::Rgb(0x6E, 0x9A, 0xE0);
const Color kGold = tex::Rgb(0xD4, 0xAA, 0x55);
const Color kGoldDark = tex::Rgb(0x20, 0x16, 0x0A);
const Color kGoldLight = tex::Rgb(0xF6, 0xE2, 0xA4);

// The mark of a bonus inside a 48 x 48 picture, centred on (24, 24).
Shape Mark(int bonus)
{
    switch (bonus)
    {
    case 0: // dynamite: a stick with a fuse and a spark
        return tex::Union(tex::Union(tex::Polygon({17, 18, 31, 18, 31, 36, 17, 36}),
                                     tex::Polygon({23, 18, 25, 18, 28, 11, 26, 10})),
                          tex::Circle(28.5f, 10.0f, 3.0f));
    case 1: // magic wand: a slanted rod with a star at its tip
        return tex::Union(
            tex::Polygon({14, 36, 17, 39, 31, 22, 28, 19}),
            tex::Polygon({31, 8, 33, 15, 40, 15, 34, 19, 37, 26, 31, 22, 25, 26, 28, 19, 22, 15, 29, 15}));
    case 2: // lightning: a bolt
        return tex::Polygon({27, 8, 15, 27, 23, 27, 19, 40, 33, 20, 25, 20, 30, 8});
    case 3: // clover: four leaves and a stem
        return tex::Union(tex::Union(tex::Union(tex::Circle(19, 19, 5.5f), tex::Circle(29, 19, 5.5f)),
                                     tex::Union(tex::Circle(19, 29, 5.5f), tex::Circle(29, 29, 5.5f))),
                          tex::Polygon({24, 24, 26, 23, 33, 39, 31, 40}));
    case 4: // sand clock: two triangles between two bars
        return tex::Union(
            tex::Union(tex::Polygon({15, 9, 33, 9, 33, 12, 15, 12}),
                       tex::Polygon({15, 36, 33, 36, 33, 39, 15, 39})),
            tex::Union(tex::Polygon({17, 12, 31, 12, 24, 24}), tex::Polygon({24, 24, 31, 36, 17, 36})));
    case 5: // burner: a flame
        return tex::Union(tex::Polygon({24, 7, 33, 24, 31, 34, 24, 40, 17, 34, 15, 24, 20, 18, 22, 25}),
                          tex::Circle(24, 31, 8.0f));
    case 6: // bag: a round sack with a tied neck
        return tex::Union(tex::Circle(24, 29, 10.0f), tex::Polygon({19, 11, 29, 11, 26, 20, 22, 20}));
    default: // mixer: three balls round a swirl
        return tex::Union(tex::Union(tex::Circle(24, 15, 5.5f), tex::Circle(16, 30, 5.5f)),
                          tex::Union(tex::Circle(32, 30, 5.5f), tex::Circle(24, 25, 3.0f)));
    }
}

// Each bonus's hue.
Color Hue(int bonus)
{
    static const Color hues[8] = {tex::Rgb(0xE0, 0x40, 0x38), tex::Rgb(0xB0, 0x70, 0xF0),
                                  tex::Rgb(0xF8, 0xE0, 0x40), tex::Rgb(0x50, 0xD0, 0x60),
                                  tex::Rgb(0xF0, 0xB8, 0x60), tex::Rgb(0xFF, 0x80, 0x20),
                                  tex::Rgb(0xC0, 0x90, 0x58), tex::Rgb(0x50, 0xC8, 0xF0)};
    return hues[bonus];
}

Color Navy(float y)
{
    Color c = tex::Mix(kNavyTop, kNavyBottom, std::clamp(y / 48.0f, 0.0f, 1.0f));
    if (y < 17.0f)
        c = tex::Mix(c, kShine, 0.25f * (1.0f - y / 17.0f));
    return c;
}

// A medallion of radius 21 with a gold rim (or a grey one) round a face.
Color Medallion(float x, float y, const Color& face, bool grey)
{
    const float d = std::hypot(x - 24.0f, y - 24.0f) - 21.0f;
    if (d > 0.0f)
        return kClear;
    if (d > -1.2f)
        return grey ? tex::Rgb(0x30, 0x30, 0x30) : kGoldDark;
    if (d > -3.0f)
    {
        const Color rim = tex::Mix(kGoldLight, kGold, std::clamp((x + y) / 60.0f, 0.0f, 1.0f));
        return grey ? tex::Rgb(0x8A, 0x8A, 0x8A) : rim;
    }
    return face;
}

// The mark over a face: a dark edge to the bottom right, a white edge, then the fill.
Color WithMark(const Shape& mark, const Shape& edge, float x, float y, const Color& under, const Color& fill,
               const Color& outline)
{
    if (mark(x, y))
        return fill;
    if (edge(x, y))
        return outline;
    if (edge(x - 1.5f, y - 1.5f))
        return tex::Over(under, tex::WithAlpha(kGoldDark, 0.5f));
    return under;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: bonuspanelgen OUT_PNG\n";
        return 2;
    }
    tex::Canvas canvas(512, 192);
    for (int k = 0; k < 8; ++k)
    {
        const Shape mark = Mark(k);
        const Shape edge = tex::Grown(mark, 1.5f);
        const Color hue = Hue(k);
        const int x0 = 48 * k;
        canvas.Paint(x0, 0, 48, 48,
                     [&](float x, float y)
                     {
                         const float grey = 0.35f - 0.12f * y / 48.0f;
                         const Color face{grey, grey, grey, 1.0f};
                         const Color under = Medallion(x, y, face, true);
                         if (under.a == 0.0f)
                             return under;
                         return WithMark(mark, edge, x, y, under, tex::Rgb(0x70, 0x70, 0x70),
                                         tex::Rgb(0x58, 0x58, 0x58));
                     });
        canvas.Paint(x0, 48, 48, 48,
                     [&](float x, float y)
                     {
                         const Color under = Medallion(x, y, Navy(y), false);
                         if (under.a == 0.0f)
                             return under;
                         return WithMark(mark, edge, x, y, under, tex::Mix(hue, kNavyBottom, 0.65f),
                                         tex::Mix(kGoldLight, kNavyBottom, 0.6f));
                     });
        canvas.Paint(x0, 96, 48, 48,
                     [&](float x, float y)
                     {
                         const Color under = Medallion(x, y, Navy(y), false);
                         if (under.a == 0.0f)
                             return under;
                         Color fill = hue;
                         if (x + y < 40.0f)
                             fill = tex::Mix(hue, tex::Rgb(255, 255, 255), 0.3f);
                         return WithMark(mark, edge, x, y, under, fill, tex::Rgb(0xFF, 0xFF, 0xFF));
                     });
        canvas.Paint(x0, 144, 48, 48,
                     [&](float x, float y)
                     {
                         const float r = std::hypot(x - 24.0f, y - 24.0f);
                         Color halo = kClear;
                         if (r < 24.0f && r > 16.0f)
                             halo = tex::WithAlpha(kGoldLight, 0.8f * (1.0f - std::fabs(r - 20.5f) / 4.0f));
                         if (mark(x, y))
                             return tex::Mix(hue, tex::Rgb(255, 255, 255), 0.55f);
                         if (edge(x, y))
                             return tex::Rgb(0xFF, 0xF4, 0xC8);
                         return halo;
                     });
    }
    canvas.Paint(384, 0, 64, 64,
                 [&](float x, float y)
                 {
                     const float r = std::hypot(x - 32.0f, y - 32.0f);
                     if (r > 31.0f || r < 22.0f)
                         return kClear;
                     if (r > 29.0f)
                         return kGoldLight;
                     return tex::WithAlpha(kGold, (r - 22.0f) / 7.0f);
                 });
    if (!tex::WritePng(argv[1], canvas.Width(), canvas.Height(), canvas.ToArgb()))
    {
        std::cerr << "bonuspanelgen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
