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

struct BonusEvent;
struct ChainInfo;
struct CLevelStatistics;
struct CLevelStats;
struct CLevelStatistics;

// The people rules: feats on the levels that the city's people reward. Built by the start-up sequence
// after the level timer and the move counter, published through g_People while it lives.
// Stand-in until the rules themselves exist: it holds no rules, so nothing ever fires, and every hook the
// game field calls is accepted and does nothing.
class CPeople
{
public:
    // A fresh level (not one restored from a saved game): the rules watch it unless it is a bonus level.
    void ResetLevel(bool bonus_level) { _active = !bonus_level; }
    // A level restored from a saved game.
    void SetBonusLevel(bool bonus_level) { _active = !bonus_level; }
    void OnChainMade(const ChainInfo& chain, const CLevelStats& stats)
    {
        (void)chain;
        (void)stats;
    }
    void OnLivesGained(int lives) { (void)lives; }
    // A regular level was won: the rules look at its figures, then pay what they pay every level.
    void OnLevelComplete(const CLevelStatistics& statistics) { (void)statistics; }
    void AwardLevelResources(CLevelStatistics& statistics) { (void)statistics; }
    // A bonus used on the level.
    void OnResourcesCollected(const BonusEvent& event, const CLevelStatistics& statistics)
    {
        (void)event;
        (void)statistics;
    }
    // A bonus resource reached a new grade.
    void OnBonusAcquired(const BonusEvent& event) { (void)event; }
    bool IsActive() const { return _active; }

private:
    bool _active = false;
};

extern CPeople* g_People;
