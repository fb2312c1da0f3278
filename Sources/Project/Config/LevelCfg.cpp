/*
 * Turns the level file's grid settings into plain fields and answers the grid's geometry from
 * them: column and row to cell index and back, screen point to cell, a cell's corner and centre,
 * and the neighbours' index steps. Load sets the width, height, position and cell count that the
 * other methods read; until then the count is 0 and every index falls outside. Cell sizes are
 * asked of the game configuration at each call.
 */
#include "Project/Config/LevelCfg.h"

#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Config/GameCfg.h"

CLevelCfg* g_LevelCfg = nullptr;

namespace
{

// 0 when the game configuration is absent: PointToCell then finds no cell, and CellRect puts every
// cell on the field's origin.
float CellWidth()
{
    return g_GameCfg ? g_GameCfg->GetCellWidth() : 0.0f;
}

float CellHeight()
{
    return g_GameCfg ? g_GameCfg->GetCellHeight() : 0.0f;
}

} // namespace

CLevelCfg::CLevelCfg()
{
    // A size of 0 leaves a level whose files never name the grid without cells.
    RegisterInt("field_width", 0);
    RegisterInt("field_height", 0);
    RegisterInt("field_pos_x", 100);
    RegisterInt("field_pos_y", 100);
    RegisterInt("allow_ball_types", 5);
    RegisterInt("allow_bonus_types", 1);
    RegisterInt("bonus_probability", 0);
    RegisterInt("forced_match_probability", 0);
    RegisterInt("ordinary_locked_probability", 0);
    RegisterInt("double_locked_probability", 0);
    RegisterInt("ordinary_boxed_probability", 0);
    RegisterInt("double_boxed_probability", 0);
}

void CLevelCfg::Load(const CXMLNode& root)
{
    CXMLNode config = root.SelectNode("Config");
    if (config.IsValid())
        LoadVariables(config, *this);
    CXMLNode field = root.SelectNode("Field");
    if (field.IsValid())
        LoadVariables(field, *this);

    GetInt("field_width", _width);
    GetInt("field_height", _height);
    GetInt("field_pos_x", _field_x);
    GetInt("field_pos_y", _field_y);
    // A negative side would give a negative cell count and a huge pair would overflow it. The registry
    // keeps what the files said, so a following level that leaves the size out is refused the same way.
    if (_width < 0 || _width > kMaxFieldSide || _height < 0 || _height > kMaxFieldSide)
    {
        GetLog().Error("Error: level field_width=\"%d\" field_height=\"%d\": each side must be 0 to %d; the "
                       "level has no cells",
                       _width, _height, kMaxFieldSide);
        _width = 0;
        _height = 0;
    }
    // At most 64 by 64, so 4096 cells; for example, 8 by 9 gives 72.
    _cell_count = _width * _height;
}

int CLevelCfg::CellIndex(float column, float row) const
{
    if (column < 0 || column >= _width)
        return -1;
    // Truncated toward zero, so a row just above the grid still counts as row 0. Checked before the
    // conversion, which a position far outside (or NaN) would not survive.
    double index = static_cast<double>(_width) * row + column;
    if (!(index > -1.0 && index < _cell_count))
        return -1;
    return static_cast<int>(index);
}

bool CLevelCfg::CellToPos(int index, float& column, float& row) const
{
    // With no cells no index passes, so the width used as divisor below is never 0.
    if (!InField(index))
        return false;
    // Width 8, cell 19: column 3, row 2.
    column = static_cast<float>(index % _width);
    row = static_cast<float>(index / _width);
    return true;
}

bool CLevelCfg::CellToColRow(int index, int& column, int& row) const
{
    if (!InField(index))
        return false;
    column = index % _width;
    row = index / _width;
    return true;
}

int CLevelCfg::PointToCell(float x, float y) const
{
    float cell_w = CellWidth();
    float cell_h = CellHeight();
    if (cell_w == 0 || cell_h == 0)
        return -1;
    // Refused before dividing, since truncation toward zero would fold a point up to a cell short
    // of the field into column or row 0.
    if (x < _field_x || y < _field_y)
        return -1;
    // Field x 100, cell width 40, x 185: (185 - 100) / 40 = 2.125, column 2.
    return CellIndex(std::trunc((x - _field_x) / cell_w), std::trunc((y - _field_y) / cell_h));
}

bool CLevelCfg::CellRect(int index, float& x, float& y) const
{
    if (!InField(index))
        return false;
    x = _field_x + (index % _width) * CellWidth();
    y = _field_y + (index / _width) * CellHeight();
    return true;
}

bool CLevelCfg::CellCenter(int index, float& x, float& y) const
{
    if (!CellRect(index, x, y))
        return false;
    // Cell width 40 with the corner at x 180 puts the centre at 200.
    x += CellWidth() / 2;
    y += CellHeight() / 2;
    return true;
}

void CLevelCfg::GetNeighbourOffsets(std::vector<int>& offsets) const
{
    offsets.reserve(offsets.size() + 4);
    offsets.push_back(-_width);
    offsets.push_back(1);
    offsets.push_back(_width);
    offsets.push_back(-1);
}
