/*
 * Tests of the sound manager's music fades, pauses and stops, its once-per-frame sample queue, the
 * volume ramp and sound loops, each checked through the calls a fake keeper records. The fixture
 * installs a manual clock and the fake keeper as globals, and time moves only through UpdateAt, so
 * each fade volume follows from elapsed milliseconds. keeper.Take() hands back the calls recorded
 * so far and starts a fresh list, which is why tests call it to drop setup calls before the step
 * they check.
 */
#include "Gui/gui_sound.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/fake_sound_keeper.h"
#include "Support/manual_clock.h"
#include "Support/scoped_global.h"

namespace
{

using Calls = std::vector<std::string>;

class SoundManagerTest : public testing::Test
{
protected:
    // Moves the clock to `ms` after the start and updates once.
    void UpdateAt(std::uint32_t ms)
    {
        clock.Set(1000 + ms);
        manager.Update();
    }

    ManualClock clock;
    ScopedClock useClock{clock};
    FakeSoundKeeper keeper;
    ScopedGlobal<ISoundKeeper> useKeeper{g_SoundKeeper, &keeper};
    // Members are built in declaration order and destroyed in reverse, so the clock and keeper
    // globals are in place before the manager exists and outlive it, including the stop calls its
    // destructor makes.
    CSoundManager manager;
    const MusicTrack tune{"MUS_A", 1};
};

} // namespace

TEST_F(SoundManagerTest, FadeInStartsSilentAndRisesOnALine)
{
    manager.PlayMusic(tune, 2000, 80);
    EXPECT_EQ(keeper.Take(), (Calls{"PlayMusic MUS_A 1", "Volume MUS_A 0"}));
    EXPECT_TRUE(manager.IsMusicFading("MUS_A"));
    // A 2000 ms fade to 80 is linear: after 500 ms the volume is 80 * 500 / 2000 = 20, after 1000
    // ms 40, and at 2000 ms it reaches 80 and the fade ends.
    for (auto [at, volume] : {std::pair{500u, 20}, std::pair{1000u, 40}, std::pair{2000u, 80}})
    {
        UpdateAt(at);
        EXPECT_EQ(manager.GetMusicVolume("MUS_A"), volume) << at;
    }
    EXPECT_EQ(keeper.Take(), (Calls{"Volume MUS_A 20", "Volume MUS_A 40", "Volume MUS_A 80"}));
    EXPECT_TRUE(manager.IsMusicPlaying("MUS_A"));
    EXPECT_FALSE(manager.IsMusicFading("MUS_A"));

    // A second play of the same music with another track keeps the one that runs.
    manager.PlayMusic({"MUS_A", 0}, 0, 50);
    EXPECT_EQ(keeper.Take(), (Calls{"Volume MUS_A 50"}));
}

TEST_F(SoundManagerTest, FadeToSilenceKeepsPlayingWhileAFadedStopReleases)
{
    manager.PlayMusic(tune, 0, 100);
    manager.FadeMusic(tune, 1000, 0);
    UpdateAt(1000);
    EXPECT_TRUE(manager.IsMusicPlaying("MUS_A"));
    EXPECT_EQ(manager.GetMusicVolume("MUS_A"), 0);
    keeper.Take();

    manager.PlayMusic(tune, 0, 60);
    manager.StopMusic(tune, 600);
    // The stop began when the clock stood at 1000 + 1000; moving to 1000 + 1300 is 300 ms into a
    // 600 ms fade from 60, so the volume is halfway down at 30.
    UpdateAt(1300);
    EXPECT_EQ(manager.GetMusicVolume("MUS_A"), 30);
    UpdateAt(1600);
    // Once the fade reaches zero the music is stopped and forgotten, so IsMusicPlaying turns false
    // and a later FadeMusic finds nothing to act on.
    EXPECT_EQ(keeper.Take(),
              (Calls{"Volume MUS_A 60", "Volume MUS_A 30", "StopMusic MUS_A 0", "Volume MUS_A 0"}));
    EXPECT_FALSE(manager.IsMusicPlaying("MUS_A"));
    // The entry is gone: fading it does nothing.
    manager.FadeMusic(tune, 100, 50);
    EXPECT_TRUE(keeper.Take().empty());
}

TEST_F(SoundManagerTest, StopAtVolumeZeroIsImmediate)
{
    manager.PlayMusic(tune, 0, 0);
    keeper.Take();
    // Already at volume 0, there is nothing to fade, so the stop goes to the keeper at once with a
    // time of 0.
    manager.StopMusic(tune, 1000);
    EXPECT_EQ(keeper.Take(), (Calls{"StopMusic MUS_A 0"}));
    EXPECT_FALSE(manager.IsMusicPlaying("MUS_A"));
    // No music: nothing at all.
    manager.PlayMusic({"", 0}, 0, 50);
    // Neither an empty name nor the kNoMusic track reaches the keeper.
    manager.PlayMusic({"MUS_B", MusicTrack::kNoMusic}, 0, 50);
    EXPECT_TRUE(keeper.Take().empty());
}

TEST_F(SoundManagerTest, PausedMusicIsSilentAndStartsAgainOnPlay)
{
    manager.PlayMusic(tune, 0, 70);
    manager.PauseMusic(tune, 500);
    UpdateAt(500);
    EXPECT_FALSE(manager.IsMusicPlaying("MUS_A"));
    EXPECT_EQ(manager.GetMusicVolume("MUS_A"), 0);
    keeper.Take();
    manager.FadeMusic(tune, 0, 40);
    EXPECT_EQ(keeper.Take(), (Calls{"PlayMusic MUS_A 1", "Volume MUS_A 40"}));
    manager.PauseMusic(tune, 0);
    EXPECT_EQ(keeper.Take(), (Calls{"StopMusic MUS_A 0"}));
    // A paused music is stopped already: a stop only forgets it.
    manager.StopMusic(tune, 0);
    EXPECT_TRUE(keeper.Take().empty());
    manager.PlayMusic(tune, 0, 10);
    EXPECT_EQ(keeper.Take(), (Calls{"PlayMusic MUS_A 1", "Volume MUS_A 10"}));
}

TEST_F(SoundManagerTest, EachSampleSoundsOncePerFrameInAliasOrder)
{
    manager.PlaySound("B");
    manager.PlaySound("A");
    manager.PlaySound("B");
    // Duplicate requests merge into one, the empty name is dropped, and output order is by name,
    // not by request order.
    manager.PlaySound("");
    EXPECT_TRUE(keeper.Take().empty()); // nothing before the frame's end
    manager.Update();
    EXPECT_EQ(keeper.Take(), (Calls{"PlaySample A", "PlaySample B"}));
    manager.Update();
    EXPECT_TRUE(keeper.Take().empty());
    // Requests made while muted are lost, not delayed.
    manager.SetMuted(true);
    manager.PlaySound("A");
    manager.SetMuted(false);
    manager.Update();
    EXPECT_TRUE(keeper.Take().empty());
}

TEST_F(SoundManagerTest, DestructionStopsWhatStillPlays)
{
    {
        CSoundManager other;
        other.PlayMusic({"MUS_X", 0}, 0, 50);
        other.PlayMusic({"MUS_Y", 0}, 0, 50);
        other.PauseMusic({"MUS_Y", 0}, 0);
        keeper.Take();
    }
    EXPECT_EQ(keeper.Take(), (Calls{"StopMusic MUS_X 0"}));
}

TEST(VolumeRamp, WalksBetweenItsBounds)
{
    CVolumeRamp ramp;
    EXPECT_TRUE(ramp.Step()); // inactive: over at once
    // Starting up from 10 to 13 takes three steps, 11, 12 and 13; Step reports true only on the
    // one that reaches the end.
    ramp.StartUp(10, 13);
    EXPECT_EQ(ramp.GetCurrent(), 10);
    EXPECT_FALSE(ramp.Step());
    EXPECT_FALSE(ramp.Step());
    EXPECT_TRUE(ramp.Step());
    EXPECT_EQ(ramp.GetCurrent(), 13);
    EXPECT_FALSE(ramp.IsActive());
    ramp.StartDown(13, 11);
    EXPECT_FALSE(ramp.Step());
    EXPECT_TRUE(ramp.Step());
    EXPECT_EQ(ramp.GetCurrent(), 11);
    // 14 lies outside the bounds 11 to 13 of the last ramp and is refused; 12 lies inside them and
    // is accepted.
    EXPECT_FALSE(ramp.SetCurrent(14));
    EXPECT_TRUE(ramp.SetCurrent(12));
    // Setting the step size alone does not start an inactive ramp.
    ramp.SetStep(5);
    EXPECT_FALSE(ramp.IsActive());
    ramp.Clear();
    EXPECT_EQ(ramp.GetCurrent(), 0);
}

TEST_F(SoundManagerTest, LoopPlaysOncePerRequestOrAgainWhenItEnds)
{
    CSoundLoop loop("tick", slNone);
    EXPECT_EQ(keeper.Take(), (Calls{"LoadSample tick"}));
    // Without looping, one slPlay request starts the sample once and the state then falls back to
    // slNone, so the second Update plays nothing.
    loop.SetState(slPlay);
    loop.Update();
    loop.Update();
    EXPECT_EQ(loop.GetState(), slNone);
    loop.SetState(slPlay);
    loop.Update();
    EXPECT_EQ(keeper.Take(), (Calls{"PlaySample tick", "PlaySample tick"}));

    // nextChannel - 1 is the last channel the fake handed out; marking it stopped simulates the
    // sample reaching its end.
    keeper.states[keeper.nextChannel - 1] = csStopped;
    loop.SetLooping(true);
    loop.SetState(slPlay);
    loop.Update();
    loop.Update(); // still playing: not started again
    keeper.states[keeper.nextChannel - 1] = csStopped;
    loop.Update();
    EXPECT_EQ(keeper.Take(), (Calls{"PlaySample tick", "PlaySample tick"}));
    loop.SetState(slStop);
    loop.Update();
    EXPECT_EQ(keeper.Take(), (Calls{"StopSample " + std::to_string(keeper.nextChannel - 1)}));
}

TEST_F(SoundManagerTest, LoopFadesInOneStepPerTickAndLeavesTheChannelAlone)
{
    SoundChannel channel = 0;
    {
        CSoundLoop loop;
        loop.SetSample("hum");
        loop.SetLowVolume(0);
        loop.SetHighVolume(100);
        loop.SetState(slFadeIn);
        channel = keeper.nextChannel - 1;
        // The loop starts the sample at its low volume, so it is silent until the first Update
        // raises it.
        EXPECT_EQ(keeper.volumes[channel], 0); // never loud before the first step
        int ticks = 0;
        while (loop.GetState() == slFadeIn && ticks < 1000)
        {
            loop.Update();
            ++ticks;
        }
        // From 0 to 100 takes 100 ticks, one volume unit per Update.
        EXPECT_EQ(ticks, 100);
        EXPECT_EQ(keeper.volumes[channel], 100);
        loop.SetState(slFadeOut);
        for (int i = 0; i < 100; ++i)
            loop.Update();
        EXPECT_EQ(keeper.volumes[channel], 0);
        EXPECT_EQ(loop.GetState(), slNone);
        keeper.Take();
    }
    // A fade-out leaves the sample playing at volume 0, and the loop's end does not stop it.
    EXPECT_EQ(keeper.GetChannelState(channel), csPlaying);
    EXPECT_TRUE(keeper.Take().empty());
}
