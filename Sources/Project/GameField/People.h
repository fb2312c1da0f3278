#pragma once

#include <vector>

// What a people rule remembers between levels and sessions: whether its construction lets it act, its
// counter, the two lists of times and stamps it keeps, and whether it has paid out. The player's game slot
// keeps one per construction id, so the rules pick up where they left off when a game is loaded.
struct CPeopleRuleState
{
    bool enabled = false;
    int counter = 0;
    std::vector<int> times;
    std::vector<int> stamps;
    bool fired = false;

    bool operator==(const CPeopleRuleState&) const = default;
};
