#pragma once

#include <memory>
#include <vector>

#include "Engine/ulk.h"
#include "Project/Graph/GraphObj.h"

class CRenderKeeper;
class CTilesField;
class CXMLNode;
struct CLevelInfo;
struct CSavedLevel;

// One picture layer of a cell as the level file gives it. Only the shown layer has a picture.
struct TileLayer
{
    std::unique_ptr<CGraphObj> picture;
    // A picture of "Bases\Tiles.xml"; 0 shows nothing.
    int tile = 0;
    float rotation = 0.0f;
};

// The stack of puzzle layers under one cell, bottom first, of which the top one still standing is shown.
// Every layer above the bottom is a puzzle that a hit breaks. Held by its tiles field, which outlives it
// and keeps its pictures' render keeper.
class CTileCell
{
public:
    CTileCell(CTilesField* owner, int index, float x, float y);

    // Appends a layer on top; the shown picture stays as it is until InitView or SetLayer.
    void AddLayer(int tile, float rotation);
    // Shows layer n in a state of its tile. A layer past the list is warned about and the top one shown
    // instead; a cell without layers keeps showing nothing. A layer of tile 0 shows nothing, and from it on
    // the cell has no view: there is no picture left to break.
    void SetLayer(int n, EGraphObjState state);
    // The top layer, resting; no hits pending.
    void InitView();
    // Finishes the shown picture's effect.
    void StopTopEffect();

    // On the shown picture, only while there is one.
    void ChangeTopState(const GraphObjState* action);
    void PlayTopSound(int index) const;
    void UpdateTopEffect();

    int GetIndex() const { return _index; }
    float GetX() const { return _x; }
    float GetY() const { return _y; }
    int GetLayerCount() const { return static_cast<int>(_tiles.size()); }
    int GetCurrentLayer() const { return _current_layer; }
    bool HasView() const { return _has_view; }
    int GetLayersLeft() const { return _layers_left; }
    // The tile of the bottom layer; 0 without layers.
    int GetBottomTile() const { return _tiles.empty() ? 0 : _tiles.front().tile; }
    // The tile of the shown layer; 0 without view.
    int GetTopTile() const;
    // The shown picture's state; gosUnknown without view.
    EGraphObjState GetTopState() const;
    // The shown picture, or null.
    CGraphObj* GetTopPicture() const;

    int GetPendingHits() const { return _pending_hits; }
    void AddPendingHit() { ++_pending_hits; }
    void TakePendingHit();

private:
    // How many breaks take layer n down to the floor or to a layer that shows nothing.
    int BreakableLayers(int n) const;

    CTilesField* _owner = nullptr;
    int _index = -1;
    float _x = 0.0f;
    float _y = 0.0f;
    std::vector<TileLayer> _tiles;
    int _current_layer = 0;
    bool _has_view = false;
    int _layers_left = 0;
    int _pending_hits = 0;
};

// Where one cell stands in the idle wave that sweeps the tiles.
struct WaveState
{
    enum
    {
        kWaiting = 1, // the counter runs
        kDue = 2,
        kDone = 3
    };

    int counter = 0;
    int state = kDone;
};

// The puzzle layers under the balls, one stack per cell of the level grid, and their idle decoration: a
// wave that now and then sweeps the grid diagonally, each tile briefly in "TIME_OUT", and the glow of the
// last few puzzles of a level. The game field embeds one for its whole life, loads a level into it, hits it
// where balls die, saves and restores it with the level in progress and steps it every tick. Needs
// g_GameCfg, g_LevelCfg and g_TilesBase while a level is loaded.
class CTilesField : ulk::noncopyable
{
public:
    CTilesField();
    ~CTilesField();

    // Frees the level.
    void Clear();
    // Count cells without layers.
    void Init(int count);
    // Reads the level root's "Field" / "Cell" / "Group" elements, shows every cell's top layer and writes
    // the puzzle figures into the level description. A cell outside the grid is skipped with a warning; a
    // puzzle layer that repeats its cell's bottom tile throws, and so does any layer whose tile the tile set
    // lacks. A puzzle tile without a "DEAD" picture is warned about.
    void Load(int count, const CXMLNode& root, CLevelInfo& info);
    // Every cell back to its top layer, the wave from the start.
    void InitViews();

    // Writes the shown layer of every cell with puzzles into the saved level, replacing its tile list.
    void SaveState(CSavedLevel& saved) const;
    // The level's own layers (as Load left them) at the saved positions.
    void LoadState(const CSavedLevel& saved);

    // One hit on the cell's puzzle: the top layer plays "DEAD" now (where its tile has it) and breaks on
    // the next Update. false when the cell has no puzzle left that is not already hit.
    bool HitTile(int cell);
    // Shows the state on the cell's top tile with its sound and explosion; false outside the grid or
    // without view. A state the tile does not have throws.
    bool SetTileAction(int cell, EGraphObjState state);

    // One tick of the game step: the wave, the glow and the broken layers.
    void Update();
    // Draws every shown tile and ticks their effects.
    void Draw();

    // The game field stops the wave's counters while the level is paused.
    void SetWavesPaused(bool paused) { _waves_paused = paused; }

    // Queries by cell: false, 0 or gosUnknown outside the grid.
    bool HasView(int cell) const;
    // The cell shows a puzzle layer still to break.
    bool HasTile(int cell) const;
    int GetLayersLeft(int cell) const;
    EGraphObjState GetTopState(int cell) const;
    int GetTopTileType(int cell) const;
    // The shown tile has that state in "Bases\Tiles.xml".
    bool HasTileState(int cell, EGraphObjState state) const;
    int SumLayersLeft() const;
    int GetLayersTotal() const { return _layers_total; }
    // Ticks until the next wave starts; 0 while one sweeps.
    int GetWaveCountdown() const { return _wave_countdown; }
    int GetCellCount() const { return static_cast<int>(_cells.size()); }

    // Finishes the effects of every shown tile.
    void StopTopEffects();
    // The cell's shown picture, for the field's appearing and going away; empty without one.
    std::vector<CGraphObj*> GetCellGraphObjects(int cell) const;

    CRenderKeeper* GetRenderKeeper() const { return _render_keeper.get(); }

private:
    CTileCell* Cell(int cell);
    const CTileCell* Cell(int cell) const;

    void ResetWaves(int count);
    void ScheduleNextWave();
    void UpdateWaves();
    void StartWave();
    // A cell's part in the sweep: a delay of 0 leaves it out.
    void StartCellWave(int cell, int delay);
    void GlowLastTiles();
    // The top layer of a hit cell shows "DEAD", unless it does already or its tile has no such picture.
    void PlayBreak(int cell);

    // Before the cells, so the pictures leave their batches while the keeper still exists.
    std::shared_ptr<CRenderKeeper> _render_keeper;
    std::vector<CTileCell> _cells;
    int _wave_countdown = 0;
    bool _wave_timer_running = false;
    bool _wave_started = false;
    std::vector<WaveState> _waves;
    bool _waves_paused = false;
    int _layers_total = 0;
};
