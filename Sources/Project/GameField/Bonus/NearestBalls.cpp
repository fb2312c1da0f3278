/*
 * Pairs each qualifying cell with its column-plus-row distance from the clicked cell, sorts the
 * pairs and returns the leading share; a missing level configuration or a click off the grid gives
 * an empty list.
 */
#include "Project/GameField/Bonus/NearestBalls.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "Project/Config/LevelCfg.h"

std::vector<int> NearestBalls(int clicked_cell, int percent, const std::function<bool(int cell)>& qualifies)
{
    std::vector<int> result;
    int c0 = 0;
    int r0 = 0;
    if (!g_LevelCfg || !g_LevelCfg->CellToColRow(clicked_cell, c0, r0))
        return result;
    std::vector<std::pair<int, int>> records; // distance, cell
    for (int cell = 0; cell < g_LevelCfg->GetCellCount(); ++cell)
    {
        int c = 0;
        int r = 0;
        if (!qualifies(cell) || !g_LevelCfg->CellToColRow(cell, c, r))
            continue;
        records.emplace_back(std::abs(c0 - c) + std::abs(r0 - r), cell);
    }
    std::sort(records.begin(), records.end());
    // Seven qualifying cells at 30 per cent give 210 / 100 = 2 cells; above 100 per cent the
    // minimum keeps every cell.
    const std::uint32_t share =
        static_cast<std::uint32_t>(percent) * static_cast<std::uint32_t>(records.size()) / 100u;
    const std::size_t count = std::min<std::size_t>(share, records.size());
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(records[i].second);
    return result;
}
