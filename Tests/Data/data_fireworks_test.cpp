// The city's fireworks on the game's own effects and sounds.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/City/Fireworks.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

class DataFireworks : public HeadlessEngineTest
{
};

} // namespace

// A whole show on the shipped content: every rocket's tail and burst are effects of the particle file, each
// burst dies away by itself so the show ends, and every sample the show plays is in the sound settings.
TEST_F(DataFireworks, AShowRunsToItsEndOnTheGameContent)
{
    InGameFolder game;
    LogWatch watch;
    {
        CSoundKeeper keeper(plat::Audio::Mode::Offline);
        ScopedGlobal<ISoundKeeper> useKeeper(g_SoundKeeper, &keeper);
        CSoundManager sounds;
        ScopedGlobal<CSoundManager> useSounds(g_SoundManager, &sounds);
        ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
        for (const char* effect : {"Rocket_Tail", "Salut"})
            EXPECT_TRUE(GetParticleLibrary()->HasEffect(effect)) << effect;
        engine.SetFrameTime(1.0f / 60);
        SeedRandom(5);
        {
            CFireworks show;
            show.Start(8);
            show.Stop();
            // Each rocket waits, rises and bursts within a few seconds of play.
            for (int frame = 0; frame < 60 * 30 && show.HasRocketsLeft(); ++frame)
            {
                show.Update();
                ASSERT_TRUE(engine.BeginScene());
                show.Render();
                ASSERT_TRUE(engine.EndScene());
                sounds.Update();
            }
            EXPECT_FALSE(show.HasRocketsLeft());
            EXPECT_EQ(show.GetBursts(), 8);
        }
        ShutdownParticleLibrary();
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
