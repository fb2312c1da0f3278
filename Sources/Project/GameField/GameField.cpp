/*
 * Runs one level: it loads and checks the level file, restores a saved level in progress, and then
 * steps the play once per tick until the level is done. Update moves the play through flags in a
 * fixed order. A running bonus hands over to settling. Settling refills the grid until every ball
 * rests, and FinishSettlingPass then picks the next pass or asks for a move search, which in turn
 * drives the hint and reshuffle countdowns. HandleInput turns mouse presses into chains and bonus
 * clicks, and only while nothing resolves. The start and leave sequences are polled phase counters
 * over the appearer, and while the appearer runs it suspends every other step of Update.
 */
#include "Project/GameField/GameField.h"

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_random.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Graph/Effect.h"

namespace
{

// The refill's modes: bit 0 fades the new balls in.
constexpr int kNoEffect = 0;
constexpr int kFadeIn = 1;
// Ticks a resting grid with moves waits before the move hint shows, and again between repeated
// hints.
constexpr int kMoveHintTicks = 200;
// Ticks the "no moves" warning stays on screen before the grid is reshuffled; the warning label is
// given the same lifetime.
constexpr int kNoMovesTicks = 100;

// Only SetChainMade writes it, and being file-static it outlives any level or field.
bool s_chain_made = false;

} // namespace

bool WasChainMade()
{
    return s_chain_made;
}

void SetChainMade(bool made)
{
    s_chain_made = made;
}

CGameField::CGameField() = default;

void CGameField::Init()
{
    _cursor_name = "default";
    CXMLFile file("Settings\\Bases\\Common.xml");
    const CXMLNode common = file.SelectNode("//Common");
    // A picture the file lacks is simply not drawn.
    _move_hint.Load(common.SelectNode("ChainArrow"), common.SelectNode("AvailMoveSelect"));
    _finish_move_hint.LoadMarker(common.SelectNode("FinishMoveSelect"));
    _chain.LoadSprites(common.SelectNode("ChainArrow"), common.SelectNode("ChainSelect"));
    _highlight.LoadSprites(common.SelectNode("MouseOverCell"), common.SelectNode("MouseOverCellTop"));
    // The names map by index onto _resource_pictures, so this list must stay as long as that
    // array; a missing node leaves its picture description as it was.
    const char* resources[] = {"Resource01", "Resource02", "Resource03"};
    for (std::size_t i = 0; i < _resource_pictures.size(); ++i)
    {
        const CXMLNode node = common.SelectNode(resources[i]);
        if (node.IsValid())
            LoadGraphicsDesc(node, _resource_pictures[i]);
    }
    // The bonuses reach the grid through this field's IBonusDataSource overrides.
    _bonus_holder.SetDataSource(this);
    _appearer.LoadConfig();

    _bonus_level = false;
    _refill_during_bonus = false;
    ClearPlay();
    // ClearPlay leaves this flag alone, so it is cleared here to keep a move search from running
    // before ResetForLevel asks for one.
    _need_move_search = false;
}

void CGameField::ClearPlay()
{
    _move_groups.clear();
    _cell_labels.clear();
    _moves_count = 0;
    _multiball_chains = 0;
    _finisher_goal = false;
    _player_selecting_chain = false;
    _bonus_waits_for_click = false;
    _resolving = false;
    _settling = false;
    _sweep_running = false;
    _bonus_running = false;
    _sweep_pending = false;
    _region_opening = false;
    _region.ClearRegionCells();
    _field_shown = false;
}

void CGameField::LoadLevel()
{
    VERIFY_THROW(g_LevelCfg != NULL);
    CLevelInfo& info = _statistics.stats.info;
    info.Reset();
    // Without a player the level index is 0.
    info.i_level = g_User ? g_User->GetSlot().level : 0;
    info.is_bonus_level = _bonus_level;

    // Every check of the level's data runs here, before the first tick: a level that fails one is refused
    // as a whole rather than stopping the game in the middle of play. Its variables are given back too, or
    // the next level that leaves one out would take the refused level's value.
    const CLevelCfg before = *g_LevelCfg;
    try
    {
        CXMLFile file(_level_file);
        const CXMLNode root = file.SelectNode("//Level");
        if (!root.IsValid())
            throw std::runtime_error("no \"Level\" root element");
        if (!root.SelectNode("State").IsValid())
            throw std::runtime_error("no \"State\" element");
        // The cell count comes from this load, so the tiles and balls can only be read after it.
        g_LevelCfg->Load(root);
        const int count = g_LevelCfg->GetCellCount();
        _tiles.Load(count, root, info);
        _BallsField.Load(count, root, info);
        // A bonus level counts moves and a regular level counts time; the other global is neither
        // read nor checked.
        if (_bonus_level)
        {
            VERIFY_THROW(g_MoveCounter != NULL);
            g_MoveCounter->Load(root);
        }
        else
        {
            VERIFY_THROW(g_GameTimer != NULL);
            g_GameTimer->Load(root);
        }
    }
    catch (const std::exception& e)
    {
        // The field is emptied before the configuration is put back, so nothing of the refused
        // level stays on the grid.
        DestroyLevel();
        *g_LevelCfg = before;
        GetLog().Error("Error: level \"%s\": %s; the level is refused", _level_file.c_str(), e.what());
        throw CLevelRefused(e.what());
    }
}

void CGameField::StartLevel(const std::string& path, bool bonus_level)
{
    _bonus_level = bonus_level;
    _level_file = path;
    // The statistics are reset before LoadLevel because LoadLevel fills their level description.
    _statistics.Reset();
    LoadLevel();
    LoadChainSamples();
    _level_watch.Stop();
    _level_watch.Start();

    const bool started =
        g_User && (g_User->GetSlot().IsRegularLevelStarted() || g_User->GetSlot().IsBonusLevelStarted());
    if (started && g_User->GetSlot().saved_level.has_level)
    {
        // LoadState overrides the fresh stopwatch with the saved elapsed time. A restored level
        // keeps the people's state and only tells them which kind of level it is, while a fresh
        // start resets them.
        if (LoadState(g_User->GetSlot().saved_level))
        {
            if (g_People)
                g_People->SetBonusLevel(bonus_level);
            return;
        }
        // The player's saved grid holds a ball type the game no longer has: the level starts afresh rather
        // than with holes the refill cannot fill.
        GetLog().Warning(
            "Warning: the saved level in progress of \"%s\" cannot be restored; the level starts "
            "afresh",
            path.c_str());
        // LoadState may already have restored the statistics, timer and tiles before the grid
        // failed, so all of them are reloaded from the file.
        _statistics.Reset();
        LoadLevel();
        _level_watch.Stop();
        _level_watch.Start();
    }
    if (g_People)
        g_People->ResetLevel(bonus_level);
}

void CGameField::LoadChainSamples()
{
    if (!g_SoundKeeper)
        return;
    // The keeper refuses a sample it already holds; that is no failure here.
    g_SoundKeeper->LoadSample(kSelectSample);
    g_SoundKeeper->LoadSample(kMismatchSample);
    if (g_GameCfg)
        for (int chains = 1; chains <= CGameCfg::kMultiballSamples; ++chains)
            g_SoundKeeper->LoadSample(g_GameCfg->GetMultiballSample(chains));
}

void CGameField::ReloadLevel()
{
    // Unlike StartLevel, the statistics are not reset: only time, moves and puzzles broken start
    // over, and everything else the level gathered is kept.
    LoadLevel();
    _level_watch.Stop();
    _level_watch.Start();
    CLevelStats& stats = _statistics.stats;
    stats.time = 0;
    stats.n_moves = 0;
    stats.n_puzzles_broke = 0;
}

void CGameField::DestroyLevel()
{
    CancelBonus();
    _score_labels.Clear();
    _BallsField.Clear();
    _tiles.Clear();
}

void CGameField::SaveState(CSavedLevel& saved) const
{
    saved.has_level = true;
    saved.stats = _statistics.stats;
    if (_bonus_level)
    {
        if (g_MoveCounter)
            g_MoveCounter->SaveState(saved);
    }
    else if (g_GameTimer)
    {
        g_GameTimer->SaveState(saved);
    }
    saved.elapsed_time = static_cast<int>(_level_watch.GetElapsed());
    _tiles.SaveState(saved);
    _BallsField.SaveState(saved);
}

// The statistics go first and the tiles before MendPuzzlesBroken, which counts their layers. The
// balls go last, so a false result leaves the rest already restored.
bool CGameField::LoadState(const CSavedLevel& saved)
{
    RestoreStats(saved.stats);
    if (_bonus_level)
    {
        if (g_MoveCounter)
            g_MoveCounter->LoadState(saved);
    }
    else if (g_GameTimer)
    {
        g_GameTimer->LoadState(saved);
    }
    // A negative saved time reads as 0. The stopwatch starts paused, and PauseWithScene resumes it
    // once the scene plays.
    _level_watch.StartPaused(static_cast<std::uint32_t>(std::max(saved.elapsed_time, 0)));
    _tiles.LoadState(saved);
    MendPuzzlesBroken();
    return _BallsField.LoadState(saved);
}

void CGameField::RestoreStats(const CLevelStats& saved)
{
    // What the level asks and holds is the level file's, read as the level loaded; the save's copy of it is
    // only what the file said when the game was saved.
    const CLevelInfo level = _statistics.stats.info;
    // Everything but the level description comes from the save.
    _statistics.stats = saved;
    _statistics.stats.info = level;
    if (saved.info == level)
        return;
    GetLog().Warning("Warning: the saved level in progress of \"%s\" describes the level otherwise than its "
                     "file (%d puzzles saved, %d in the file); the file's description is kept",
                     _level_file.c_str(), saved.info.n_puzzles, level.n_puzzles);
}

void CGameField::MendPuzzlesBroken()
{
    // The level is won when the puzzles broken reach its puzzles: a count past them would never reach it.
    // The restored grid tells how many are broken.
    CLevelStats& stats = _statistics.stats;
    if (stats.n_puzzles_broke <= stats.info.n_puzzles)
        return;
    // Example: 10 puzzles, 14 saved as broken, and 3 layers left on the grid give 7 broken. More
    // layers than puzzles give 0.
    const int broken = std::max(stats.info.n_puzzles - _tiles.GetLayersTotal(), 0);
    GetLog().Warning("Warning: the saved level in progress of \"%s\" has n_puzzles_broke=\"%d\" past its %d "
                     "puzzles; read as %d, the puzzles its grid no longer shows",
                     _level_file.c_str(), stats.n_puzzles_broke, stats.info.n_puzzles, broken);
    stats.n_puzzles_broke = broken;
}

void CGameField::Stop()
{
    CancelBonus();
    _chain.Clear();
    _highlight.ClearCells();
}

// Update calls PauseWithScene every tick, so the state set here holds only until the next Update
// sets it again from the scene's mode.
void CGameField::SetPaused(bool paused)
{
    if (paused)
        _level_watch.Pause();
    else
        _level_watch.Resume();
    _tiles.SetWavesPaused(paused);
    if (!_bonus_level && g_GameTimer)
        g_GameTimer->Pause(paused);
}

EGameMode CGameField::SceneMode() const
{
    return g_GameScene ? g_GameScene->GetMode() : gmNone;
}

int CGameField::SceneCrossState() const
{
    return g_GameScene ? g_GameScene->GetCrossState() : 0;
}

void CGameField::RequestHint(int hint_id) const
{
    if (g_GameScene)
        g_GameScene->RequestHint(hint_id);
}

void CGameField::ResetForLevel()
{
    SeedRandom(0);
    _bonus_holder.ClearActive();
    _waiting_bonus_type = 0;
    _waiting_bonus_grade = 0;
    _clover_colour = 0;
    _score_labels.Clear();
    _cursor_name = "default";
    if (g_Mouse)
        g_Mouse->SetCursor(_cursor_name.c_str());
    _chain.Clear();
    _highlight.ClearCells();
    _region.Reset();
    _move_hint.Reset();
    _move_hint_countdown = 0;
    _move_hint_running = false;
    _no_moves_countdown = 0;
    _no_moves_running = false;
    _finish_watch.Reset();

    // Empty enabled cells are filled without a fade, before the appear animation starts over them.
    std::vector<int> empty;
    for (int i = 0; i < _tiles.GetCellCount(); ++i)
        if (_BallsField.IsEnabled(i) && _BallsField.HasFreePlace(i))
            empty.push_back(i);
    if (!empty.empty())
        _BallsField.FillCells(empty, 1, 0, kNoEffect, 0);

    // Every bonus application sets the refill-during-bonus flag itself, so it keeps its value.
    ClearPlay();
    // The search runs at the first Update after the appearer goes idle, because Update returns
    // early while it runs.
    _need_move_search = true;
}

// ready is only ever set to false, so the caller must pass it in as true unless it already knows
// the grid is not ready.
std::vector<int> CGameField::CollectEmptyCells(bool& ready) const
{
    std::vector<int> empty;
    for (int i = 0; i < _tiles.GetCellCount(); ++i)
    {
        if (!_BallsField.IsEnabled(i))
            continue;
        if (_BallsField.HasFreePlace(i))
        {
            empty.push_back(i);
            ready = false;
        }
        else if (!_BallsField.IsAtRest(i))
        {
            ready = false;
        }
    }
    return empty;
}

void CGameField::Update()
{
    const EGameMode mode = SceneMode();
    PauseWithScene(mode);
    // While the appearer runs, no play step, statistic or hint countdown advances; only the
    // pausing above follows the scene.
    if (_appearer.IsRunning())
    {
        _appearer.Update();
        return;
    }
    if (mode != gmPlay)
        return;

    if (_bonus_running)
        StepRunningBonus();
    if (_resolving || _settling)
        StepSettling();
    // This is taken before the hint countdowns act, so a reshuffle started in this tick does not
    // hold back the level-done check.
    const bool resting = !_resolving && !_settling && !_bonus_running;
    if (_need_move_search)
        SearchMoves();
    ActOnHintCountdowns();
    UpdateLevelStats();

    if (resting && IsLevelDone())
    {
        Stop();
        if (g_GameScene)
            g_GameScene->StartCrossState(_bonus_level ? crsFinishBonusLevel : crsFinishLevel);
    }

    // The countdowns tick last, so a countdown that reaches 0 here is acted on at the next Update.
    _tiles.Update();
    _BallsField.Update();
    TickHintCountdowns();
}

void CGameField::PauseWithScene(EGameMode mode)
{
    const bool paused = mode != gmPlay;
    if (paused)
        _level_watch.Pause();
    else
        _level_watch.Resume();
    _tiles.SetWavesPaused(paused);
    if (!_bonus_level && g_GameTimer)
    {
        // The time bonus of a won level is tallied off the running bar.
        const bool tally = mode == gmCross && SceneCrossState() == crsFinishLevel;
        // Example: while the scene's finish-level cross state runs, the scene is not playing, yet
        // the timer keeps running so that its time can be tallied.
        g_GameTimer->Pause(paused && !tally);
    }
}

void CGameField::StepRunningBonus()
{
    _bonus_holder.UpdateActive();
    if (!_bonus_holder.HasActive())
    {
        // When the last active bonus ends, settling takes over so the grid refills, rests and gets
        // a new move search.
        _bonus_running = false;
        _settling = true;
    }
    else if (_refill_during_bonus)
    {
        bool ready = true;
        // ready is not used here; only the refill matters while the bonus runs.
        const std::vector<int> empty = CollectEmptyCells(ready);
        if (!empty.empty())
            _BallsField.FillCells(empty, 1, 0, kFadeIn, _refill_excluded);
    }
}

void CGameField::StepSettling()
{
    bool ready = true;
    if (_sweep_running)
    {
        _sweep_running = StepFinishSweep();
        // A running finisher sweep keeps the pass from finishing until the sweep reports that no
        // cell is left.
        ready = !_sweep_running;
    }
    const std::vector<int> empty = CollectEmptyCells(ready);
    // The refill right after a chain may bring locks and boxes; the later settling passes never do, and they
    // lean towards a match so the grid does not settle into a dead end.
    if (!empty.empty())
        _BallsField.FillCells(empty, _settling ? 1 : 0, _settling ? 0 : 1, kFadeIn, _refill_excluded);
    if (ready)
    {
        FinishSettlingPass();
        _resolving = false;
    }
}

void CGameField::FinishSettlingPass()
{
    // On a bonus level the maxed bonus types are regraded first, so any type changes this causes
    // are caught by the check below.
    if (_bonus_level)
        _BallsField.RegradeMaxedBonusTypes();
    // The passes come in a fixed priority: type changes, region opening, finisher sweep, and only
    // then a settled grid. Each branch but the last keeps _settling on, so another refill-and-rest
    // pass comes before the next step.
    if (_BallsField.NeedsTypeChanges())
    {
        _BallsField.ApplyTypeChanges();
        _settling = true;
        if (g_SoundManager)
            g_SoundManager->PlaySound("bonus_image_change");
    }
    else if (_region_opening)
    {
        OpenRegionStep();
        // The region keeps opening one step per pass until it has no more work.
        _region_opening = _region.HasWork();
        _settling = true;
    }
    else if (_sweep_pending)
    {
        _sweep_pending = false;
        _settling = true;
        _sweep_running = true;
    }
    else
    {
        _region.Reset();
        // The cells excluded from the refill count for one settling round only.
        _refill_excluded = 0;
        _settling = false;
        _need_move_search = true;
    }
}

void CGameField::SearchMoves()
{
    FindMoves();
    if (_moves_count > 0)
    {
        _move_hint_countdown = kMoveHintTicks;
        _move_hint_running = true;
        _move_hint_held = false;
        _no_moves_countdown = 0;
        _no_moves_running = false;
        return;
    }
    _move_hint_countdown = 0;
    _move_hint_running = false;
    _no_moves_countdown = kNoMovesTicks;
    _no_moves_running = true;
    _no_moves_held = false;
    // The warning shows at the screen's centre for exactly as long as the reshuffle countdown.
    if (g_Engine)
        _score_labels.AddText(FloatPoint(static_cast<float>(g_Engine->GetScreenWidth()) / 2,
                                         static_cast<float>(g_Engine->GetScreenHeight()) / 2),
                              1, "No_moves_warn", 0.3f, kNoMovesTicks);
}

void CGameField::ActOnHintCountdowns()
{
    if (_moves_count == 0 && _no_moves_running && _no_moves_countdown == 0)
    {
        Reshuffle();
        _no_moves_running = false;
        // The reshuffled grid goes through settling, whose last pass asks for a new move search.
        _settling = true;
    }
    if (_moves_count > 0 && _move_hint_running && _move_hint_countdown == 0)
    {
        ShowMoveHint();
        _move_hint_countdown = kMoveHintTicks;
    }
}

void CGameField::UpdateLevelStats()
{
    CLevelStats& stats = _statistics.stats;
    stats.time = static_cast<int>(_level_watch.GetElapsed());
    if (_bonus_level)
        stats.was_time_alert = false;
    else if (g_GameTimer && g_GameTimer->IsWarningOn())
        stats.was_time_alert = true;
}

void CGameField::TickHintCountdowns()
{
    // A held countdown freezes, and no countdown goes below 0.
    if (_move_hint_running && !_move_hint_held && _move_hint_countdown > 0)
        --_move_hint_countdown;
    if (_no_moves_running && !_no_moves_held && _no_moves_countdown > 0)
        --_no_moves_countdown;
}

void CGameField::StopMoveHint()
{
    _move_hint.Hide();
    _move_hint_countdown = 0;
    _move_hint_running = false;
}

void CGameField::StartMoveHintCountdown()
{
    _move_hint_countdown = kMoveHintTicks;
    _move_hint_running = true;
    _move_hint_held = false;
}

void CGameField::HandleInput()
{
    if (SceneMode() != gmPlay || !g_Mouse || !g_LevelCfg)
        return;
    // The remembered cursor is set again every drawn tick.
    g_Mouse->SetCursor(_cursor_name.c_str());
    if (IsGoalReached())
        return;
    const float x = static_cast<float>(g_Mouse->GetX());
    const float y = static_cast<float>(g_Mouse->GetY());
    // The highlight stays still while the grid appears or goes away.
    if (!_appearer.IsRunning())
        UpdateHighlight(x, y);
    if (_resolving)
        return;

    // Dragging a chain and clicking a waiting bonus never happen in the same tick, because each
    // needs the other's flag off.
    if (!_settling && !_bonus_running && !_bonus_waits_for_click)
    {
        const bool down = g_Mouse->IsDown(mbLeft);
        // A chain starts or grows only while the button is held over a valid cell; dragging off
        // the grid adds nothing.
        if (down && _BallsField.IsValid(g_LevelCfg->PointToCell(x, y)))
        {
            if (_player_selecting_chain)
            {
                // The right button drops the chain; it starts again from the cell under the mouse.
                if (g_Mouse->IsPressed(mbRight))
                    _chain.Clear();
            }
            else
            {
                _player_selecting_chain = true;
                _chain.Show(true);
                StopMoveHint();
            }
            // After a right-button press has cleared the chain, this adds the cell under the mouse
            // as its new start.
            AddToChain(x, y);
        }
        else if (!down && _player_selecting_chain)
        {
            // Released wherever the mouse is, over the grid or not.
            FinishChain();
            _player_selecting_chain = false;
            _chain.Show(false);
            // FinishChain sets _resolving when the chain is accepted; only then does the hint stop
            // instead of counting down again.
            if (_resolving)
                StopMoveHint();
            else
                StartMoveHintCountdown();
        }
    }

    if (!_resolving && !_settling && !_bonus_running && _bonus_waits_for_click && g_Mouse->IsPressed(mbLeft))
    {
        ApplyWaitingBonus(x, y);
        // The bonus keeps waiting for another click until applying it clears the waiting type.
        if (_waiting_bonus_type == 0)
            _bonus_waits_for_click = false;
        StopMoveHint();
        // A bonus click also stops the no-moves countdown.
        _no_moves_running = false;
    }
}

void CGameField::CollectGraphObjects(std::vector<std::vector<CGraphObj*>>& cells) const
{
    cells.clear();
    // Each cell's tile pictures come first and its ball pictures after, so the outer index is the
    // cell index, as the appearer expects.
    for (int i = 0; i < _tiles.GetCellCount(); ++i)
    {
        std::vector<CGraphObj*> objects = _tiles.GetCellGraphObjects(i);
        const std::vector<CGraphObj*> balls = _BallsField.GetCellGraphObjects(i);
        objects.insert(objects.end(), balls.begin(), balls.end());
        cells.push_back(std::move(objects));
    }
}

void CGameField::ShowField()
{
    if (!_field_shown)
        StartAppearer(true);
}

void CGameField::HideField()
{
    if (_field_shown)
        StartAppearer(false);
}

void CGameField::StartAppearer(bool appear)
{
    // Every picture starts the animation from where it rests, so running effects are finished first.
    if (g_EffectCounter && g_EffectCounter->IsRunning())
    {
        _BallsField.StopAllBallEffects();
        _tiles.StopTopEffects();
    }
    std::vector<std::vector<CGraphObj*>> cells;
    CollectGraphObjects(cells);
    if (appear)
        _appearer.StartAppear(cells);
    else
        _appearer.StartDisappear(cells);
    _chain.Show(appear);
    // The shown flag changes as the animation starts, so further Show or Hide calls are no-ops
    // even while it still runs.
    _field_shown = appear;
}

// Example: a call with true resets the level and starts the appear animation. Calls with false
// then return true until the appearer is idle, and false from then on.
bool CGameField::UpdateStartLevel(bool start)
{
    if (start)
    {
        ResetForLevel();
        ShowField();
        _start_phase = 1;
        return true;
    }
    if (_start_phase == 1)
    {
        if (_appearer.IsRunning())
            return true;
        _start_phase = 0;
    }
    return false;
}

bool CGameField::UpdateLeaveLevel(bool start)
{
    if (start)
    {
        Stop();
        _move_hint.Hide();
        _leave_phase = 1;
    }
    // A call with true falls straight into this phase. Hiding waits until running effects end,
    // because StartAppearer would otherwise cut them short.
    if (_leave_phase == 1)
    {
        if (!g_EffectCounter || !g_EffectCounter->IsRunning())
        {
            HideField();
            _leave_phase = 2;
        }
        return true;
    }
    if (_leave_phase == 2)
    {
        if (_appearer.IsRunning())
            return true;
        _move_hint.Reset();
        _leave_phase = 0;
    }
    return false;
}

void CGameField::OnLivesChanged(int delta)
{
    // A zero delta does nothing, and only gains are passed to the people.
    if (delta > 0)
    {
        _statistics.stats.AddLivesGained(delta);
        if (g_People)
            g_People->OnLivesGained(delta);
    }
    else if (delta < 0)
    {
        _statistics.stats.AddLivesLost(-delta);
    }
}

bool CGameField::SetCursor(const std::string& name)
{
    // The name is kept only when the mouse accepts it, so HandleInput never re-applies a cursor
    // the mouse refused.
    if (!g_Mouse || !g_Mouse->SetCursor(name.c_str()))
        return false;
    _cursor_name = name;
    return true;
}

bool CGameField::ChangeBallType(int cell_index, int graph_type)
{
    return _BallsField.ChangeBallType(cell_index, graph_type);
}

void CGameField::AddTime(int seconds)
{
    if (g_GameTimer)
        g_GameTimer->AddTime(seconds);
}

int CGameField::GetBallType(int cell_index) const
{
    // A cell outside the field throws instead of reading a ball type.
    VERIFY_THROW(_BallsField.InField(cell_index));
    return _BallsField.GetBallGraphType(cell_index);
}
