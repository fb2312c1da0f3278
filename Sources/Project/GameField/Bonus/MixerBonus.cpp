/*
 * Shuffles a share of the field's free balls among their own cells. Prepare picks the balls by
 * random keys and snapshots every cell's type, with the picked cells emptied. Release pairs each
 * ball of a wave with a free cell among that wave's cells, sometimes one beside a ball of its
 * colour, and fills _moves. Tick lets the source fly the balls and then put them down, and Finish
 * clears all of it.
 */
#include "Project/GameField/Bonus/MixerBonus.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"

CMixerBonus::CMixerBonus() : CStageBonus("Mixer") {}

void CMixerBonus::LoadGrades(const CXMLNode& node)
{
    CStageBonus::LoadGrades(node);
    _enlarge_factor = node.GetAttributeInt("enlarge_factor", 0);
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode grade = grades[i];
        const int id = grade.GetAttributeInt("id", 0);
        GradeDesc grade_desc;
        grade_desc.mix_percent = grade.GetAttributeInt("mix_percent", 25);
        grade_desc.mix_benefactor = grade.GetAttributeInt("mix_benefactor", 0);
        VERIFY_THROW(grade_desc.mix_percent > 0);
        if (grade_desc.mix_percent > 100)
        {
            // More than every free ball cannot be mixed.
            GetLog().Warning(
                "Warning: %s, Mixer Grade %d: mix_percent=\"%d\" is above 100; every free ball is mixed",
                g_BonusSettingsFile.c_str(), id, grade_desc.mix_percent);
            // Example: 150 is read as 100.
            grade_desc.mix_percent = 100;
        }
        _grades[id] = grade_desc;
    }
}

bool CMixerBonus::Prepare()
{
    const auto grade = _grades.find(GetGrade());
    if (!IsActive() || grade == _grades.end())
        return false;
    // _divisor keeps the grade's percent, with 100 in place of zero, for GetStageTarget.
    _divisor = grade->second.mix_percent == 0 ? 100 : grade->second.mix_percent;
    _benefactor = grade->second.mix_benefactor;

    IBonusDataSource& source = *GetSource();
    const int cell_count = g_LevelCfg->GetCellCount();
    std::vector<std::pair<int, int>> records; // key, cell
    for (int cell = 0; cell < cell_count; ++cell)
        if (source.IsSelectable(cell) && !source.IsBoxed(cell) && !source.IsLocked(cell) &&
            !source.IsFinisher(cell))
            records.emplace_back(RandomInt(1, cell_count), cell);
    // Equal keys fall back to the cell index, so a seeded run repeats.
    std::sort(records.begin(), records.end());
    // The share rounds down: 10 free balls at 25 percent keep 2, and 3 at 25 percent keep none,
    // which ends the bonus here.
    const std::size_t keep = static_cast<std::size_t>(grade->second.mix_percent) * records.size() / 100u;
    records.resize(std::min(keep, records.size()));
    if (records.empty())
        return false;

    // Release treats 0 in the snapshot as no colour; the picked cells start at 0 and fill as
    // Release places balls.
    _snapshot.assign(static_cast<size_t>(cell_count), 0);
    for (int cell = 0; cell < cell_count; ++cell)
        _snapshot[static_cast<size_t>(cell)] = source.GetBallType(cell);
    _chosen.clear();
    for (const auto& [key, cell] : records)
    {
        // Each pick keeps its type here, since its cell is cleared in the snapshot.
        _chosen.push_back(Chosen{cell, source.GetBallType(cell)});
        _snapshot[static_cast<size_t>(cell)] = 0;
    }
    return true;
}

std::optional<int> CMixerBonus::GetStageTarget(int stage, int count) const
{
    const auto grade = _grades.find(stage);
    if (grade == _grades.end())
        return std::nullopt;
    return ShareOf(count, grade->second.mix_percent, _divisor);
}

void CMixerBonus::Release(int first, int last)
{
    struct Destination
    {
        int cell = -1;
        bool used = false;
        int key = 0;
        std::vector<int> neighbour_colours;
    };
    // A wave's balls land only in that wave's own cells, so each wave rearranges its own cells
    // among themselves.
    const int cell_count = g_LevelCfg->GetCellCount();
    std::vector<Destination> destinations;
    for (int i = first; i < last; ++i)
    {
        Destination destination;
        destination.cell = _chosen[static_cast<size_t>(i)].cell;
        destination.key = RandomInt(1, cell_count);
        // Up, right, down, left, inside the grid; a row's edge ends it.
        int column = 0;
        int row = 0;
        g_LevelCfg->CellToColRow(destination.cell, column, row);
        const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const auto& step : steps)
        {
            // Negative indexes are skipped. Neighbour colours come from the snapshot before this
            // wave places anything, so the wave's own cells add none, while cells filled by an
            // earlier wave do.
            const int next = g_LevelCfg->CellIndex(static_cast<float>(column + step[0]),
                                                   static_cast<float>(row + step[1]));
            if (next >= 0 && _snapshot[static_cast<size_t>(next)] != 0)
                destination.neighbour_colours.push_back(_snapshot[static_cast<size_t>(next)]);
        }
        destinations.push_back(std::move(destination));
    }
    // Ordered by random key, then cell, so the first free destination is a random one.
    std::sort(destinations.begin(), destinations.end(),
              [](const Destination& a, const Destination& b)
              { return std::tie(a.key, a.cell) < std::tie(b.key, b.cell); });

    _moves.assign(static_cast<size_t>(last - first), BallMove{});
    for (int i = first; i < last; ++i)
    {
        const Chosen& source = _chosen[static_cast<size_t>(i)];
        BallMove& move = _moves[static_cast<size_t>(i - first)];
        move.from = source.cell;
        auto free = std::find_if(destinations.begin(), destinations.end(),
                                 [](const Destination& d) { return !d.used; });
        // There are as many destinations as balls, and each is used once, so every ball finds one.
        if (free == destinations.end())
            ERROR_THROW("Not found mixer cell destination!");
        // mix_benefactor is a percent chance: 30 means about three balls in ten look for a helpful
        // landing.
        if (RandomInt(1, 100) <= _benefactor)
        {
            // A helpful landing: the first free place, from here on, that touches a ball of this colour.
            const auto beside = std::find_if(
                free, destinations.end(),
                [&source](const Destination& d)
                {
                    return !d.used && std::find(d.neighbour_colours.begin(), d.neighbour_colours.end(),
                                                source.graph_type) != d.neighbour_colours.end();
                });
            if (beside != destinations.end())
                free = beside;
        }
        free->used = true;
        move.to = free->cell;
        // Recorded so later waves see this ball as a neighbour.
        _snapshot[static_cast<size_t>(free->cell)] = source.graph_type;
        float x0 = 0.0f;
        float y0 = 0.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
        g_LevelCfg->CellCenter(move.from, x0, y0);
        g_LevelCfg->CellCenter(move.to, x1, y1);
        // Speed is a twentieth of the distance: cells 100 apart give 5.
        move.speed = std::hypot(x1 - x0, y1 - y0) * 0.05f;
    }
}

bool CMixerBonus::Tick()
{
    if (WaitForStage())
        return true;
    // While the source still flies the balls, the wave stays busy.
    if (GetSource()->FlyBalls(_moves))
        return true;
    GetSource()->MoveBalls(_moves);
    // The wave's balls are in their new cells. A later wave that releases nothing must find no moves: its
    // tick would put the same balls again, shuffling the earlier wave a second time without a flight.
    _moves.clear();
    return false;
}

void CMixerBonus::Finish()
{
    _chosen.clear();
    _snapshot.clear();
    _moves.clear();
}
