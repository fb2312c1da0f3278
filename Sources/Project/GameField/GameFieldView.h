#pragma once

#include "Project/Basis/SceneServices.h"

class CGameField;

// Draws one level's field each tick: the puzzle layers and the balls, and while the player plays the
// highlight under the mouse, the chain, the floating amounts and the move hints. Drawing also steps the
// pictures' own animations, so it runs exactly once a tick, before the field steps the game. The level
// scene owns one beside its field, for as long as the field.
class CGameFieldView
{
public:
    explicit CGameFieldView(CGameField& field) : _field(field) {}

    // The scene's mode and level sequence decide what shows: the chain and the highlight only in play, the
    // floating amounts also while a bonus level is tallied.
    void Draw(EGameMode mode, int cross_state);

private:
    CGameField& _field;
};
