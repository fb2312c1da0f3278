#pragma once

#include <memory>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_types.h"
#include "Project/GameField/FieldRecords.h"

class CRenderKeeper;
class CSprite;
class CXMLNode;

// Where a hint dialog would stand: its rectangle and the point of it that is put on the hint's target. An
// anchor of (0, 0) lets the dialog stand anywhere.
struct HintRect
{
    FloatRect rect;
    FloatPoint anchor;
};

// The markers of an available move over the field: a marker on every cell of the move and, for the idle
// move hint, arrows between the cells whose brightness runs from the first cell to the last. It fades in,
// stays shown (or held until released), then fades out. The game field owns two, the move hint and the
// finish-move hint (markers only), for its whole life; Update draws them through their own render keeper.
class CMoveHint
{
public:
    enum EState
    {
        E_NO_INIT = 0,
        E_HIDDEN = 1,
        E_FADE_IN = 2,
        E_FADE_OUT = 3,
        E_SHOWN = 4
    };

    CMoveHint();
    ~CMoveHint();
    CMoveHint(const CMoveHint&) = delete;
    CMoveHint& operator=(const CMoveHint&) = delete;

    // The arrow (two cells wide, one high) and the marker (its own size, a cell where it gives none). Both
    // elements must exist, otherwise nothing changes.
    void Load(const CXMLNode& arrow, const CXMLNode& marker);
    // Markers only, without arrows; the element must exist.
    void LoadMarker(const CXMLNode& marker);

    // Marks the cells (two at least) and starts fading in; throws before the pictures were loaded.
    void Show(const std::vector<HitCell>& cells);
    // A short fade out, whatever it was doing.
    void Hide();
    // Hidden at once.
    void Reset();
    // One drawn tick: the fade, the running arrows, then the drawing.
    void Update();
    // Drops the cells and their sprites; hidden.
    void ClearSprites();

    bool IsShown() const { return _state != E_NO_INIT && _state != E_HIDDEN; }
    // A held hint stays shown until released.
    void SetHold(bool hold) { _hold = hold; }
    bool IsHeld() const { return _hold; }

    EState GetState() const { return _state; }
    int GetAlpha() const { return _alpha; }
    bool HasArrows() const { return !_arrows_off; }
    const std::vector<int>& GetCells() const { return _cells; }
    const std::vector<std::shared_ptr<CSprite>>& GetMarkers() const { return _markers; }
    // One entry per cell; the first cell's is empty.
    const std::vector<std::shared_ptr<CSprite>>& GetArrows() const { return _arrows; }

private:
    void LoadMarkerDesc(const CXMLNode& marker);
    void ApplyAlphas();

    GraphicsDesc _marker_desc;
    GraphicsDesc _arrow_desc;
    bool _arrows_off = false;
    EState _state = E_NO_INIT;
    bool _hold = false;
    int _counter = 0;
    bool _counter_running = false;
    bool _counter_held = false;
    int _alpha = 0;
    float _phase_span = 0.0f;
    std::vector<int> _cells;
    std::vector<float> _phases;
    std::vector<int> _steps;
    // The keeper outlives the sprites in its batches.
    std::unique_ptr<CRenderKeeper> _keeper;
    std::vector<std::shared_ptr<CSprite>> _markers;
    std::vector<std::shared_ptr<CSprite>> _arrows;
};
