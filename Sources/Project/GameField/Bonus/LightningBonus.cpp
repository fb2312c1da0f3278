/*
 * Picks balls across the whole field for lightning strikes and plays them out. Prepare sorts every
 * selectable non-finisher ball by whether it sits on a tile and whether it is locked or boxed. It
 * fills the grade's puzzle and locked quotas first, makes up the total from the rest and queues
 * the picks in random order. Release arms a wave of strikes; Tick counts each one down to its bolt
 * and then destroys its ball; Draw shows the bolt while it lasts.
 */
#include "Project/GameField/Bonus/LightningBonus.h"

#include <algorithm>

#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"

namespace
{

// Moves count choices at random from one list to the other.
void Choose(std::vector<int>& from, int count, std::vector<int>& to)
{
    // Callers clamp count to the list's size, so every draw finds an entry.
    for (int i = 0; i < count; ++i)
    {
        const int at = RandomInt(0, static_cast<int>(from.size()) - 1);
        to.push_back(from[static_cast<size_t>(at)]);
        from.erase(from.begin() + at);
    }
}

int Size(const std::vector<int>& list)
{
    return static_cast<int>(list.size());
}

} // namespace

void CLightningBonus::LoadGrades(const CXMLNode& node)
{
    CBaseBonusImpl::LoadGrades(node);
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode entry = grades[i];
        Grade grade;
        grade.max_kill = entry.GetAttributeInt("max_kill", 5);
        // Quotas are capped in order: with max_kill 5, puzzle_kill 7 and locked_kill 9, the grade
        // keeps 5, 5 and 0.
        grade.puzzle_kill = std::min(grade.max_kill, entry.GetAttributeInt("puzzle_kill", 1));
        grade.locked_kill =
            std::min(grade.max_kill - grade.puzzle_kill, entry.GetAttributeInt("locked_kill", 1));
        _grades[entry.GetAttributeInt("id", 0)] = grade;
    }
    LoadGraphicsDesc(node.SelectNode("LightningEffect"), _bolt_effect);
    LoadGraphicsDesc(node.SelectNode("JointEffect"), _joint_effect);
}

bool CLightningBonus::Prepare()
{
    const auto found = _grades.find(GetGrade());
    if (!IsActive() || found == _grades.end() || !g_LevelCfg)
        return false;
    const Grade& grade = found->second;
    IBonusDataSource* source = GetSource();
    std::vector<int> puzzle_free;
    std::vector<int> puzzle_locked;
    std::vector<int> free;
    std::vector<int> locked;
    for (int cell = 0; cell < g_LevelCfg->GetCellCount(); ++cell)
    {
        if (!source->IsSelectable(cell) || source->IsFinisher(cell))
            continue;
        const bool held = source->IsLocked(cell) || source->IsBoxed(cell);
        if (source->HasTile(cell))
            (held ? puzzle_locked : puzzle_free).push_back(cell);
        else
            (held ? locked : free).push_back(cell);
    }
    std::vector<int> chosen;
    // The puzzle quota takes free puzzle balls first and tops up from locked ones: puzzle_kill 2
    // with one free puzzle ball gives a 1 and b up to 1.
    const int a = std::min(grade.puzzle_kill, Size(puzzle_free));
    Choose(puzzle_free, a, chosen);
    const int b = std::min(grade.puzzle_kill - a, Size(puzzle_locked));
    Choose(puzzle_locked, b, chosen);
    const int d = std::min(grade.locked_kill, Size(locked));
    Choose(locked, d, chosen);
    // What the preferences left over is struck like any other ball.
    for (const std::vector<int>* rest : {&puzzle_free, &puzzle_locked, &locked})
        free.insert(free.end(), rest->begin(), rest->end());
    // The total is what the quotas left: max_kill 5 with a, b and d each 1 takes 2 more from the
    // pooled rest, or fewer if it runs out.
    Choose(free, std::min(grade.max_kill - a - b - d, Size(free)), chosen);

    // Strikes are queued in random order, so the waves release them in that order.
    while (!chosen.empty())
    {
        const int at = RandomInt(0, Size(chosen) - 1);
        AddStrike(chosen[static_cast<size_t>(at)]);
        chosen.erase(chosen.begin() + at);
    }
    return true;
}

void CLightningBonus::AddStrike(int cell_index)
{
    LightningStrike strike;
    strike.cell = cell_index;
    float cx = 0.0f;
    float cy = 0.0f;
    g_LevelCfg->CellCenter(cell_index, cx, cy);
    // Without a game config, the bolt is placed as if cells had no height.
    const float cell_h = g_GameCfg ? g_GameCfg->GetCellHeight() : 0.0f;
    strike.joint = std::make_shared<CSprite>();
    strike.joint->Set(cx - static_cast<float>(_joint_effect.width) / 2,
                      cy - static_cast<float>(_joint_effect.height) / 2, _joint_effect, false);
    // The bolt comes down from above and ends on the cell's bottom edge.
    strike.bolt = std::make_shared<CSprite>();
    // Its top sits its height minus half a cell above the centre: height 200, cell 60 and centre
    // 300 give a top of 130 and a bottom of 330.
    strike.bolt->Set(cx - static_cast<float>(_bolt_effect.width) / 2,
                     cy - (static_cast<float>(_bolt_effect.height) - cell_h / 2), _bolt_effect, false);
    // The strike waits 0 to 20 frames before its bolt appears.
    strike.countdown = RandomInt(0, 20);
    _strikes.push_back(std::move(strike));
}

std::optional<int> CLightningBonus::GetStageTarget(int stage, int count) const
{
    (void)count;
    const auto found = _grades.find(stage);
    if (found == _grades.end())
        return std::nullopt;
    // Every stage's target is that stage's max_kill, whatever the record count.
    return found->second.max_kill;
}

void CLightningBonus::Release(int first, int last)
{
    for (int i = first; i < last; ++i)
        _strikes[static_cast<size_t>(i)].pending = false;
}

bool CLightningBonus::Tick()
{
    if (WaitForStage())
        return true;
    bool busy = false;
    for (LightningStrike& strike : _strikes)
    {
        // Held strikes and finished ones take no part and do not keep the bonus busy.
        if (strike.pending || strike.state == LightningStrike::lsDone)
            continue;
        // A strike whose wait is 0 shows its bolt on its first tick.
        if (strike.started && strike.countdown > 0)
            --strike.countdown;
        if (strike.state == LightningStrike::lsWaiting && strike.countdown == 0)
        {
            strike.state = LightningStrike::lsStriking;
            strike.countdown = RandomInt(10, 30);
        }
        else if (strike.state == LightningStrike::lsStriking && strike.countdown == 0)
        {
            // The ball is hit once, and its neighbours are hit as a group of one.
            strike.state = LightningStrike::lsDone;
            IBonusDataSource* source = GetSource();
            source->KillCell(strike.cell, 1, true);
            float column = 0.0f;
            float row = 0.0f;
            g_LevelCfg->CellToPos(strike.cell, column, row);
            source->HitNeighbours(
                {HitCell{strike.cell, static_cast<int>(column), static_cast<int>(row), false}});
        }
        // Still busy on the frame a strike finishes, so the bonus ends a frame after the last
        // ball.
        busy = true;
    }
    return busy;
}

void CLightningBonus::Draw()
{
    for (const LightningStrike& strike : _strikes)
        if (strike.state == LightningStrike::lsStriking)
        {
            strike.joint->Draw();
            strike.bolt->Draw();
        }
}
