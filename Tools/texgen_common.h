#pragma once

#include <vector>

#include "tex/tex_canvas.h"

// The game field's own pictures in "Common.png", painted at the size they are drawn (a cell is 36 x 36), each
// in a slot 40 pixels apart so that filtering a rotated or faded picture never takes a neighbour's edge:
//   rows 0 to 3, eight frames each at (2 + 40 k, 2 + 40 row), 36 x 36: the chain marker (a pulsing gold
//   ring), the available-move marker (breathing corner brackets), the finishing-move marker (turning gold
//   rays) and the bonus target marker (a turning dashed ring with a cross);
//   row 4 at y 162: the hover light under a ball (2, 162, 38, 198), the chain link between two cells
//   (42, 162, 114, 198), and the money, staff and food icons, 32 x 32, at (122, 164), (162, 164), (202, 164).
tex::Canvas PaintCommon();

// The eight ball colours in type order (red, orange, yellow, green, cyan, blue, purple, pink); the title
// picture shows them too.
std::vector<tex::Color> BallColors();
