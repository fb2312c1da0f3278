// Stand-ins until the move search, the move hints and the bonuses on the grid exist. Each does the least a
// level needs to play: a settled grid always has a move and no bonus can be used.
#include "Project/GameField/GameField.h"

void CGameField::FindMoves()
{
    _need_move_search = false;
    _move_groups.clear();
    _cell_labels.clear();
    _moves_count = 1;
}

void CGameField::Reshuffle() {}

void CGameField::ShowMoveHint() {}

bool CGameField::GetHintTarget(int hint_id, float& x, float& y, const FloatRect& hint_rect, bool force)
{
    (void)hint_id;
    (void)x;
    (void)y;
    (void)hint_rect;
    (void)force;
    return false;
}

void CGameField::OnHintShown(int hint_id)
{
    (void)hint_id;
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
