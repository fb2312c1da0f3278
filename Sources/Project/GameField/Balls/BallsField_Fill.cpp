/*
 * Fills free cells with newly drawn balls and swaps out bonus ball types that have reached their
 * top grade. FillCells builds a pool of allowed types once. For each free cell it may copy a
 * neighbour's type as a forced match; otherwise it draws from the pool through ChooseFillType. It
 * may then add lock and box levels from the level's probabilities. RegradeMaxedBonusTypes queues
 * replacements through QueueTypeChange, NeedsTypeChanges reports whether any change is pending,
 * and ApplyTypeChanges rewrites the available types, converts the balls on the field and empties
 * the queue.
 */
#include "Project/GameField/Balls/BallsField.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>

#include "Engine/engine_log.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/LevelCfg.h"

namespace
{

// The cells above, right of, below and left of a cell that lie in the grid: a cell at a row's end has no
// neighbour in the next row.
std::vector<int> Neighbours(int cell_index)
{
    std::vector<int> neighbours;
    int column = 0;
    int row = 0;
    // Without a level config, or when CellToColRow fails, the list stays empty, so that cell never
    // gets a forced match.
    if (!g_LevelCfg || !g_LevelCfg->CellToColRow(cell_index, column, row))
        return neighbours;
    const int width = g_LevelCfg->GetWidth();
    const int height = g_LevelCfg->GetHeight();
    // Neighbours are found by index arithmetic, so the column checks matter: with width 8, the
    // cell at column 0, row 1 (index 8) gets 0, 9 and 16, but not 7, which ends row 0.
    if (row > 0)
        neighbours.push_back(cell_index - width);
    if (column < width - 1)
        neighbours.push_back(cell_index + 1);
    if (row < height - 1)
        neighbours.push_back(cell_index + width);
    if (column > 0)
        neighbours.push_back(cell_index - 1);
    return neighbours;
}

int LevelInt(const char* name)
{
    // Without a level config the value stays 0, and a probability read this way turns its feature
    // off.
    int value = 0;
    if (g_LevelCfg)
        g_LevelCfg->GetInt(name, value);
    return value;
}

// Level 2 when the draw is within the double probability, level 1 within both together, else none.
int DrawLevel(int ordinary, int twice)
{
    // Example with ordinary 10 and twice 5: draws 1–5 give level 2, 6–15 give level 1 and 16–100
    // give 0.
    const int u = RandomInt(1, 100);
    if (u <= twice)
        return 2;
    return u <= ordinary + twice ? 1 : 0;
}

} // namespace

// forced 1 enables neighbour matching and locks 1 enables lock and box draws. Mode bit 1 plays the
// create effect on new balls, and bit 2 fills with multiballs only. excluded is a graph type that
// is never placed.
void CBallsField::FillCells(const std::vector<int>& cells, int forced, int locks, int mode, int excluded)
{
    const bool multiballs = (mode & 2) != 0;
    std::vector<const BallDesc*> avail_ball_types;
    int bonuses_count = 0;
    // The pool leaves out finishers, the excluded type and any type whose multiball flag differs
    // from the mode. bonuses_count lets ChooseFillType split the pool into plain and bonus kinds.
    for (int i = 0; i < GetAvailBallTypeCount(); ++i)
    {
        const BallDesc* ball_type = GetAvailBallType(i);
        VERIFY_THROW(ball_type != NULL);
        if (ball_type->is_finisher || ball_type->graph_type == excluded ||
            ball_type->is_multiball != multiballs)
            continue;
        avail_ball_types.push_back(ball_type);
        if (ball_type->is_bonus)
            ++bonuses_count;
    }
    VERIFY_THROW(!(avail_ball_types.empty()));

    const int bonus_probability = LevelInt("bonus_probability");
    const int forced_match_probability = LevelInt("forced_match_probability");
    const int ordinary_locked_probability = LevelInt("ordinary_locked_probability");
    const int double_locked_probability = LevelInt("double_locked_probability");
    const int ordinary_boxed_probability = LevelInt("ordinary_boxed_probability");
    const int double_boxed_probability = LevelInt("double_boxed_probability");
    // Keeping each sum below 100 leaves some draws that give no lock or box at all.
    VERIFY(ordinary_locked_probability + double_locked_probability < 100);
    VERIFY(ordinary_boxed_probability + double_boxed_probability < 100);

    const int start_effect = (mode & 1) != 0 ? gosCreate : -1;
    for (int cell_index : cells)
    {
        if (!HasFreePlace(cell_index))
            continue;
        const BallDesc* ball_type = nullptr;
        // A forced match gives the new ball the colour of a neighbour, so that chains keep growing.
        if (forced == 1 && RandomInt(1, 100) <= forced_match_probability)
        {
            std::vector<const BallDesc*> collected;
            for (int neighbour : Neighbours(cell_index))
            {
                // Candidates pass the same filters as the pool, except for the multiball mode:
                // multiball neighbours are never copied.
                const BallDesc* type = HasBall(neighbour) ? GetBallType(neighbour) : nullptr;
                if (type && !type->is_finisher && !type->is_multiball && type->graph_type != excluded)
                    collected.push_back(type);
            }
            const int n = static_cast<int>(collected.size());
            // Each usable neighbour adds 25 percent: with 2 of them the copy happens on draws
            // 1–50, and with 4 it always happens. Passing 0 bonuses makes the pick among
            // neighbours uniform; if no copy happens, the normal pool is used.
            if (n > 0 && 25 * n >= RandomInt(1, 100))
                ball_type = ChooseFillType(collected, 0, 0);
        }
        if (!ball_type)
            ball_type = ChooseFillType(avail_ball_types, bonuses_count, bonus_probability);
        VERIFY_THROW(ball_type != NULL);

        int lock = 0;
        int box = 0;
        // Lock and box are drawn independently, so a ball can get both.
        if (locks == 1)
        {
            lock = DrawLevel(ordinary_locked_probability, double_locked_probability);
            box = DrawLevel(ordinary_boxed_probability, double_boxed_probability);
        }
        CreateBall(cell_index, ball_type, lock, box, gosDefault, start_effect);
    }
}

const BallDesc* CBallsField::ChooseFillType(const std::vector<const BallDesc*>& avail_ball_types, int bonuses,
                                            int probability) const
{
    // A negative bonus count counts as zero, and a count larger than the list throws.
    const std::size_t bonuses_count = static_cast<std::size_t>(std::max(bonuses, 0));
    VERIFY_THROW(bonuses_count <= avail_ball_types.size());
    if (avail_ball_types.empty())
        return nullptr;
    const std::size_t size = avail_ball_types.size();
    const std::size_t i = static_cast<std::size_t>(RandomInt(0, static_cast<int>(size) - 1));
    // A list that is all plain or all bonus gives a uniform pick with no kind draw.
    if (bonuses_count == 0 || bonuses_count == size)
        return avail_ball_types[i];
    // The kind is drawn first; the first type of that kind from the pick on, wrapping round, is taken. A
    // level without a bonus probability gets no bonus from the refill, even where its list holds some.
    const bool want_bonus = probability > 0 && RandomInt(1, 100) <= probability;
    // Example: list A, B, C with only B a bonus and pick 2. If a plain ball is wanted, C is
    // returned; if a bonus is wanted, the search moves on to A and then returns B.
    for (std::size_t k = 0; k < size; ++k)
    {
        const BallDesc* type = avail_ball_types[(i + k) % size];
        if (type->is_bonus == want_bonus)
            return type;
    }
    return nullptr;
}

void CBallsField::QueueTypeChange(int graph_type, int new_graph_type)
{
    _type_changes.push_back(TypeChange{graph_type, new_graph_type});
}

bool CBallsField::RegradeMaxedBonusTypes()
{
    // Returns true as soon as any bonus type is at grade 4, even when no replacement could be
    // queued.
    std::vector<int> maxed;
    std::set<int> level_resources;
    for (const BallDesc& type : _avail_ball_types)
    {
        if (!type.is_bonus)
            continue;
        level_resources.insert(type.res_type);
        if (g_BonusCredits && g_BonusCredits->GetGrade(type.res_type) == 4)
            maxed.push_back(type.graph_type);
    }
    if (maxed.empty())
        return false;

    // A full bonus gives way to a bonus that can still grow, else to a plain ball.
    std::vector<int> resources;
    if (g_BonusCredits)
        g_BonusCredits->GetUpgradableTypes(resources);
    // Resources that already have a bonus on this level are dropped, so a replacement does not
    // duplicate a bonus already present.
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [&](int res_type) { return level_resources.count(res_type) != 0; }),
                    resources.end());
    std::vector<int> plain;
    if (g_BallsDepot)
        g_BallsDepot->GetPlainBallTypes(plain);

    // Each used replacement is removed, so two maxed types never get the same one. Once both lists
    // run out, the remaining maxed types stay as they are.
    for (int graph_type : maxed)
    {
        if (resources.empty() && plain.empty())
            break;
        int replacement = 0;
        if (!resources.empty())
        {
            auto it = resources.begin() + RandomInt(0, static_cast<int>(resources.size()) - 1);
            replacement = g_BallsDepot ? g_BallsDepot->FindGraphTypeByRes(*it) : 0;
            resources.erase(it);
        }
        else
        {
            auto it = plain.begin() + RandomInt(0, static_cast<int>(plain.size()) - 1);
            replacement = *it;
            plain.erase(it);
        }
        QueueTypeChange(graph_type, replacement);
    }
    return true;
}

bool CBallsField::NeedsTypeChanges() const
{
    if (!_type_changes.empty())
        return true;
    if (!g_BallsDepot)
        return false;
    // Also pending when the depot reports a different current graph type for a bonus type in use.
    for (const BallDesc& type : _avail_ball_types)
        if (type.is_bonus && type.graph_type != g_BallsDepot->GetCurrentGraphType(type.graph_type))
            return true;
    return false;
}

void CBallsField::ApplyTypeChanges()
{
    VERIFY_THROW(g_BallsDepot != NULL);
    const BallsDepot& depot = *g_BallsDepot;
    // New graph type -> its rewritten entry, and the explosion shown where a ball turns into it.
    std::map<int, const BallDesc*> changed;
    std::map<int, std::string> explosions;
    for (BallDesc& type : _avail_ball_types)
    {
        const int graph_type = type.graph_type;
        const int current = depot.GetCurrentGraphType(graph_type);
        // Bonus types follow the depot's current graph type, while plain ones stay. A queued
        // change whose source maps to the same current type overrides this, and a later change
        // wins over an earlier one.
        int new_graph_type = type.is_bonus ? current : graph_type;
        for (const TypeChange& change : _type_changes)
            if (current != 0 && depot.GetCurrentGraphType(change.graph_type) == current)
                new_graph_type = depot.GetCurrentGraphType(change.new_graph_type);
        // A change towards a type the game does not know leaves the type as it is.
        BallDesc desc;
        if (new_graph_type == graph_type || !depot.GetBallDesc(new_graph_type, desc))
            continue;
        type = desc;
        // The map points at the rewritten entry inside _avail_ball_types, so converted balls share
        // that entry.
        changed[new_graph_type] = &type;
        explosions[new_graph_type] = depot.GetExplosionWhenChange(new_graph_type);
    }

    for (CBallCell& cell : _field)
    {
        const CBall* ball = cell.GetBall();
        if (!ball || !ball->GetType())
            continue;
        // Balls are looked up by the graph type their type now reports, so only balls showing a
        // rewritten type are converted and exploded.
        auto entry = changed.find(ball->GetType()->graph_type);
        if (entry == changed.end())
            continue;
        cell.ChangeBallType(entry->second);
        ExplodeAtCell(cell, explosions[entry->first]);
    }
    // The queue is emptied so each change is applied once.
    _type_changes.clear();
}
