#pragma once

#include "Project/Graph/GraphObj.h"
#include "Support/scoped_global.h"

// The game's five picture bases read from its working folder and published through their globals for the
// holder's life. The bases load their samples as they are read, so a sound keeper must be published first.
struct GameBases
{
    CGraphObjBase balls{kBallsBaseFile};
    CGraphObjBase tiles{kTilesBaseFile};
    CGraphObjBase locks{kLocksBaseFile};
    CGraphObjBase boxes{kBoxesBaseFile};
    CGraphObjBase walls{kWallsBaseFile};
    ScopedGlobal<CGraphObjBase> useBalls{g_BallsBase, &balls};
    ScopedGlobal<CGraphObjBase> useTiles{g_TilesBase, &tiles};
    ScopedGlobal<CGraphObjBase> useLocks{g_LocksBase, &locks};
    ScopedGlobal<CGraphObjBase> useBoxes{g_BoxesBase, &boxes};
    ScopedGlobal<CGraphObjBase> useWalls{g_WallsBase, &walls};
};
