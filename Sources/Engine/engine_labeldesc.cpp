/*
 * Reads label and font definitions from XML elements, and copies or compares the style block of a
 * label. LabelDesc::Load reads the alias, text, font, alignment and style attributes, cuts the
 * text and caps the parameter count that CountLabelParams gives it. FontDesc::Load builds the
 * 256-entry glyph table line by line: each letter ends where the next one begins, and the last
 * ends at its line's right edge. It then gives every undefined glyph the font's unknown-letter
 * glyph.
 */
#include "Engine/engine_labeldesc.h"

#include <vector>

#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

void LabelDesc::CopyStyle(const LabelDesc& from)
{
    height = from.height;
    spacing = from.spacing;
    color = from.color;
    shadow = from.shadow;
    shadow_color = from.shadow_color;
    shadow_offset_x = from.shadow_offset_x;
    shadow_offset_y = from.shadow_offset_y;
}

bool LabelDesc::SameStyle(const LabelDesc& o) const
{
    return height == o.height && spacing == o.spacing && color == o.color && shadow == o.shadow &&
           shadow_color == o.shadow_color && shadow_offset_x == o.shadow_offset_x &&
           shadow_offset_y == o.shadow_offset_y;
}

int CountLabelParams(const std::string& text)
{
    int count = 0;
    // Starting from a space lets a leading percent sign count. For example, "%d%%" counts +1, then
    // +1, then -1, which gives 1.
    char previous = ' ';
    for (char c : text)
    {
        if (c == '%')
            count += previous == '%' ? -1 : 1;
        previous = c;
    }
    return count;
}

void LabelDesc::Load(const CXMLNode& node)
{
    alias = node.GetAttribute("alias", "");
    text = node.GetText();
    font_id = node.GetAttributeInt("font_id", 0);
    std::string a = node.GetAttribute("align", "");
    // Any other value, an empty one included, aligns left.
    align = a == "RIGHT" ? laRight : (a == "CENTER" ? laCenter : laLeft);
    if (text.size() >= kMaxText)
    {
        GetLog().Warning("Warning: Label '%s' is too long! Truncating to %u symbols...", alias.c_str(),
                         static_cast<unsigned>(kMaxText));
        text.resize(kMaxText);
    }
    // Counted after the cut, so a percent sign beyond 512 characters asks for no parameter.
    param_count = CountLabelParams(text);
    if (param_count > 2)
    {
        GetLog().Warning("Warning: Label '%s' has %d params! Can be 0, 1 or 2 only. Extra params ignored.",
                         alias.c_str(), param_count);
        param_count = 2;
    }
    height = node.GetAttributeFloat("height", 0.0f);
    color = HexToColor(node.GetAttribute("color", "FFFFFFFF"));
    spacing = node.GetAttributeInt("spacing", 0);
    shadow = node.GetAttributeBool("shadow", false);
    shadow_color = HexToColor(node.GetAttribute("shadow_color", "645B5B5B"));
    std::vector<int> offset;
    ParseIntList(&offset, node.GetAttribute("shadow_offset", "1 1"), " ,");
    // A missing second number repeats the first; none at all keeps the usual one pixel.
    shadow_offset_x = offset.empty() ? 1.0f : static_cast<float>(offset[0]);
    shadow_offset_y = offset.size() < 2 ? shadow_offset_x : static_cast<float>(offset[1]);
}

namespace
{
// Marks an absent integer attribute; it lies outside the accepted codes 1 to 255.
const int kAbsent = -999;
} // namespace

void FontDesc::Load(const CXMLNode& node)
{
    std::string name = node.GetAttribute("texture", "");
    if (name.empty())
    {
        GetLog().Error("Error: load font: font texture not defined.");
        return;
    }
    NormalizePath(name);
    texture = name;
    // Cleared so that every code this font leaves out has top and bottom 0, which the
    // unknown-letter pass below looks for.
    glyphs.fill(FloatRect());

    CXMLNodeList lines = node.SelectNodes("Line");
    for (int l = 0; l < lines.GetCount(); ++l)
    {
        CXMLNode line = lines[l];
        float top = static_cast<float>(line.GetAttributeInt("y_top", 0));
        float bottom = static_cast<float>(line.GetAttributeInt("y_bottom", 0));
        float right = static_cast<float>(line.GetAttributeInt("x_right", 0));
        // The last glyph stored on this line, kept so that the next letter can close its right
        // edge.
        FloatRect* previous = nullptr;
        CXMLNodeList letters = line.SelectNodes("Letter");
        for (int i = 0; i < letters.GetCount(); ++i)
        {
            CXMLNode letter = letters[i];
            int code = letter.GetAttributeInt("ascii", kAbsent);
            if (code == kAbsent)
            {
                std::string c = letter.GetAttribute("char", " ");
                // A missing "char" gives a space (code 32). An empty one gives 0 and is rejected.
                // The signed char cast turns bytes above 127 negative, so they are rejected too.
                code = c.empty() ? 0 : static_cast<signed char>(c[0]);
            }
            float x = static_cast<float>(letter.GetAttributeInt("pos_x", 0));
            // A letter reaches up to the texel before the next one.
            if (previous)
                previous->right = x - 1;
            if (code >= 1 && code <= 255)
            {
                // Each glyph starts with zero width. With letters at pos_x 10 and 18, the first
                // one spans 10 to 17.
                glyphs[static_cast<size_t>(code)] = FloatRect(x, top, x, bottom);
                previous = &glyphs[static_cast<size_t>(code)];
            }
            else
            {
                GetLog().Error("Error: letter with code %d out of code range. Ignored.", code);
                // Cleared so that the next letter does not close a glyph that was never stored.
                previous = nullptr;
            }
        }
        if (previous)
            previous->right = right;
    }

    int unknown = node.GetAttributeInt("unknown_letter", kAbsent);
    if (unknown >= 1 && unknown <= 255)
    {
        // Copied by value. Every glyph with top and bottom 0 then gets these rectangles, and code
        // 0 gets them as well.
        FloatRect stand_in = glyphs[static_cast<size_t>(unknown)];
        for (FloatRect& g : glyphs)
            if (g.top == 0 && g.bottom == 0)
                g = stand_in;
    }
    else
        GetLog().Warning("Warning: load font: unknown symbol not defined.");
}
