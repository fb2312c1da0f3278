#include "Gui/gui_sound.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/manual_clock.h"
#include "Support/scoped_global.h"

namespace
{

// A sound keeper that writes down what it is asked and lets the test say which channels play.
class FakeSoundKeeper : public ISoundKeeper
{
public:
    std::vector<std::string> calls;
    std::map<SoundChannel, EChannelState> states;
    std::map<SoundChannel, int> volumes;
    SoundChannel nextChannel = 1;

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    bool LoadSample(const std::string& alias) override { return Note("LoadSample " + alias), true; }
    bool UnloadSample(const std::string&) override { return true; }
    SoundChannel PlaySample(const std::string& alias) override
    {
        Note("PlaySample " + alias);
        SoundChannel c = nextChannel++;
        states[c] = csPlaying;
        return c;
    }
    bool StopSample(SoundChannel channel) override
    {
        Note("StopSample " + std::to_string(channel));
        states[channel] = csStopped;
        return true;
    }
    bool SetSampleVolume(SoundChannel channel, int volume) override
    {
        volumes[channel] = volume;
        return true;
    }
    EChannelState GetChannelState(SoundChannel channel) override
    {
        auto it = states.find(channel);
        return it == states.end() ? csError : it->second;
    }
    bool LoadMusic(const std::string&) override { return true; }
    void LoadAllMusic() override {}
    bool UnloadMusic(const std::string&) override { return true; }
    bool PlayMusic(const std::string& alias, int track) override
    {
        return Note("PlayMusic " + alias + " " + std::to_string(track)), true;
    }
    bool StopMusic(const std::string& alias, int fadeMs) override
    {
        return Note("StopMusic " + alias + " " + std::to_string(fadeMs)), true;
    }
    bool SetMusicVolume(const std::string& alias, int volume) override
    {
        return Note("Volume " + alias + " " + std::to_string(volume)), true;
    }
    int GetMusicVolume(const std::string&) override { return 0; }
    bool GetMusicLevel(const std::string&, int*, int*) override { return false; }
    bool SetMusicChannelVolume(const std::string&, int, int) override { return false; }
    int GetMusicChannelVolume(const std::string&, int) override { return 0; }
    int GetTrackCount(const std::string&) override { return 1; }
    bool SetVolumes(int, int) override { return true; }
    bool GetVolumes(int*, int*) override { return true; }
    int GetGlobalMusicVolume() override { return 0; }
    bool Resume() override { return true; }
    bool Pause() override { return true; }
    void UnloadAll() override {}
    void Update() override {}

private:
    void Note(const std::string& call) { calls.push_back(call); }
};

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
    CSoundManager manager;
    const MusicTrack tune{"MUS_A", 1};
};

} // namespace

TEST_F(SoundManagerTest, FadeInStartsSilentAndRisesOnALine)
{
    manager.PlayMusic(tune, 2000, 80);
    EXPECT_EQ(keeper.Take(), (Calls{"PlayMusic MUS_A 1", "Volume MUS_A 0"}));
    EXPECT_TRUE(manager.IsMusicFading("MUS_A"));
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
    UpdateAt(1300);
    EXPECT_EQ(manager.GetMusicVolume("MUS_A"), 30);
    UpdateAt(1600);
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
    manager.StopMusic(tune, 1000);
    EXPECT_EQ(keeper.Take(), (Calls{"StopMusic MUS_A 0"}));
    EXPECT_FALSE(manager.IsMusicPlaying("MUS_A"));
    // No music: nothing at all.
    manager.PlayMusic({"", 0}, 0, 50);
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
    EXPECT_FALSE(ramp.SetCurrent(14));
    EXPECT_TRUE(ramp.SetCurrent(12));
    ramp.SetStep(5);
    EXPECT_FALSE(ramp.IsActive());
    ramp.Clear();
    EXPECT_EQ(ramp.GetCurrent(), 0);
}

TEST_F(SoundManagerTest, LoopPlaysOncePerRequestOrAgainWhenItEnds)
{
    CSoundLoop loop("tick", slNone);
    EXPECT_EQ(keeper.Take(), (Calls{"LoadSample tick"}));
    loop.SetState(slPlay);
    loop.Update();
    loop.Update();
    EXPECT_EQ(loop.GetState(), slNone);
    loop.SetState(slPlay);
    loop.Update();
    EXPECT_EQ(keeper.Take(), (Calls{"PlaySample tick", "PlaySample tick"}));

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
        EXPECT_EQ(keeper.volumes[channel], 0); // never loud before the first step
        int ticks = 0;
        while (loop.GetState() == slFadeIn && ticks < 1000)
        {
            loop.Update();
            ++ticks;
        }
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
