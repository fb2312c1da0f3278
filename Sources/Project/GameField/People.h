#pragma once

#include <deque>
#include <map>
#include <string>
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

inline const char* const kPeopleFile = "Settings\\People.xml";

// The feat a rule waits for, by its If "type" in "People.xml".
enum EPeopleCondition
{
    IF_NONE = 0,
    IF_RESOURCE_COLLECT_IN_LEVEL = 1,
    IF_MAKE_CHAIN = 2,
    IF_MAKE_CHAINS_FOR_TIME = 3,
    IF_MAKE_CHAINS_SERIE = 4,
    IF_LEVELS_COMPLETE_WITHOUT_TIME_ALERT = 5,
    IF_LEVELS_COMPLETE_WITHOUT_LIFE_LOSS = 6,
    IF_LIVES_GAIN = 7,
    IF_LEVEL_COMPLETE_TIME_LESS_THAN = 8,
    IF_LEVEL_COMPLETE_WITHOUT_BONUSES = 9,
    IF_LEVELS_COMPLETE_WITH_FINISHERS = 10,
    IF_DIFFERENT_BONUSES_ACQUIRED = 11,
    IF_MAKE_EFFECTIVE_CHAINS_FOR_TIME = 12,
};

// What a fired rule gives, by its Then "type".
enum EPeopleAction
{
    THEN_NONE = 0,
    THEN_ADD_RESOURCE_EVERY_LEVEL = 1,
    THEN_CHANGE_BALL_WEIGHT = 2,
};

// One rule of "People.xml", bound to a construction of the city: the feat it waits for, what it gives, and
// its running state. Owned by CPeople for the whole run.
struct CPeopleRule
{
    int construct_id = -1;
    int hint_id = -1;
    bool enabled = false;
    int condition = IF_NONE;
    int res_type = 0;
    int amount = 0;
    int count = 0;
    int time = 0;   // seconds
    int length = 0; // balls
    int counter = 0;
    std::vector<int> times;  // level times in seconds of the chains counted
    std::vector<int> stamps; // bonus types that gained a grade
    bool fired = false;
    int action = THEN_NONE;
    int action_res_type = 0;
    int graph_type = -1;
    int action_amount = 0;

    // The counts that last one level.
    void ResetCounters();
    // Back to how the file left it: not enabled, nothing counted, not fired.
    void Reset();
    CPeopleRuleState GetState() const;
    void SetState(const CPeopleRuleState& state);
};

// The people rules: feats on the levels that the city's people reward. Built by the start-up sequence
// after the level timer and the move counter, which reads "People.xml" at once, and published through
// g_People while it lives. The rules watch regular levels only; the events come from the game field.
class CPeople
{
public:
    // Reads the game's rules file; a missing or broken file, or a rule without If or Then, throws.
    CPeople();
    explicit CPeople(const std::string& path);

    void Load(const std::string& path);

    // The city built the construction: its rule may start counting.
    void EnableRule(int construct_id);

    // A fresh level (not one restored from a saved game): the rules watch it unless it is a bonus level,
    // and the per-level counts start again.
    void ResetLevel(bool bonus_level);
    // A level restored from a saved game: its counts go on.
    void SetBonusLevel(bool bonus_level);
    void OnChainMade(const ChainInfo& chain, const CLevelStats& stats);
    void OnLivesGained(int lives);
    // A regular level was won: the rules look at its figures, then pay what they pay every level.
    void OnLevelComplete(const CLevelStatistics& statistics);
    void AwardLevelResources(CLevelStatistics& statistics);
    // A bonus used on the level.
    void OnResourcesCollected(const BonusEvent& event, const CLevelStatistics& statistics);
    // A bonus resource reached a new grade.
    void OnBonusAcquired(const BonusEvent& event);
    bool IsActive() const { return _active; }

    // The player's game keeps every rule's state; loading another game brings it back, with the ball
    // amounts its fired rules set.
    void SaveTo(std::map<int, CPeopleRuleState>& table) const;
    void RestoreFrom(const std::map<int, CPeopleRuleState>& table);

    // The hints of fired rules, oldest first, for the level play scene to show.
    bool HasQueuedHints() const { return !_hints.empty(); }
    // 0 when none is queued.
    int TakeQueuedHint();

    // Null for an id without a rule.
    const CPeopleRule* FindRule(int construct_id) const;
    const std::map<int, CPeopleRule>& GetRules() const { return _rules; }

private:
    // The rule pays out once: the hint, the construction one upgrade up, and a ball weight at once.
    void FireRule(CPeopleRule& rule);
    // The rules that still wait for their feat, while the level is one they watch.
    template <typename Test> void ForWaitingRules(Test test);

    std::map<int, CPeopleRule> _rules;
    bool _active = false;
    std::deque<int> _hints;
};

extern CPeople* g_People;
