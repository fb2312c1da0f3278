/*
 * Reads the rules of a people XML file into a map keyed by construction id, each rule pairing an
 * If condition with a Then action and its running counts. The event methods pass each enabled,
 * unfired rule through its condition's test, but only while the current level is active. A test
 * that passes fires the rule once: it queues the hint, upgrades the construction and, for a
 * ball-weight action, sets the ball amount. Each level, fired resource rules pay their amount and
 * record it in the level's extra table. Rule state goes to and from a table keyed by construction
 * id. ResetLevel or SetBonusLevel must run before a level's events, since _active starts false.
 */
#include "Project/GameField/People.h"

#include <cstdio>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Project/Basis/Resource.h"
#include "Project/City/City.h"
#include "Project/City/Shop.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/FieldRecords.h"
#include "Project/Statistics/User.h"

CPeople* g_People = nullptr;

namespace
{
// Each name's index is its enum value, so the order must match EPeopleCondition; entry 0 is never
// matched, because TypeFromText starts at 1.
const char* const kConditionNames[] = {
    "",
    "IF_RESOURCE_COLLECT_IN_LEVEL",
    "IF_MAKE_CHAIN",
    "IF_MAKE_CHAINS_FOR_TIME",
    "IF_MAKE_CHAINS_SERIE",
    "IF_LEVELS_COMPLETE_WITHOUT_TIME_ALERT",
    "IF_LEVELS_COMPLETE_WITHOUT_LIFE_LOSS",
    "IF_LIVES_GAIN",
    "IF_LEVEL_COMPLETE_TIME_LESS_THAN",
    "IF_LEVEL_COMPLETE_WITHOUT_BONUSES",
    "IF_LEVELS_COMPLETE_WITH_FINISHERS",
    "IF_DIFFERENT_BONUSES_ACQUIRED",
    "IF_MAKE_EFFECTIVE_CHAINS_FOR_TIME",
};
const char* const kActionNames[] = {"", "THEN_ADD_RESOURCE_EVERY_LEVEL", "THEN_CHANGE_BALL_WEIGHT"};

// A type is its name or its value in digits, written exactly; anything else is 0.
template <std::size_t N> int TypeFromText(const std::string& text, const char* const (&names)[N])
{
    // For example, "IF_MAKE_CHAIN" and "2" both give 2, while "02" or " 2" give 0, since
    // std::to_string(2) is exactly "2".
    for (std::size_t value = 1; value < N; ++value)
        if (text == names[value] || text == std::to_string(value))
            return static_cast<int>(value);
    return 0;
}

bool Collected(const CPeopleRule& rule, const CLevelStats& stats)
{
    // A resource missing from the level's collect table counts as not collected, whatever the
    // amount.
    auto found = stats.collect.find(rule.res_type);
    return found != stats.collect.end() && found->second >= rule.amount;
}

// Keeps the chain times of the level's first "time" seconds: once a chain comes later than that, the
// list empties, that chain included, and the rule cannot fire again on this level.
bool CountTimedChain(CPeopleRule& rule, int seconds, bool counts)
{
    // With time 10 and count 3, chains at 2, 5 and 8 seconds fill the list and pass. A chain at 12
    // seconds clears it, even one that does not count, and so does every later chain. A count of 0
    // passes on any chain.
    if (counts)
        rule.times.push_back(seconds);
    if (seconds > rule.time)
        rule.times.clear();
    return static_cast<int>(rule.times.size()) >= rule.count;
}

// A rule's construction goes one level up for free: in the city's shop first, so the shop never sells that
// level again, then in the city the player looks at (without the show a purchase plays) and in the player's
// game. A construction already at its last level, or one the shop does not sell, stays as it is in all
// three. Without a city (a level played on its own) only the player's game takes it; the city reads it
// from there when it starts.
void GrantConstruction(int id)
{
    // When the shop refuses the purchase, nothing is granted anywhere, including in the player's
    // game.
    if (g_Shop && !g_Shop->BuyConstruction(id))
        return;
    if (g_Shop && g_City && g_City->FindConstruction(id))
        g_City->BuildConstruction(id, false);
    if (g_User)
        g_User->BuyConstruction(id);
}

bool IsPerLevel(int condition)
{
    // Only these conditions have counts that last one level; the level-completion counts, lives,
    // and distinct bonuses carry across levels until the rule fires.
    return condition == IF_RESOURCE_COLLECT_IN_LEVEL || condition == IF_MAKE_CHAIN ||
           condition == IF_MAKE_CHAINS_FOR_TIME || condition == IF_MAKE_CHAINS_SERIE ||
           condition == IF_MAKE_EFFECTIVE_CHAINS_FOR_TIME;
}
} // namespace

void CPeopleRule::ResetCounters()
{
    counter = 0;
    times.clear();
    stamps.clear();
}

void CPeopleRule::Reset()
{
    enabled = false;
    fired = false;
    ResetCounters();
}

CPeopleRuleState CPeopleRule::GetState() const
{
    // Only the running fields are saved; the condition and action settings always come from the
    // file.
    return CPeopleRuleState{enabled, counter, times, stamps, fired};
}

void CPeopleRule::SetState(const CPeopleRuleState& state)
{
    enabled = state.enabled;
    counter = state.counter;
    times = state.times;
    stamps = state.stamps;
    fired = state.fired;
}

CPeople::CPeople() : CPeople(kPeopleFile) {}

CPeople::CPeople(const std::string& path)
{
    Load(path);
}

void CPeople::Load(const std::string& path)
{
    _rules.clear();
    _active = false;
    CXMLFile xml(path);
    CXMLNodeList men = xml.SelectNodes("//People/Man");
    for (int i = 0; i < men.GetCount(); ++i)
    {
        CXMLNode man = men[i];
        CPeopleRule rule;
        // A missing attribute reads as 0, so a rule without hint_id queues no hint when it fires.
        rule.construct_id = man.GetAttributeInt("construct_id", 0);
        rule.hint_id = man.GetAttributeInt("hint_id", 0);
        CXMLNode if_node = man.SelectNode("If");
        // A Man without If, or later without Then, throws and ends the load part-way.
        VERIFY_THROW(if_node.IsValid());
        const std::string if_type = if_node.GetAttribute("type", "");
        rule.condition = TypeFromText(if_type, kConditionNames);
        rule.res_type = if_node.GetAttributeInt("res_type", 0);
        rule.amount = if_node.GetAttributeInt("amount", 0);
        rule.count = if_node.GetAttributeInt("count", 0);
        rule.time = if_node.GetAttributeInt("time", 0);
        rule.length = if_node.GetAttributeInt("length", 0);
        // A rule the game cannot read is left out, but a content author needs to hear of it.
        if (rule.condition == IF_NONE)
        {
            GetLog().Warning(
                "Warning: %s, Man construct_id=\"%d\": unknown If type \"%s\"; the rule is skipped",
                path.c_str(), rule.construct_id, if_type.c_str());
            continue;
        }
        CXMLNode then_node = man.SelectNode("Then");
        VERIFY_THROW(then_node.IsValid());
        const std::string then_type = then_node.GetAttribute("type", "");
        rule.action = TypeFromText(then_type, kActionNames);
        rule.action_res_type = then_node.GetAttributeInt("res_type", 0);
        rule.graph_type = then_node.GetAttributeInt("graph_type", 0);
        rule.action_amount = then_node.GetAttributeInt("amount", 0);
        if (rule.action == THEN_NONE)
        {
            GetLog().Warning(
                "Warning: %s, Man construct_id=\"%d\": unknown Then type \"%s\"; the rule is skipped",
                path.c_str(), rule.construct_id, then_type.c_str());
            continue;
        }
        // A later Man with the same construct_id replaces the earlier one.
        _rules[rule.construct_id] = rule;
    }
    _hints.clear();
}

void CPeople::EnableRule(int construct_id)
{
    auto found = _rules.find(construct_id);
    if (found != _rules.end())
        found->second.enabled = true;
}

void CPeople::ResetLevel(bool bonus_level)
{
    // Both this and SetBonusLevel set the active flag. Only this one clears counts, and only for a
    // regular level.
    _active = !bonus_level;
    if (bonus_level)
        return;
    for (auto& [id, rule] : _rules)
        if (rule.enabled && !rule.fired && IsPerLevel(rule.condition))
            rule.ResetCounters();
}

void CPeople::SetBonusLevel(bool bonus_level)
{
    _active = !bonus_level;
}

template <typename Test> void CPeople::ForWaitingRules(Test test)
{
    if (!_active)
        return;
    for (auto& [id, rule] : _rules)
        if (rule.enabled && !rule.fired && test(rule))
            FireRule(rule);
}

void CPeople::OnChainMade(const ChainInfo& chain, const CLevelStats& stats)
{
    ForWaitingRules(
        [&](CPeopleRule& rule)
        {
            switch (rule.condition)
            {
            case IF_RESOURCE_COLLECT_IN_LEVEL:
                return Collected(rule, stats);
            case IF_MAKE_CHAIN:
                return chain.length >= rule.length;
            case IF_MAKE_CHAINS_FOR_TIME:
                // Milliseconds become whole seconds by truncation, so 2999 ms counts as 2.
                return CountTimedChain(rule, chain.time / 1000, true);
            case IF_MAKE_CHAINS_SERIE:
                // With length 5 and count 3, chains of 6, 5 and 4 balls bring the counter to 1, 2
                // and then back to 0.
                rule.counter = chain.length < rule.length ? 0 : rule.counter + 1;
                return rule.counter >= rule.count;
            case IF_MAKE_EFFECTIVE_CHAINS_FOR_TIME:
                // Only chains that hit tiles are recorded, but any chain past the time limit still
                // clears the list.
                return CountTimedChain(rule, chain.time / 1000, chain.tiles_hit > 0);
            default:
                return false;
            }
        });
}

void CPeople::OnLivesGained(int lives)
{
    ForWaitingRules(
        [&](CPeopleRule& rule)
        {
            if (rule.condition != IF_LIVES_GAIN)
                return false;
            // Lives add up over levels, because IF_LIVES_GAIN is not reset per level.
            rule.counter += lives;
            return rule.counter >= rule.count;
        });
}

void CPeople::OnLevelComplete(const CLevelStatistics& statistics)
{
    const CLevelStats& stats = statistics.stats;
    // A level counts towards a rule only when it had the quality; the test runs either way.
    auto count_if = [](CPeopleRule& rule, bool level_counts)
    {
        if (level_counts)
            ++rule.counter;
        return rule.counter >= rule.count;
    };
    ForWaitingRules(
        [&](CPeopleRule& rule)
        {
            switch (rule.condition)
            {
            case IF_RESOURCE_COLLECT_IN_LEVEL:
                return Collected(rule, stats);
            case IF_LEVELS_COMPLETE_WITHOUT_TIME_ALERT:
                // A level without the quality does not reset the counter, so the levels need not
                // be consecutive.
                return count_if(rule, !stats.was_time_alert);
            case IF_LEVELS_COMPLETE_WITHOUT_LIFE_LOSS:
                return count_if(rule, stats.n_lives_loss == 0);
            case IF_LEVEL_COMPLETE_TIME_LESS_THAN:
                // The comparison is inclusive on whole seconds: with time 60, a level of 60999 ms
                // passes.
                return rule.time >= stats.time / 1000;
            case IF_LEVEL_COMPLETE_WITHOUT_BONUSES:
                return stats.bonus_uses.empty();
            case IF_LEVELS_COMPLETE_WITH_FINISHERS:
                return count_if(rule, stats.was_finish_move);
            default:
                return false;
            }
        });
}

void CPeople::AwardLevelResources(CLevelStatistics& statistics)
{
    // The extra table is emptied even on a level the rules do not watch.
    statistics.extra.clear();
    if (!_active)
        return;
    for (const auto& [id, rule] : _rules)
    {
        if (!rule.enabled || !rule.fired || rule.action != THEN_ADD_RESOURCE_EVERY_LEVEL)
            continue;
        if (rule.action_res_type != 0)
        {
            // Resource types 1 to 3 go to the city's resources and any other nonzero type goes to
            // the bonus credits. Type 0 pays nothing, but it is still recorded below.
            const bool city_resource = rule.action_res_type >= 1 && rule.action_res_type <= 3;
            if (city_resource && g_Resources)
                g_Resources->Add(rule.action_res_type, rule.action_amount);
            else if (!city_resource && g_BonusCredits)
                g_BonusCredits->Add(rule.action_res_type, rule.action_amount);
        }
        // The amount is recorded even when the matching global is null, so the extra table can
        // show what was not paid.
        statistics.extra[rule.action_res_type] += rule.action_amount;
    }
}

void CPeople::OnResourcesCollected(const BonusEvent& event, const CLevelStatistics& statistics)
{
    (void)event;
    ForWaitingRules(
        [&](CPeopleRule& rule)
        { return rule.condition == IF_RESOURCE_COLLECT_IN_LEVEL && Collected(rule, statistics.stats); });
}

void CPeople::OnBonusAcquired(const BonusEvent& event)
{
    ForWaitingRules(
        [&](CPeopleRule& rule)
        {
            if (rule.condition != IF_DIFFERENT_BONUSES_ACQUIRED)
                return false;
            bool known = false;
            // A bonus type already stamped adds nothing. Stamps persist across levels until the
            // rule fires.
            for (int stamp : rule.stamps)
                known = known || stamp == event.type;
            if (!known)
                rule.stamps.push_back(event.type);
            return static_cast<int>(rule.stamps.size()) >= rule.count;
        });
}

void CPeople::FireRule(CPeopleRule& rule)
{
    // The rule is marked fired first; ForWaitingRules skips fired rules, so it is never tested or
    // paid again.
    rule.fired = true;
    if (rule.hint_id != 0)
        _hints.push_back(rule.hint_id);
    GrantConstruction(rule.construct_id);
    // This ball amount is also set again by RestoreFrom for fired rules, so a loaded game keeps
    // the weight.
    if (rule.action == THEN_CHANGE_BALL_WEIGHT && g_BallsDepot)
    {
        g_BallsDepot->SetAmount(rule.graph_type, rule.action_amount);
        if (g_GameScene)
            g_GameScene->RefreshBallTypes();
    }
}

void CPeople::SaveTo(std::map<int, CPeopleRuleState>& table) const
{
    // The table ends with exactly one entry per loaded rule, and entries from earlier saves are
    // dropped.
    table.clear();
    for (const auto& [id, rule] : _rules)
        table[id] = rule.GetState();
}

void CPeople::RestoreFrom(const std::map<int, CPeopleRuleState>& table)
{
    // Everything is reset first, so a rule missing from the table stays disabled and unfired. Ball
    // amounts set by a previous game are also dropped before the fired rules apply theirs again.
    for (auto& [id, rule] : _rules)
        rule.Reset();
    if (g_BallsDepot)
        g_BallsDepot->ResetAmounts();
    for (const auto& [id, state] : table)
    {
        auto found = _rules.find(id);
        // States for ids that have no rule in the loaded file are ignored.
        if (found == _rules.end())
            continue;
        CPeopleRule& rule = found->second;
        rule.SetState(state);
        if (rule.fired && rule.action == THEN_CHANGE_BALL_WEIGHT && g_BallsDepot)
        {
            g_BallsDepot->SetAmount(rule.graph_type, rule.action_amount);
            if (g_GameScene)
                g_GameScene->RefreshBallTypes();
        }
    }
}

int CPeople::TakeQueuedHint()
{
    if (_hints.empty())
        return 0;
    // Hints come out in the order their rules fired.
    const int hint = _hints.front();
    _hints.pop_front();
    return hint;
}

const CPeopleRule* CPeople::FindRule(int construct_id) const
{
    auto found = _rules.find(construct_id);
    // The pointer stays valid until the next Load clears the map.
    return found == _rules.end() ? nullptr : &found->second;
}
