// Paints the epoch selector's pictures into one texture, in the house skin (navy medallions in gold rims,
// light from the top left):
//   (72 * i, 0)  the open emblem of epoch i (0 to 6), 64 x 64: a building of the epoch's look on a navy
//                medallion: thatch, mud brick, stone and timber, brick and chimneys, steel and glass,
//                glowing white, and the golden finished city;
//   (72 * i, 72) the same emblem locked, 64 x 64: grey and veiled;
//   (0, 144)     the highlight ring round the current epoch, 80 x 80: a glowing gold ring.
//
//   epochgen OUT_PNG
#include <algorithm>
#include <cmath>
#include <iostream>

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

constexpr int kEmblem = 64;
constexpr int kPitch = 72;
constexpr int kRing = 80;

bool Box(float x, float y, float x0, float y0, float x1, float y1)
{
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// A roof: the triangle from (x0, base) to (x1, base) with its top at (apex_x, apex_y).
bool Roof(float x, float y, float x0, float x1, float base, float apex_x, float apex_y)
{
    if (y < apex_y || y >= base)
        return false;
    const float t = (y - apex_y) / (base - apex_y);
    return x >= apex_x + (x0 - apex_x) * t && x < apex_x + (x1 - apex_x) * t;
}

// The building of an epoch at a point of the emblem; clear where there is none. The ground line is at 46.
Color Building(int epoch, float x, float y)
{
    const float shade = 1.0f - 0.25f * std::clamp((x - 16.0f) / 32.0f, 0.0f, 1.0f);
    auto lit = [&](const Color& c) { return tex::Scaled(c, shade); };
    switch (epoch)
    {
    case 0: // a hut of wattle under a thatched roof
        if (Box(x, y, 29, 38, 35, 46))
            return tex::Rgb(0x3A, 0x24, 0x12);
        if (Roof(x, y, 16, 48, 34, 32, 16))
            return lit(tex::Mix(tex::Rgb(0xE8, 0xC8, 0x6A), tex::Rgb(0xB8, 0x90, 0x40),
                                std::fmod(x + y * 0.5f, 4.0f) < 2.0f ? 0.0f : 0.6f));
        if (Box(x, y, 20, 32, 44, 46))
            return lit(tex::Rgb(0x8A, 0x64, 0x3A));
        break;
    case 1: // a flat-roofed house of mud brick
        if (Box(x, y, 28, 36, 34, 46) || Box(x, y, 38, 30, 42, 34))
            return tex::Rgb(0x40, 0x2A, 0x16);
        if (Box(x, y, 16, 22, 48, 25))
            return lit(tex::Rgb(0x9C, 0x6E, 0x3C));
        if (Box(x, y, 18, 25, 46, 46))
            return lit(std::fmod(y, 5.0f) < 0.8f ? tex::Rgb(0xA8, 0x7A, 0x48) : tex::Rgb(0xD0, 0x9E, 0x62));
        break;
    case 2: // a stone ground floor under a timbered upper floor
        if (Roof(x, y, 14, 50, 26, 32, 12))
            return lit(tex::Rgb(0x5A, 0x3A, 0x30));
        if (Box(x, y, 18, 26, 46, 36))
        {
            const bool beam = std::fmod(x - 18.0f, 7.0f) < 1.6f || y < 27.5f || y > 34.5f;
            return lit(beam ? tex::Rgb(0x4A, 0x30, 0x1C) : tex::Rgb(0xEE, 0xE4, 0xC8));
        }
        if (Box(x, y, 28, 39, 35, 46))
            return tex::Rgb(0x3A, 0x26, 0x18);
        if (Box(x, y, 18, 36, 46, 46))
            return lit(tex::Mix(
                tex::Rgb(0x9A, 0x9A, 0x92), tex::Rgb(0x70, 0x70, 0x6A),
                std::fmod(x + (std::fmod(y, 6.0f) < 3.0f ? 3.0f : 0.0f), 6.0f) < 0.8f ? 1.0f : 0.0f));
        break;
    case 3: // a brick house with two smoking chimneys
        if (Box(x, y, 21, 10, 25, 24) || Box(x, y, 39, 12, 43, 24))
            return lit(tex::Rgb(0x8E, 0x3A, 0x2A));
        if (Roof(x, y, 16, 48, 26, 32, 14))
            return lit(tex::Rgb(0x44, 0x44, 0x50));
        if (Box(x, y, 22, 30, 28, 36) || Box(x, y, 36, 30, 42, 36))
            return tex::Rgb(0xF0, 0xD0, 0x70);
        if (Box(x, y, 29, 38, 35, 46))
            return tex::Rgb(0x30, 0x20, 0x18);
        if (Box(x, y, 18, 26, 46, 46))
            return lit(std::fmod(y, 4.0f) < 0.8f ? tex::Rgb(0xC8, 0xA0, 0x90) : tex::Rgb(0xB0, 0x48, 0x36));
        break;
    case 4: // a tower of steel and glass beside a lower one
        if (Box(x, y, 24, 8, 38, 46) || Box(x, y, 38, 24, 46, 46))
        {
            const bool frame = std::fmod(x - 24.0f, 4.0f) < 1.0f || std::fmod(y, 5.0f) < 1.0f;
            return lit(frame ? tex::Rgb(0x9A, 0xA4, 0xB0)
                             : tex::Mix(tex::Rgb(0x9C, 0xD4, 0xF2), tex::Rgb(0x3C, 0x70, 0xA0), y / 46.0f));
        }
        break;
    case 5: // a glowing white dome on columns
    {
        const float dome = std::hypot(x - 32.0f, (y - 28.0f) * 1.2f);
        if (y < 28.0f && dome < 14.0f)
            return tex::Mix(tex::Rgb(0xFF, 0xFF, 0xFF), tex::Rgb(0xD8, 0xE8, 0xFF), dome / 14.0f);
        if (Box(x, y, 16, 28, 48, 31) || Box(x, y, 16, 43, 48, 46))
            return tex::Rgb(0xF4, 0xF8, 0xFF);
        if (Box(x, y, 18, 31, 46, 43) && std::fmod(x - 18.0f, 7.0f) < 3.0f)
            return lit(tex::Rgb(0xEA, 0xF0, 0xFF));
        if (dome < 20.0f && y < 46.0f)
            return tex::WithAlpha(tex::Rgb(0xE0, 0xF0, 0xFF), 0.35f * (1.0f - dome / 20.0f));
        break;
    }
    default: // the golden finished city: towers of every height
    {
        const float tops[] = {30, 18, 10, 22, 34};
        for (int k = 0; k < 5; ++k)
        {
            const float x0 = 14.0f + 7.5f * static_cast<float>(k);
            if (Box(x, y, x0, tops[k], x0 + 6.5f, 46))
                return lit(tex::Mix(kGoldLight, kGold, (y - tops[k]) / 30.0f));
            if (Roof(x, y, x0, x0 + 6.5f, tops[k], x0 + 3.25f, tops[k] - 5.0f))
                return lit(kGoldLight);
        }
        break;
    }
    }
    return kClear;
}

// An emblem: the medallion, the building standing on its ground, and the gold rim round it.
Color Emblem(int epoch, float x, float y)
{
    const float d = std::hypot(x - 32.0f, y - 32.0f);
    if (d > 31.0f)
        return kClear;
    if (d > 30.0f)
        return kGoldDark;
    if (d > 27.0f)
        return tex::Mix(kGoldLight, kGold, std::clamp((x + y) / 64.0f, 0.0f, 1.0f));
    if (d > 26.0f)
        return kGoldDark;
    Color base = tex::Mix(kNavyTop, kNavyBottom, y / 64.0f);
    if (y >= 46.0f)
        base = tex::Mix(tex::Rgb(0x4C, 0x7A, 0x3A), tex::Rgb(0x2E, 0x50, 0x24), (y - 46.0f) / 12.0f);
    return tex::Over(base, Building(epoch, x, y));
}

// The locked look: the emblem in grey, darkened and veiled.
Color Locked(Color c)
{
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const Color veiled = tex::Mix(Color{grey, grey, grey, c.a}, Color{0.28f, 0.3f, 0.34f, c.a}, 0.45f);
    return tex::Scaled(veiled, 0.8f);
}

// The highlight: a gold ring with a soft glow on both sides.
Color Ring(float x, float y)
{
    const float d = std::fabs(std::hypot(x - 40.0f, y - 40.0f) - 34.0f);
    if (d < 2.0f)
        return tex::Mix(kGoldLight, kGold, std::clamp((x + y) / 80.0f, 0.0f, 1.0f));
    if (d < 6.0f)
        return tex::WithAlpha(kGoldLight, 0.6f * (1.0f - (d - 2.0f) / 4.0f));
    return kClear;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: epochgen OUT_PNG\n";
        return 2;
    }
    tex::Canvas canvas(512, 256);
    for (int epoch = 0; epoch < 7; ++epoch)
    {
        canvas.Paint(kPitch * epoch, 0, kEmblem, kEmblem,
                     [&](float x, float y) { return Emblem(epoch, x, y); });
        canvas.Paint(kPitch * epoch, kPitch, kEmblem, kEmblem,
                     [&](float x, float y) { return Locked(Emblem(epoch, x, y)); });
    }
    canvas.Paint(0, 2 * kPitch, kRing, kRing, Ring);
    return tex::WriteCanvasPng(canvas, argv[1], "epochgen") ? 0 : 1;
}
