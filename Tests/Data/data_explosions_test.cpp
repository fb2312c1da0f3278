// The level's explosions as the game ships them.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Game/game_explosions.h"
#include "Platform/plat_particles.h"
#include "Project/Graph/GraphObj.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

class DataExplosions : public HeadlessEngineTest
{
};

// Every value of the attribute on the nodes the pattern selects, empty ones left out.
void CollectAttribute(const char* file, const char* pattern, const char* attribute,
                      std::set<std::string>& names)
{
    // ASSERT_GT here only returns from this helper, so a file whose pattern selects nothing fails
    // the test while the caller goes on with the names gathered so far.
    CXMLNodeList nodes = CXMLFile(file).SelectNodes(pattern);
    ASSERT_GT(nodes.GetCount(), 0) << file;
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        // A node without the attribute gives the empty default and adds nothing; the set keeps
        // each name once however many nodes share it.
        const std::string name = nodes[i].GetAttribute(attribute, "");
        if (!name.empty())
            names.insert(name);
    }
}

} // namespace

// Every explosion the picture bases, the ball types and the bonuses name has a description, and each starts
// cleanly; the explosions load cleanly, each particle one on an emitter of the particle file.
TEST_F(DataExplosions, EveryExplosionTheContentNamesResolvesAndStarts)
{
    InGameFolder game;
    LogWatch watch;
    CSoundKeeper sounds(plat::Audio::Mode::Offline);
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    {
        std::set<std::string> named;
        for (const char* file :
             {kBallsBaseFile, kTilesBaseFile, kLocksBaseFile, kBoxesBaseFile, kWallsBaseFile})
        {
            CGraphObjBase base(file);
            // Each graph type of each base is looked up in that base, and every state's look that
            // names an explosion adds it.
            for (int type : base.GetGraphTypes())
                for (const auto& [state, look] : *base.FindObject(type))
                    if (!look.expl_alias.empty())
                        named.insert(look.expl_alias);
        }
        CollectAttribute("Settings\\Balls.xml", "//Balls/*", "explosion_when_change", named);
        CollectAttribute("Settings\\bonuses.xml", "//Bonuses//*", "expl_alias", named);
        // One known alias from each source shows that all three sources were actually read.
        EXPECT_TRUE(named.count("lock_break") && named.count("ball_change") && named.count("Dynamite_Blast"))
            << "the bases, the ball types and the bonuses each name their explosions";

        CExplosion explosions;
        explosions.Init();
        ASSERT_FALSE(explosions.GetDescs().empty());
        for (const auto& [alias, desc] : explosions.GetDescs())
        {
            SCOPED_TRACE(alias);
            // A pyro description must name an effect of the particle file; a sprite one needs a
            // picture of nonzero area.
            if (desc.is_pyro)
                EXPECT_TRUE(GetParticleLibrary()->HasEffect(alias));
            else
                EXPECT_GT(desc.graphics.width * desc.graphics.height, 0) << "a sprite explosion needs a size";
        }
        for (const std::string& alias : named)
        {
            SCOPED_TRACE(alias);
            EXPECT_NE(explosions.FindDesc(alias), nullptr);
            // Starting at a fixed point on the screen is enough to show that the alias starts
            // cleanly.
            explosions.Start(alias, 400.0f, 300.0f);
        }
        // Since the set holds no duplicates, each alias must have started exactly one emitter or
        // one sprite; an alias that started nothing or two breaks the count.
        EXPECT_EQ(explosions.GetRunningEmitters().size() + explosions.GetRunningSprites().size(),
                  named.size());
        // One update inside a scene gives every started explosion a first frame.
        ASSERT_TRUE(engine.BeginScene());
        explosions.Update();
        ASSERT_TRUE(engine.EndScene());
    }
    ShutdownParticleLibrary();
    // Anything the log watch caught while loading, starting or updating makes this fail, listed by
    // message.
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
