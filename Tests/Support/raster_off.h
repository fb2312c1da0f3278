#pragma once

#include "Platform/plat_gfx.h"

// Leaves the pixels undrawn for the guard's life and puts the old switch back after it: every drawing call
// still does all its work but the rasterising. For runs that check the game's state over many frames and
// look at no pixel; a test that reads pixels turns them back on (a guard of its own with `false`) for the
// frames it looks at.
class RasterOff
{
public:
    explicit RasterOff(bool off = true) : _was(plat::RasterSkipped()) { plat::SetRasterSkipped(off); }
    ~RasterOff() { plat::SetRasterSkipped(_was); }
    RasterOff(const RasterOff&) = delete;
    RasterOff& operator=(const RasterOff&) = delete;

private:
    bool _was;
};
