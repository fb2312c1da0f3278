// Stand-ins until the finisher sweep, the level's end and the bonuses on the grid exist. Each does the least
// a level needs to play: the goal is never reached (a level ends only when its time runs out) and no bonus
// can be used.
#include "Project/GameField/GameField.h"

bool CGameField::IsGoalReached() const
{
    return false;
}

bool CGameField::IsLevelDone() const
{
    return false;
}

void CGameField::PrepareFinishSweep() {}

void CGameField::StepFinishSweep()
{
    _sweep_running = false;
}

bool CGameField::IsSweepDone() const
{
    return !_sweep_running;
}

bool CGameField::UpdateFinishLevel(bool start)
{
    (void)start;
    return false;
}

bool CGameField::UseBonus(int bonus_type)
{
    (void)bonus_type;
    return false;
}

bool CGameField::CancelBonus()
{
    return false;
}

bool CGameField::ApplyWaitingBonus(float x, float y)
{
    (void)x;
    (void)y;
    return false;
}

void CGameField::OnBonusAcquired(const BonusEvent& event)
{
    (void)event;
}

void CGameField::GetBallGroup(int cell_index, std::vector<int>& cells, int& colour)
{
    (void)cell_index;
    cells.clear();
    colour = 0;
}
