// The description bases of the level grid's pictures, as the game ships them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Project/Graph/GraphObj.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

class DataBases : public HeadlessEngineTest
{
};

using States = std::vector<EGraphObjState>;

// The states a graph type has, ascending.
States StatesOf(const CGraphObjBase& base, int type)
{
    States states;
    if (const CGraphObjBase::StateMap* map = base.FindObject(type))
        for (const auto& entry : *map)
            states.push_back(entry.first);
    return states;
}

} // namespace

// The five bases load in start-up order with every sample they name and without a complaint; the graph
// types follow the numbering the ball types and levels rely on, and every picture lies inside its texture.
TEST_F(DataBases, EveryBaseLoadsItsPicturesAndSamplesByTheFixedNumbering)
{
    InGameFolder game;
    LogWatch watch;
    CSoundKeeper sounds(plat::Audio::Mode::Offline);
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    CGraphObjBase balls(kBallsBaseFile);
    CGraphObjBase tiles(kTilesBaseFile);
    CGraphObjBase locks(kLocksBaseFile);
    CGraphObjBase boxes(kBoxesBaseFile);
    CGraphObjBase walls(kWallsBaseFile);

    std::vector<int> ballTypes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int resource = 10; resource <= 17; ++resource)
        for (int grade = 0; grade <= 4; ++grade)
            ballTypes.push_back(100 + 10 * (resource - 10) + grade);
    ballTypes.push_back(200);
    ballTypes.push_back(201);
    ASSERT_EQ(balls.GetGraphTypes(), ballTypes);
    for (int type : ballTypes)
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(StatesOf(balls, type), (States{gosDefault, gosMove, gosDead}));
        EXPECT_EQ(balls.FindState(type, gosDead)->sounds, std::vector<std::string>{"ball_pop"});
        // A bonus ball above grade 0 lays its pips over the ball.
        std::size_t layers = type >= 100 && type < 200 && type % 10 != 0 ? 2 : 1;
        EXPECT_EQ(balls.FindState(type, gosDefault)->layers.size(), layers);
    }

    ASSERT_EQ(tiles.GetGraphTypes(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (int floor : {1, 2})
        EXPECT_EQ(StatesOf(tiles, floor), (States{gosDefault, gosTimeOut}));
    for (int puzzle : {3, 4, 5})
    {
        EXPECT_EQ(StatesOf(tiles, puzzle), (States{gosDefault, gosDead, gosTimeOut, gosGlow}));
        EXPECT_EQ(tiles.FindState(puzzle, gosDead)->sounds, std::vector<std::string>{"tile_break"});
    }

    struct Breakable
    {
        const CGraphObjBase& base;
        std::vector<int> types;
        const char* sound;
    };
    for (const Breakable& b : {Breakable{locks, {1, 2}, "lock_break"}, Breakable{boxes, {1, 2}, "box_break"},
                               Breakable{walls, {1, 2, 3, 4, 5, 6}, "wall_break"}})
    {
        SCOPED_TRACE(b.sound);
        ASSERT_EQ(b.base.GetGraphTypes(), b.types);
        for (int type : b.types)
        {
            EXPECT_EQ(StatesOf(b.base, type), (States{gosDefault, gosExplosion}));
            EXPECT_EQ(b.base.FindState(type, gosDefault)->sounds, std::vector<std::string>{b.sound});
            EXPECT_EQ(b.base.FindState(type, gosExplosion)->expl_alias, "");
        }
    }

    for (const CGraphObjBase* base : {&balls, &tiles, &locks, &boxes, &walls})
        for (int type : base->GetGraphTypes())
            for (const auto& [state, look] : *base->FindObject(type))
                for (const GraphicsDesc& layer : look.layers)
                {
                    SCOPED_TRACE(base->GetFileName() + " " + std::to_string(type) + " " +
                                 StateTypeName(state));
                    TexturePtr texture = textures.GetTexture(layer.texture);
                    ASSERT_NE(texture->GetDeviceTexture(), nullptr);
                    EXPECT_GT(layer.tex_rect.Width(), 0.0f);
                    EXPECT_GE(layer.tex_rect.left, 0.0f);
                    EXPECT_GE(layer.tex_rect.top, 0.0f);
                    EXPECT_LE(layer.tex_rect.right, texture->GetWidth());
                    EXPECT_LE(layer.tex_rect.bottom, texture->GetHeight());
                }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
