// Paints the city's background and its scroll arrows into OUT_DIR, light from the top left.
//
// The city is one long street of six districts, one per epoch from the left, each a screen (800 x 600)
// wide, and a plaza (240 x 600) for the monument at its right end. Every picture is a slice of the same
// street, painted from the street's own coordinate, so neighbouring slices meet without a seam; the sky,
// the far skyline and the ground change from one epoch's look to the next across the last 120 pixels of a
// district:
//   District1.png ... District6.png   800 x 600: thatch, mud brick, stone and timber, brick and chimneys,
//                                     steel and glass, glowing white;
//   Plaza.png                         240 x 600: the glowing white street's end;
//   Arrows.png                        128 x 64: the left arrow (0, 0, 64, 64), the right one (64, 0, 128,
//   64),
//                                     gold rims on the deep navy face of the interface.
// The constructions stand on the ground, whose top edge is at y = 440.
//
//   citybggen OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "tex/tex_canvas.h"

namespace
{

using tex::Color;

constexpr int kDistrictWidth = 800;
constexpr int kHeight = 600;
constexpr int kPlazaWidth = 240;
constexpr int kDistricts = 6;
constexpr float kGroundTop = 440.0f;
// How far into the next district one epoch's look blends into the next.
constexpr float kBlend = 120.0f;

// How one epoch's district looks from afar.
struct Look
{
    Color sky_top;
    Color sky_horizon;
    Color skyline;     // the far buildings, hazy
    Color skyline_lit; // their sides facing the light
    Color ground;
    Color ground_dark;
    Color path;
    int roof;         // 0 pitched, 1 flat, 2 steep gable with spires, 3 chimneys, 4 towers, 5 domes
    float min_height; // of the far buildings, pixels above the ground
    float max_height;
    float glow; // a pale halo over the skyline, 0 none
};

Look EpochLook(int epoch)
{
    switch (epoch)
    {
    case 0: // thatch: a dawn over reed huts and meadows
        return {tex::Rgb(0x4E, 0x6E, 0xB0),
                tex::Rgb(0xF4, 0xD4, 0xA0),
                tex::Rgb(0xA8, 0x9A, 0x88),
                tex::Rgb(0xC8, 0xB4, 0x90),
                tex::Rgb(0x6C, 0xA8, 0x4C),
                tex::Rgb(0x3E, 0x6E, 0x2E),
                tex::Rgb(0xB8, 0x9A, 0x6A),
                0,
                24.0f,
                46.0f,
                0.0f};
    case 1: // mud brick: a hot pale sky over flat roofs
        return {tex::Rgb(0x5A, 0x8C, 0xCC),
                tex::Rgb(0xF6, 0xE2, 0xB8),
                tex::Rgb(0xC4, 0x9A, 0x78),
                tex::Rgb(0xDC, 0xB4, 0x8C),
                tex::Rgb(0xC8, 0xA8, 0x6C),
                tex::Rgb(0x96, 0x74, 0x44),
                tex::Rgb(0xDC, 0xC4, 0x96),
                1,
                30.0f,
                62.0f,
                0.0f};
    case 2: // stone and timber: a clear day over gables and a spire
        return {tex::Rgb(0x3C, 0x78, 0xC8),
                tex::Rgb(0xCC, 0xE4, 0xF4),
                tex::Rgb(0x8A, 0x90, 0xA0),
                tex::Rgb(0xB4, 0xB4, 0xB8),
                tex::Rgb(0x5E, 0x9A, 0x48),
                tex::Rgb(0x36, 0x62, 0x30),
                tex::Rgb(0x9C, 0x98, 0x90),
                2,
                40.0f,
                90.0f,
                0.0f};
    case 3: // brick and chimneys: a smoky afternoon
        return {tex::Rgb(0x6A, 0x7C, 0x9C),
                tex::Rgb(0xE4, 0xC8, 0xAC),
                tex::Rgb(0x8C, 0x5A, 0x50),
                tex::Rgb(0xA8, 0x70, 0x60),
                tex::Rgb(0x6C, 0x6A, 0x5C),
                tex::Rgb(0x44, 0x42, 0x3A),
                tex::Rgb(0x8E, 0x5C, 0x48),
                3,
                50.0f,
                100.0f,
                0.0f};
    case 4: // steel and glass: a bright blue sky over towers
        return {tex::Rgb(0x1E, 0x5A, 0xB8),
                tex::Rgb(0xB4, 0xDC, 0xF6),
                tex::Rgb(0x6C, 0x8C, 0xB0),
                tex::Rgb(0xA4, 0xC8, 0xE8),
                tex::Rgb(0x5A, 0x60, 0x6A),
                tex::Rgb(0x34, 0x38, 0x40),
                tex::Rgb(0x90, 0x96, 0xA0),
                4,
                90.0f,
                220.0f,
                0.0f};
    default: // glowing white: a dusk lit by the city itself
        return {tex::Rgb(0x2A, 0x2C, 0x6C),
                tex::Rgb(0xC8, 0xB4, 0xEC),
                tex::Rgb(0xC4, 0xCC, 0xE8),
                tex::Rgb(0xF4, 0xF8, 0xFF),
                tex::Rgb(0xD8, 0xE0, 0xEE),
                tex::Rgb(0xA4, 0xB0, 0xC8),
                tex::Rgb(0xF6, 0xF8, 0xFC),
                5,
                60.0f,
                160.0f,
                0.6f};
    }
}

// The look at a point of the street, and the epoch whose skyline stands there: the look of the district,
// turning into the next one's over the first kBlend pixels of it.
struct Place
{
    int epoch;
    float blend; // 0: the previous epoch's look, 1: this one's
};

Place PlaceAt(float x)
{
    const int epoch = std::clamp(static_cast<int>(x) / kDistrictWidth, 0, kDistricts - 1);
    const float into = x - static_cast<float>(epoch * kDistrictWidth);
    const float blend = epoch == 0 ? 1.0f : std::clamp(into / kBlend, 0.0f, 1.0f);
    return {epoch, blend};
}

Color Blend(const Place& place, Color Look::*which)
{
    const Color now = EpochLook(place.epoch).*which;
    if (place.blend >= 1.0f)
        return now;
    return tex::Mix(EpochLook(place.epoch - 1).*which, now, place.blend);
}

// Noise in [0, 1].
float Unit(int x, int y, std::uint32_t seed)
{
    return 0.5f * (tex::Noise(x, y, seed) + 1.0f);
}

// The far buildings of an epoch: a row of blocks 40 to 90 pixels wide, the height of each from the noise.
struct Block
{
    float left;
    float right;
    float height;
};

const std::vector<Block>& Skyline(int epoch)
{
    static std::vector<Block> rows[kDistricts];
    std::vector<Block>& blocks = rows[epoch];
    if (!blocks.empty())
        return blocks;
    const Look look = EpochLook(epoch);
    float x = static_cast<float>(epoch * kDistrictWidth) + 10.0f;
    const float end =
        static_cast<float>((epoch + 1) * kDistrictWidth + (epoch == kDistricts - 1 ? kPlazaWidth : 0));
    int i = 0;
    while (x < end)
    {
        const float w = 40.0f + 50.0f * Unit(i, epoch, 7u);
        const float h = look.min_height + (look.max_height - look.min_height) * Unit(i, epoch, 13u);
        blocks.push_back({x, x + w, h});
        x += w + 4.0f + 18.0f * Unit(i, epoch, 29u);
        ++i;
    }
    return blocks;
}

// The top of the skyline at x and whether the point faces the light; a negative top: no building.
float SkylineTop(int epoch, float x, bool& lit)
{
    const int roof = EpochLook(epoch).roof;
    for (const Block& b : Skyline(epoch))
    {
        if (x < b.left || x >= b.right)
            continue;
        const float w = b.right - b.left;
        const float u = (x - b.left) / w;
        float top = kGroundTop - b.height;
        lit = u < 0.5f;
        switch (roof)
        {
        case 0: // round-shouldered thatch
            top -= 18.0f * std::sqrt(std::max(0.0f, 1.0f - (2.0f * u - 1.0f) * (2.0f * u - 1.0f)));
            break;
        case 2: // a steep gable, every third house a spire
            top -= (b.height > 70.0f ? 60.0f : 26.0f) *
                   (1.0f - std::fabs(2.0f * u - 1.0f) * (b.height > 70.0f ? 1.6f : 1.0f));
            break;
        case 3: // a low pitch and a chimney on the right
            top -= 12.0f * (1.0f - std::fabs(2.0f * u - 1.0f));
            if (u > 0.7f && u < 0.82f)
                top -= 22.0f;
            break;
        case 4: // towers with a lit edge
            lit = u < 0.25f;
            break;
        case 5: // domes
            top -= 0.5f * w * std::sqrt(std::max(0.0f, 1.0f - (2.0f * u - 1.0f) * (2.0f * u - 1.0f)));
            break;
        default:
            break;
        }
        return std::min(top, kGroundTop);
    }
    return -1.0f;
}

// The street at a point: sky, far skyline, then the ground with its path.
Color StreetAt(float x, float y)
{
    const Place place = PlaceAt(x);
    if (y >= kGroundTop)
    {
        const float depth = (y - kGroundTop) / (static_cast<float>(kHeight) - kGroundTop);
        Color ground = tex::Mix(Blend(place, &Look::ground), Blend(place, &Look::ground_dark), depth);
        // A light speck here and there, so the ground is not flat paint.
        ground = tex::Mix(ground, tex::Scaled(ground, 1.15f),
                          Unit(static_cast<int>(x) / 3, static_cast<int>(y) / 3, 71u) * 0.5f);
        // The road the constructions face, below them.
        if (y > 500.0f && y < 540.0f)
        {
            const float edge = std::min(y - 500.0f, 540.0f - y) / 3.0f;
            ground = tex::Mix(ground, Blend(place, &Look::path), std::clamp(edge, 0.0f, 1.0f) * 0.85f);
        }
        return ground;
    }
    const float t = std::clamp(y / kGroundTop, 0.0f, 1.0f);
    Color sky = tex::Mix(Blend(place, &Look::sky_top), Blend(place, &Look::sky_horizon), std::pow(t, 1.4f));
    const Look look = EpochLook(place.epoch);
    if (look.glow > 0.0f)
        sky = tex::Mix(sky, tex::Rgb(0xFF, 0xF8, 0xE8), look.glow * place.blend * std::pow(t, 4.0f));
    bool lit = false;
    const float top = SkylineTop(place.epoch, x, lit);
    if (top >= 0.0f && y >= top)
    {
        Color wall = lit ? look.skyline_lit : look.skyline;
        // Far away: the buildings take on the colour of the sky near the horizon.
        wall = tex::Mix(wall, Blend(place, &Look::sky_horizon), 0.35f);
        // Small windows in the taller epochs.
        if (look.roof >= 3 && std::fmod(x, 10.0f) < 4.0f && std::fmod(y, 14.0f) < 6.0f && y > top + 10.0f)
            wall = tex::Mix(wall, look.roof == 5 ? tex::Rgb(0x9C, 0xF0, 0xFF) : tex::Rgb(0xF2, 0xD8, 0x8A),
                            0.5f);
        return tex::Mix(sky, wall, place.blend);
    }
    return sky;
}

tex::Canvas PaintSlice(int street_x, int width)
{
    tex::Canvas canvas(width, kHeight);
    canvas.Paint(0, 0, width, kHeight,
                 [street_x](float x, float y) { return StreetAt(static_cast<float>(street_x) + x, y); });
    return canvas;
}

// A round button of the interface's skin with an arrow pointing left or right.
void PaintArrow(tex::Canvas& canvas, int x0, bool right)
{
    canvas.Paint(x0, 0, 64, 64,
                 [right](float x, float y)
                 {
                     const float r = std::hypot(x - 32.0f, y - 32.0f);
                     if (r > 30.0f)
                         return tex::WithAlpha(tex::Rgb(0, 0, 0), 0.0f);
                     if (r > 28.5f)
                         return tex::Rgb(0x20, 0x16, 0x0A);
                     if (r > 25.0f)
                         return tex::Mix(tex::Rgb(0xF6, 0xE2, 0xA4), tex::Rgb(0xD4, 0xAA, 0x55),
                                         std::clamp((x + y) / 64.0f, 0.0f, 1.0f));
                     Color face = tex::Mix(tex::Rgb(0x34, 0x56, 0x8C), tex::Rgb(0x1A, 0x2E, 0x52), y / 64.0f);
                     if (y < 30.0f)
                         face = tex::Mix(face, tex::Rgb(0x6E, 0x9A, 0xE0), 0.25f * (1.0f - y / 30.0f));
                     // The arrow: a triangle pointing out of the screen's edge.
                     const float ax = right ? x - 32.0f : 32.0f - x;
                     const float ay = std::fabs(y - 32.0f);
                     if (ax > -12.0f && ax < 14.0f && ay < (14.0f - ax) * 0.8f)
                         return tex::Rgb(0xF6, 0xE2, 0xA4);
                     return face;
                 });
}

bool Save(const tex::Canvas& canvas, const std::string& path)
{
    return tex::WriteCanvasPng(canvas, path, "citybggen");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: citybggen OUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (int district = 0; district < kDistricts; ++district)
        ok = Save(PaintSlice(district * kDistrictWidth, kDistrictWidth),
                  dir + "/District" + std::to_string(district + 1) + ".png") &&
             ok;
    ok = Save(PaintSlice(kDistricts * kDistrictWidth, kPlazaWidth), dir + "/Plaza.png") && ok;

    tex::Canvas arrows(128, 64);
    PaintArrow(arrows, 0, false);
    PaintArrow(arrows, 64, true);
    ok = Save(arrows, dir + "/Arrows.png") && ok;
    return ok ? 0 : 1;
}
