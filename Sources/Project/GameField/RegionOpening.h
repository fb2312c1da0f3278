#pragma once

#include <vector>

#include "Project/GameField/FieldRecords.h"

class CBallsField;

// The opening of the closed areas of a level. A chain or a bonus that hits cells damages the boxes and walls
// next to them; a wall that breaks opens the closed, wall-free area behind it. That area becomes the region:
// every settling pass grows one path through it from a broken wall, enables the path's cells and lets the
// balls on the straight line beyond the wall flow in along it, until no part of the region is left closed.
// The game field owns one for the game's life: it hits through HitNeighbours, calls Step once per settled
// pass while its region-opening flag is set, resets it when the settling ends and clears the region cells
// when a level is reset. Neighbours and every step through the grid keep to the grid and never pass from one
// row's end to the next row's start.
class CRegionOpening
{
public:
    // One cell of a region path.
    struct PathCell
    {
        int cell_index = -1;
        int column = 0;
        int row = 0;

        bool operator==(const PathCell&) const = default;
    };

    // A path grown through the region during one pass. Directions are 0 up, 1 left, 2 down, 3 right; a growth
    // step tries the candidates of its direction by index (straight, clockwise, straight, counter-clockwise)
    // from its start index on. The saved direction and index are those of the step that reached the head,
    // so a head with no way on can be given back and the cell before it tried in another direction.
    struct Path
    {
        std::vector<PathCell> cells;
        bool finished = false;
        int direction = 0;
        int start_index = 0;
        bool backtrack_pending = false;
        int saved_direction = -1;
        int saved_index = 0;
        int alternative_index = 0;
    };

    // What the region knows of one cell of the grid.
    struct Entry
    {
        int cell_index = -1;
        int column = 0;
        int row = 0;
        bool in_region = false;
        bool seed = false; // a wall that broke: paths start here
        bool taken = false;
        bool dead_end = false;
        int path_index = -1;
    };

    // Drops the work of the region: pass counter 1, no table, no paths. The level's region cells stay.
    void Reset();
    // Whether the region still has passes to run (the pass counter is not 0).
    bool HasWork() const { return _pass != 0; }

    // Hits the boxes and the walls next to the cells (only their indices are read): each neighbour at most
    // once however many of the cells touch it, boxes first, then walls, counted into the chain's record when
    // one is given. Walls that break build the region behind them, or grow the one still opening. Returns
    // true when that happened; the game field then sets its region-opening flag to IsOpening() and leaves it
    // alone otherwise.
    bool HitNeighbours(CBallsField& balls, const std::vector<HitCell>& cells, ChainInfo* info);
    // The region-opening flag a region build leaves: whether the level has region cells.
    bool IsOpening() const { return !_region_cells.empty(); }

    // One pass: grows at most one path from the first broken wall (in cell order) that can still start one,
    // enables its cells and starts the balls' flow along it. A pass that can start no path enables whatever
    // of the region is left and ends the work.
    void Step(CBallsField& balls);

    // Every cell added to a region during this level, in the order they joined.
    const std::vector<int>& GetRegionCells() const { return _region_cells; }
    // For the level reset.
    void ClearRegionCells() { _region_cells.clear(); }

    int GetPassCounter() const { return _pass; }
    bool IsTableBuilt() const { return _table_built; }
    int GetRegionCellCount() const { return _region_cell_count; }
    int GetTakenCount() const { return _taken_count; }
    const std::vector<Entry>& GetTable() const { return _table; }
    // The paths of the last pass.
    const std::vector<Path>& GetPaths() const { return _paths; }

private:
    // Builds the table when needed and floods the region from the broken walls.
    void BuildRegion(CBallsField& balls, const std::vector<int>& broken);
    // The table's entry of a cell, or null outside the table.
    Entry* Find(int cell_index);
    bool IsFree(int cell_index);
    // Starts the pass's path from the first seed that has a free neighbour outside the seeds.
    bool StartPath();
    // One growth turn of a path that is not finished.
    void Grow(Path& path, int path_index);
    void Take(Path& path, int path_index, int cell_index);
    void StartFlow(CBallsField& balls, const Path& path) const;

    int _pass = 1;
    bool _table_built = false;
    int _region_cell_count = 0;
    int _taken_count = 0;
    std::vector<Entry> _table;
    std::vector<Path> _paths;
    std::vector<int> _region_cells;
};
