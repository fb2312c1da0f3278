/*
 * Runs the bag bonus: it reads per-grade settings from XML, checks whether a clicked ball can be
 * targeted, then removes the nearest free balls of that ball's type in stages and pays a reward
 * for each. LoadGrades must run first. Prepare builds one pick per affected cell, all pending.
 * Release frees a range of picks as stages are reached, using counts from GetStageTarget, and Tick
 * kills each freed pick once.
 */
#include "Project/GameField/Bonus/BagBonus.h"

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Project/GameField/Bonus/NearestBalls.h"

CBagBonus::CBagBonus() : CStageBonus("Bag") {}

void CBagBonus::LoadGrades(const CXMLNode& node)
{
    CStageBonus::LoadGrades(node);
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode grade = grades[i];
        GradeDesc grade_desc;
        // Missing attributes fall back to 25, 5 and 25; a grade without an id is stored under 0,
        // and with a duplicate id the last grade wins.
        grade_desc.kill_percent = grade.GetAttributeInt("kill_percent", 25);
        grade_desc.bonus_amount = grade.GetAttributeInt("bonus_amount", 5);
        grade_desc.resource_amount = grade.GetAttributeInt("resource_amount", 25);
        // kill_percent must be positive because it sets how many balls are taken and also serves
        // as the stage divisor.
        VERIFY_THROW(grade_desc.kill_percent > 0);
        _grades[grade.GetAttributeInt("id", 0)] = grade_desc;
    }
}

bool CBagBonus::CanApply(int grade, int cell_index)
{
    (void)grade;
    // The grade argument is ignored; only the state of the target cell decides.
    IBonusDataSource* source = GetTargetSource(cell_index);
    if (!source)
        return false;
    return source->IsValid(cell_index) && source->IsSelectable(cell_index) &&
           !source->IsFinisher(cell_index) && !source->IsMultiBall(cell_index) &&
           !source->IsBoxed(cell_index);
}

void CBagBonus::GetAffectedCells(int cell_index, std::vector<int>& cells) const
{
    cells.clear();
    const IBonusDataSource* source = GetSource();
    // These are the same checks as CanApply, but made against GetSource, so a cell that fails them
    // yields no cells.
    if (!source || !source->IsValid(cell_index) || !source->IsSelectable(cell_index) ||
        source->IsFinisher(cell_index) || source->IsMultiBall(cell_index) || source->IsBoxed(cell_index))
        return;
    const auto grade = _grades.find(GetGrade());
    if (grade == _grades.end())
        return;
    // Balls are matched by comparing this type value directly.
    const int type = source->GetBallType(cell_index);
    const BallDesc* ball_type = source->FindBallType(type);
    VERIFY_THROW(ball_type != NULL);
    // A lock or a box holds its ball: the bag takes free balls only, even when the click was on a locked one.
    cells = NearestBalls(cell_index, grade->second.kill_percent,
                         [source, type](int cell)
                         {
                             return source->IsSelectable(cell) && !source->IsBoxed(cell) &&
                                    !source->IsLocked(cell) && source->GetBallType(cell) == type;
                         });
}

bool CBagBonus::Prepare()
{
    const auto grade = _grades.find(GetGrade());
    if (!IsActive() || grade == _grades.end())
        return false;
    std::vector<int> cells;
    GetAffectedCells(GetTargetCell(), cells);
    // _divisor is set before the empty check, so GetStageTarget uses this grade's percent even
    // when Prepare fails.
    _divisor = grade->second.kill_percent == 0 ? 100 : grade->second.kill_percent;
    if (cells.empty())
        return false;
    _target_type = GetSource()->GetBallType(GetTargetCell());
    const BallDesc* ball_type = GetSource()->FindBallType(_target_type);
    if (!ball_type)
        return false;
    // A ball type that yields nothing pays nothing from the bag either.
    int reward = ball_type->is_bonus ? grade->second.bonus_amount : grade->second.resource_amount;
    if (ball_type->default_amount == 0)
        reward = 0;
    _picks.clear();
    for (int cell : cells)
        _picks.push_back(BagPick{cell, reward, true, false});
    return true;
}

std::optional<int> CBagBonus::GetStageTarget(int stage, int count) const
{
    const auto grade = _grades.find(stage);
    if (grade == _grades.end())
        return std::nullopt;
    // A grade id that is not loaded gives no target for that stage.
    return ShareOf(count, grade->second.kill_percent, _divisor);
}

void CBagBonus::Release(int first, int last)
{
    // The range is half-open, first up to but not including last, and callers must keep it within
    // _picks.
    for (int i = first; i < last; ++i)
        _picks[static_cast<size_t>(i)].pending = false;
}

bool CBagBonus::Tick()
{
    // While a stage is still pending, nothing is killed and the bonus stays running.
    if (WaitForStage())
        return true;
    bool collected = false;
    for (BagPick& pick : _picks)
    {
        if (pick.pending || pick.collected)
            continue;
        GetSource()->KillCellWithReward(pick.cell, pick.amount);
        pick.collected = true;
        collected = true;
    }
    // Returns true only on ticks that collected at least one newly released pick.
    return collected;
}
