/*
 * Records the sound calls a scene makes as text lines such as "PlaySample alias" or "StopMusic
 * alias 500", which tests read back with Take or TakeSamples. Samples get channels numbered from 1
 * in play order, each with a state the test can also set directly in `states`. Sample volumes go
 * only into `volumes`. Loading music, unloading and most queries do nothing and log nothing.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/engine_sound.h"

// A sound keeper that writes down what it is asked and lets the test say which channels play.
class FakeSoundKeeper : public ISoundKeeper
{
public:
    std::vector<std::string> calls;
    std::map<SoundChannel, EChannelState> states;
    std::map<SoundChannel, int> volumes;
    // Starts at 1, so the first PlaySample returns channel 1 and the next returns 2; a channel
    // number is never handed out twice.
    SoundChannel nextChannel = 1;

    std::vector<std::string> Take()
    {
        // Swapping hands over the whole log and leaves `calls` empty, so the next Take sees only
        // calls made after this one.
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // The aliases of the samples played since the last take; the other calls are dropped.
    std::vector<std::string> TakeSamples()
    {
        std::vector<std::string> played;
        for (const std::string& call : Take())
            if (call.rfind("PlaySample ", 0) == 0)
                played.push_back(call.substr(11));
        return played;
    }

    // The comma operator records the call and then yields true, so every logging override here
    // reports success.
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
    EChannelState GetChannelState(SoundChannel channel) const override
    {
        auto it = states.find(channel);
        // A channel that was never played or set by the test reports csError.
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
    int GetMusicVolume(const std::string&) const override { return 0; }
    bool GetMusicLevel(const std::string&, int*, int*) const override { return false; }
    bool SetMusicChannelVolume(const std::string&, int, int) override { return false; }
    int GetMusicChannelVolume(const std::string&, int) const override { return 0; }
    int GetTrackCount(const std::string&) const override { return 1; }
    void SetVolumes(int music, int sample) override
    {
        Note("Volumes " + std::to_string(music) + " " + std::to_string(sample));
    }
    void GetVolumes(int*, int*) const override {}
    int GetGlobalMusicVolume() const override { return 0; }
    void Resume() override {}
    void Pause() override {}
    void UnloadAll() override {}
    void Update() override {}

private:
    void Note(const std::string& call) { calls.push_back(call); }
};
