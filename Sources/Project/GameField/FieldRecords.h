#pragma once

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
