// Makes the game's bitmap fonts from DejaVu: one texture holding every font, and the fonts file that
// describes each font's rows of letters. Every byte value of Windows-1252 that the face can draw gets a
// glyph; '?' stands in for the rest.
//
//   fontgen FONT_DIR OUT_TEXTURE OUT_XML TEXTURE_NAME
//
// The same inputs always give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include "Platform/plat_system.h"

#include "Platform/plat_input.h"

namespace
{

struct FontSpec
{
    const char* file;
    float pixels; // line height the face is scaled to
    const char* purpose;
};

// Font ids are positions in this table; the label files refer to them.
const FontSpec kFonts[] = {
    {"DejaVuSans.ttf", 15.0f, "body text"},     {"DejaVuSans-Bold.ttf", 17.0f, "buttons and captions"},
    {"DejaVuSans-Bold.ttf", 26.0f, "headings"}, {"DejaVuSans-Bold.ttf", 40.0f, "titles and big figures"},
    {"DejaVuSans.ttf", 12.0f, "small print"},
};

const int kAtlasWidth = 1024;
const int kPad = 1; // empty texels around every glyph so filtering never bleeds

struct Letter
{
    int code;
    int posX;
};

struct Line
{
    int yTop;
    int yBottom;
    int xRight;
    std::vector<Letter> letters;
};

struct Font
{
    std::vector<Line> lines;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: fontgen FONT_DIR OUT_TEXTURE OUT_XML TEXTURE_NAME\n";
        return 2;
    }
    const std::string fontDir = argv[1];
    std::vector<unsigned char> atlas(static_cast<size_t>(kAtlasWidth) * 2048, 0);
    std::vector<Font> fonts;
    int y = 0;

    for (const FontSpec& spec : kFonts)
    {
        std::vector<char> ttf;
        if (!plat::ReadWholeFile(fontDir + "/" + spec.file, ttf))
        {
            std::cerr << "fontgen: cannot read " << fontDir << "/" << spec.file << "\n";
            return 1;
        }
        stbtt_fontinfo face;
        if (!stbtt_InitFont(
                &face, reinterpret_cast<const unsigned char*>(ttf.data()),
                stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(ttf.data()), 0)))
        {
            std::cerr << "fontgen: not a font: " << spec.file << "\n";
            return 1;
        }
        float scale = stbtt_ScaleForPixelHeight(&face, spec.pixels);
        int ascent = 0;
        int descent = 0;
        int gap = 0;
        stbtt_GetFontVMetrics(&face, &ascent, &descent, &gap);
        int baseline = static_cast<int>(std::ceil(ascent * scale));
        int height = baseline + static_cast<int>(std::ceil(-descent * scale)) + 2 * kPad;

        Font font;
        Line line{y, y + height - 1, 0, {}};
        int x = 0;
        for (int code = 32; code < 256; ++code)
        {
            unsigned cp = plat::Cp1252CodePoint(static_cast<unsigned char>(code));
            if (cp == 0 || (code != 32 && stbtt_FindGlyphIndex(&face, static_cast<int>(cp)) == 0))
                continue;
            int advance = 0;
            int lsb = 0;
            stbtt_GetCodepointHMetrics(&face, static_cast<int>(cp), &advance, &lsb);
            int x0 = 0;
            int y0 = 0;
            int x1 = 0;
            int y1 = 0;
            stbtt_GetCodepointBitmapBox(&face, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
            // The glyph's cell is its advance, widened when ink reaches past it, so nothing is cut.
            int left = std::min(0, x0);
            int width = std::max(static_cast<int>(std::lround(advance * scale)), x1) - left + 2 * kPad;
            if (x + width > kAtlasWidth)
            {
                line.xRight = x - 1;
                font.lines.push_back(line);
                y += height;
                line = Line{y, y + height - 1, 0, {}};
                x = 0;
            }
            if (y + height > 2048)
            {
                std::cerr << "fontgen: the fonts do not fit the texture\n";
                return 1;
            }
            int gx = x + kPad - left + x0;
            int gy = y + kPad + baseline + y0;
            if (x1 > x0 && y1 > y0)
                stbtt_MakeCodepointBitmap(&face, &atlas[static_cast<size_t>(gy) * kAtlasWidth + gx], x1 - x0,
                                          y1 - y0, kAtlasWidth, scale, scale, static_cast<int>(cp));
            line.letters.push_back({code, x});
            x += width;
        }
        line.xRight = x - 1;
        font.lines.push_back(line);
        y += height;
        fonts.push_back(font);
    }

    int atlasHeight = 64;
    while (atlasHeight < y)
        atlasHeight *= 2;
    // White letters whose alpha is the coverage: labels colour them with their vertex colours.
    std::vector<unsigned char> rgba(static_cast<size_t>(kAtlasWidth) * atlasHeight * 4);
    for (size_t i = 0; i < static_cast<size_t>(kAtlasWidth) * atlasHeight; ++i)
    {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = atlas[i];
    }
    if (!stbi_write_png(argv[2], kAtlasWidth, atlasHeight, 4, rgba.data(), kAtlasWidth * 4))
    {
        std::cerr << "fontgen: cannot write " << argv[2] << "\n";
        return 1;
    }

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Fonts>\n";
    for (size_t f = 0; f < fonts.size(); ++f)
    {
        xml << "  <!-- font " << f << ": " << kFonts[f].purpose << " -->\n";
        xml << "  <Font texture=\"" << argv[4] << "\" unknown_letter=\"63\">\n";
        for (const Line& l : fonts[f].lines)
        {
            xml << "    <Line y_top=\"" << l.yTop << "\" y_bottom=\"" << l.yBottom << "\" x_right=\""
                << l.xRight << "\">\n";
            for (const Letter& letter : l.letters)
                xml << "      <Letter ascii=\"" << letter.code << "\" pos_x=\"" << letter.posX << "\"/>\n";
            xml << "    </Line>\n";
        }
        xml << "  </Font>\n";
    }
    xml << "</Fonts>\n";
    std::ofstream out(argv[3], std::ios::binary);
    out << xml.str();
    if (!out)
    {
        std::cerr << "fontgen: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
