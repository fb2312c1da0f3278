#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_kinds.h"

class CXMLNode;

// A value between a minimum and a maximum (type "PROGRESS_BAR"), shown by a progress kind: a framed
// background, an indicator of pictures (a bar cut to length, a row of cells, a row of pictures or one
// picture out of several), a tint by percentage and a picture riding on the indicator's end. The setters
// only mark it; the next draw rebuilds it. A hidden bar draws nothing.
class CMenuProgressBar : public CBaseControl
{
public:
    CMenuProgressBar(IControlHolder* holder, IEventHolder* owner);
    ~CMenuProgressBar() override;

    void UpdateLayout() override;
    void Load(const CXMLNode& node) override;
    void ReleaseGraphics() override;
    void Draw() override;

    // A bar built in code with the kind of that index.
    void InitRect(const FloatRect& rect, int kind);

    void SetMin(int value);
    void SetMax(int value);
    void SetRange(int minPos, int maxPos);
    // Clamped to the range.
    void SetPosition(int value);
    void SetColor(std::uint32_t argb);
    int GetMin() const { return _min_pos; }
    int GetMax() const { return _max_pos; }
    int GetPosition() const { return _pos; }
    std::uint32_t GetColor() const { return _color; }
    float GetPercent() const { return ProgressPercent(_min_pos, _max_pos, _pos); }
    bool IsVertical() const { return _pb_desc.orientation == orVertical; }
    // Where the indicator ends on the screen.
    FloatPoint GetIndicatorEnd() const;

    // Rebuilds now when marked (the next draw does it otherwise).
    void Refresh();
    const std::vector<std::shared_ptr<CSprite>>& GetCells() const { return _cells; }
    const CSprite* GetTopBar() const { return _top_bar.sprite.get(); }
    bool IsTopBarShown() const { return _has_top_bar && _top_bar.visible; }

private:
    enum EDirty
    {
        pdIndicator = 2, // build the indicator again
        pdRange = 4,     // clamp the range and the position
        pdAll = 255
    };
    struct TopBar
    {
        bool visible = false;
        bool dirty = false;
        int last_percent = -1;
        std::map<int, ProgressSize> size_map;
        float offset_x = 0.0f;
        float offset_y = 0.0f;
        std::shared_ptr<CSprite> sprite;
    };

    // The steps of loading that follow the common attributes, for the kind of that index.
    void SetKind(int kind);
    void SetTopBar();
    void BuildCells();
    void PlaceTopBar();

    ProgressBarDesc _pb_desc;
    unsigned _dirty = pdAll;
    bool _has_background = false;
    CStaticRectSet _background;
    std::shared_ptr<CRenderer> _renderer;
    float _background_x = 0.0f;
    float _background_y = 0.0f;
    std::uint32_t _color = 0xFFFFFFFF;
    bool _has_color_map = false;
    int _color_percent = -1;
    std::vector<std::shared_ptr<CSprite>> _cells;
    bool _has_top_bar = false;
    TopBar _top_bar;
    int _min_pos = 0;
    int _max_pos = 100;
    int _pos = 0;
};
