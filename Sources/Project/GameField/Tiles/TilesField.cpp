/*
 * Builds the per-cell stacks of puzzle layers and the field that loads, breaks, saves and
 * decorates them. A CTileCell holds one CGraphObj at a time, for its current layer, registered
 * with the field's render keeper. It also counts the breaks left down to the floor or to an empty
 * layer. Init or Load builds the cells from g_LevelCfg; Load checks every layer against
 * g_TilesBase, and InitViews then shows the top layers and totals them. In play, HitTile queues a
 * hit, and Update steps the idle wave and the last-tiles glow before dropping hit cells one layer
 * per tick, keeping _layers_total in step. SaveState and LoadState keep only each multi-layer
 * cell's current layer index, applied on top of the layers Load read.
 */
#include "Project/GameField/Tiles/TilesField.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_random.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Statistics/User.h"

namespace
{

// Both cell sizes fall back to 0 while g_GameCfg is absent.
float CellWidth()
{
    return g_GameCfg ? g_GameCfg->GetCellWidth() : 0.0f;
}

float CellHeight()
{
    return g_GameCfg ? g_GameCfg->GetCellHeight() : 0.0f;
}

// A tuning value of the game configuration read by name, its default while there is none.
int GameInt(const char* name, int fallback)
{
    // Without g_GameCfg the fallback comes back unchanged.
    int value = fallback;
    if (g_GameCfg)
        g_GameCfg->GetInt(name, value);
    return value;
}

// A saved column or row as the warning names it.
int WholeNumber(float value)
{
    // The negated test also catches NaN: it fails both comparisons and, not being above 0, becomes
    // INT_MIN. Values in range truncate toward zero, so 2.7 gives 2 and -1.5 gives -1.
    if (!(value > static_cast<float>(INT_MIN) && value < static_cast<float>(INT_MAX)))
        return value > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(value);
}

void WarnOutside(int x, int y)
{
    GetLog().Warning("CTilesField: Cell outside a file - %d , %d", x, y);
}

} // namespace

CTileCell::CTileCell(CTilesField* owner, int index, float x, float y)
    : _owner(owner), _index(index), _x(x), _y(y)
{
}

void CTileCell::AddLayer(int tile, float rotation)
{
    _tiles.push_back(TileLayer{nullptr, tile, rotation});
}

int CTileCell::BreakableLayers(int n) const
{
    // Scans down from the layer under n for the highest layer of tile 0; the bottom layer is never
    // checked. With tiles [5, 7, 0, 9, 8] and n = 4, layer 2 is found and 2 is returned. With no 0
    // among layers 1..n-1, n breaks reach the floor, and n = 0 gives 0.
    for (int i = n - 1; i > 0; --i)
        if (_tiles[static_cast<std::size_t>(i)].tile == 0)
            return n - i;
    return n;
}

void CTileCell::SetLayer(int n, EGraphObjState state)
{
    std::size_t tile_index = static_cast<std::size_t>(n);
    VERIFY(tile_index < _tiles.size());
    // After the debug check, an index past the list is clamped to the top layer.
    if (tile_index >= _tiles.size())
    {
        // A saved layer for a cell the level file gives no layers has nothing to show.
        if (_tiles.empty())
            return;
        n = static_cast<int>(_tiles.size()) - 1;
    }
    VERIFY_THROW(_owner != NULL);

    // Only one layer holds a picture at a time, so the previously shown one is released first. The
    // range check covers an empty cell, whose _current_layer of 0 indexes nothing.
    if (_current_layer >= 0 && _current_layer < GetLayerCount())
        _tiles[static_cast<std::size_t>(_current_layer)].picture.reset();
    _current_layer = n;
    _has_view = false;
    TileLayer& layer = _tiles[static_cast<std::size_t>(n)];
    if (layer.tile == 0)
    {
        // Nothing is shown from here down, so nothing is left to break either.
        _layers_left = 0;
        return;
    }

    const GraphObjState* action = g_TilesBase ? g_TilesBase->FindState(layer.tile, state) : nullptr;
    VERIFY_THROW(action != NULL);
    // The picture takes the configured cell size rounded to whole pixels and joins the owner's
    // render keeper, which Draw renders in one pass.
    auto picture = std::make_unique<CGraphObj>(action, std::nearbyint(CellWidth()),
                                               std::nearbyint(CellHeight()), _owner->GetRenderKeeper(), 0);
    picture->SetPos(_x, _y);
    picture->SetAngle(layer.rotation);
    picture->SetAlpha(255);
    layer.picture = std::move(picture);
    _layers_left = BreakableLayers(n);
    _has_view = true;
}

void CTileCell::InitView()
{
    if (!_tiles.empty())
    {
        // The top layer starts in its default state; a tile without a DEFAULT picture throws
        // inside SetLayer.
        SetLayer(GetLayerCount() - 1, gosDefault);
    }
    else
    {
        _current_layer = 0;
        _has_view = false;
        _layers_left = 0;
    }
    // Clearing the count keeps stale hits from breaking the fresh stack on the next Update.
    _pending_hits = 0;
}

void CTileCell::StopTopEffect()
{
    VERIFY(HasView());
    if (CGraphObj* picture = GetTopPicture())
        picture->StopEffect();
}

void CTileCell::ChangeTopState(const GraphObjState* action)
{
    if (CGraphObj* picture = GetTopPicture())
        picture->ChangeState(action, 0);
}

void CTileCell::PlayTopSound(int index) const
{
    if (CGraphObj* picture = GetTopPicture())
        picture->PlaySound(index);
}

void CTileCell::UpdateTopEffect()
{
    if (CGraphObj* picture = GetTopPicture())
        picture->UpdateEffect();
}

int CTileCell::GetTopTile() const
{
    // _has_view is only true after SetLayer built a picture for _current_layer, so the index is
    // valid whenever it is read.
    return _has_view ? _tiles[static_cast<std::size_t>(_current_layer)].tile : 0;
}

EGraphObjState CTileCell::GetTopState() const
{
    CGraphObj* picture = GetTopPicture();
    return picture && picture->GetState() ? picture->GetState()->type : gosUnknown;
}

CGraphObj* CTileCell::GetTopPicture() const
{
    return _has_view ? _tiles[static_cast<std::size_t>(_current_layer)].picture.get() : nullptr;
}

void CTileCell::TakePendingHit()
{
    if (_pending_hits > 0)
        --_pending_hits;
}

CTilesField::CTilesField() : _render_keeper(std::make_shared<CRenderKeeper>()) {}

CTilesField::~CTilesField() = default;

void CTilesField::Clear()
{
    // With the wave timer stopped, UpdateWaves returns at once until Init or InitViews schedules a
    // new wave.
    _cells.clear();
    _waves.clear();
    _wave_timer_running = false;
    _layers_total = 0;
}

void CTilesField::Init(int count)
{
    VERIFY_THROW(g_LevelCfg != NULL);
    _layers_total = 0;
    _cells.clear();
    // A negative count gives an empty field; each cell takes its screen position from CellRect.
    count = std::max(count, 0);
    _cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        float x = 0.0f;
        float y = 0.0f;
        g_LevelCfg->CellRect(i, x, y);
        _cells.emplace_back(this, i, x, y);
    }
    ResetWaves(count);
    ScheduleNextWave();
}

void CTilesField::Load(int count, const CXMLNode& root, CLevelInfo& info)
{
    Init(count);
    CXMLNodeList cells = root.SelectNodes("Field/Cell");
    for (int i = 0; i < cells.GetCount(); ++i)
    {
        CXMLNode node = cells[i];
        int x = node.GetAttributeInt("x", 0);
        int y = node.GetAttributeInt("y", 0);
        // An element repeated for one grid position appends its groups to the same stack.
        CTileCell* cell = Cell(g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y)));
        if (!cell)
        {
            WarnOutside(x, y);
            continue;
        }
        CXMLNodeList groups = node.SelectNodes("Group");
        for (int g = 0; g < groups.GetCount(); ++g)
        {
            int tile = groups[g].GetAttributeInt("tile", 0);
            // position is the index the new layer will take: 0 is the floor and every higher one a
            // puzzle. The repeat check compares only with the floor, so a floor of tile 0 makes
            // any later tile-0 layer throw as well.
            int position = cell->GetLayerCount();
            // Breaking such a layer would uncover the same picture, and the player would see nothing
            // happen.
            if (position > 0 && tile == cell->GetBottomTile())
            {
                GetLog().Error("Game field: invalid puzzle layer %d in cell (%d, %d)", position, x, y);
                throw std::runtime_error("Found invalid puzzle layer in cell.");
            }
            if (tile != 0)
            {
                // Every layer shows in its turn: a tile the set lacks fails the load now rather than when
                // the layer above it breaks in play.
                if (!g_TilesBase || !g_TilesBase->FindState(tile, gosDefault))
                    throw std::runtime_error("Field/Cell (" + std::to_string(x) + " , " + std::to_string(y) +
                                             ") Group tile=\"" + std::to_string(tile) +
                                             "\" has no \"DEFAULT\" picture in \"" + kTilesBaseFile + "\"");
                if (position > 0 && !g_TilesBase->HasState(tile, gosDead))
                    GetLog().Warning(
                        "Warning: level Field/Cell (%d , %d): puzzle layer %d shows tile %d, which "
                        "has no \"DEAD\" picture; it breaks without one",
                        x, y, position, tile);
            }
            // Tile-0 layers skip the picture checks and are added all the same; they end the
            // breakable part of the stack below them.
            cell->AddLayer(tile, static_cast<float>(groups[g].GetAttributeInt("rotate", 0)));
        }
    }
    // InitViews sets _layers_total, which the figures below read.
    InitViews();

    info.n_puzzles = _layers_total;
    // Counted as the puzzles the player can break, like n_puzzles: a layer that shows nothing ends a stack.
    int most = 0;
    // was_double_puzzles is set when some cell needs two or more breaks; for example, a stack of
    // floor, A, B shown at B gives 2.
    for (const CTileCell& cell : _cells)
        most = std::max(most, cell.GetLayersLeft());
    info.was_double_puzzles = most >= 2;
}

void CTilesField::InitViews()
{
    for (CTileCell& cell : _cells)
        cell.InitView();
    _layers_total = SumLayersLeft();
    ResetWaves(GetCellCount());
    ScheduleNextWave();
}

void CTilesField::SaveState(CSavedLevel& saved) const
{
    saved.tiles.clear();
    for (const CTileCell& cell : _cells)
    {
        float column = 0.0f;
        float row = 0.0f;
        // Cells with fewer than two layers have no puzzle to save, and a cell that CellToPos
        // cannot map is left out.
        if (cell.GetLayerCount() >= 2 && g_LevelCfg && g_LevelCfg->CellToPos(cell.GetIndex(), column, row))
            saved.tiles.push_back(SavedTile{column, row, cell.GetCurrentLayer()});
    }
}

namespace
{

// The layer a saved cell shows, or -1 when the cell has none to show.
int SavedLayer(const CTileCell& cell, const SavedTile& tile)
{
    const int top = cell.GetLayerCount() - 1;
    // With three layers, a saved puzzle of 1 is used as is, while 5 or -1 is warned about and
    // gives 2.
    if (tile.puzzle >= 0 && tile.puzzle <= top)
        return tile.puzzle;
    const int x = WholeNumber(tile.x);
    const int y = WholeNumber(tile.y);
    if (top < 0)
    {
        // A saved layer for a cell the level file gives no layers has nothing to show.
        GetLog().Warning("Warning: saved level Cell (%d , %d): puzzle=\"%d\" on a cell the level gives no "
                         "puzzle; it stays empty",
                         x, y, tile.puzzle);
        return -1;
    }
    // Layers only ever break: a layer the save cannot name shows the cell as the level starts it.
    GetLog().Warning(
        "Warning: saved level Cell (%d , %d): puzzle=\"%d\" is %s; the level's top layer %d is kept", x, y,
        tile.puzzle, tile.puzzle < 0 ? "below 0" : "above the level's layers", top);
    return top;
}

} // namespace

void CTilesField::LoadState(const CSavedLevel& saved)
{
    // InitViews first puts every cell, saved or not, back on its top layer with no pending hits
    // and restarts the wave. The saved entries then only change layers on that base.
    InitViews();
    for (const SavedTile& tile : saved.tiles)
    {
        CTileCell* cell = g_LevelCfg ? Cell(g_LevelCfg->CellIndex(tile.x, tile.y)) : nullptr;
        if (!cell)
        {
            WarnOutside(WholeNumber(tile.x), WholeNumber(tile.y));
            continue;
        }
        const int puzzle = SavedLayer(*cell, tile);
        if (puzzle >= 0)
            cell->SetLayer(puzzle, gosDefault);
    }
    // SetLayer changed each restored cell's breaks left, so the total is recounted rather than
    // adjusted.
    _layers_total = SumLayersLeft();
}

bool CTilesField::HitTile(int cell)
{
    CTileCell* c = Cell(cell);
    // Hits queue only up to the breaks left: with 2 layers left and two hits pending, a third
    // returns false.
    if (!c || !c->HasView() || c->GetLayersLeft() == 0 || c->GetPendingHits() >= c->GetLayersLeft())
        return false;
    PlayBreak(cell);
    c->AddPendingHit();
    return true;
}

void CTilesField::PlayBreak(int cell)
{
    // A puzzle without a breaking picture breaks all the same, only unseen: the level still counts it.
    if (GetTopState(cell) != gosDead && HasTileState(cell, gosDead))
        SetTileAction(cell, gosDead);
}

bool CTilesField::SetTileAction(int cell, EGraphObjState act_type)
{
    CTileCell* c = Cell(cell);
    if (!c || !c->HasView())
        return false;
    VERIFY_THROW(act_type != gosUnknown);
    const GraphObjState* action = g_TilesBase ? g_TilesBase->FindState(c->GetTopTile(), act_type) : nullptr;
    VERIFY_THROW(action != NULL);
    c->ChangeTopState(action);
    c->PlayTopSound(0);
    if (!action->expl_alias.empty() && g_GameScene)
        g_GameScene->Explode(action->expl_alias, c->GetX() + CellWidth() / 2, c->GetY() + CellHeight() / 2);
    return true;
}

void CTilesField::Update()
{
    // The wave and the glow act on resting tiles first; then each hit cell drops at most one layer
    // this tick.
    UpdateWaves();
    GlowLastTiles();
    for (CTileCell& cell : _cells)
    {
        // A hit puts a puzzle in "DEAD" where it has that picture; a floor in that state has nothing below
        // it to uncover.
        if (!cell.HasView() || cell.GetLayersLeft() == 0 ||
            (cell.GetTopState() != gosDead && cell.GetPendingHits() == 0))
            continue;
        // Take floor, A, B shown at B with two hits pending. This tick shows A, lowers
        // _layers_total and puts A in DEAD. The next tick shows the floor, whose breaks left are
        // 0. A top already in DEAD breaks even with no hit pending.
        cell.SetLayer(cell.GetCurrentLayer() - 1, gosDefault);
        --_layers_total;
        cell.TakePendingHit();
        // The next layer breaks on the following tick.
        if (cell.GetPendingHits() > 0)
            PlayBreak(cell.GetIndex());
    }
}

void CTilesField::Draw()
{
    // The keeper renders every registered tile picture; effects then advance cell by cell.
    _render_keeper->Draw();
    for (CTileCell& cell : _cells)
        cell.UpdateTopEffect();
}

bool CTilesField::HasView(int cell) const
{
    const CTileCell* c = Cell(cell);
    return c && c->HasView();
}

bool CTilesField::HasTile(int cell) const
{
    const CTileCell* c = Cell(cell);
    return c && c->HasView() && c->GetLayersLeft() > 0;
}

int CTilesField::GetLayersLeft(int cell) const
{
    const CTileCell* c = Cell(cell);
    return c && c->HasView() ? c->GetLayersLeft() : 0;
}

EGraphObjState CTilesField::GetTopState(int cell) const
{
    const CTileCell* c = Cell(cell);
    return c ? c->GetTopState() : gosUnknown;
}

int CTilesField::GetTopTileType(int cell) const
{
    const CTileCell* c = Cell(cell);
    return c ? c->GetTopTile() : 0;
}

bool CTilesField::HasTileState(int cell, EGraphObjState state) const
{
    const CTileCell* c = Cell(cell);
    return c && c->HasView() && g_TilesBase && g_TilesBase->HasState(c->GetTopTile(), state);
}

int CTilesField::SumLayersLeft() const
{
    int sum = 0;
    for (const CTileCell& cell : _cells)
        if (cell.HasView())
            sum += cell.GetLayersLeft();
    return sum;
}

void CTilesField::StopTopEffects()
{
    for (CTileCell& cell : _cells)
        if (cell.HasView())
            cell.StopTopEffect();
}

std::vector<CGraphObj*> CTilesField::GetCellGraphObjects(int cell) const
{
    std::vector<CGraphObj*> objects;
    const CTileCell* c = Cell(cell);
    if (c && c->GetTopPicture())
        objects.push_back(c->GetTopPicture());
    return objects;
}

CTileCell* CTilesField::Cell(int cell)
{
    // Any index outside 0..count-1 yields null, which each per-cell query turns into its empty
    // answer.
    return cell >= 0 && cell < GetCellCount() ? &_cells[static_cast<std::size_t>(cell)] : nullptr;
}

const CTileCell* CTilesField::Cell(int cell) const
{
    return cell >= 0 && cell < GetCellCount() ? &_cells[static_cast<std::size_t>(cell)] : nullptr;
}

void CTilesField::ResetWaves(int count)
{
    // Every cell starts as kDone with counter 0.
    _waves.assign(static_cast<std::size_t>(std::max(count, 0)), WaveState{});
    _waves_paused = false;
}

void CTilesField::ScheduleNextWave()
{
    _wave_started = false;
    // The countdown, in ticks, is drawn from wave_appear_min and wave_appear_max, 20000 and 40000
    // by default.
    _wave_countdown = RandomInt(GameInt("wave_appear_min", 20000), GameInt("wave_appear_max", 40000));
    _wave_timer_running = true;
}

void CTilesField::UpdateWaves()
{
    if (!_wave_timer_running)
        return;
    // A countdown already at 0 or below starts the wave on this tick; otherwise the wave starts on
    // the tick it reaches 0. The countdown runs even while waves are paused.
    if (_wave_countdown > 0)
    {
        --_wave_countdown;
        if (_wave_countdown > 0)
            return;
    }
    if (!_wave_started)
    {
        StartWave();
        _wave_started = true;
    }

    // Pausing holds only these per-cell counters, so waiting cells stay busy and the wave does not
    // end while paused.
    if (!_waves_paused)
        for (WaveState& wave : _waves)
            if (wave.state == WaveState::kWaiting && --wave.counter <= 0)
                wave.state = WaveState::kDue;

    const int life = GameInt("wave_life", 30);
    bool busy = false;
    // A cell in the sweep waits out its delay as kWaiting, then turns kDue. With its tile resting,
    // kDue sets TIME_OUT and marks it kDone. On the next tick, kDone becomes kWaiting for
    // wave_life ticks, and the following kDue puts it back to DEFAULT. A tile without TIME_OUT is
    // just marked kDone.
    for (CTileCell& cell : _cells)
    {
        WaveState& wave = _waves[static_cast<std::size_t>(cell.GetIndex())];
        EGraphObjState top = cell.GetTopState();
        if (top == gosDefault)
        {
            if (wave.state == WaveState::kWaiting)
            {
                busy = true;
            }
            else if (wave.state == WaveState::kDue)
            {
                if (HasTileState(cell.GetIndex(), gosTimeOut))
                    SetTileAction(cell.GetIndex(), gosTimeOut);
                wave.state = WaveState::kDone;
                busy = true;
            }
        }
        else if (top == gosTimeOut)
        {
            if (wave.state == WaveState::kDue)
            {
                SetTileAction(cell.GetIndex(), gosDefault);
                wave.state = WaveState::kDone;
            }
            else if (wave.state == WaveState::kDone)
            {
                // Lit on the last tick: it stays lit for the wave's life.
                wave = WaveState{life, WaveState::kWaiting};
            }
            busy = true;
        }
        else
        {
            // Without a picture, or hit, glowing or in any other state, the tile sits the wave out.
            wave.state = WaveState::kDone;
        }
    }
    // The wave ends on the first tick that no cell is waiting or lit, and a new countdown begins.
    if (!busy)
        ScheduleNextWave();
}

void CTilesField::StartWave()
{
    if (!g_LevelCfg)
        return;
    const int life = GameInt("wave_life", 30);
    // Diagonal i holds the cells at column c and row i - c; a position whose index names no cell
    // is skipped.
    const int width = g_LevelCfg->GetWidth();
    const int height = g_LevelCfg->GetHeight();
    int delay = 0;
    for (int i = 0; i < width + height; ++i)
    {
        for (int c = 0; c <= std::min(i, width - 1); ++c)
        {
            int index = g_LevelCfg->CellIndex(static_cast<float>(c), static_cast<float>(i - c));
            if (!Cell(index))
                continue;
            // Each reached cell is reset to kDone first, so cells without view or without a
            // TIME_OUT picture stay out of the sweep.
            _waves[static_cast<std::size_t>(index)].state = WaveState::kDone;
            if (HasView(index) && HasTileState(index, gosTimeOut))
                StartCellWave(index, delay);
        }
        // Diagonals start wave_life + 1 ticks apart: with the default 30, diagonal 1 waits 31
        // ticks and diagonal 2 waits 62.
        delay += life + 1;
    }
}

void CTilesField::StartCellWave(int cell, int delay)
{
    // The first diagonal's delay of 0 means no wave at all: the corner tile never flashes.
    if (delay > 0)
        _waves[static_cast<std::size_t>(cell)] = WaveState{delay, WaveState::kWaiting};
}

void CTilesField::GlowLastTiles()
{
    // The glow waits for a sweeping wave to pass.
    if (_wave_countdown <= 0 || _layers_total > 3)
        return;
    for (CTileCell& cell : _cells)
    {
        // A puzzle look without a glowing picture simply stays as it is.
        if (cell.HasView() && cell.GetLayersLeft() > 0 && cell.GetTopState() == gosDefault &&
            HasTileState(cell.GetIndex(), gosGlow))
            SetTileAction(cell.GetIndex(), gosGlow);
    }
}
