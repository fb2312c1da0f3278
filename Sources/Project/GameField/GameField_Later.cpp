// Stand-ins until the move search and the move hints exist. Each does the least a level needs to play: a
// settled grid always has a move.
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
