#include "Platform/plat_audio.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <libmodplug/modplug.h>

#include "Platform/plat_report.h"
#include "Platform/plat_system.h"
#include "Platform/plat_window.h"

namespace plat
{

namespace
{

constexpr int kBlockFrames = 1024; // frames mixed in one pass
constexpr int kDeviceBufferFrames = 2048;
constexpr size_t kMaxDecodedBytes = size_t(1) << 28; // a quarter of a gigabyte: about 25 minutes of sound

// Decoded sound in the mix format: interleaved stereo, 16 bits, 44100 Hz.
struct Pcm
{
    std::vector<std::int16_t> data;
    size_t Frames() const { return data.size() / 2; }
};

struct Voice
{
    Audio::Handle channel = 0; // 0: the slot has never been handed out
    size_t pos = 0;
    int volume = 100;
    bool playing = false;
    std::uint64_t started = 0; // order of the starts, to find the one that has played longest
};

struct Sample
{
    std::shared_ptr<const Pcm> pcm;
    std::vector<Voice> voices; // one slot per simultaneous playback
};

struct Music
{
    ModPlugFile* module = nullptr; // or a decoded stream:
    std::shared_ptr<const Pcm> stream;
    int tickLeft = 0; // frames of the module player's current tick still to read; 0: a tick starts next
    size_t streamPos = 0;
    bool playing = false;
    int volume = 100;
    int levelLeft = 0;
    int levelRight = 0;
};

// Files that the module player would mistake for a module: it accepts plain WAV data, and a sound-tracker
// module has no signature, so almost anything long enough looks like one.
bool LooksLikeStream(const void* bytes, size_t size)
{
    auto starts = [&](const char* magic)
    {
        size_t n = std::strlen(magic);
        return size >= n && std::memcmp(bytes, magic, n) == 0;
    };
    return starts("RIFF") || starts("OggS") || starts("fLaC") || starts("ID3") || starts("FORM");
}

// Converts any SDL audio format to the mix format, treating the source as if it ran at `srcRate`.
// (SDL's audio streams lose the tail of a resampled buffer on flush; the one-shot converter does not.)
bool ConvertToMix(const SDL_AudioSpec& spec, int srcRate, const Uint8* data, Uint32 len, Pcm& out,
                  std::string& error)
{
    // A data chunk without a whole frame in it (a file cut short after its header) comes without a buffer:
    // it is a sample of silence.
    out.data.clear();
    if (len == 0 || !data)
        return true;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, srcRate, AUDIO_S16SYS, 2, Audio::kRate) < 0)
    {
        error = SDL_GetError();
        return false;
    }
    cvt.len = static_cast<int>(len);
    size_t room = static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult);
    if (room > kMaxDecodedBytes)
    {
        error = "the sound is too long";
        return false;
    }
    std::vector<Uint8> buffer(std::max<size_t>(room, len));
    std::memcpy(buffer.data(), data, len);
    cvt.buf = buffer.data();
    if (SDL_ConvertAudio(&cvt) < 0)
    {
        error = SDL_GetError();
        return false;
    }
    size_t frames = static_cast<size_t>(cvt.len_cvt) / 4;
    out.data.resize(frames * 2);
    if (frames > 0)
        std::memcpy(out.data.data(), buffer.data(), frames * 4);
    return true;
}

// A sound file's bytes, read whole before any decoder sees them: only a regular file is read, so a pipe or
// a device in a sound's place fails the load at once rather than holding the start for a writer or for ever.
bool ReadSoundFile(const std::string& path, std::vector<char>& bytes, int& code, std::string& error)
{
    FileFault fault = FileFault::kNone;
    if (ReadWholeFile(path, bytes, &fault))
        return true;
    code = aeFile;
    error = path + " " + DescribeFileFault(fault);
    return false;
}

// The file's bytes as SDL reads a file; null, with the reason, for an empty file.
SDL_RWops* OpenBytes(const std::vector<char>& bytes, int& code, std::string& error)
{
    SDL_RWops* rw =
        bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw)
    {
        code = aeFormat;
        error = bytes.empty() ? "the file is empty" : SDL_GetError();
    }
    return rw;
}

// A WAV file through SDL itself (no device needed), resampled once from `freq` (or the file's rate).
bool DecodeWav(const std::vector<char>& bytes, int freq, Pcm& out, int& code, std::string& error)
{
    SDL_RWops* rw = OpenBytes(bytes, code, error);
    if (!rw)
        return false;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
    {
        code = aeFormat;
        error = SDL_GetError();
        return false;
    }
    bool ok = ConvertToMix(spec, freq > 0 ? freq : spec.freq, buffer, length, out, error);
    SDL_FreeWAV(buffer);
    if (!ok)
        code = aeFormat;
    return ok;
}

// Compressed files through SDL2_mixer's decoders; they need the mixer open, in the mix format. Only a file
// that names a recorded format in its first bytes goes there: the mixer takes anything else for a tracker
// module and decodes the whole song at once, and a song that jumps back to its start never ends.
bool DecodeCompressed(const std::vector<char>& bytes, Pcm& out, int& code, std::string& error)
{
    if (!LooksLikeStream(bytes.data(), bytes.size()))
    {
        code = aeFormat;
        return false; // the WAV reader's reason stands
    }
    SDL_RWops* rw = OpenBytes(bytes, code, error);
    if (!rw)
        return false;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk)
    {
        code = aeFormat;
        error = Mix_GetError();
        return false;
    }
    out.data.assign(reinterpret_cast<const std::int16_t*>(chunk->abuf),
                    reinterpret_cast<const std::int16_t*>(chunk->abuf) + chunk->alen / 4 * 2);
    Mix_FreeChunk(chunk);
    return true;
}

// The module player's current pattern once its order list has run out: the list's end mark.
constexpr int kSongOver = 0xFF;

// Frames in one tick of a module at its current tempo: a tick lasts 2.5 / tempo seconds, and the module
// player rounds the count down after these very products, so our ticks end where its ticks end.
int TickFrames(ModPlugFile* module)
{
    int tempo = ModPlug_GetCurrentTempo(module);
    return tempo > 0 ? std::max(1, Audio::kRate * 5 * 128 / (tempo * 256)) : 1;
}

int ClampVolume(int volume)
{
    return std::clamp(volume, 0, 100);
}

// Adds `frames` frames of src, scaled by gain/65536, into acc; returns the peaks of what was added.
void MixInto(std::int32_t* acc, const std::int16_t* src, int frames, std::int32_t gain, int& peakL,
             int& peakR)
{
    for (int i = 0; i < frames; ++i)
    {
        std::int32_t l = (src[2 * i] * gain) >> 16;
        std::int32_t r = (src[2 * i + 1] * gain) >> 16;
        acc[2 * i] += l;
        acc[2 * i + 1] += r;
        peakL = std::max(peakL, l < 0 ? -l : l);
        peakR = std::max(peakR, r < 0 ? -r : r);
    }
}

} // namespace

struct Audio::Impl
{
    AudioOutput output = AudioOutput::Null;
    std::string driver = "none";
    std::string openProblems;
    bool sdlAudio = false; // the audio subsystem is ours to close
    bool mixerOpen = false;

    int lastError = aeOk;
    std::string lastErrorText;

    // Everything below is shared with the audio thread and guarded by the lock.
    mutable std::mutex lock;
    std::map<Handle, Sample> samples;
    std::unordered_map<Handle, std::pair<Handle, size_t>> channels; // channel -> sample, slot
    std::map<Handle, Music> musics;
    Handle nextHandle = 1;
    std::uint64_t startCounter = 0;
    int musicVolume = 100;
    int sampleVolume = 100;
    bool paused = false;
    std::vector<std::int32_t> acc;
    std::vector<std::int16_t> scratch;

    // Stores a volume of a channel or a music, when it lies in 0..100.
    bool StoreVolume(int& to, int volume)
    {
        if (volume < 0 || volume > 100)
            return Fail(aeParam, "a volume runs from 0 to 100");
        to = volume;
        return true;
    }

    bool Fail(int code, std::string text)
    {
        lastError = code;
        lastErrorText = std::move(text);
        return false;
    }

    Handle NewHandle()
    {
        Handle h = nextHandle++;
        if (nextHandle == 0)
            nextHandle = 1;
        return h;
    }

    Voice* FindVoice(Handle channel)
    {
        auto it = channels.find(channel);
        if (it == channels.end())
            return nullptr;
        auto s = samples.find(it->second.first);
        if (s == samples.end())
            return nullptr;
        return &s->second.voices[it->second.second];
    }

    const Voice* FindVoice(Handle channel) const { return const_cast<Impl*>(this)->FindVoice(channel); }

    Music* FindMusic(Handle music)
    {
        auto it = musics.find(music);
        return it == musics.end() ? nullptr : &it->second;
    }

    const Music* FindMusic(Handle music) const { return const_cast<Impl*>(this)->FindMusic(music); }

    void FreeMusicData(Music& m)
    {
        if (m.module)
            ModPlug_Unload(m.module);
        m.module = nullptr;
        m.stream.reset();
    }

    bool OpenDevice(const char* forcedDriver)
    {
        if (forcedDriver && !SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forcedDriver, SDL_HINT_OVERRIDE))
            ReportFailure("SDL_SetHintWithPriority", SDL_GetError());
        bool ok = InitSdlSubsystem(SDL_INIT_AUDIO);
        if (forcedDriver)
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!ok)
        {
            openProblems += std::string(openProblems.empty() ? "" : "; ") + SDL_GetError();
            return false;
        }
        if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kDeviceBufferFrames, nullptr, 0) != 0)
        {
            openProblems += std::string(openProblems.empty() ? "" : "; ") + Mix_GetError();
            QuitSdlSubsystem(SDL_INIT_AUDIO);
            return false;
        }
        sdlAudio = true;
        mixerOpen = true;
        const char* name = SDL_GetCurrentAudioDriver();
        driver = name ? name : "unknown";
        output = driver == "dummy" ? AudioOutput::Dummy : AudioOutput::Device;
        // Without OGG support only WAV files and modules play: worth a row in the log, not a silent game.
        if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
            ReportFailure("Mix_Init", Mix_GetError());
        Mix_AllocateChannels(0); // every sample is mixed by us, in the music hook
        Mix_HookMusic(&Impl::DeviceHook, this);
        return true;
    }

    static void SDLCALL DeviceHook(void* self, Uint8* stream, int len)
    {
        static_cast<Impl*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream), len / 4);
    }

    // The whole mix; runs on the audio thread for a device, on the caller's thread offline.
    void Mix(std::int16_t* out, int frames)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (paused)
        {
            std::memset(out, 0, static_cast<size_t>(frames) * 4);
            return;
        }
        while (frames > 0)
        {
            int n = std::min(frames, kBlockFrames);
            MixBlock(out, n);
            out += 2 * n;
            frames -= n;
        }
    }

    void MixBlock(std::int16_t* out, int frames)
    {
        acc.assign(static_cast<size_t>(frames) * 2, 0);
        scratch.resize(static_cast<size_t>(frames) * 2);
        const std::int32_t musicGain = musicVolume * 65536 / 100;
        const std::int32_t sampleGain = sampleVolume * 65536 / 100;
        for (auto& [handle, m] : musics)
        {
            if (!m.playing)
                continue;
            int got = ReadMusic(m, frames);
            int peakL = 0, peakR = 0;
            MixInto(acc.data(), scratch.data(), got, m.volume * musicGain / 100, peakL, peakR);
            m.levelLeft = peakL;
            m.levelRight = peakR;
            if (got < frames)
                m.playing = false; // a module whose first order does not play
        }
        for (auto& [handle, s] : samples)
        {
            for (Voice& v : s.voices)
            {
                if (!v.playing)
                    continue;
                size_t left = s.pcm->Frames() - v.pos;
                int n = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(frames)));
                int peakL = 0, peakR = 0;
                MixInto(acc.data(), s.pcm->data.data() + 2 * v.pos, n, v.volume * sampleGain / 100, peakL,
                        peakR);
                v.pos += static_cast<size_t>(n);
                if (v.pos >= s.pcm->Frames())
                    v.playing = false;
            }
        }
        for (size_t i = 0; i < acc.size(); ++i)
            out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(acc[i], -32768, 32767));
    }

    // Fills the scratch buffer with the music's next frames; returns how many there are.
    int ReadMusic(Music& m, int frames)
    {
        if (m.module)
            return ReadModule(m, scratch.data(), frames);
        const Pcm& pcm = *m.stream;
        if (pcm.Frames() == 0)
            return 0;
        for (int i = 0; i < frames; ++i)
        {
            if (m.streamPos >= pcm.Frames())
                m.streamPos = 0; // streams loop
            scratch[2 * i] = pcm.data[2 * m.streamPos];
            scratch[2 * i + 1] = pcm.data[2 * m.streamPos + 1];
            ++m.streamPos;
        }
        return frames;
    }

    // The module player never repeats a song: when its order list runs out it fades the last notes for a
    // tenth of a second and falls silent. So a module is read a tick at a time, the first frame of each
    // tick alone: when that frame shows the song is over, it belongs to the fade and is dropped, and the
    // song starts again at its first order in the same buffer, with neither fade nor gap.
    int ReadModule(Music& m, std::int16_t* out, int frames)
    {
        int done = 0;
        bool rewound = false;
        while (done < frames)
        {
            int want = m.tickLeft > 0 ? std::min(m.tickLeft, frames - done) : 1;
            int got = std::max(ModPlug_Read(m.module, out + 2 * done, want * 4), 0) / 4;
            if (got < want || ModPlug_GetCurrentPattern(m.module) == kSongOver)
            {
                if (rewound)
                    break; // the first order does not play either: the music ends here
                ModPlug_SeekOrder(m.module, 0);
                m.tickLeft = 0;
                rewound = true;
                continue;
            }
            if (m.tickLeft == 0)
            {
                m.tickLeft = TickFrames(m.module);
                rewound = false;
            }
            m.tickLeft -= got;
            done += got;
        }
        return done;
    }
};

namespace
{

bool g_device_offline = false;

} // namespace

void SetDeviceOffline(bool offline)
{
    g_device_offline = offline;
}

Audio::Audio(Mode mode) : _impl(std::make_unique<Impl>())
{
    if (mode == Mode::Device && g_device_offline)
        mode = Mode::Offline;
    if (mode == Mode::Offline)
    {
        _impl->output = AudioOutput::Offline;
        _impl->driver = "offline";
    }
    else if (mode == Mode::Device)
    {
        if (!_impl->OpenDevice(nullptr) && !_impl->OpenDevice("dummy"))
        {
            _impl->output = AudioOutput::Null;
            _impl->driver = "none";
        }
    }
}

Audio::~Audio()
{
    if (_impl->mixerOpen)
    {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (_impl->sdlAudio)
        QuitSdlSubsystem(SDL_INIT_AUDIO);
    for (auto& [handle, m] : _impl->musics)
        _impl->FreeMusicData(m);
}

AudioOutput Audio::Output() const
{
    return _impl->output;
}

std::string Audio::DriverName() const
{
    return _impl->driver;
}

const std::string& Audio::OpenProblems() const
{
    return _impl->openProblems;
}

int Audio::LastError() const
{
    return _impl->lastError;
}

const std::string& Audio::LastErrorText() const
{
    return _impl->lastErrorText;
}

Audio::Handle Audio::LoadSample(const std::string& path, int maxPlaybacks, int freq)
{
    if (maxPlaybacks < 1 || (freq != -1 && (freq < 100 || freq > 100000)))
        return _impl->Fail(aeParam, "a sample needs a channel and a rate of 100 to 100000 Hz"), 0;
    auto pcm = std::make_shared<Pcm>();
    int code = aeOk;
    std::string error;
    std::vector<char> bytes;
    bool ok = ReadSoundFile(path, bytes, code, error) && DecodeWav(bytes, freq, *pcm, code, error);
    if (!ok && code == aeFormat && _impl->mixerOpen)
        ok = DecodeCompressed(bytes, *pcm, code, error);
    if (!ok)
        return _impl->Fail(code, error), 0;
    std::lock_guard<std::mutex> guard(_impl->lock);
    Handle h = _impl->NewHandle();
    Sample& s = _impl->samples[h];
    s.pcm = std::move(pcm);
    s.voices.resize(static_cast<size_t>(maxPlaybacks));
    return h;
}

std::size_t Audio::SampleCount() const
{
    std::lock_guard<std::mutex> hold(_impl->lock);
    return _impl->samples.size();
}

std::size_t Audio::SampleFrames(Handle sample) const
{
    std::lock_guard<std::mutex> hold(_impl->lock);
    auto it = _impl->samples.find(sample);
    if (it == _impl->samples.end())
        return _impl->Fail(aeHandle, "no such sample"), 0;
    return it->second.pcm->Frames();
}

std::size_t Audio::MusicCount() const
{
    std::lock_guard<std::mutex> hold(_impl->lock);
    return _impl->musics.size();
}

bool Audio::FreeSample(Handle sample)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    auto it = _impl->samples.find(sample);
    if (it == _impl->samples.end())
        return _impl->Fail(aeHandle, "no such sample");
    for (const Voice& v : it->second.voices)
        _impl->channels.erase(v.channel);
    _impl->samples.erase(it);
    return true;
}

Audio::Handle Audio::GetSampleChannel(Handle sample)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    auto it = _impl->samples.find(sample);
    if (it == _impl->samples.end())
        return _impl->Fail(aeHandle, "no such sample"), 0;
    std::vector<Voice>& voices = it->second.voices;
    // A slot that is not playing, else the one that has played longest.
    auto slot = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.playing; });
    if (slot == voices.end())
        slot = std::min_element(voices.begin(), voices.end(),
                                [](const Voice& a, const Voice& b) { return a.started < b.started; });
    _impl->channels.erase(slot->channel);
    *slot = Voice{};
    slot->channel = _impl->NewHandle();
    _impl->channels[slot->channel] = {sample, static_cast<size_t>(slot - voices.begin())};
    return slot->channel;
}

bool Audio::PlayChannel(Handle channel)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    Voice* v = _impl->FindVoice(channel);
    if (!v)
        return _impl->Fail(aeHandle, "no such channel");
    v->pos = 0;
    v->playing = true;
    v->started = ++_impl->startCounter;
    return true;
}

bool Audio::StopChannel(Handle channel)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    Voice* v = _impl->FindVoice(channel);
    if (!v)
        return _impl->Fail(aeHandle, "no such channel");
    v->playing = false;
    return true;
}

bool Audio::SetChannelVolume(Handle channel, int volume)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    Voice* v = _impl->FindVoice(channel);
    if (!v)
        return _impl->Fail(aeHandle, "no such channel");
    return _impl->StoreVolume(v->volume, volume);
}

ChannelActivity Audio::GetChannelActivity(Handle channel) const
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    const Voice* v = _impl->FindVoice(channel);
    if (!v)
        return ChannelActivity::Invalid;
    if (!v->playing)
        return ChannelActivity::Stopped;
    return _impl->paused ? ChannelActivity::Paused : ChannelActivity::Playing;
}

Audio::Handle Audio::LoadModule(const std::string& path)
{
    std::vector<char> bytes;
    int code = aeOk;
    std::string error;
    if (!ReadSoundFile(path, bytes, code, error))
        return _impl->Fail(code, error), 0;
    if (bytes.empty() || LooksLikeStream(bytes.data(), bytes.size()))
        return _impl->Fail(aeFormat, "not a tracker module"), 0;
    std::lock_guard<std::mutex> guard(_impl->lock);
    // The module player's settings are process-wide and read when a module is loaded.
    ModPlug_Settings settings;
    ModPlug_GetSettings(&settings);
    settings.mFlags = MODPLUG_ENABLE_OVERSAMPLING;
    settings.mChannels = 2;
    settings.mBits = 16;
    settings.mFrequency = kRate;
    settings.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
    settings.mLoopCount = -1;
    ModPlug_SetSettings(&settings);
    ModPlugFile* module = ModPlug_Load(bytes.data(), static_cast<int>(bytes.size()));
    if (!module)
        return _impl->Fail(aeFormat, "not a tracker module"), 0;
    Handle h = _impl->NewHandle();
    _impl->musics[h].module = module;
    return h;
}

Audio::Handle Audio::LoadStream(const std::string& path)
{
    auto pcm = std::make_shared<Pcm>();
    int code = aeOk;
    std::string error;
    std::vector<char> bytes;
    bool ok = ReadSoundFile(path, bytes, code, error) && DecodeWav(bytes, -1, *pcm, code, error);
    if (!ok && code == aeFormat && _impl->mixerOpen)
        ok = DecodeCompressed(bytes, *pcm, code, error);
    if (ok && pcm->Frames() == 0)
        ok = (code = aeFormat, error = "the file holds no sound", false);
    if (!ok)
        return _impl->Fail(code, error), 0;
    std::lock_guard<std::mutex> guard(_impl->lock);
    Handle h = _impl->NewHandle();
    _impl->musics[h].stream = std::move(pcm);
    return h;
}

bool Audio::FreeMusic(Handle music)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    auto it = _impl->musics.find(music);
    if (it == _impl->musics.end())
        return _impl->Fail(aeHandle, "no such music");
    _impl->FreeMusicData(it->second);
    _impl->musics.erase(it);
    return true;
}

bool Audio::PlayMusic(Handle music, int order)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    Music* m = _impl->FindMusic(music);
    if (!m)
        return _impl->Fail(aeHandle, "no such music");
    if (order >= 0)
    {
        if (m->module)
        {
            ModPlug_SeekOrder(m->module, order);
            m->tickLeft = 0;
        }
        else
            m->streamPos = 0;
    }
    m->playing = true;
    return true;
}

bool Audio::StopMusic(Handle music)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    Music* m = _impl->FindMusic(music);
    if (!m)
        return _impl->Fail(aeHandle, "no such music");
    m->playing = false;
    m->levelLeft = m->levelRight = 0;
    return true;
}

bool Audio::IsMusicPlaying(Handle music) const
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    const Music* m = _impl->FindMusic(music);
    return m && m->playing;
}

bool Audio::SetMusicVolume(Handle music, int volume)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    Music* m = _impl->FindMusic(music);
    if (!m)
        return _impl->Fail(aeHandle, "no such music");
    return _impl->StoreVolume(m->volume, volume);
}

int Audio::GetMusicVolume(Handle music) const
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    const Music* m = _impl->FindMusic(music);
    if (!m)
        return _impl->Fail(aeHandle, "no such music"), -1;
    return m->volume;
}

bool Audio::GetMusicLevel(Handle music, int& left, int& right) const
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    const Music* m = _impl->FindMusic(music);
    if (!m)
        return _impl->Fail(aeHandle, "no such music");
    left = m->playing && !_impl->paused ? m->levelLeft : 0;
    right = m->playing && !_impl->paused ? m->levelRight : 0;
    return true;
}

bool Audio::SetModuleChannelVolume(Handle music, int channel, int volume)
{
    (void)channel;
    (void)volume;
    std::lock_guard<std::mutex> guard(_impl->lock);
    if (!_impl->FindMusic(music))
        return _impl->Fail(aeHandle, "no such music");
    return _impl->Fail(aeNotAvailable, "the module player has no volume control for single channels");
}

int Audio::GetModuleChannelVolume(Handle music, int channel) const
{
    (void)channel;
    std::lock_guard<std::mutex> guard(_impl->lock);
    if (!_impl->FindMusic(music))
        return _impl->Fail(aeHandle, "no such music"), -1;
    return _impl->Fail(aeNotAvailable, "the module player has no volume control for single channels"), -1;
}

void Audio::SetGlobalVolumes(int music, int samples)
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    _impl->musicVolume = ClampVolume(music);
    _impl->sampleVolume = ClampVolume(samples);
}

void Audio::Pause()
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    _impl->paused = true;
}

void Audio::Resume()
{
    std::lock_guard<std::mutex> guard(_impl->lock);
    _impl->paused = false;
}

void Audio::Render(std::int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    if (_impl->output != AudioOutput::Offline)
    {
        std::memset(out, 0, static_cast<size_t>(frames) * 4);
        return;
    }
    _impl->Mix(out, frames);
}

} // namespace plat
