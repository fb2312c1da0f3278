/*
 * Draws one tick of the field in layers: tiles, the highlight's under-sprite, balls, then the
 * highlight and chain, the floating amounts, and the move hints. While the field is appearing,
 * only tiles and balls are drawn.
 */
#include "Project/GameField/GameFieldView.h"

#include "Project/GameField/GameField.h"

void CGameFieldView::Draw(EGameMode mode, int cross_state)
{
    const CGameField::Pictures pictures = _field.GetPictures();
    // The appearing field draws its own pictures over the grid; nothing of the play shows meanwhile.
    const bool idle = !_field.IsAppearing();
    const bool playing = idle && mode == gmPlay;
    pictures.tiles.Draw();
    // The under-sprite goes before the balls so they cover it.
    if (playing && pictures.highlight.IsShown() && pictures.highlight.GetCell() != -1 &&
        pictures.highlight.HasUnderSprite())
        pictures.highlight.DrawUnder();
    pictures.balls.Draw();
    if (playing)
    {
        pictures.highlight.Draw(2);
        pictures.chain.Draw();
    }
    if (playing || (idle && mode == gmCross && cross_state == crsFinishBonusLevel))
        pictures.score_labels.Draw();
    if (idle && (mode == gmPlay || mode == gmHint))
    {
        pictures.finish_move_hint.Update();
        pictures.move_hint.Update();
    }
}
