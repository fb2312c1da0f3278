#include "Project/GameField/Balls/BallsDepot.h"

#include <algorithm>
#include <map>
#include <set>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/LevelCfg.h"

BallsDepot* g_BallsDepot = nullptr;

namespace
{

// Ball types of one resource, in the order the level takes them.
using Groups = std::map<int, std::vector<const BallType*>>;

// The fields every kind of record has: picture, score, yield and availability.
BallType ReadRecord(const CXMLNode& node)
{
    BallType record;
    record.desc.graph_type = node.GetAttributeInt("graph_type", 0);
    record.desc.score = node.GetAttributeInt("score", 0);
    CXMLNode credit = node.SelectNode("ResCredit");
    if (credit.IsValid())
    {
        record.desc.res_type = credit.GetAttributeInt("type", 0);
        record.desc.amount = credit.GetAttributeInt("amount", 0);
    }
    record.desc.default_res_type = record.desc.res_type;
    record.desc.default_amount = record.desc.amount;
    record.default_available = node.GetAttributeBool("available", false);
    record.available = record.default_available;
    record.grade_graph_types.fill(record.desc.graph_type);
    return record;
}

// Every child element of that name as a record, in file order; `finish` reads what the kind has beyond the
// common fields (given the record, its element and its index among its kind).
template <typename Finish>
std::vector<BallType> ReadRecords(const CXMLNode& root, const char* name, Finish finish)
{
    std::vector<BallType> records;
    CXMLNodeList nodes = root.SelectNodes(name);
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        records.push_back(ReadRecord(nodes[i]));
        finish(records.back(), nodes[i], i);
    }
    return records;
}

// A bonus ball's grade pictures; its resource with the grade thresholds goes to the bonus-credit store.
void ReadBonus(BallType& record, const CXMLNode& node, const std::string& path, int index)
{
    record.desc.is_bonus = true;
    record.explosion_when_change = node.GetAttribute("explosion_when_change", "");
    CXMLNodeList grades = node.SelectNodes("Grade");
    for (int g = 0; g < grades.GetCount(); ++g)
    {
        int id = grades[g].GetAttributeInt("id", 0);
        if (id >= 1 && id <= 4)
            record.grade_graph_types[id] = grades[g].GetAttributeInt("graph_type", 0);
    }
    // A threshold that does not rise above the one before leaves its grade unreachable or skipped.
    std::array<int, 5> t = g_BonusCredits->GetThresholds(g_BonusCredits->ReadResCredit(node));
    for (int g = 1; g <= 4; ++g)
        if (t[g] <= t[g - 1])
        {
            GetLog().Warning("Warning: %s, Bonus %d graph_type=\"%d\": "
                             "the grade thresholds %d, %d, %d, %d do not rise",
                             path.c_str(), index + 1, record.desc.graph_type, t[1], t[2], t[3], t[4]);
            return;
        }
}

// Fresh types first, the smallest yield first among them, so a newly granted type gets onto the level;
// then the largest yield first.
bool GroupOrder(const BallType* a, const BallType* b)
{
    if (a->fresh != b->fresh)
        return a->fresh;
    return a->fresh ? a->desc.amount < b->desc.amount : a->desc.amount > b->desc.amount;
}

int GroupCount(const Groups& groups)
{
    int count = 0;
    for (const auto& entry : groups)
        count += static_cast<int>(entry.second.size());
    return count;
}

// Takes the first type of a group into the list and drops the group once it is empty; returns the group
// after it.
Groups::iterator TakeFirst(Groups& groups, Groups::iterator group, std::vector<BallDesc>& types)
{
    types.push_back(group->second.front()->desc);
    group->second.erase(group->second.begin());
    if (group->second.empty())
        return groups.erase(group);
    return std::next(group);
}

// The level's allowances: ball types in all, and bonus types among them.
void ReadTypeAllowances(int& allow_ball_types, int& allow_bonus_types)
{
    g_LevelCfg->GetInt("allow_ball_types", allow_ball_types);
    g_LevelCfg->GetInt("allow_bonus_types", allow_bonus_types);
    VERIFY_THROW(allow_ball_types > 0);
    VERIFY_THROW(allow_bonus_types <= allow_ball_types);
    // A negative count would leave room for more ordinary types than the level allows in all.
    if (allow_bonus_types < 0)
    {
        GetLog().Warning("Warning: level allow_bonus_types=\"%d\" is negative; the level gets no bonus types",
                         allow_bonus_types);
        allow_bonus_types = 0;
    }
}

// The available ordinary types by their resource, those that pay one apart from the plain ones, each group
// in the order it gives out its types.
void GroupOrdinaryTypes(const std::vector<BallType>& balls, bool bonus_level, Groups& resource_groups,
                        Groups& plain_groups)
{
    for (const BallType& record : balls)
    {
        if (!record.available)
            continue;
        if (record.desc.amount != 0)
        {
            // A bonus level pays no city resources.
            if (!bonus_level)
                resource_groups[record.desc.res_type].push_back(&record);
        }
        else
            plain_groups[record.desc.res_type].push_back(&record);
    }
    for (Groups* groups : {&resource_groups, &plain_groups})
        for (auto& entry : *groups)
            std::stable_sort(entry.second.begin(), entry.second.end(), GroupOrder);
}

// Whole rounds over the resources first, so every resource in play gets as many types as the others; what
// does not fill a round is drawn at random. The types dealt in rounds are no longer fresh.
void DealOrdinaryTypes(BallsDepot& depot, Groups& resource_groups, Groups& plain_groups, int ordinary_count,
                       std::vector<BallDesc>& types)
{
    if (resource_groups.empty() && plain_groups.empty())
        return;
    const int rounds_of = static_cast<int>(std::max(resource_groups.size(), plain_groups.size()));
    const int rest = ordinary_count % rounds_of;
    const int round_robin = ordinary_count - rest;
    for (Groups* groups : {&resource_groups, &plain_groups})
    {
        auto group = groups->begin();
        while (static_cast<int>(types.size()) < round_robin && !groups->empty())
        {
            if (group == groups->end())
                group = groups->begin();
            depot.SetFresh(group->second.front()->desc.graph_type, false);
            group = TakeFirst(*groups, group, types);
        }
    }
    for (Groups* groups : {&resource_groups, &plain_groups})
        while (static_cast<int>(types.size()) < ordinary_count && !groups->empty())
        {
            const int count = static_cast<int>(groups->size());
            auto group = groups->begin();
            if (count > 1)
                std::advance(group, RandomInt(0, count - 1));
            TakeFirst(*groups, group, types);
        }
}

} // namespace

BallsDepot::BallsDepot(const std::string& path)
{
    Load(path);
}

void BallsDepot::Load(const std::string& path)
{
    // The bonus balls' grade thresholds live in the bonus-credit store.
    VERIFY_THROW(g_BonusCredits != nullptr);
    CXMLFile file(path);
    CXMLNode root = file.SelectNode("//Balls");

    _balls = ReadRecords(root, "Ball",
                         [](BallType& record, const CXMLNode& node, int)
                         { record.explosion_when_change = node.GetAttribute("explosion_when_change", ""); });
    _bonuses = ReadRecords(root, "Bonus",
                           [&path](BallType& record, const CXMLNode& node, int index)
                           { ReadBonus(record, node, path, index); });
    _multiballs = ReadRecords(
        root, "MultiBall", [](BallType& record, const CXMLNode&, int) { record.desc.is_multiball = true; });
    _finishers = ReadRecords(root, "Finisher",
                             [](BallType& record, const CXMLNode&, int) { record.desc.is_finisher = true; });

    CheckRecords(path);
}

void BallsDepot::CheckRecords(const std::string& path) const
{
    // A graph type 0 is what a saved level writes for a ball without a type, and a look-up finds only the
    // first record of a graph type, so either leaves a ball type the game cannot show or tell apart.
    const struct
    {
        const char* element;
        const std::vector<BallType>& records;
    } lists[] = {{"Ball", _balls}, {"Bonus", _bonuses}, {"MultiBall", _multiballs}, {"Finisher", _finishers}};
    std::set<int> seen;
    for (const auto& list : lists)
        for (std::size_t i = 0; i < list.records.size(); ++i)
        {
            const BallType& record = list.records[i];
            const int number = static_cast<int>(i) + 1;
            const int own = record.desc.graph_type;
            std::set<int> pictures(record.grade_graph_types.begin(), record.grade_graph_types.end());
            if (pictures.count(0))
                GetLog().Warning("Warning: %s, %s %d graph_type=\"%d\": a graph type is 0", path.c_str(),
                                 list.element, number, own);
            for (int picture : pictures)
                if (picture != 0 && !seen.insert(picture).second)
                    GetLog().Warning("Warning: %s, %s %d graph_type=\"%d\": graph type %d is used by an "
                                     "earlier ball type",
                                     path.c_str(), list.element, number, own, picture);
        }
}

void BallsDepot::ResetAvailability()
{
    for (auto* list : {&_balls, &_bonuses, &_multiballs, &_finishers})
        for (BallType& record : *list)
            record.available = record.default_available;
}

void BallsDepot::ResetAmounts()
{
    for (auto* list : {&_balls, &_bonuses, &_multiballs, &_finishers})
        for (BallType& record : *list)
            record.desc.amount = record.desc.default_amount;
}

const BallType* BallsDepot::Find(int graph_type) const
{
    for (const BallType& record : _balls)
        if (record.desc.graph_type == graph_type)
            return &record;
    for (const BallType& record : _bonuses)
        if (std::find(record.grade_graph_types.begin(), record.grade_graph_types.end(), graph_type) !=
            record.grade_graph_types.end())
            return &record;
    for (const BallType& record : _multiballs)
        if (record.desc.graph_type == graph_type)
            return &record;
    for (const BallType& record : _finishers)
        if (record.desc.graph_type == graph_type)
            return &record;
    return nullptr;
}

BallType* BallsDepot::Find(int graph_type)
{
    return const_cast<BallType*>(static_cast<const BallsDepot*>(this)->Find(graph_type));
}

std::vector<BallType>& BallsDepot::ListOf(const BallType& record)
{
    if (record.desc.is_bonus)
        return _bonuses;
    if (record.desc.is_multiball)
        return _multiballs;
    if (record.desc.is_finisher)
        return _finishers;
    return _balls;
}

void BallsDepot::SetAvailable(int graph_type, bool available)
{
    BallType* record = Find(graph_type);
    if (!record)
    {
        GetLog().Error("BallsDepot::SetAvailable(): can't find ball with graph_type = %d", graph_type);
        return;
    }
    record->available = available;
    record->fresh = available;
    if (record->desc.is_bonus && g_BonusCredits)
        g_BonusCredits->SetEnabled(record->desc.default_res_type, available);
    // A new type starts the rotation of its kind afresh, so the types the player had do not crowd it out.
    if (available)
        for (BallType& other : ListOf(*record))
            other.use_count = 1;
}

bool BallsDepot::SetAmount(int graph_type, int amount)
{
    BallType* record = Find(graph_type);
    if (!record)
    {
        GetLog().Error("BallsDepot::SetAmount(): can't find ball with graph_type = %d", graph_type);
        return false;
    }
    record->desc.amount = amount;
    return true;
}

void BallsDepot::SetFresh(int graph_type, bool fresh)
{
    if (BallType* record = Find(graph_type))
        record->fresh = fresh;
}

void BallsDepot::CountUse(int graph_type)
{
    if (BallType* record = Find(graph_type))
        ++record->use_count;
}

bool BallsDepot::GetBallDesc(int graph_type, BallDesc& desc) const
{
    const BallType* record = Find(graph_type);
    if (!record)
        return false;
    desc = record->desc;
    desc.graph_type = graph_type;
    return true;
}

int BallsDepot::GetResType(int graph_type) const
{
    const BallType* record = Find(graph_type);
    if (!record || record->desc.is_multiball || record->desc.is_finisher)
        return 0;
    return record->desc.res_type;
}

int BallsDepot::GetCurrentGraphType(int graph_type) const
{
    const BallType* record = Find(graph_type);
    if (!record)
        return 0;
    if (!record->desc.is_bonus)
        return graph_type;
    int grade = g_BonusCredits ? g_BonusCredits->GetGrade(record->desc.res_type) : 0;
    return record->grade_graph_types[std::clamp(grade, 0, 4)];
}

int BallsDepot::FindGraphTypeByRes(int res_type) const
{
    for (const auto* list : {&_balls, &_bonuses, &_multiballs, &_finishers})
        for (const BallType& record : *list)
            if (record.desc.res_type == res_type)
                return record.desc.graph_type;
    return 0;
}

std::string BallsDepot::GetExplosionWhenChange(int graph_type) const
{
    const BallType* record = Find(graph_type);
    if (!record || record->desc.is_multiball || record->desc.is_finisher)
        return std::string();
    return record->explosion_when_change;
}

void BallsDepot::GetPlainBallTypes(std::vector<int>& types) const
{
    types.clear();
    for (const BallType& record : _balls)
        if (record.desc.amount == 0)
            types.push_back(record.desc.graph_type);
}

void BallsDepot::ChooseBallTypes(std::vector<BallDesc>& types, bool bonus_level)
{
    VERIFY_THROW(g_LevelCfg != nullptr);
    int allow_ball_types = 0;
    int allow_bonus_types = 0;
    ReadTypeAllowances(allow_ball_types, allow_bonus_types);

    types.clear();
    Groups resource_groups;
    Groups plain_groups;
    GroupOrdinaryTypes(_balls, bonus_level, resource_groups, plain_groups);
    const std::vector<BallType*> candidates = OrderBonusCandidates(bonus_level);

    const int bonus_count = std::min(allow_bonus_types, static_cast<int>(candidates.size()));
    const int total = GroupCount(resource_groups) + GroupCount(plain_groups);
    const int ordinary_count = std::min(total, allow_ball_types - bonus_count);
    DealOrdinaryTypes(*this, resource_groups, plain_groups, ordinary_count, types);

    if (g_Resources)
        for (const BallDesc& desc : types)
            g_Resources->SetEnabled(desc.res_type, true);
    AddBonusTypes(candidates, bonus_count, types);

    if (!_multiballs.empty())
        types.push_back(_multiballs.front().desc);
    if (!_finishers.empty())
        types.push_back(_finishers.front().desc);
}

std::vector<BallType*> BallsDepot::OrderBonusCandidates(bool bonus_level)
{
    std::vector<BallType*> candidates;
    for (BallType& record : _bonuses)
    {
        if (!record.available)
            continue;
        // A bonus level raises grades; a bonus at the top grade has nothing left to gain there.
        if (bonus_level && g_BonusCredits && g_BonusCredits->GetGrade(record.desc.res_type) >= 4)
            continue;
        candidates.push_back(&record);
    }
    // Fresh bonuses come first in random order; the others by a random key that grows with their use, so
    // the bonuses take turns from level to level.
    const int n = static_cast<int>(candidates.size());
    for (BallType* candidate : candidates)
        candidate->sort_key = candidate->fresh ? RandomInt(0, n) : n + RandomInt(0, n) + candidate->use_count;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const BallType* a, const BallType* b)
                     {
                         if (a->fresh != b->fresh)
                             return a->fresh;
                         return a->sort_key < b->sort_key;
                     });
    return candidates;
}

void BallsDepot::AddBonusTypes(const std::vector<BallType*>& candidates, int count,
                               std::vector<BallDesc>& types)
{
    for (int i = 0; i < count; ++i)
    {
        const BallType& record = *candidates[static_cast<std::size_t>(i)];
        BallDesc desc = record.desc;
        int grade = g_BonusCredits ? g_BonusCredits->GetGrade(desc.res_type) : 0;
        desc.graph_type = record.grade_graph_types[std::clamp(grade, 0, 4)];
        types.push_back(desc);
        SetFresh(desc.graph_type, false);
        CountUse(desc.graph_type);
        if (g_BonusCredits)
            g_BonusCredits->SetEnabled(desc.res_type, true);
    }
}
