#pragma once

#include <functional>
#include <vector>

class CBallsField;
class CLevelCfg;
class CTilesField;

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

// The chain a person who plays plainly drags, by FindBestChain with `budget` and `per_start`: the most puzzle
// layers under it (a locked ball only loses its lock), the walls and boxes beside it; a chain of all the
// finishers at once, else one that carries them nearer each other; failing those, one that stirs the balls on
// and around the layers left, so the last layers in a corner get a new deal.
std::vector<int> FindPlainChain(const CBallsField& balls, const CTilesField& tiles, const CLevelCfg& level,
                                int budget, bool per_start);
