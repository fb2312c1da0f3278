#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_time.h"
#include "Engine/ulk.h"
#include "Platform/plat_audio.h"

// A playing sample: the sound output's channel handle; 0 is none.
using SoundChannel = std::uint32_t;

enum EChannelState
{
    csStopped = 0,
    csPlaying = 1,
    csStalled = 2,
    csPaused = 3,
    csMuted = 4,
    csError = 0xFFFF
};

// The sound keeper: every sample of "Samples.xml" and every music of "Music.xml" by alias, the two global
// volumes, and pause and resume of all output. The scenes reach it through the sound manager, the engine
// core pauses and resumes it with the game's activation.
class ISoundKeeper
{
public:
    virtual ~ISoundKeeper() = default;

    // Loads the sample of "Samples.xml" with the alias; false for an unknown alias (logged), a file that
    // cannot be loaded (logged), an empty alias or one already loaded.
    virtual bool LoadSample(const std::string& alias) = 0;
    // Frees a loaded sample; false when the alias is not loaded.
    virtual bool UnloadSample(const std::string& alias) = 0;
    // Plays the sample, loading it first when needed; the channel that plays it, 0 when samples are muted,
    // the alias is unknown or the output refuses (logged).
    virtual SoundChannel PlaySample(const std::string& alias) = 0;
    // Stops a channel; true while samples are muted (nothing happens), false when the output refuses
    // (logged).
    virtual bool StopSample(SoundChannel channel) = 0;
    // Sets a channel's volume (0..100); false when the output refuses (logged).
    virtual bool SetSampleVolume(SoundChannel channel, int volume) = 0;
    // What the channel does now; csMuted while samples are muted, csError for an unknown channel.
    virtual EChannelState GetChannelState(SoundChannel channel) const = 0;

    // Loads the music of "Music.xml" with the alias; false for an unknown alias or a file that cannot be
    // loaded (both logged), or an alias already loaded.
    virtual bool LoadMusic(const std::string& alias) = 0;
    // Loads every music of "Music.xml"; one that fails is logged and skipped.
    virtual void LoadAllMusic() = 0;
    // Frees a loaded music and forgets its fade; false when the alias is not loaded.
    virtual bool UnloadMusic(const std::string& alias) = 0;
    // Starts the music from the order position where the track begins; while the music fades out, it
    // starts again there once the fade ends. False for an unloaded alias, a track out of range, or an
    // output that refuses (logged).
    virtual bool PlayMusic(const std::string& alias, int track) = 0;
    // Stops at once, or slides the volume to 0 over fadeMs and stops then; false for an unloaded alias or
    // an output that refuses (logged).
    virtual bool StopMusic(const std::string& alias, int fadeMs) = 0;
    // Sets a loaded music's own volume (0..100); false when the alias is not loaded or the output refuses.
    virtual bool SetMusicVolume(const std::string& alias, int volume) = 0;
    // A loaded music's own volume; 0 when the alias is not loaded or the output cannot say (logged).
    virtual int GetMusicVolume(const std::string& alias) const = 0;
    // The music's present output level per side (0..32768); false, with both untouched, when the alias is
    // not loaded or the output cannot say (logged).
    virtual bool GetMusicLevel(const std::string& alias, int* left, int* right) const = 0;
    // Sets the volume of one channel of a module (0..100); false when the alias is not loaded or the output
    // cannot set it (logged; the module player has no such control).
    virtual bool SetMusicChannelVolume(const std::string& alias, int channel, int volume) = 0;
    // The volume of one channel of a module; 0 when it cannot be read (logged).
    virtual int GetMusicChannelVolume(const std::string& alias, int channel) const = 0;
    // How many tracks the music's description lists; 0 for an unloaded alias.
    virtual int GetTrackCount(const std::string& alias) const = 0;

    // Sets the global music and sample volumes (0..100); a sample volume of 0 mutes every sample.
    virtual void SetVolumes(int music, int sample) = 0;
    // The global volumes last set; either pointer may be null.
    virtual void GetVolumes(int* music, int* sample) const = 0;
    virtual int GetGlobalMusicVolume() const = 0;
    // Restarts and stops all output (the game's activation).
    virtual void Resume() = 0;
    virtual void Pause() = 0;
    // Frees every loaded sample and music.
    virtual void UnloadAll() = 0;

    // Moves the music fades on; the engine core calls it once per tick on the main thread.
    virtual void Update() = 0;
};

// Set by the start-up code once the sound keeper exists; nullptr until then.
extern ISoundKeeper* g_SoundKeeper;

// The game's sound keeper over the sound output. Built by the start-up code after the engine core and
// destroyed in reverse order; owns the output and every loaded sound. Sound files are opened by their
// names relative to the working folder, never from the package. Main thread only: the music fades run in
// Update, so the audio thread never touches the keeper.
class CSoundKeeper : public ISoundKeeper, ulk::noncopyable
{
public:
    // Opens the output (the sound card, else SDL's dummy driver, else the null output) and reads
    // "Settings\Samples.xml" and "Settings\Music.xml".
    explicit CSoundKeeper(plat::Audio::Mode mode = plat::Audio::Mode::Device);
    ~CSoundKeeper() override;

    bool LoadSample(const std::string& alias) override;
    bool UnloadSample(const std::string& alias) override;
    SoundChannel PlaySample(const std::string& alias) override;
    bool StopSample(SoundChannel channel) override;
    bool SetSampleVolume(SoundChannel channel, int volume) override;
    EChannelState GetChannelState(SoundChannel channel) const override;

    bool LoadMusic(const std::string& alias) override;
    void LoadAllMusic() override;
    bool UnloadMusic(const std::string& alias) override;
    bool PlayMusic(const std::string& alias, int track) override;
    bool StopMusic(const std::string& alias, int fadeMs) override;
    bool SetMusicVolume(const std::string& alias, int volume) override;
    int GetMusicVolume(const std::string& alias) const override;
    bool GetMusicLevel(const std::string& alias, int* left, int* right) const override;
    bool SetMusicChannelVolume(const std::string& alias, int channel, int volume) override;
    int GetMusicChannelVolume(const std::string& alias, int channel) const override;
    int GetTrackCount(const std::string& alias) const override;

    void SetVolumes(int music, int sample) override;
    void GetVolumes(int* music, int* sample) const override;
    int GetGlobalMusicVolume() const override { return _music_volume; }
    void Resume() override;
    void Pause() override;
    void UnloadAll() override;
    void Update() override;

    // The output underneath (tests render it offline).
    plat::Audio& GetAudio() { return *_audio; }
    // The samples "Samples.xml" describes: a sample stays loaded from its first use to the end of the run,
    // so no more than these are ever loaded.
    std::size_t GetSampleKinds() const { return _sample_descs.size(); }

    // At most this many playbacks of one sample sound at once.
    static constexpr int kMaxSamplePlaybacks = 4;

private:
    struct SampleDesc
    {
        std::string file_name;
        int volume = 100;
        int freq = -1;
    };
    struct MusicDesc
    {
        std::string file_name;
        std::vector<int> tracks;
    };
    struct LoadedSample
    {
        int volume = 100;
        int freq = -1;
        plat::Audio::Handle sample = 0;
    };
    struct LoadedMusic
    {
        std::string file_name;
        std::vector<int> tracks;
        plat::Audio::Handle music = 0;
    };
    // A music sliding to silence, and the track asked for while it slides.
    struct MusicFade
    {
        CStopwatch clock;
        int start_volume = 0;
        bool pending = false;
        int pending_order = 0;
    };

    void ReadSamples();
    void ReadMusic();
    // A sample channel's rate (-1: its own) and volume.
    bool SetChannelAttributes(SoundChannel channel, int freq, int volume);
    void LogAudioDetail();

    std::unique_ptr<plat::Audio> _audio;
    std::map<std::string, SampleDesc> _sample_descs;
    std::map<std::string, MusicDesc> _music_descs;
    std::map<std::string, LoadedSample> _samples;
    std::map<std::string, LoadedMusic> _musics;
    std::map<std::string, MusicFade> _fades;
    bool _samples_muted = false;
    int _music_volume = 0;
    int _sample_volume = 0;
};
