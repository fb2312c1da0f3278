#include "Project/GameField/RegionOpening.h"

#include <algorithm>
#include <cstddef>

#include "Engine/engine_log.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsField.h"

namespace
{

// Directions of the region's paths: 0 up, 1 left, 2 down, 3 right.
constexpr int kColumnStep[4] = {0, -1, 0, 1};
constexpr int kRowStep[4] = {-1, 0, 1, 0};

// The neighbours of a hit cell and of a flooded one are taken up, right, down, left.
constexpr int kNeighbourOrder[4] = {0, 3, 2, 1};

// The directions a growth step tries, by candidate index, for each current direction: straight, clockwise,
// straight, counter-clockwise. A normal step starts at index 1, so a path turns clockwise when it can.
constexpr int kCandidates[4][4] = {{0, 3, 0, 1}, {1, 0, 1, 2}, {2, 1, 2, 3}, {3, 2, 3, 0}};

// The cell next to a cell in a direction, or -1 past the grid's edge; a row's end never leads into the next
// row.
int Neighbour(int cell_index, int direction)
{
    int column = 0;
    int row = 0;
    if (!g_LevelCfg || !g_LevelCfg->CellToColRow(cell_index, column, row))
        return -1;
    return g_LevelCfg->CellIndex(static_cast<float>(column + kColumnStep[direction]),
                                 static_cast<float>(row + kRowStep[direction]));
}

bool Contains(const std::vector<int>& cells, int cell_index)
{
    return std::find(cells.begin(), cells.end(), cell_index) != cells.end();
}

bool OnPath(const CRegionOpening::Path& path, int cell_index)
{
    return std::any_of(path.cells.begin(), path.cells.end(),
                       [cell_index](const CRegionOpening::PathCell& cell)
                       { return cell.cell_index == cell_index; });
}

// A wall that a level file put on a cell that does not exist is skipped with a warning.
bool CheckHitCell(const CBallsField& balls, int cell_index)
{
    if (balls.IsValid(cell_index))
        return true;
    GetLog().WarningAt(__LINE__, __FILE__, "Verify {%s} failed", "_BallsField.IsValid(cell_index)");
    return false;
}

} // namespace

void CRegionOpening::Reset()
{
    _pass = 1;
    _table_built = false;
    _region_cell_count = 0;
    _taken_count = 0;
    _table.clear();
    _paths.clear();
}

bool CRegionOpening::HitNeighbours(CBallsField& balls, const std::vector<HitCell>& cells, ChainInfo* info)
{
    std::vector<int> boxes;
    std::vector<int> walls;
    for (const HitCell& cell : cells)
        for (int direction : kNeighbourOrder)
        {
            const int n = Neighbour(cell.cell_index, direction);
            if (n < 0)
                continue;
            if (balls.IsSelectable(n) && balls.IsBoxed(n) && !Contains(boxes, n))
                boxes.push_back(n);
            if (balls.HasWall(n) && !Contains(walls, n))
                walls.push_back(n);
        }

    for (int cell_index : boxes)
        if (CheckHitCell(balls, cell_index) && balls.HasBall(cell_index) && balls.IsBoxed(cell_index))
        {
            balls.HitBox(cell_index);
            if (info)
                ++info->boxes_hit;
        }

    std::vector<int> broken;
    for (int cell_index : walls)
        if (CheckHitCell(balls, cell_index) && balls.HasWall(cell_index))
        {
            balls.HitWall(cell_index);
            if (info)
                ++info->walls_hit;
            if (!balls.HasWall(cell_index))
                broken.push_back(cell_index);
        }

    if (broken.empty())
        return false;
    BuildRegion(balls, broken);
    return true;
}

void CRegionOpening::BuildRegion(CBallsField& balls, const std::vector<int>& broken)
{
    const int cell_count = g_LevelCfg ? g_LevelCfg->GetCellCount() : 0;
    if (!_table_built)
    {
        Reset();
        _table.resize(static_cast<std::size_t>(cell_count));
        for (int i = 0; i < cell_count; ++i)
        {
            Entry& entry = _table[static_cast<std::size_t>(i)];
            entry.cell_index = i;
            g_LevelCfg->CellToColRow(i, entry.column, entry.row);
        }
        _table_built = true;
    }

    // A breadth-first flood from the broken walls over the closed cells without a wall. Cells a region of
    // this level already took are walked through but not entered again.
    std::vector<int> opened = broken;
    std::vector<bool> listed(static_cast<std::size_t>(cell_count), false);
    for (int cell_index : opened)
        if (cell_index >= 0 && cell_index < cell_count)
            listed[static_cast<std::size_t>(cell_index)] = true;
    for (std::size_t i = 0; i < opened.size(); ++i)
    {
        const int cell_index = opened[i];
        if (!Contains(_region_cells, cell_index))
        {
            _region_cells.push_back(cell_index);
            if (Entry* entry = Find(cell_index))
            {
                entry->in_region = true;
                entry->seed = i < broken.size();
            }
            ++_region_cell_count;
        }
        for (int direction : kNeighbourOrder)
        {
            const int n = Neighbour(cell_index, direction);
            if (n < 0 || listed[static_cast<std::size_t>(n)])
                continue;
            if (balls.IsValid(n) && balls.IsClosed(n) && !balls.HasWall(n))
            {
                opened.push_back(n);
                listed[static_cast<std::size_t>(n)] = true;
            }
        }
    }
    _pass = _region_cells.empty() ? 0 : 1;
}

CRegionOpening::Entry* CRegionOpening::Find(int cell_index)
{
    if (cell_index < 0 || static_cast<std::size_t>(cell_index) >= _table.size())
        return nullptr;
    return &_table[static_cast<std::size_t>(cell_index)];
}

bool CRegionOpening::IsFree(int cell_index)
{
    const Entry* entry = Find(cell_index);
    return entry && entry->in_region && !entry->taken;
}

void CRegionOpening::Step(CBallsField& balls)
{
    _paths.clear();
    _taken_count = 0;

    if (!StartPath())
    {
        // No broken wall can lead a path in any more: what is left of the region opens where it stands and
        // the refill fills it.
        for (const Entry& entry : _table)
            if (entry.in_region && !entry.taken)
                balls.EnableCell(entry.cell_index);
        _pass = 0;
        return;
    }

    for (std::size_t p = 0; p < _paths.size(); ++p)
    {
        Path& path = _paths[p];
        const int first = path.cells.front().cell_index;
        path.finished = true;
        for (int direction = 0; direction < 4; ++direction)
        {
            const int n = Neighbour(first, direction);
            if (IsFree(n))
            {
                path.direction = direction;
                path.finished = false;
                Take(path, static_cast<int>(p), n);
                break;
            }
        }
    }

    for (bool growing = true; growing;)
    {
        growing = false;
        for (std::size_t p = 0; p < _paths.size(); ++p)
        {
            Path& path = _paths[p];
            if (path.finished)
                continue;
            Grow(path, static_cast<int>(p));
            growing = growing || !path.finished;
        }
    }

    bool cells_remain = false;
    for (const Entry& entry : _table)
    {
        if (!entry.in_region)
            continue;
        if (entry.taken)
            balls.EnableCell(entry.cell_index);
        else
            cells_remain = true;
    }

    for (const Path& path : _paths)
        StartFlow(balls, path);

    _pass = cells_remain ? _pass + 1 : 0;
}

bool CRegionOpening::StartPath()
{
    for (Entry& entry : _table)
    {
        if (!entry.in_region || !entry.seed || entry.taken)
            continue;
        for (int direction = 0; direction < 4; ++direction)
        {
            const Entry* next = Find(Neighbour(entry.cell_index, direction));
            if (!next || !next->in_region || next->seed || next->taken)
                continue;
            Path& path = _paths.emplace_back();
            Take(path, static_cast<int>(_paths.size()) - 1, entry.cell_index);
            return true;
        }
    }
    return false;
}

void CRegionOpening::Grow(Path& path, int path_index)
{
    if (path.backtrack_pending)
    {
        Entry* head = Find(path.cells.back().cell_index);
        head->dead_end = true;
        head->taken = false;
        path.cells.pop_back();
        path.direction = path.saved_direction;
        path.start_index = path.alternative_index;
        path.backtrack_pending = false;
    }
    else
        path.start_index = 1;

    const int head = path.cells.back().cell_index;
    const int start_index = path.start_index;
    for (int k = start_index; k < 4; ++k)
    {
        const int direction = kCandidates[path.direction][k];
        const int n = Neighbour(head, direction);
        if (!IsFree(n))
            continue;
        path.saved_direction = path.direction;
        path.saved_index = start_index;
        path.direction = direction;
        path.start_index = k;
        Take(path, path_index, n);
        return;
    }

    // Stuck: while most of the region is still free, the cell before the head may try its next candidate
    // instead. A path of two cells reached its head by its first step, which saved no direction to try the
    // others from, so it finishes.
    const Entry* head_entry = Find(head);
    if (_paths.size() == 1 && path.cells.size() > 2 && path.saved_direction >= 0 && !head_entry->dead_end &&
        _taken_count + 2 < _region_cell_count && path.saved_index < 3)
    {
        const int before = path.cells[path.cells.size() - 2].cell_index;
        for (int i = path.saved_index + 1; i < 4; ++i)
        {
            const Entry* other = Find(Neighbour(before, kCandidates[path.saved_direction][i]));
            if (other && other->in_region && !other->taken && !other->dead_end)
            {
                path.backtrack_pending = true;
                path.alternative_index = i;
                return;
            }
        }
    }
    path.finished = true;
}

void CRegionOpening::Take(Path& path, int path_index, int cell_index)
{
    Entry* entry = Find(cell_index);
    path.cells.push_back(PathCell{cell_index, entry->column, entry->row});
    entry->taken = true;
    entry->path_index = path_index;
    ++_taken_count;
}

void CRegionOpening::StartFlow(CBallsField& balls, const Path& path) const
{
    if (path.cells.size() < 2)
        return;

    // The balls on the straight line beyond the broken wall, away from the path, flow in through it: the
    // farthest goes first, and the line ends at the first closed cell or the grid's edge. A path that bends
    // back beside its wall has just opened cells on that line; the line ends there too, so that no cell is
    // on the moving chain twice and no ball is sent round through the cell it left.
    const PathCell& first = path.cells[0];
    const PathCell& second = path.cells[1];
    const int column_step = first.column - second.column;
    const int row_step = first.row - second.row;
    std::vector<MovingChainEntry> chain;
    for (int column = first.column + column_step, row = first.row + row_step;;
         column += column_step, row += row_step)
    {
        const int cell_index = g_LevelCfg->CellIndex(static_cast<float>(column), static_cast<float>(row));
        if (cell_index < 0 || !balls.IsValid(cell_index) || balls.IsClosed(cell_index) ||
            OnPath(path, cell_index))
            break;
        chain.push_back(MovingChainEntry{cell_index, balls.IsLocked(cell_index), false});
    }
    std::reverse(chain.begin(), chain.end());
    for (const PathCell& cell : path.cells)
        chain.push_back(MovingChainEntry{cell.cell_index, false, false});
    balls.StartMovingChain(chain);
}
