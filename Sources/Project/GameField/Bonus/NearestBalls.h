#pragma once

#include <functional>
#include <vector>

class IBonusDataSource;

// The balls a colour bonus takes from a click: of the cells that qualify, the share `percent` nearest to the
// clicked cell (Manhattan distance in whole cells), nearest first and equally near ones by cell index, so a
// seeded run repeats. The share is rounded down; the clicked cell comes first when it qualifies.
std::vector<int> NearestBalls(int clicked_cell, int percent, const std::function<bool(int cell)>& qualifies);
