#pragma once

#include <string>

#include "Project/Graph/GraphObj.h"
#include "Support/scoped_global.h"

// A picture base read from a file and published through its global for the holder's life.
struct PublishedBase
{
    PublishedBase(CGraphObjBase*& global, const std::string& file) : base(file), use(global, &base) {}

    CGraphObjBase base;
    ScopedGlobal<CGraphObjBase> use;
};

// The game's own five picture bases (the working folder must be the game's), published for the holder's life.
struct GameBases
{
    PublishedBase balls{g_BallsBase, kBallsBaseFile};
    PublishedBase tiles{g_TilesBase, kTilesBaseFile};
    PublishedBase locks{g_LocksBase, kLocksBaseFile};
    PublishedBase boxes{g_BoxesBase, kBoxesBaseFile};
    PublishedBase walls{g_WallsBase, kWallsBaseFile};
};
