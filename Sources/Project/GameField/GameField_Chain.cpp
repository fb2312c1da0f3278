/*
 * Turns a chain of like balls drawn by the player into its effects. AddToChain grows or cuts the
 * selection under the mouse. FinishChain checks the chain, pays out and hits each cell, strikes
 * the neighbours, leaves multiballs and starts the remaining balls flowing into the gap.
 * ChainYield is computed once per chain, so every cell pays the same. The chain selection must
 * stay filled until the flow starts, because the flow's path stops at chain cells.
 */
#include <algorithm>

#include "Engine/engine_log.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"

namespace
{

// The refill's modes: bit 0 fades the new balls in, bit 1 takes multiball types only.
constexpr int kFadeIn = 1;
constexpr int kMultiBalls = 2;
constexpr float kLabelSpeed = 0.6f;
constexpr int kChainLabelDelay = 64;
constexpr int kRewardLabelDelay = 96;

void PlaySample(const char* alias)
{
    if (g_SoundManager)
        g_SoundManager->PlaySound(alias);
}

// Resource types 1 to 3 get their own label; every other type, bonus credits included, shares one.
const char* AmountLabel(int res_type)
{
    switch (res_type)
    {
    case 1:
        return "Res_score_01";
    case 2:
        return "Res_score_02";
    case 3:
        return "Res_score_03";
    default:
        return "Bonus_score";
    }
}

// The next cell from a cell along a chain's line, or -1 past the grid's edge: a line along a row ends at
// the row's first or last cell.
int NextOnLine(int cell_index, int offset)
{
    // Steps by column and row rather than adding the offset to the index. With a width of 8, a
    // step of +1 from cell 7 therefore asks for column 8 of the same row instead of wrapping onto
    // the next row. Any offset that is not one neighbour away gives -1.
    int column = 0;
    int row = 0;
    if (!g_LevelCfg->CellToColRow(cell_index, column, row))
        return -1;
    const int width = g_LevelCfg->GetWidth();
    if (offset == width)
        ++row;
    else if (offset == -width)
        --row;
    else if (offset == 1)
        ++column;
    else if (offset == -1)
        --column;
    else
        return -1;
    return g_LevelCfg->CellIndex(static_cast<float>(column), static_cast<float>(row));
}

} // namespace

// Dragging back over a cell already in the chain cuts the chain back to that cell. A new cell
// joins only when Add accepts it against the balls field, and only then does the select sound
// play. Points off the grid change nothing.
void CGameField::AddToChain(float x, float y)
{
    const int cell = g_LevelCfg->PointToCell(x, y);
    if (cell == -1)
        return;
    if (_chain.Contains(cell))
        _chain.Truncate(cell);
    else if (_chain.Add(cell, _BallsField))
        PlaySample(kSelectSample);
}

// Returns whether the point is over a ball. Staying on the same cell returns early, so the bonus
// preview is not recomputed on every mouse move.
bool CGameField::UpdateHighlight(float x, float y)
{
    const int cell = g_LevelCfg->PointToCell(x, y);
    if (!_BallsField.HasBall(cell))
    {
        if (_highlight.GetCell() != -1)
            _highlight.ClearCells();
        return false;
    }
    if (cell == _highlight.GetCell())
        return true;
    _highlight.SetCell(cell, g_LevelCfg->GetCellCount());
    std::vector<int> affected;
    GetAffectedCells(cell, _waiting_bonus_type, affected);
    // Attaches the preview only if the highlight actually took this cell.
    if (_highlight.GetCell() == cell)
        _highlight.SetAffectedCells(affected);
    _highlight.SetShown(true);
    return true;
}

void CGameField::GetAffectedCells(int cell_index, int bonus_type, std::vector<int>& cells) const
{
    cells.clear();
    // Only the targeted bonuses (dynamite, clover, burner, bag) mark where they would hit.
    if (bonus_type == 1 || bonus_type == 4 || bonus_type == 6 || bonus_type == 7)
        _bonus_holder.GetAffectedCells(cell_index, cells);
}

// Worked example: a chain of 5 with line size 3, one tiled cell and no multiball gives bonus 5-3+1
// = 3. A ball type with amount 2 and score 10 then pays 5 and 13 for every cell of the chain.
CGameField::ChainYieldInfo CGameField::ChainYield(const CChainSelection& chain) const
{
    const BallDesc* type = chain.GetColour() == -1 ? nullptr : _BallsField.FindBallType(chain.GetColour());
    if (!type)
        return {};
    const std::vector<HitCell>& cells = chain.GetCells();
    // Without a game config the line size is taken as 3; chains shorter than it lower the bonus
    // below zero.
    int bonus = static_cast<int>(cells.size()) - (g_GameCfg ? g_GameCfg->GetLineSize() : 3);
    for (const HitCell& cell : cells)
    {
        if (_tiles.HasTile(cell.cell_index))
            ++bonus;
        if (cell.multiball)
            ++bonus;
    }
    ChainYieldInfo yield;
    yield.res_type = type->res_type;
    // A base of 0 stays 0, so a type that pays nothing pays nothing however long the chain.
    yield.amount = type->amount == 0 ? 0 : type->amount + bonus;
    yield.score = type->score == 0 ? 0 : type->score + bonus;
    return yield;
}

// Called once per chain cell with the whole chain's yield, adding to user, level stats and info.
// It returns whether the cell scored. Resource types 1 to 3 go to the resources and every other
// type to the bonus credits. A floating amount appears only for a non-zero amount on a cell with a
// known centre.
bool CGameField::AwardChainCell(const ChainYieldInfo& yield, int cell_index, ChainInfo* info)
{
    if (g_User)
        g_User->AddScore(yield.score);
    _statistics.stats.score += yield.score;
    if (info)
        info->score += yield.score;
    if (yield.res_type >= 1 && yield.res_type <= 3)
    {
        if (g_Resources)
            g_Resources->Add(yield.res_type, yield.amount);
    }
    else if (g_BonusCredits)
    {
        g_BonusCredits->Add(yield.res_type, yield.amount);
    }
    _statistics.stats.collect[yield.res_type] += yield.amount;
    if (info)
        info->amount += yield.amount;
    float x = 0.0f;
    float y = 0.0f;
    if (yield.amount != 0 && g_LevelCfg->CellCenter(cell_index, x, y))
        _score_labels.AddText(FloatPoint(x, y), yield.amount, AmountLabel(yield.res_type), kLabelSpeed,
                              kChainLabelDelay);
    return yield.score != 0;
}

// Deals one hit. A box or lock absorbs it and counts as hit. Otherwise a resting ball starts dying
// (silently when with_sound is false), a dying ball lets the hit pass, and a ball in any other
// action stops it. Past the ball the hit reaches the tile, and the result is true only when a tile
// broke, so killing a ball on a bare cell returns false.
bool CGameField::HitCellOnce(int cell_index, ChainInfo* info, bool with_sound)
{
    VERIFY(_BallsField.IsValid(cell_index));
    if (!_BallsField.HasBall(cell_index))
        return false;
    if (_BallsField.IsBoxed(cell_index))
    {
        _BallsField.HitBox(cell_index);
        if (info)
            ++info->boxes_hit;
        return true;
    }
    if (_BallsField.IsLocked(cell_index))
    {
        _BallsField.HitLock(cell_index);
        if (info)
            ++info->locks_hit;
        return true;
    }
    if (_BallsField.IsAtRest(cell_index))
        _BallsField.PlayBallAction(cell_index, gosDead, with_sound ? 0 : -1, 0);
    else if (_BallsField.GetBallAction(cell_index) != gosDead)
        return false;
    if (!_tiles.HitTile(cell_index))
        return false;
    ++_statistics.stats.n_puzzles_broke;
    if (info)
        ++info->tiles_hit;
    return true;
}

bool CGameField::KillChainCell(int cell_index, ChainInfo* info, bool with_sound)
{
    return HitCellOnce(cell_index, info, with_sound);
}

// Power 3 makes at most three hits, ending early when the cell has no ball or a hit reports
// nothing broken. Power 0 makes none.
void CGameField::KillCell(int cell_index, int power, bool with_sound)
{
    VERIFY(power >= 0);
    // A negative power hits until a hit breaks nothing: box, lock, ball and every layer under it.
    while (power != 0)
    {
        VERIFY(_BallsField.IsValid(cell_index));
        if (!_BallsField.HasBall(cell_index))
            break;
        --power;
        if (!HitCellOnce(cell_index, nullptr, with_sound))
            break;
    }
}

// An amount of 0 pays the ball type's own amount and shows no label; a non-zero amount pays
// exactly that and shows it. Bonus ball types credit bonuses, others resources. The cell is hit
// once even when its type is unknown.
void CGameField::KillCellWithReward(int cell_index, int amount)
{
    const BallDesc* type = _BallsField.FindBallType(_BallsField.GetBallGraphType(cell_index));
    if (type)
    {
        const int paid = amount == 0 ? type->amount : amount;
        if (type->is_bonus)
        {
            if (g_BonusCredits)
                g_BonusCredits->Add(type->res_type, paid);
        }
        else if (g_Resources)
        {
            g_Resources->Add(type->res_type, paid);
        }
        _statistics.stats.collect[type->res_type] += paid;
        float x = 0.0f;
        float y = 0.0f;
        if (amount != 0 && g_LevelCfg->CellCenter(cell_index, x, y))
            _score_labels.AddText(FloatPoint(x, y), amount, AmountLabel(type->res_type), kLabelSpeed,
                                  kRewardLabelDelay);
    }
    HitCellOnce(cell_index, nullptr, true);
}

void CGameField::FinishChain()
{
    const std::vector<HitCell> cells = _chain.GetCells();
    if (!AcceptChain(cells))
    {
        _chain.Clear();
        return;
    }
    // Marks the chain made only after AcceptChain lets it through; rejected chains are just
    // cleared.
    SetChainMade(true);
    if (g_User)
        g_User->GetProfileData().pass_smart_test = true;

    // Taken before the balls go: a locked ball keeps its cell while the chain flows.
    std::vector<MovingChainEntry> entries;
    for (const HitCell& cell : cells)
        entries.push_back(MovingChainEntry{cell.cell_index, _BallsField.IsLocked(cell.cell_index), false});
    const ChainInfo info = ResolveChainCells(cells);
    PlaceChainMultiballs(entries, info.length);
    // Must run before the chain is cleared, since the flow's path ends at cells still in the
    // chain.
    StartChainFlow(cells, entries);

    if (_bonus_level && g_MoveCounter)
        g_MoveCounter->Decrement();
    _resolving = true;
    _chain.Clear();
}

bool CGameField::AcceptChain(const std::vector<HitCell>& cells)
{
    // A single tapped cell fails silently; the mismatch sound needs two or more cells.
    if (cells.empty() || !_chain.IsValid())
    {
        if (cells.size() >= 2)
            PlaySample(kMismatchSample);
        return false;
    }
    if (!_chain.IsFinisherColour())
        return true;
    // A finisher chain must hold exactly as many ordinary balls as the level's finisher count,
    // e.g. 2 ordinary against 3 finishers is refused.
    if (_chain.CountOrdinary() != _statistics.stats.info.n_finishers)
    {
        PlaySample(kMismatchSample);
        return false;
    }
    // On acceptance the finish sweep is prepared and left pending, and the finish hint is hidden.
    PrepareFinishSweep();
    _finisher_goal = true;
    _sweep_pending = true;
    _finish_move_hint.Hide();
    return true;
}

ChainInfo CGameField::ResolveChainCells(const std::vector<HitCell>& cells)
{
    CLevelStats& stats = _statistics.stats;
    ChainInfo info;
    info.length = static_cast<int>(cells.size());
    info.time = stats.time;
    BallDesc colour;
    if (_chain.GetColour() != -1 && g_BallsDepot && g_BallsDepot->GetBallDesc(_chain.GetColour(), colour))
    {
        info.is_finisher = colour.is_finisher;
        info.res_type = colour.res_type;
    }
    // Computed once before any cell is hit: hitting breaks tiles, and ChainYield counts the tiles
    // still present.
    const ChainYieldInfo yield = ChainYield(_chain);
    for (const HitCell& cell : cells)
    {
        AwardChainCell(yield, cell.cell_index, &info);
        KillChainCell(cell.cell_index, &info, true);
    }
    HitNeighbours(cells, &info);
    stats.AddChain(info);
    if (g_People)
        g_People->OnChainMade(info, stats);
    return info;
}

// Worked example with entries A, B, locked L, C, D and 3 wanted. The first pass finds D, walks
// back to C and takes C. The next finds D, whose left neighbour is taken, and takes D. The last
// skips D, C and L, finds B and walks back to A.
void CGameField::PlaceChainMultiballs(std::vector<MovingChainEntry>& entries, int length)
{
    // Long chains leave multiballs behind: the first on the chain's first cell, the next on its second, and
    // so on; a locked ball keeps its cell, so locks split the chain into runs and the last run goes first.
    const int wanted = g_GameCfg ? g_GameCfg->GetMultiballCount(length) : 0;
    const int multiball_type = _BallsField.GetMultiBallType();
    if (wanted > 0 && multiball_type == 0)
        GetLog().Warning("Warning: a chain of %d earns %d multiball(s), but the level has no multiball type; "
                         "none is placed",
                         length, wanted);
    std::vector<int> picked;
    while (multiball_type != 0 && static_cast<int>(picked.size()) < wanted)
    {
        int found = static_cast<int>(entries.size()) - 1;
        while (found >= 0 && (entries[found].locked || entries[found].multiball_placed))
            --found;
        if (found < 0)
            break;
        while (found > 0 && !entries[found - 1].locked && !entries[found - 1].multiball_placed)
            --found;
        entries[found].multiball_placed = true;
        picked.push_back(entries[found].cell_index);
    }
    if (picked.empty())
    {
        // The counter tracks a run of chains that left multiballs; one that leaves none resets it.
        // The count then chooses the sample.
        _multiball_chains = 0;
        return;
    }
    for (int cell : picked)
        _BallsField.RemoveBall(cell);
    // The chosen cells are emptied first, then refilled with faded-in multiball types.
    _BallsField.FillCells(picked, 0, 0, kMultiBalls | kFadeIn, 0);
    RequestHint(1000 + multiball_type);
    ++_multiball_chains;
    if (g_SoundManager && g_GameCfg)
        g_SoundManager->PlaySound(g_GameCfg->GetMultiballSample(_multiball_chains));
}

void CGameField::StartChainFlow(const std::vector<HitCell>& cells,
                                const std::vector<MovingChainEntry>& entries)
{
    // The balls beyond the chain's start, on the line its first two cells point along, flow into the gap.
    // A one-cell chain (a line size below 2) has no line.
    std::vector<MovingChainEntry> path;
    if (cells.size() >= 2)
    {
        // The offset points from the second cell to the first, away from the chain. For cells 10
        // then 11 it is -1, so the walk visits 9, 8 and onward until a cell is invalid, closed or
        // in the chain.
        const int offset = cells[0].cell_index - cells[1].cell_index;
        for (int cell = NextOnLine(cells[0].cell_index, offset);
             _BallsField.IsValid(cell) && !_BallsField.IsClosed(cell) && !_chain.Contains(cell);
             cell = NextOnLine(cell, offset))
            path.push_back(MovingChainEntry{cell, _BallsField.IsLocked(cell), false});
        // Reversed so the farthest ball leads, with the chain's own cells following in chain
        // order.
        std::reverse(path.begin(), path.end());
    }
    path.insert(path.end(), entries.begin(), entries.end());
    _BallsField.StartMovingChain(path);
}

void CGameField::HitNeighbours(const std::vector<HitCell>& cells, ChainInfo* info)
{
    // The opening flag is refreshed only when the region reports that the chain struck it.
    if (_region.HitNeighbours(_BallsField, cells, info))
        _region_opening = _region.IsOpening();
}

void CGameField::OpenRegionStep()
{
    _region.Step(_BallsField);
}
