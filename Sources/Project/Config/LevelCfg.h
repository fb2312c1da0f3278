#pragma once

#include <vector>

#include "Engine/engine_helpers.h"

class CXMLNode;

// What a level file says about the level as a whole (the grid's size and place on the screen, how many ball
// and bonus types it uses, the refill's probabilities) and the grid's geometry: cell index, column and row,
// screen position and the neighbours' offsets. Cells are numbered row by row from the top left. The values
// are never reset between levels: a level that leaves a key out plays with the last level's value. The
// game's one instance is built by the start-up sequence and lives until shut-down; cell sizes come from
// g_GameCfg (none while it is absent).
class CLevelCfg : public CVariableRegistry
{
public:
    // The longest side of a grid, in cells.
    static constexpr int kMaxFieldSide = 64;

    // Registers every variable with its default; the fields stay 0 until Load.
    CLevelCfg();

    // Reads the level root's "Config" and then its "Field" element (a key in both plays with the "Field"
    // value) over the current values, and sets the grid. A side below 0 or above kMaxFieldSide is an error
    // and leaves the level without cells.
    void Load(const CXMLNode& root);

    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    int GetCellCount() const { return _cell_count; }

    bool InField(int index) const { return index >= 0 && index < _cell_count; }
    // The cell at a column and row, or -1 outside the grid: a column past a row's edge never reaches the
    // neighbouring row.
    int CellIndex(float column, float row) const;
    // Column and row of a cell; false, with the outputs untouched, outside the grid.
    bool CellToPos(int index, float& column, float& row) const;
    bool CellToColRow(int index, int& column, int& row) const;
    // The cell under a screen point, or -1.
    int PointToCell(float x, float y) const;
    // The top-left screen corner of a cell; false, with the outputs untouched, outside the grid.
    bool CellRect(int index, float& x, float& y) const;
    bool CellCenter(int index, float& x, float& y) const;
    // Appends the index steps to the cells above, right, below and left. They are plain differences: from
    // the last or first column, +1 or -1 lands in the next row, so callers check the column themselves.
    void GetNeighbourOffsets(std::vector<int>& offsets) const;

private:
    int _cell_count = 0;
    int _width = 0;
    int _height = 0;
    int _field_x = 0;
    int _field_y = 0;
};

// Set by the start-up sequence while the configuration exists; null before and after.
extern CLevelCfg* g_LevelCfg;
