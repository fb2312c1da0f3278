/*
 * Reads the named cursors from the mouse settings file, keeps one of them current and decides
 * whether the desktop pointer or a drawn sprite shows it. Select, MoveTo, SetShown and SetSoftware
 * each change their state and then call ApplySystemCursor, so the desktop pointer follows the
 * latest flags. Draw paints the sprite only in the cases where ApplySystemCursor hid the pointer
 * inside the window. The sprite always sits at the pointer position plus the current cursor's
 * offset.
 */
#include "Engine/engine_cursor.h"

#include "Engine/engine_log.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_window.h"

namespace
{

struct NamedCursor
{
    const char* name;
    int id;
    plat::SystemCursor cursor;
};

// SystemCursorId and ToSystemCursor both search this table, so a name missing here gives id 0 and
// an id missing here gives None.
const NamedCursor kSystemCursors[] = {
    {"IDC_ARROW", 32512, plat::SystemCursor::Arrow}, {"IDC_CROSS", 32515, plat::SystemCursor::Cross},
    {"IDC_HAND", 32649, plat::SystemCursor::Hand},   {"IDC_NO", 32648, plat::SystemCursor::No},
    {"IDC_HELP", 32651, plat::SystemCursor::Help},   {"IDC_SIZEALL", 32646, plat::SystemCursor::SizeAll},
    {"IDC_WAIT", 32514, plat::SystemCursor::Wait},
};

plat::SystemCursor ToSystemCursor(int id)
{
    for (const NamedCursor& c : kSystemCursors)
        if (c.id == id)
            return c.cursor;
    return plat::SystemCursor::None;
}

} // namespace

// Matching is exact and case-sensitive: "idc_arrow" gives 0, which turns the cursor into a
// picture-only one.
int CCursor::SystemCursorId(const std::string& name)
{
    for (const NamedCursor& c : kSystemCursors)
        if (name == c.name)
            return c.id;
    return 0;
}

CCursor::CCursor() : _sprite(std::make_unique<CSprite>())
{
    GetLog();
    CXMLFile file("Settings\\Mouse.xml");
    CXMLNodeList nodes = file.SelectNodes("//Mouse/Cursor");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        CXMLNode node = nodes[i];
        std::string name = node.GetAttribute("name", "");
        // The error counts cursors from 1 in file order, including the ones that were skipped.
        if (name.empty())
        {
            GetLog().Error("Error: fail to load cursor #%d: empty name.", i + 1);
            continue;
        }
        CursorDesc desc;
        desc.system_id = SystemCursorId(node.GetAttribute("hardware", ""));
        desc.offset_x = node.GetAttributeInt("offset_x", 0);
        desc.offset_y = node.GetAttributeInt("offset_y", 0);
        LoadGraphicsDesc(node, desc.graphics);
        _cursors[name] = desc; // a later cursor of the same name replaces the earlier
    }
    // Throws when no entry had a name; past this line the map holds at least one cursor.
    VERIFY_THROW(!_cursors.empty());
    // Falls back to the alphabetically first name, since std::map keeps its keys sorted.
    if (!Select("default"))
        Select(_cursors.begin()->first);
}

CCursor::~CCursor()
{
    GetLog();
}

bool CCursor::Select(const std::string& name)
{
    // The first Select always gets past this check, because _name starts empty and empty names are
    // never stored.
    if (name == _name)
        return true;
    auto it = _cursors.find(name);
    if (it == _cursors.end())
    {
        GetLog().Warning("Warning: cursor '%s' not found!", name.c_str());
        return false;
    }
    const CursorDesc& desc = it->second;
    _offsetX = desc.offset_x;
    _offsetY = desc.offset_y;
    // A desktop pointer has no picture of its own: nothing to load, and nothing of the last one to show.
    if (desc.graphics.texture.empty())
    {
        _sprite->SetVisible(false);
    }
    else
    {
        // The new offsets apply at once: for a pointer at (100, 50) and an offset of (-8, -8), the
        // sprite goes to (92, 42).
        _sprite->Set(static_cast<float>(_x + _offsetX), static_cast<float>(_y + _offsetY), desc.graphics,
                     false);
        _sprite->SetVisible(true);
    }
    // These are set before ApplySystemCursor, which reads the new id.
    _systemId = desc.system_id;
    _name = name;
    ApplySystemCursor();
    return true;
}

void CCursor::MoveTo(int x, int y, bool inside)
{
    if (x != _x || y != _y)
    {
        _x = x;
        _y = y;
        _sprite->SetPos(static_cast<float>(x + _offsetX), static_cast<float>(y + _offsetY));
    }
    // Crossing the window's edge can swap between the sprite and the desktop pointer, so only that
    // change reapplies the pointer.
    if (inside != _inside)
    {
        _inside = inside;
        ApplySystemCursor();
    }
}

void CCursor::SetShown(bool shown)
{
    _shown = shown;
    ApplySystemCursor();
}

void CCursor::SetSoftware(bool software)
{
    _software = software;
    ApplySystemCursor();
}

void CCursor::ApplySystemCursor() const
{
    // Outside the window the desktop pointer always wins. Inside, it wins only for a hardware
    // cursor with software mode off; an unmapped id then falls back to the arrow only when
    // outside.
    bool system = (!_software && _systemId != 0) || !_inside;
    if (!_shown || !system)
        plat::SetSystemCursor(plat::SystemCursor::None);
    else
        plat::SetSystemCursor(_systemId != 0 ? ToSystemCursor(_systemId) : plat::SystemCursor::Arrow);
}

bool CCursor::IsDrawn() const
{
    // Inside the window and shown, this is exactly the opposite of the `system` test in
    // ApplySystemCursor, so either the sprite or the desktop pointer appears, never both.
    return !_name.empty() && _shown && _inside && UsesSprite();
}

void CCursor::Draw()
{
    if (!IsDrawn())
        return;
    _sprite->Draw(); // its batch advances the animation
}
