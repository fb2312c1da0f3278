// Paints the pictures of the scrolling level backgrounds into OUT_DIR, light from the top left:
//   SkyDawn.png, SkyDay.png, SkyDusk.png   800 x 600: the sky of each background, one screen, drawn unscaled
//                so the software renderers copy it straight;
//   Hills.png    800 x 380: two strips of rolling hills, each repeating seamlessly from its right edge to
//                its left one so a drifting strip and its twin meet without a seam: far hills (0, 0, 800,
//                200) in hazy violet, near hills (0, 200, 800, 380) in meadow green;
//   Clouds.png   256 x 128: a large cloud (0, 0, 192, 80) and a small one (0, 80, 128, 128);
//   Lights.png   128 x 64: a soft glow (0, 0, 64, 64) and a four-pointed star (64, 0, 128, 64).
//
//   bggen OUT_DIR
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

const Color kClear{0, 0, 0, 0};
const float kPi = 3.14159265f;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

bool Save(const tex::Canvas& canvas, const std::string& path)
{
    return tex::WriteCanvasPng(canvas, path, "bggen");
}

// A sky from its zenith through its middle to its horizon.
tex::Canvas PaintSky(const Color& top, const Color& middle, const Color& horizon)
{
    tex::Canvas canvas(kScreenWidth, kScreenHeight);
    canvas.Paint(0, 0, kScreenWidth, kScreenHeight,
                 [&](float, float y)
                 {
                     const float t = y / static_cast<float>(kScreenHeight);
                     return t < 0.55f ? tex::Mix(top, middle, t / 0.55f)
                                      : tex::Mix(middle, horizon, (t - 0.55f) / 0.45f);
                 });
    return canvas;
}

// The hills are shaped on a strip 512 wide and 128 high, then painted at the size they are shown.
constexpr float kShapeWidth = 512.0f;
constexpr float kShapeHeight = 128.0f;

// The crest of a strip of hills: whole waves over the strip's width, so its two ends meet.
float Crest(float x, float base, const float (&amplitude)[3], const int (&waves)[3], float phase)
{
    float y = base;
    for (int i = 0; i < 3; ++i)
        y += amplitude[i] *
             std::sin(2.0f * kPi * static_cast<float>(waves[i]) * x / kShapeWidth + phase * (i + 1));
    return y;
}

void PaintHills(tex::Canvas& canvas, int top, int height, const Color& lit, const Color& shade,
                const Color& rim, float base, const float (&amplitude)[3], const int (&waves)[3], float phase)
{
    const float sx = kShapeWidth / static_cast<float>(kScreenWidth);
    const float sy = kShapeHeight / static_cast<float>(height);
    canvas.Paint(0, top, kScreenWidth, height,
                 [&](float px, float py)
                 {
                     const float x = px * sx;
                     const float y = py * sy;
                     const float crest = Crest(x, base, amplitude, waves, phase);
                     if (y < crest)
                         return kClear;
                     // Slopes facing the top left catch the light.
                     const float slope = Crest(x + 1.0f, base, amplitude, waves, phase) - crest;
                     const float light = std::clamp(0.5f + slope * 0.8f, 0.0f, 1.0f);
                     Color c = tex::Mix(shade, lit, light);
                     c = tex::Mix(c, shade, std::clamp((y - crest) / 90.0f, 0.0f, 1.0f) * 0.6f);
                     if (y - crest < 2.0f)
                         c = tex::Mix(rim, c, (y - crest) / 2.0f);
                     return c;
                 });
}

// A cloud of round puffs in a w x h box: white on top, a cool grey underneath.
void PaintCloud(tex::Canvas& canvas, int x0, int y0, int w, int h, const std::vector<float>& puffs)
{
    canvas.Paint(x0, y0, w, h,
                 [&](float x, float y)
                 {
                     float inside = 1e9f;
                     for (std::size_t i = 0; i + 2 < puffs.size(); i += 3)
                         inside = std::min(inside, std::hypot(x - puffs[i], y - puffs[i + 1]) - puffs[i + 2]);
                     if (inside > 0.0f)
                         return kClear;
                     const float t = std::clamp(y / static_cast<float>(h), 0.0f, 1.0f);
                     Color c = tex::Mix(tex::Rgb(0xFF, 0xFF, 0xFF), tex::Rgb(0xB8, 0xC4, 0xDA), t * t);
                     // Soft edges so the cloud melts into the sky.
                     return tex::WithAlpha(c, std::clamp(-inside / 4.0f, 0.0f, 1.0f) * 0.92f);
                 });
}

tex::Canvas PaintLights()
{
    tex::Canvas canvas(128, 64);
    canvas.Paint(0, 0, 64, 64,
                 [](float x, float y)
                 {
                     const float r = std::hypot(x - 32.0f, y - 32.0f) / 32.0f;
                     const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                     return tex::WithAlpha(tex::Rgb(0xFF, 0xF4, 0xD0), a * a);
                 });
    canvas.Paint(64, 0, 64, 64,
                 [](float x, float y)
                 {
                     const float dx = std::fabs(x - 32.0f);
                     const float dy = std::fabs(y - 32.0f);
                     const float r = std::hypot(dx, dy);
                     // Two thin crossed rays over a small round core.
                     const float ray =
                         std::max(std::clamp(1.0f - dy / 2.5f, 0.0f, 1.0f) * (1.0f - dx / 30.0f),
                                  std::clamp(1.0f - dx / 2.5f, 0.0f, 1.0f) * (1.0f - dy / 30.0f));
                     const float core = std::clamp(1.0f - r / 9.0f, 0.0f, 1.0f);
                     const float a = std::clamp(std::max(ray, core), 0.0f, 1.0f);
                     return tex::WithAlpha(tex::Rgb(0xFF, 0xFF, 0xF0), a);
                 });
    return canvas;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: bggen OUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];

    bool ok =
        Save(PaintSky(tex::Rgb(0x3A, 0x4E, 0x8C), tex::Rgb(0xC8, 0x9C, 0xB4), tex::Rgb(0xFA, 0xD0, 0x9A)),
             dir + "/SkyDawn.png");
    ok = Save(PaintSky(tex::Rgb(0x2E, 0x6C, 0xC8), tex::Rgb(0x6E, 0xA8, 0xE4), tex::Rgb(0xCC, 0xE6, 0xF6)),
              dir + "/SkyDay.png") &&
         ok;
    ok = Save(PaintSky(tex::Rgb(0x08, 0x0C, 0x24), tex::Rgb(0x1A, 0x2E, 0x52), tex::Rgb(0x6A, 0x4A, 0x78)),
              dir + "/SkyDusk.png") &&
         ok;

    tex::Canvas hills(kScreenWidth, 380);
    const float farAmplitude[3] = {14.0f, 8.0f, 4.0f};
    const int farWaves[3] = {2, 3, 7};
    PaintHills(hills, 0, 200, tex::Rgb(0x9A, 0x8C, 0xC0), tex::Rgb(0x5C, 0x52, 0x86),
               tex::Rgb(0xC8, 0xBC, 0xE4), 60.0f, farAmplitude, farWaves, 0.3f);
    const float nearAmplitude[3] = {18.0f, 9.0f, 3.0f};
    const int nearWaves[3] = {1, 3, 8};
    PaintHills(hills, 200, 180, tex::Rgb(0x7C, 0xC0, 0x5C), tex::Rgb(0x2E, 0x6A, 0x30),
               tex::Rgb(0xC4, 0xE8, 0x8C), 50.0f, nearAmplitude, nearWaves, 1.1f);
    ok = Save(hills, dir + "/Hills.png") && ok;

    tex::Canvas clouds(256, 128);
    PaintCloud(clouds, 0, 0, 192, 80, {40, 52, 24, 78, 38, 32, 120, 42, 28, 156, 54, 22, 96, 58, 20});
    PaintCloud(clouds, 0, 80, 128, 48, {30, 32, 14, 58, 24, 18, 88, 30, 14, 60, 36, 10});
    ok = Save(clouds, dir + "/Clouds.png") && ok;

    ok = Save(PaintLights(), dir + "/Lights.png") && ok;
    return ok ? 0 : 1;
}
