// Paints the level panels' own pictures into one texture, in the house skin (navy faces, gold rims, light
// from the top left):
//   (0, 0)    the lives heart, 40 x 40: a red heart on a navy medallion in a gold rim;
//   (48, 0)   three frames, 40 x 40 each, 48 apart: the heart swelling in a green glow when a life is won;
//   (192, 0)  the heart in danger, 40 x 40: a pale heart on a red medallion;
//   (0, 48)   the mover's basis, 56 x 24: a gold-rimmed navy plinth;
//   (64, 48)  the mover's head, 40 x 36: a plain navy dome, the plate the count of moves stands on;
//   (112, 48) a segment of the mover's body, 56 x 15: a rounded navy block with a gold rim;
//   (0, 88)   four frames of a segment exploding, 56 x 30 each, 60 apart: a gold ring that grows and fades.
//
//   panelgen OUT_PNG
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "tex/tex_canvas.h"

namespace
{

using tex::Color;

const Color kClear{0, 0, 0, 0};
const Color kNavyTop = tex::Rgb(0x34, 0x56, 0x8C);
const Color kNavyBottom = tex::Rgb(0x1A, 0x2E, 0x52);
const Color kGold = tex::Rgb(0xD4, 0xAA, 0x55);
const Color kGoldDark = tex::Rgb(0x20, 0x16, 0x0A);
const Color kGoldLight = tex::Rgb(0xF6, 0xE2, 0xA4);

float RoundRect(float px, float py, float w, float h, float radius)
{
    float qx = std::fabs(px - w * 0.5f) - (w * 0.5f - radius);
    float qy = std::fabs(py - h * 0.5f) - (h * 0.5f - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Signed distance to a heart centred at (cx, cy) of about `size` across (negative inside).
float Heart(float px, float py, float cx, float cy, float size)
{
    float x = std::fabs(px - cx) / size;
    float y = (py - cy) / size;
    // Two lobes and a point below.
    float lobe = std::hypot(x - 0.22f, y + 0.12f) - 0.26f;
    float tip = (x * 0.9f + (y - 0.42f) * 0.6f);
    float body = std::max(tip, -y - 0.3f);
    return std::min(lobe, std::max(body, y - 0.42f)) * size;
}

// The gold rim of a shape by its distance: dark outline, gold band, light highlight on the upper left.
Color Rim(float d, float py, float h, const Color& inside)
{
    if (d > 0.0f)
        return kClear;
    if (d > -1.2f)
        return kGoldDark;
    if (d > -3.0f)
        return tex::Mix(kGoldLight, kGold, std::clamp(py / h * 1.6f, 0.0f, 1.0f));
    return inside;
}

Color Navy(float py, float h)
{
    Color c = tex::Mix(kNavyTop, kNavyBottom, std::clamp(py / h, 0.0f, 1.0f));
    // A soft shine across the top.
    if (py < h * 0.35f)
        c = tex::Mix(c, tex::Rgb(0x6E, 0x9A, 0xE0), 0.25f * (1.0f - py / (h * 0.35f)));
    return c;
}

Color HeartMedallion(float x, float y, const Color& face, const Color& heart, float heartSize, float glow)
{
    const float r = std::hypot(x - 20.0f, y - 20.0f);
    Color c = kClear;
    if (glow > 0.0f && r < 20.0f)
        c = tex::WithAlpha(tex::Rgb(0x9C, 0xF0, 0x8C), glow * (1.0f - r / 20.0f));
    const float d = r - 16.0f;
    if (d <= 0.0f)
        c = Rim(d, y - 4.0f, 32.0f, face);
    const float hd = Heart(x, y, 20.0f, 20.0f, heartSize);
    if (hd < 0.0f)
    {
        Color h = heart;
        if (hd > -1.0f)
            h = tex::Scaled(heart, 0.45f);
        else if (x < 18.0f && y < 18.0f)
            h = tex::Mix(heart, tex::Rgb(255, 255, 255), 0.3f);
        c = h;
    }
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: panelgen OUT_PNG\n";
        return 2;
    }
    tex::Canvas canvas(256, 128);
    const Color red = tex::Rgb(0xD8, 0x30, 0x3C);

    canvas.Paint(0, 0, 40, 40,
                 [&](float x, float y) { return HeartMedallion(x, y, Navy(y, 40.0f), red, 22.0f, 0.0f); });
    for (int k = 0; k < 3; ++k)
    {
        const float swell = 22.0f + 3.0f * static_cast<float>(k);
        const float glow = 0.4f + 0.3f * static_cast<float>(k);
        canvas.Paint(48 + 48 * k, 0, 40, 40,
                     [&](float x, float y) {
                         return HeartMedallion(x, y, Navy(y, 40.0f), tex::Rgb(0xF0, 0x50, 0x58), swell, glow);
                     });
    }
    canvas.Paint(192, 0, 40, 40,
                 [&](float x, float y)
                 {
                     Color face = tex::Mix(tex::Rgb(0xB0, 0x22, 0x22), tex::Rgb(0x5A, 0x10, 0x10), y / 40.0f);
                     return HeartMedallion(x, y, face, tex::Rgb(0xFF, 0xD8, 0xD0), 22.0f, 0.0f);
                 });

    canvas.Paint(0, 48, 56, 24,
                 [&](float x, float y)
                 { return Rim(RoundRect(x, y, 56.0f, 24.0f, 6.0f), y, 24.0f, Navy(y, 24.0f)); });
    canvas.Paint(64, 48, 40, 36,
                 [&](float x, float y)
                 {
                     // A dome: a half disc on a short band, left plain so that the count reads on it
                     // whatever sky is behind the column.
                     float d = std::max(std::hypot(x - 20.0f, y - 20.0f) - 18.0f, y - 34.0f);
                     return Rim(d, y, 36.0f, Navy(y, 36.0f));
                 });
    canvas.Paint(112, 48, 56, 15,
                 [&](float x, float y)
                 { return Rim(RoundRect(x, y, 56.0f, 15.0f, 5.0f), y, 15.0f, Navy(y, 15.0f)); });

    for (int k = 0; k < 4; ++k)
    {
        const float t = static_cast<float>(k) / 3.0f;
        canvas.Paint(60 * k, 88, 56, 30,
                     [&](float x, float y)
                     {
                         // An ellipse as wide as a segment.
                         float r = std::hypot((x - 28.0f) * 15.0f / 28.0f, y - 15.0f);
                         float ring = std::fabs(r - (4.0f + 9.0f * t)) - (3.5f - 1.5f * t);
                         if (ring > 0.0f)
                             return kClear;
                         Color c = tex::Mix(kGoldLight, kGold, std::clamp(-ring / 4.0f, 0.0f, 1.0f));
                         return tex::WithAlpha(c, 1.0f - 0.7f * t);
                     });
    }

    std::vector<std::uint32_t> argb = canvas.ToArgb();
    for (std::uint32_t& pixel : argb)
        if ((pixel >> 24) == 0)
            pixel = 0;
    if (!tex::WritePng(argv[1], canvas.Width(), canvas.Height(), argb))
    {
        std::cerr << "panelgen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
