#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Sound output: samples on mixer channels, tracker modules and looping streams, all mixed by the game
// into one 44100 Hz stereo signal. Tracker modules are decoded by libmodplug, so several of them sound at
// once, each with its own volume; compressed files are decoded by SDL2_mixer. Nothing here calls back into
// the game: the audio thread only reads the mixer's state under its lock, and fades are run by the caller
// on the main thread, one volume step per tick.
namespace plat
{

// Where the mix goes.
enum class AudioOutput
{
    Device,  // the sound card (or whatever SDL's default audio driver offers)
    Dummy,   // SDL's dummy driver: the mix is made in real time and thrown away
    Offline, // no device: the mix is made only when the caller asks for it (tests, benchmarks)
    Null     // no output at all: every call works, nothing is ever mixed
};

// What a sample channel is doing.
enum class ChannelActivity
{
    Stopped = 0,
    Playing = 1,
    Stalled = 2,
    Paused = 3, // playing, while all output is paused
    Invalid = -1
};

// Why a call failed; the keeper logs these numbers.
enum AudioError
{
    aeOk = 0,
    aeFile = 2,    // the file cannot be opened
    aeHandle = 5,  // no such sample, channel or music
    aeFormat = 41, // the file's contents cannot be decoded
    aeNoChannel = 18,
    aeParam = 20, // a value outside its range
    aeNotAvailable = 37
};

class Audio
{
public:
    using Handle = std::uint32_t;

    static constexpr int kRate = 44100;

    // Device: the default driver, else SDL's dummy driver, else the null output. Offline and Null open
    // nothing.
    enum class Mode
    {
        Device,
        Offline,
        Null
    };

    explicit Audio(Mode mode);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    AudioOutput Output() const;
    // The SDL driver in use, or "offline" / "none".
    std::string DriverName() const;
    // Why the preferred outputs could not be had; empty when the first choice opened.
    const std::string& OpenProblems() const;

    // The code and text of the last failure of a call made on the main thread.
    int LastError() const;
    const std::string& LastErrorText() const;

    // Decodes a sample file once into the mix format. `freq` is the rate the sample is meant to play at
    // (-1: the file's own rate), so a sample sounds higher or lower without resampling on every playback.
    // At most `maxPlaybacks` channels play it at once. 0 on failure.
    Handle LoadSample(const std::string& path, int maxPlaybacks, int freq);
    bool FreeSample(Handle sample);
    // A loaded sample's length in frames of the mix; 0 for one that holds no sound (or no such sample).
    std::size_t SampleFrames(Handle sample) const;
    // A channel of the sample, stopped, at full volume: a free one, else the one that has played longest
    // is taken over (its old handle becomes invalid). 0 on failure.
    Handle GetSampleChannel(Handle sample);
    // Plays a channel from the start.
    bool PlayChannel(Handle channel);
    bool StopChannel(Handle channel);
    bool SetChannelVolume(Handle channel, int volume); // 0..100
    ChannelActivity GetChannelActivity(Handle channel) const;

    // A tracker module (MOD, S3M, XM, IT), looping: when its song ends it plays again from its first order.
    // 0 on failure.
    Handle LoadModule(const std::string& path);
    // Any other music file (WAV, OGG), decoded once and played as a loop. 0 on failure.
    Handle LoadStream(const std::string& path);
    bool FreeMusic(Handle music);
    // The samples and musics loaded and not yet freed.
    std::size_t SampleCount() const;
    std::size_t MusicCount() const;
    // Starts a music: a module from the given order position (row 0), a stream from its start; an order
    // of -1 goes on from where the music stopped.
    bool PlayMusic(Handle music, int order);
    bool StopMusic(Handle music);
    bool IsMusicPlaying(Handle music) const;
    bool SetMusicVolume(Handle music, int volume); // 0..100
    int GetMusicVolume(Handle music) const;        // -1 on failure
    // The loudest sample of each side in the last mixed block, 0..32768.
    bool GetMusicLevel(Handle music, int& left, int& right) const;
    // Volumes of a module's own channels: the module player offers no control over them.
    bool SetModuleChannelVolume(Handle music, int channel, int volume);
    int GetModuleChannelVolume(Handle music, int channel) const; // -1 on failure

    // Global volumes, 0..100, applied over every music and every sample channel.
    void SetGlobalVolumes(int music, int samples);
    // Stops and restarts all output; channels keep their places.
    void Pause();
    void Resume();

    // Mixes the next frames (interleaved stereo) as the device would. Offline output only; in every other
    // output the buffer is filled with silence and nothing moves.
    void Render(std::int16_t* out, int frames);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Programs that run the game on a clock of their own (the headless routes) have the sound card replaced by
// the offline output, and mix it with Render as their clock moves on, so a sample lasts as long in game
// time as it would for a player. The game itself never sets it.
void SetDeviceOffline(bool offline);

} // namespace plat
