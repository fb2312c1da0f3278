// The description bases of the level grid's pictures, as the game ships them.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_particles.h"
#include "Project/Config/GameCfg.h"
#include "Project/Graph/GraphObj.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

// Adds nothing to HeadlessEngineTest; the tests use its engine, textures and animations.
class DataBases : public HeadlessEngineTest
{
};

using States = std::vector<EGraphObjState>;

// The states a graph type has, ascending.
States StatesOf(const CGraphObjBase& base, int type)
{
    States states;
    // An unknown type gives no map and so an empty list, which then fails the state comparisons
    // below instead of crashing.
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
    // The game folder, log watch and global sound keeper are set up before any base is built, so
    // every base reads the game's content, finds its samples and has its complaints caught.
    InGameFolder game;
    LogWatch watch;
    CSoundKeeper sounds(plat::Audio::Mode::Offline);
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    CGraphObjBase balls(kBallsBaseFile);
    CGraphObjBase tiles(kTilesBaseFile);
    CGraphObjBase locks(kLocksBaseFile);
    CGraphObjBase boxes(kBoxesBaseFile);
    CGraphObjBase walls(kWallsBaseFile);

    // Ball types are 1 to 8 plain, then for resources 10 to 17 and grades 0 to 4 the type 100 +
    // 10*(resource-10) + grade (resource 12 at grade 3 is 123), then 200 and 201: 50 types in
    // ascending order.
    std::vector<int> ballTypes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int resource = 10; resource <= 17; ++resource)
        for (int grade = 0; grade <= 4; ++grade)
            ballTypes.push_back(100 + 10 * (resource - 10) + grade);
    ballTypes.push_back(200);
    ballTypes.push_back(201);
    // An assertion, because the per-type loop below relies on this exact list.
    ASSERT_EQ(balls.GetGraphTypes(), ballTypes);
    for (int type : ballTypes)
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(StatesOf(balls, type), (States{gosDefault, gosMove, gosDead}));
        EXPECT_EQ(balls.FindState(type, gosDead)->sounds, std::vector<std::string>{"ball_pop"});
        EXPECT_NE(balls.FindState(type, gosDead)->expl_alias, "") << "a bursting ball shows its burst";
        // A bonus ball above grade 0 lays its pips over the ball.
        std::size_t layers = type >= 100 && type < 200 && type % 10 != 0 ? 2 : 1;
        EXPECT_EQ(balls.FindState(type, gosDefault)->layers.size(), layers);
    }

    ASSERT_EQ(tiles.GetGraphTypes(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Floor tiles 1 and 2 only time out; puzzle tiles 3 to 5 also break and glow.
    for (int floor : {1, 2})
        EXPECT_EQ(StatesOf(tiles, floor), (States{gosDefault, gosTimeOut}));
    for (int puzzle : {3, 4, 5})
    {
        EXPECT_EQ(StatesOf(tiles, puzzle), (States{gosDefault, gosDead, gosTimeOut, gosGlow}));
        EXPECT_EQ(tiles.FindState(puzzle, gosDead)->sounds, std::vector<std::string>{"tile_break"});
        EXPECT_NE(tiles.FindState(puzzle, gosDead)->expl_alias, "");
    }

    // Locks, boxes and walls share one shape: a default state carrying the break sound and an
    // explosion state carrying the burst.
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
            // The break sound sits on the default state, not on the explosion state.
            EXPECT_EQ(b.base.FindState(type, gosDefault)->sounds, std::vector<std::string>{b.sound});
            EXPECT_NE(b.base.FindState(type, gosExplosion)->expl_alias, "") << "a hit shows a burst";
        }
    }

    // Every layer of every state of every type in all five bases must have a loaded device texture
    // and a non-empty rectangle inside the texture's size.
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
    // Any problem logged while loading, such as a missing sample, fails the test.
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Every explosion the pictures or the ball types name is a particle effect the scene can start by that name.
TEST_F(DataBases, EveryExplosionTheContentNamesIsAParticleEffect)
{
    InGameFolder game;
    LogWatch watch;
    CSoundKeeper sounds(plat::Audio::Mode::Offline);
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    // The particle system slot is filled before InitParticleLibrary runs and outlives
    // ShutdownParticleLibrary.
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    const plat::Particles& library = *GetParticleLibrary();
    for (const char* file : {kBallsBaseFile, kTilesBaseFile, kLocksBaseFile, kBoxesBaseFile, kWallsBaseFile})
    {
        CGraphObjBase base(file);
        for (int type : base.GetGraphTypes())
            for (const auto& [state, look] : *base.FindObject(type))
                if (!look.expl_alias.empty())
                {
                    EXPECT_TRUE(library.HasEffect(look.expl_alias))
                        << file << " " << type << " " << StateTypeName(state) << ": " << look.expl_alias;
                }
    }
    // Each child of Balls is a ball type; explosion_when_change may be empty in general, but not
    // on Ball and Bonus elements.
    CXMLNodeList types = CXMLFile("Settings\\Balls.xml").SelectNodes("//Balls/*");
    ASSERT_GT(types.GetCount(), 0);
    for (int i = 0; i < types.GetCount(); ++i)
    {
        std::string alias = types[i].GetAttribute("explosion_when_change", "");
        EXPECT_TRUE(alias.empty() || library.HasEffect(alias)) << alias;
        // A ball taking one of these types in play shows a burst.
        if (types[i].GetName() == "Ball" || types[i].GetName() == "Bonus")
        {
            EXPECT_NE(alias, "") << types[i].GetName() << " " << types[i].GetAttribute("graph_type", "");
        }
    }
    // Shut down before reading the log, so complaints from shutdown count too.
    ShutdownParticleLibrary();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The game field's own pictures: each element there, in a texture that loads, drawn at the size it was
// painted for (the markers a cell, the chain link two cells across, the resource icons 32 pixels), every
// frame of the animated markers too, so none is stretched; and the chain link centred in its picture, since
// the field turns it about its middle to join cells above and below.
TEST_F(DataBases, TheFieldsPicturesAreCellSizedAndTheMarkersAnimate)
{
    InGameFolder game;
    LogWatch watch;
    CGameCfg config;
    config.Load();
    // Cell size comes from the game config, so the expected sizes follow it rather than fixed
    // numbers.
    const int cell_w = static_cast<int>(config.GetCellWidth());
    const int cell_h = static_cast<int>(config.GetCellHeight());
    CXMLFile file("Settings\\Bases\\Common.xml");
    CXMLNode root = file.SelectNode("//Common");
    ASSERT_TRUE(root.IsValid());
    struct Picture
    {
        const char* name;
        int width;
        int height;
        bool animated;
    };
    const Picture pictures[] = {
        {"ChainSelect", cell_w, cell_h, true},
        {"ChainArrow", 2 * cell_w, cell_h, false},
        {"MouseOverCell", cell_w, cell_h, false},
        {"MouseOverCellTop", cell_w, cell_h, true},
        {"AvailMoveSelect", cell_w, cell_h, true},
        {"FinishMoveSelect", cell_w, cell_h, true},
        {"Resource01", 32, 32, false},
        {"Resource02", 32, 32, false},
        {"Resource03", 32, 32, false},
    };
    for (const Picture& picture : pictures)
    {
        SCOPED_TRACE(picture.name);
        CXMLNode node = root.SelectNode(picture.name);
        ASSERT_TRUE(node.IsValid());
        GraphicsDesc desc;
        LoadGraphicsDesc(node, desc);
        EXPECT_EQ(desc.width, picture.width);
        EXPECT_EQ(desc.height, picture.height);
        TexturePtr texture = textures.GetTexture(desc.texture);
        ASSERT_NE(texture->GetDeviceTexture(), nullptr);
        // The still rectangle and every animation frame go through the same size and bounds
        // checks.
        std::vector<FloatRect> rects = {desc.tex_rect};
        EXPECT_EQ(!desc.animation_file.empty(), picture.animated);
        if (picture.animated)
        {
            const CAnimation& animation = animations.GetAnimation(desc.animation_file);
            EXPECT_GE(animation.GetFrameCount(), 2);
            // An animated marker must already be playing as loaded.
            EXPECT_TRUE(animation.IsPlaying());
            for (const AnimationFrame& frame : animation.GetFrames())
                rects.push_back(frame.texRect);
        }
        for (const FloatRect& rect : rects)
        {
            EXPECT_EQ(rect.Width(), static_cast<float>(picture.width));
            EXPECT_EQ(rect.Height(), static_cast<float>(picture.height));
            EXPECT_GE(rect.left, 0.0f);
            EXPECT_GE(rect.top, 0.0f);
            EXPECT_LE(rect.right, texture->GetWidth());
            EXPECT_LE(rect.bottom, texture->GetHeight());
        }
    }

    GraphicsDesc arrow;
    LoadGraphicsDesc(root.SelectNode("ChainArrow"), arrow);
    TexturePtr texture = textures.GetTexture(arrow.texture);
    // For the centring check, find the bounding box of pixels with non-zero alpha inside the
    // link's rectangle.
    std::vector<std::uint32_t> pixels_read;
    const std::uint32_t* pixels =
        plat::Gfx::ReadTexturePixels(texture->GetDeviceTexture(), pixels_read) ? pixels_read.data() : nullptr;
    ASSERT_NE(pixels, nullptr);
    // Pixels are rows of the texture's full width, so (x, y) sits at y * pitch + x, with alpha in
    // the top byte.
    const int pitch = plat::Gfx::TextureWidth(texture->GetDeviceTexture());
    const int left = static_cast<int>(arrow.tex_rect.left), top = static_cast<int>(arrow.tex_rect.top);
    const int right = static_cast<int>(arrow.tex_rect.right),
              bottom = static_cast<int>(arrow.tex_rect.bottom);
    // The box starts inverted, x0 past x1, and stays so only if no pixel shows, which the
    // assertion below catches.
    int x0 = right, y0 = bottom, x1 = left - 1, y1 = top - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((pixels[static_cast<size_t>(y) * pitch + x] >> 24) != 0)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    ASSERT_LE(x0, x1) << "the link shows something";
    // The box centre (x0 + x1 + 1) / 2 treats x1 as an inclusive pixel: content over x 10 to 53 in
    // a rect from 0 to 64 gives 32, the rect's centre. One pixel of slack is allowed each way.
    EXPECT_NEAR((x0 + x1 + 1) / 2.0f, (left + right) / 2.0f, 1.0f);
    EXPECT_NEAR((y0 + y1 + 1) / 2.0f, (top + bottom) / 2.0f, 1.0f);
    // No problem may be logged while loading the config, pictures, textures or animations.
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
