#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"
#include "Hud/hud_panels.h"
#include "Gui/gui_slide.h"
#include "Project/Basis/Resource.h"

class CGameField;
class CXMLNode;

// One bonus of the panel: the base id of its row, the ids of its four pictures (not collected, collected
// but not usable, ready, and the pulsing glow over the ready one that takes the click), the bonus resource
// that pays for it and the bonus it uses.
struct BonusPanelRow
{
    const char* id;
    const char* disabled_id;
    const char* empty_id;
    const char* ready_id;
    const char* ready_glow_id;
    int bonus_res_type;
    int bonus_type;
};

// The panel's rows in display order, closed by a row whose bonus resource type is 0.
extern const BonusPanelRow g_BonusPanelRows[];

// How a row's bonus resource stood when the panel last looked at it.
struct BonusRowState
{
    bool enabled = false;
    bool active = false;
    int grade = 0;

    bool operator==(const BonusRowState&) const = default;
};

// The alpha of every ready glow, going up and down between its bounds by the step each frame.
struct GlowPulse
{
    bool on = false;
    float minimum = 0.0f;
    float value = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
};

// A ring that grows from its begin size to its end size around a fixed centre when a bonus reaches a new
// grade. It remembers the grade it last played, so the same grade never grows it twice. Shared by its
// panel (the bonus panel, the city's epoch complete panel) for the panel's life.
class CRing
{
public:
    // Reads the ring from its element; an invalid node throws. The ring is then enabled and idle.
    void Load(const CXMLNode& node);
    // Grows the ring once for a grade above the one it shows; nothing while it grows.
    void Play(int level);
    // Shows the grade without growing (a spent or returned bonus).
    void SetLevel(int level);
    // One frame of growth.
    void Update();
    // Drawn while it grows, or always once marked to stay drawn.
    void Draw();
    void SetDrawnWhenIdle(bool drawn) { _drawn_when_idle = drawn; }

    const std::string& GetId() const { return _id; }
    bool IsEnabled() const { return _enabled; }
    bool IsGrowing() const { return _growing; }
    int GetLevel() const { return _level; }
    float GetCurrentSize() const { return _current_size; }
    float GetStep() const { return _step; }
    const CSprite* GetSprite() const { return _sprite.get(); }

private:
    void Place(float size);

    std::string _id;
    bool _enabled = false;
    bool _growing = false;
    bool _drawn_when_idle = false;
    int _level = 0;
    float _centre_x = 0.0f;
    float _centre_y = 0.0f;
    float _begin_size = 0.0f;
    float _end_size = 0.0f;
    float _speed = 0.0f;
    float _current_size = 0.0f;
    float _step = 0.0f;
    std::unique_ptr<CSprite> _sprite;
};

// The sliding panel at the foot of a level with the eight bonuses: each row shows whether its bonus is
// not in play, collected but not usable, or ready (glowing), with a bar of its progress and a ring that
// grows when it reaches a new grade. A click on a ready bonus uses it on the game field; a bonus that waits
// for its cell stays selected until the field applies it, the right button is held or the panel is clicked
// again. The level play scene owns one beside its game field, which outlives nothing of the panel's.
class CBonusPanel : public CSlideableBaseDialog
{
public:
    static constexpr int kNoSelection = -999;

    explicit CBonusPanel(CGameField& field) : _field(field) {}
    ~CBonusPanel() override;

    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void DrawOverlay() override;
    void OnInput() override;
    bool Load(const CXMLNode& node) override;
    void Update() override;

    // Where flying bonus rewards of that resource land: the top middle of the row's ready picture; (0, 0)
    // when no row has that resource.
    void GetButtonPos(int bonus_res_type, FloatPoint& pos) const;
    void EnableHelpButton(bool enable);
    // The waiting bonus goes back to its credits and its ring shows the grade returned.
    void CancelSelection();

    int GetRowCount() const { return _rows_count; }
    int GetSelectedRow() const { return _selected_row; }
    const GlowPulse& GetGlow() const { return _glow; }
    const BonusRowState& GetRowState(int row) const { return _row_states[static_cast<std::size_t>(row)]; }
    // Null for a row without a ring.
    CRing* GetRing(int row) const { return _bonus_rings[static_cast<std::size_t>(row)].get(); }
    const IndicatorList& GetIndicators() const { return _indicators; }

private:
    void LoadIndicators(const CXMLNode& node);
    void LoadRings(const CXMLNode& node);
    void ResetRows();
    void SetRowState(int row, bool enabled, bool active);
    void SetGlowAlpha(int row);
    void SyncRows();
    void UpdateRows();
    void StepGlow();
    void SelectRow(int row);

    CGameField& _field;
    IndicatorList _indicators;
    std::vector<std::shared_ptr<CRing>> _bonus_rings;
    std::vector<BonusRowState> _row_states;
    GlowPulse _glow;
    int _rows_count = 0;
    int _selected_row = kNoSelection;
};
