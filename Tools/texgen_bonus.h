#pragma once

#include "tex/tex_canvas.h"

// The bonuses' own pictures in "Bonuses.png" (512 x 512), each animation's frames side by side:
//   the magic wand's change, 8 frames of 64 x 64 at (64 k, 0): a ring of stars that opens round the ball
//   while it turns into a multiball, and fades;
//   the clover's change, 8 frames of 64 x 64 at (64 k, 64): four leaves that open, turn and fade round the
//   repainted ball;
//   the burner's flames, 36 x 36: running right, 4 frames at (2 + 40 k, 130); running left, 4 frames at
//   (162 + 40 k, 130);
//   the lightning's joint, 4 frames of 48 x 48 at (4 + 52 k, 176): the flash where a bolt meets its ball;
//   the lightning's bolt, 4 frames of 40 x 216 at (4 + 48 k, 236): from six cells above down to the struck
//   cell's bottom edge, its top fading out.
tex::Canvas PaintBonusEffects();
