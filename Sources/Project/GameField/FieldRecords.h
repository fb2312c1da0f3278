#pragma once

#include <vector>

// A cell a chain or a bonus hits: its index, column and row, and whether it holds a multiball (a bonus
// never sets that).
struct HitCell
{
    int cell_index = -1;
    int column = 0;
    int row = 0;
    bool multiball = false;

    bool operator==(const HitCell&) const = default;
};

// One resolved chain, as the level statistics and the people rules see it.
struct ChainInfo
{
    int length = 0;
    int time = 0; // level time in milliseconds when the chain was made
    bool is_finisher = false;
    int score = 0;
    int res_type = 0;
    int amount = 0;
    int tiles_hit = 0;
    int boxes_hit = 0;
    int locks_hit = 0;
    int walls_hit = 0;

    bool operator==(const ChainInfo&) const = default;
};

// One group of touching balls of a colour found by the move search (multiballs join every colour's
// groups). The search's list keeps a placeholder at index 0 that is never a move; a group merged into
// another is no longer alive and has no cells.
struct MoveGroup
{
    bool alive = true;
    bool is_move = false;
    bool has_ordinary = false; // some member is not a multiball
    int colour = 0;
    std::vector<HitCell> cells;
    bool path_built = false;
    std::vector<HitCell> longest_path;
};
