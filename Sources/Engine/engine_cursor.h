#pragma once

#include <map>
#include <memory>
#include <string>

#include "Engine/engine_helpers.h"
#include "Engine/ulk.h"

class CSprite;

// One cursor of "Mouse.xml": a desktop cursor, or a picture the game draws at the pointer.
struct CursorDesc
{
    int offset_x = 0;
    int offset_y = 0;
    int system_id = 0; // 0: none; otherwise a standard cursor id (32512 the arrow, ...)
    GraphicsDesc graphics;
};

// The named cursors and the current one. Inside the window a picture cursor hides the desktop's pointer
// and is drawn last in every frame; outside the window the desktop's pointer always shows. Owned by the
// mouse, built on its first cursor call, lives until the mouse goes.
class CCursor : ulk::noncopyable
{
public:
    // Reads "Settings\Mouse.xml"; a file without a usable cursor throws.
    CCursor();
    ~CCursor();

    bool Select(const std::string& name);
    // The mouse moved to (x, y) or crossed the window's edge.
    void MoveTo(int x, int y, bool inside);
    void SetShown(bool shown);
    void SetSoftware(bool software);
    // Puts the desktop's pointer right for the current cursor and flags.
    void ApplySystemCursor() const;
    void Draw();

    const std::string& GetCurrent() const { return _name; }
    bool UsesSprite() const { return _software || _systemId == 0; }
    bool IsDrawn() const;
    const CSprite& GetSprite() const { return *_sprite; }
    int GetOffsetX() const { return _offsetX; }
    int GetOffsetY() const { return _offsetY; }

    // The standard cursor id of a "hardware" name ("IDC_ARROW", ...); 0 for any other text.
    static int SystemCursorId(const std::string& name);

private:
    std::map<std::string, CursorDesc> _cursors;
    std::unique_ptr<CSprite> _sprite;
    int _offsetX = 0;
    int _offsetY = 0;
    std::string _name;
    int _systemId = 0;
    bool _shown = true;
    bool _inside = true;
    bool _software = true;
    int _x = 0;
    int _y = 0;
};
