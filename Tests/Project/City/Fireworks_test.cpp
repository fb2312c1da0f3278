#include "Project/City/Fireworks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_pyro2.h"
#include "Gui/gui_random.h"
#include "Support/fake_sound_keeper.h"
#include "Support/headless_engine.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// The tail runs until it is killed; the burst dies within its first frame, so with 0.125 s frames it is
// gone from its set three frames later.
const char kParticles[] = "<Particles>\n"
                          "  <Emitter name=\"Rocket_Tail\" rate=\"50\" life=\"0.2\"/>\n"
                          "  <Emitter name=\"Salut\" burst=\"1\" life=\"0.05\"/>\n"
                          "</Particles>\n";

// A headless engine with the particle library, the sound manager over a fake keeper, and a frame that runs
// as the city scene runs it: update, draw after the city, then the frame's sounds.
class FireworksTest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        WriteFileText(dir.File("Particles.xml"), kParticles);
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
        engine.SetFrameTime(0.125f);
        SeedRandom(20261212);
    }
    void TearDown() override
    {
        show = CFireworks{};
        ShutdownParticleLibrary();
    }

    // One frame; returns the samples it played. The sound manager plays a sample once a frame however
    // often it was asked, so a rocket's sounds are checked against the rockets that went up or burst.
    std::vector<std::string> Frame()
    {
        std::vector<int> before;
        for (const FireworkRocket& rocket : show.GetRockets())
            before.push_back(rocket.state);
        show.Update();
        if (!keeper.calls.empty() && keeper.calls.back() == "PlaySample episode_complete")
            tune = keeper.nextChannel - 1;
        EXPECT_TRUE(engine.BeginScene());
        show.Render();
        EXPECT_TRUE(engine.EndScene());
        sounds.Update();
        const std::vector<std::string> samples = keeper.TakeSamples();

        int up = 0;
        int burst = 0;
        for (size_t i = 0; i < before.size() && i < show.GetRockets().size(); ++i)
        {
            const int now = show.GetRockets()[i].state;
            up += before[i] == FireworkRocket::rsWaiting && now == FireworkRocket::rsFlying;
            burst += before[i] == FireworkRocket::rsFlying && now == FireworkRocket::rsBursting;
        }
        launches += up;
        burstStarts += burst;
        auto has = [&](const char* alias) { return std::count(samples.begin(), samples.end(), alias) == 1; };
        EXPECT_EQ(has("salut_fly"), up > 0);
        EXPECT_EQ(has("salut_blow"), burst > 0);
        return samples;
    }

    // Runs frames until the condition holds.
    template <typename Until> void RunUntil(Until until, int maxFrames = 5000)
    {
        for (int i = 0; i < maxFrames && !until(); ++i)
            Frame();
        ASSERT_TRUE(until()) << "the show never got there";
    }

    TempDir dir;
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    FakeSoundKeeper keeper;
    ScopedGlobal<ISoundKeeper> useKeeper{g_SoundKeeper, &keeper};
    CSoundManager sounds;
    ScopedGlobal<CSoundManager> useSounds{g_SoundManager, &sounds};
    CFireworks show;
    int launches = 0;
    int burstStarts = 0;
    // The channel the show's tune last started on.
    SoundChannel tune = 0;
};

} // namespace

// An epoch's show: rockets go up again after their bursts until the show is stopped, then each finishes
// its burst, nothing more is drawn and the tune fades to silence.
TEST_F(FireworksTest, RocketsRelaunchUntilStoppedThenTheShowEndsAndItsTuneFades)
{
    show.Start(8);
    EXPECT_TRUE(show.HasRocketsLeft());
    EXPECT_EQ(Frame(), std::vector<std::string>{"episode_complete"});
    ASSERT_NE(tune, 0u);

    RunUntil([&] { return show.GetBursts() > 8; });
    EXPECT_GE(launches, 9) << "burst rockets went up again";
    // The tune is heard for the whole show, however often its sample ends.
    const SoundChannel first = tune;
    keeper.states[tune] = csStopped;
    Frame();
    EXPECT_NE(tune, first);

    show.Stop();
    RunUntil([&] { return !show.HasRocketsLeft(); });
    EXPECT_EQ(burstStarts, show.GetBursts()) << "every burst is counted once";
    for (const FireworkRocket& rocket : show.GetRockets())
    {
        EXPECT_EQ(rocket.state, FireworkRocket::rsDone);
        EXPECT_EQ(rocket.particles, nullptr);
    }

    int volume = 100;
    for (int i = 0; i < 200 && volume > 0; ++i)
    {
        const std::uint64_t draws = DrawCalls();
        EXPECT_TRUE(Frame().empty()) << "no rocket goes up any more";
        EXPECT_EQ(DrawCalls(), draws);
        ASSERT_LT(keeper.volumes[tune], volume) << "the tune falls every frame";
        volume = keeper.volumes[tune];
    }
    EXPECT_EQ(volume, 0);
}

// The bonus construction's show is stopped as it starts: every rocket flies once. A show of no rockets is
// over at once, though its tune still starts. Each show starts its tune afresh, even while the tune of the
// show before is still fading.
TEST_F(FireworksTest, StoppedAtTheStartEveryRocketFliesOnce)
{
    for (int n : {8, 1, 0})
    {
        SCOPED_TRACE(n);
        launches = burstStarts = 0;
        show.Start(n);
        show.Stop();
        int tunes = 0;
        for (int i = 0; i < 5000 && (i == 0 || show.HasRocketsLeft()); ++i)
        {
            const std::vector<std::string> samples = Frame();
            tunes += static_cast<int>(std::count(samples.begin(), samples.end(), "episode_complete"));
        }
        EXPECT_FALSE(show.HasRocketsLeft());
        EXPECT_EQ(launches, n);
        EXPECT_EQ(burstStarts, n);
        EXPECT_EQ(show.GetBursts(), n);
        EXPECT_EQ(tunes, 1);
    }
}

// Each rocket rises from below the screen and bursts exactly on its target inside the sky, its tail
// gone and the burst started right there.
TEST_F(FireworksTest, EveryRocketBurstsOnItsTarget)
{
    const float w = static_cast<float>(engine.GetScreenWidth());
    const float h = static_cast<float>(engine.GetScreenHeight());
    for (std::uint32_t seed : {1u, 77u, 4242u})
    {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        show.Start(8);
        show.Stop();
        int bursts = 0;
        for (int frame = 0; frame < 5000 && show.HasRocketsLeft(); ++frame)
        {
            std::vector<int> before;
            for (const FireworkRocket& rocket : show.GetRockets())
                before.push_back(rocket.state);
            Frame();
            int burstNow = 0;
            for (size_t i = 0; i < before.size(); ++i)
            {
                const FireworkRocket& rocket = show.GetRockets()[i];
                if (before[i] == FireworkRocket::rsNew)
                {
                    EXPECT_EQ(rocket.y, h + 10);
                    EXPECT_GE(rocket.target_x, 100);
                    EXPECT_LE(rocket.target_x, w - 100);
                    EXPECT_GE(rocket.target_y, 100);
                    EXPECT_LE(rocket.target_y, h - 300);
                }
                if (before[i] != FireworkRocket::rsFlying || rocket.state != FireworkRocket::rsBursting)
                    continue;
                ++burstNow;
                EXPECT_EQ(rocket.x, rocket.target_x);
                EXPECT_EQ(rocket.y, rocket.target_y);
                ASSERT_NE(rocket.particles, nullptr);
                float x = 0.0f;
                float y = 0.0f;
                ASSERT_TRUE(rocket.particles->GetEmitterPos(rocket.emitter_id, x, y));
                EXPECT_EQ(x, rocket.target_x);
                EXPECT_EQ(y, rocket.target_y);
                EXPECT_EQ(rocket.particles->GetEmitter(rocket.emitter_id)->GetName(), "Salut");
            }
            bursts += burstNow;
        }
        EXPECT_EQ(bursts, 8);
    }
}
