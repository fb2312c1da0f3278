#include "Engine/engine_labeldesc.h"

#include <vector>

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
    align = a == "RIGHT" ? laRight : (a == "CENTER" ? laCenter : laLeft);
    if (text.size() >= kMaxText)
    {
        GetLog().Warning("Warning: Label '%s' is too long! Truncating to %u symbols...", alias.c_str(),
                         static_cast<unsigned>(kMaxText));
        text.resize(kMaxText);
    }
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
