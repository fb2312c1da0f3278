#pragma once

#include <map>
#include <string>

#include "Engine/engine_sound.h"
#include "Engine/engine_time.h"

// A music by alias and the track it starts with; track -999 means no music.
struct MusicTrack
{
    static constexpr int kNoMusic = -999;

    std::string alias;
    int track = 0;

    bool operator==(const MusicTrack&) const = default;
};

enum EMusicState
{
    msNew = 0, // not yet started
    msReleased = 1,
    msPaused = 2,
    msPlaying = 3,
    msFadingDown = 4,
    msFadingUp = 5
};

// The scenes' music and samples over the sound keeper. It keeps each music that plays by alias with its
// volume and runs timed fades itself, one step per frame; samples asked for during a frame are played
// once each at the frame's end. One object for the whole run, built by the start-up code after the sound
// keeper and destroyed before it; main thread only.
class CSoundManager
{
public:
    CSoundManager() = default;
    // Stops every music still playing or fading.
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Starts a music or aims it at a new volume, reached in fadeMs (0: at once).
    void PlayMusic(const MusicTrack& track, int fadeMs, int volume);
    // The same for a music that is paused, playing or fading; nothing otherwise.
    void FadeMusic(const MusicTrack& track, int fadeMs, int volume);
    void StopMusic(const MusicTrack& track, int fadeMs);
    // Like StopMusic, keeping the music's entry so a later play or fade starts it again.
    void PauseMusic(const MusicTrack& track, int fadeMs);
    bool IsMusicPlaying(const std::string& alias) const;
    bool IsMusicFading(const std::string& alias) const;
    int GetMusicVolume(const std::string& alias) const;
    int GetMusicVolume(const MusicTrack& track) const { return GetMusicVolume(track.alias); }

    // Queues a sample for the end of the frame; ignored while muted.
    void PlaySound(const std::string& alias);
    void SetMuted(bool muted) { _muted = muted; }
    bool IsMuted() const { return _muted; }

    // Once per frame, by the scenes at the end of their frame: moves the fades on and plays the queue.
    void Update();

private:
    struct MusicEntry
    {
        MusicTrack track;
        int state = msNew;
        int volume = 0;     // the volume last given to the sound keeper
        float delta = 0.0f; // volume change per millisecond of the running fade
        int target = 0;
        int after_fade = msPlaying;
        CStopwatch fade_clock;
    };

    static bool IsPlayingOrFading(int state);
    void Aim(MusicEntry& entry, int fadeMs, int volume, bool restart);
    // Fades the entry to silence, ending in the given state; without a fade it stops at once.
    void FadeOut(MusicEntry& entry, int fadeMs, int endState);

    std::map<std::string, MusicEntry> _music;
    std::map<std::string, int> _sample_queue;
    bool _muted = false;
};

// Set by the start-up code once the sound manager exists; nullptr until then.
extern CSoundManager* g_SoundManager;

enum ESoundLoopState
{
    slNone = 0,
    slStop = 1,
    slPlay = 2,
    slFadeOut = 3,
    slFadeIn = 4
};

// A volume that walks between two bounds one step per call.
class CVolumeRamp
{
public:
    void StartUp(int low, int high);
    void StartDown(int high, int low);
    // True when the ramp is over.
    bool Step();
    void SetStep(int step);
    // Accepted only within the bounds.
    bool SetCurrent(int volume);
    bool IsActive() const { return _active; }
    int GetCurrent() const { return _current; }
    void Clear();

private:
    bool _active = false;
    int _minimum = 0;
    int _maximum = 0;
    int _current = 0;
    int _step = 1;
};

// One sample that loops while something lasts, or fades in and out: the counting sound of the score, the
// level timer's sound, the fireworks. Owned by what it sounds for and updated by it once per tick.
// Destroying it leaves a playing channel alone.
class CSoundLoop
{
public:
    CSoundLoop() = default;
    // Loads the sample and starts in the given state.
    CSoundLoop(const std::string& alias, ESoundLoopState state);

    void SetSample(const std::string& alias);
    void SetState(ESoundLoopState state);
    ESoundLoopState GetState() const { return _state; }
    void Update();

    void Play();
    void Stop();
    bool IsPlaying() const;

    void SetLooping(bool looping) { _looping = looping; }
    void SetLowVolume(int volume) { _low_volume = volume; }
    void SetHighVolume(int volume) { _high_volume = volume; }
    int GetVolume() const { return _ramp.GetCurrent(); }

private:
    std::string _alias;
    ESoundLoopState _state = slNone;
    SoundChannel _channel = 0;
    CVolumeRamp _ramp;
    int _low_volume = 0;
    int _high_volume = 100;
    bool _looping = false;
};
