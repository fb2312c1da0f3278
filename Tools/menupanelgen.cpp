// Paints the main menu's pictures into one texture, in the house skin (navy glass in gold rims, light from
// the top left):
//   (0, 0)     the game's title, 256 x 64: gold block letters with a dark edge on a navy banner;
//   (0, 64)    the silver medal, 64 x 64: a silver disc with a star on a blue ribbon;
//   (64, 64)   the gold medal, 64 x 64: the same in gold on a red ribbon;
//   (128, 64)  the title icon, 32 x 32: a small gold crown on a navy medallion.
//
//   menupanelgen OUT_PNG
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "tex/tex_canvas.h"

namespace
{

using tex::Color;
using tex::Shape;

const Color kClear{0, 0, 0, 0};
const Color kNavyTop = tex::Rgb(0x34, 0x56, 0x8C);
const Color kNavyBottom = tex::Rgb(0x1A, 0x2E, 0x52);
const Color kGold = tex::Rgb(0xD4, 0xAA, 0x55);
const Color kGoldDark = tex::Rgb(0x20, 0x16, 0x0A);
const Color kGoldLight = tex::Rgb(0xF6, 0xE2, 0xA4);

// The letters of the title on a 5 x 7 grid, one row of five bits per line, the top row first.
const char* Glyph(char c)
{
    switch (c)
    {
    case 'K':
        return "10001100101010011000101001001010001";
    case 'E':
        return "11111100001000011110100001000011111";
    case 'L':
        return "10000100001000010000100001000011111";
    case 'M':
        return "10001110111010110001100011000110001";
    case 'I':
        return "11111001000010000100001000010011111";
    case 'R':
        return "11110100011000111110101001001010001";
    case 'A':
        return "01110100011000111111100011000110001";
    default: // N
        return "10001110011010110011100011000110001";
    }
}

// The title's letters as one shape inside its 256 x 64 picture.
Shape TitleLetters()
{
    const std::string title = "KELMIRANE";
    const float cell = 4.0f;
    const float advance = 6.0f * cell;
    const float left = (256.0f - (static_cast<float>(title.size()) * advance - cell)) / 2.0f;
    const float top = (64.0f - 7.0f * cell) / 2.0f;
    return [=](float x, float y)
    {
        const float gx = (x - left) / advance;
        if (gx < 0.0f || gx >= static_cast<float>(title.size()))
            return false;
        const int letter = static_cast<int>(gx);
        const int col = static_cast<int>((x - left - static_cast<float>(letter) * advance) / cell);
        const int row = static_cast<int>(std::floor((y - top) / cell));
        if (col < 0 || col > 4 || row < 0 || row > 6)
            return false;
        return Glyph(title[static_cast<std::size_t>(letter)])[row * 5 + col] == '1';
    };
}

Color Navy(float y, float height)
{
    return tex::Mix(kNavyTop, kNavyBottom, std::clamp(y / height, 0.0f, 1.0f));
}

// A five-pointed star of the given outer radius round a centre.
Shape Star(float cx, float cy, float r)
{
    std::vector<float> xy;
    for (int i = 0; i < 10; ++i)
    {
        const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
        const float radius = i % 2 == 0 ? r : r * 0.45f;
        xy.push_back(cx + radius * std::cos(a));
        xy.push_back(cy + radius * std::sin(a));
    }
    return tex::Polygon(xy);
}

// A medal: a ribbon at the top, a disc with a rim and a star, lit from the top left.
Color Medal(float x, float y, const Color& light, const Color& dark, const Color& ribbon)
{
    const float d = std::hypot(x - 32.0f, y - 38.0f);
    if (d < 23.0f)
    {
        const Color face = tex::Mix(light, dark, std::clamp((x + y - 30.0f) / 70.0f, 0.0f, 1.0f));
        if (d > 21.8f)
            return kGoldDark;
        if (d > 19.0f)
            return tex::Mix(face, light, 0.5f);
        static const Shape star = Star(32.0f, 38.0f, 13.0f);
        if (star(x, y))
            return tex::Mix(light, tex::Rgb(255, 255, 255), 0.4f);
        return face;
    }
    const bool left = tex::Polygon({14, 2, 26, 2, 34, 20, 24, 22})(x, y);
    const bool right = tex::Polygon({38, 2, 50, 2, 40, 22, 30, 20})(x, y);
    if (left || right)
        return tex::Mix(ribbon, kNavyBottom, y / 60.0f);
    return kClear;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: menupanelgen OUT_PNG\n";
        return 2;
    }
    tex::Canvas canvas(256, 128);
    const Shape letters = TitleLetters();
    const Shape edge = tex::Grown(letters, 1.5f);
    canvas.Paint(0, 0, 256, 64,
                 [&](float x, float y)
                 {
                     if (letters(x, y))
                         return tex::Mix(kGoldLight, kGold, std::clamp(y / 50.0f, 0.0f, 1.0f));
                     if (edge(x, y))
                         return kGoldDark;
                     if (letters(x - 2.0f, y - 2.0f))
                         return tex::WithAlpha(kGoldDark, 0.6f);
                     const float inset = std::min({x, y, 255.0f - x, 63.0f - y});
                     if (inset < 1.0f)
                         return kGoldDark;
                     if (inset < 3.0f)
                         return kGold;
                     return tex::WithAlpha(Navy(y, 64.0f), 0.85f);
                 });
    canvas.Paint(0, 64, 64, 64,
                 [](float x, float y) {
                     return Medal(x, y, tex::Rgb(0xF0, 0xF2, 0xF6), tex::Rgb(0x80, 0x88, 0x98),
                                  tex::Rgb(0x40, 0x70, 0xD0));
                 });
    canvas.Paint(64, 64, 64, 64,
                 [](float x, float y)
                 { return Medal(x, y, kGoldLight, tex::Rgb(0xA0, 0x70, 0x20), tex::Rgb(0xD0, 0x38, 0x30)); });
    const Shape crown = tex::Polygon({8, 22, 8, 11, 12, 16, 16, 8, 20, 16, 24, 11, 24, 22});
    canvas.Paint(128, 64, 32, 32,
                 [&](float x, float y)
                 {
                     const float d = std::hypot(x - 16.0f, y - 16.0f) - 15.0f;
                     if (d > 0.0f)
                         return kClear;
                     if (d > -1.5f)
                         return kGold;
                     if (crown(x, y))
                         return tex::Mix(kGoldLight, kGold, y / 24.0f);
                     return Navy(y, 32.0f);
                 });
    if (!tex::WritePng(argv[1], canvas.Width(), canvas.Height(), canvas.ToArgb()))
    {
        std::cerr << "menupanelgen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
