#pragma once

#include <functional>
#include <vector>

class CBallsField;
class CLevelCfg;

// The colour a player can chain in a cell: 0 for none (no ball, a box, a ball that cannot be picked), -1 for
// a multiball, which matches every colour, else the ball's graph type.
int ChainColour(const CBallsField& balls, int cell);

// The chain a player would drag: every chain of three or more balls of one colour through orthogonal
// neighbours, walked from each cell, the best by `value` (ties keep the first found). A person does not weigh
// every chain of a large group, so the walk stops after `budget` steps, counted for each starting cell when
// `per_start`, else for the whole search. Empty when there is no chain.
std::vector<int> FindBestChain(const CBallsField& balls, const CLevelCfg& level,
                               const std::function<int(const std::vector<int>&)>& value, int budget,
                               bool per_start);
