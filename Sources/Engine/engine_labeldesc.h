#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Engine/engine_types.h"

class CXMLNode;

enum ELabelAlign
{
    laLeft = 0,
    laRight = 1,
    laCenter = 2
};

// How a text label looks: its text (a format with up to two parameters), font, alignment and style. Read
// from the labels file of the selected language; the style block (height to shadow offset) is copied as a
// unit.
struct LabelDesc
{
    static constexpr std::size_t kMaxText = 512;

    std::string alias;
    std::string text;
    int font_id = 0;
    ELabelAlign align = laLeft;
    int param_count = 0;
    // The style block.
    float height = 12.0f;
    int spacing = 3;
    std::uint32_t color = 0xFFFFFFFF;
    bool shadow = false;
    std::uint32_t shadow_color = 0xFFFFFFFF;
    float shadow_offset_x = 1.0f;
    float shadow_offset_y = 1.0f;

    void CopyStyle(const LabelDesc& from);
    bool SameStyle(const LabelDesc& other) const;

    // Reads one "label" element of a labels file.
    void Load(const CXMLNode& node);
};

// Counts the parameters a label text asks for: each percent sign counts one, a percent sign right after
// another takes one away ("%%" is a literal percent sign).
int CountLabelParams(const std::string& text);

// A bitmap font: one texture and the rectangle of each of the 256 byte values in it. A glyph with top and
// bottom 0 is undefined.
struct FontDesc
{
    std::string texture;
    std::array<FloatRect, 256> glyphs{};

    const FloatRect& GetGlyph(unsigned code) const { return glyphs[code & 0xFF]; }
    // Reads one "Font" element of a fonts file.
    void Load(const CXMLNode& node);
};
