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

// The cells whose balls flow into a chain's gap when it resolves, nearest first: the line beyond the chain's
// first cell, away from its second, up to the grid's edge, a hole, a closed cell or the chain itself. A ball
// at distance d on it moves on by the chain's length: into the chain's cell length - d when that is a cell of
// the chain, else d - length along the line. The far end of the line takes the new balls.
std::vector<int> FlowLine(const CBallsField& balls, const CLevelCfg& level, const std::vector<int>& chain);
