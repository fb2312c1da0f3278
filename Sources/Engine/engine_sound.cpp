/*
 * Keeps every sound of the game by alias. The constructor opens a plat::Audio output and reads
 * sample and music descriptions from two XML settings files into maps. LoadSample and LoadMusic
 * turn a description into an output handle kept in _samples or _musics, and PlaySample loads a
 * sample on its first use. StopMusic with a fade records a MusicFade in _fades; Update, called
 * each tick, lowers that music's volume in a straight line and, at the end of the period, stops
 * it, restores full volume and starts any track PlayMusic asked for meanwhile. A sample volume of
 * zero from SetVolumes mutes sample playback, stopping and state queries, and UnloadAll, also run
 * by the destructor, frees every handle and forgets every fade.
 */
#include "Engine/engine_sound.h"

#include <exception>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_system.h"

// Nothing in this file sets it; the keeper's constructor does not register itself here.
ISoundKeeper* g_SoundKeeper = nullptr;

namespace
{

// Accepted sample rates in Hz, both ends included: 44100 passes, while 50 and the "own rate"
// marker -1 fail.
bool IsSampleRate(int freq)
{
    return freq >= 100 && freq <= 100000;
}

// Text for the start-up log line that names which kind of output was opened.
const char* OutputName(plat::AudioOutput output)
{
    switch (output)
    {
    case plat::AudioOutput::Device:
        return "sound card";
    case plat::AudioOutput::Dummy:
        return "no sound card: silent output";
    case plat::AudioOutput::Offline:
        return "offline";
    case plat::AudioOutput::Null:
        return "no output at all";
    }
    // Only a value outside the four listed cases gets here, and it logs an empty name.
    return "";
}

} // namespace

CSoundKeeper::CSoundKeeper(plat::Audio::Mode mode)
{
    GetLog();
    // The output is built before the settings are read, and every method uses _audio without a
    // null check, so it must exist for the keeper's whole life.
    _audio = std::make_unique<plat::Audio>(mode);
    GetLog().Info("Sound output: %s (%s)", _audio->DriverName().c_str(), OutputName(_audio->Output()));
    // Problems met while opening are logged as information only; the keeper carries on with
    // whatever output did open.
    if (!_audio->OpenProblems().empty())
        GetLog().Info("Sound output problems: %s", _audio->OpenProblems().c_str());
    // Only descriptions are read here; no sound file is decoded until LoadSample or LoadMusic is
    // called.
    ReadSamples();
    ReadMusic();
}

CSoundKeeper::~CSoundKeeper()
{
    // Runs while _audio still exists: the unique_ptr member is destroyed only after this body, so
    // every handle is freed through a live output.
    UnloadAll();
}

// Calls read for every element the pattern selects in a sound settings file. A file that is missing or
// broken leaves the game silent, never stopped: the file handle has logged why.
template <typename Read> static void ReadSettings(const char* path, const char* pattern, Read read)
{
    try
    {
        CXMLNodeList nodes = CXMLFile(path).SelectNodes(pattern);
        for (int i = 0; i < nodes.GetCount(); ++i)
            read(nodes[i]);
    }
    catch (const std::exception&)
    {
    }
}

void CSoundKeeper::ReadSamples()
{
    ReadSettings("Settings\\Samples.xml", "//Samples/Sample",
                 [this](const CXMLNode& node)
                 {
                     SampleDesc desc;
                     // An element without an alias is stored under the empty alias, which
                     // LoadSample always refuses.
                     std::string alias = node.GetAttribute("alias", "");
                     desc.file_name = node.GetAttribute("file_name", "");
                     desc.volume = node.GetAttributeInt("volume", 100);
                     desc.freq = node.GetAttributeInt("freq", -1);
                     // -1 is let through as "the file's own rate"; any other value outside
                     // 100..100000, such as freq="0", fails the check.
                     VERIFY((desc.freq == -1 || (desc.freq >= 100 && desc.freq <= 100000)) &&
                            "Sample frequency must be between 100 and 100000!");
                     _sample_descs.emplace(alias, desc); // a second entry of an alias is ignored
                 });
}

void CSoundKeeper::ReadMusic()
{
    ReadSettings("Settings\\Music.xml", "//Music/File",
                 [this](const CXMLNode& node)
                 {
                     MusicDesc desc;
                     std::string alias = node.GetAttribute("alias", "");
                     desc.file_name = node.GetAttribute("name", "");
                     // The patterns attribute is parsed with space and comma as separators into
                     // order positions, and PlayMusic indexes this list by track: "0, 12 30" gives
                     // tracks 0, 1 and 2 starting at orders 0, 12 and 30, and the default "0"
                     // gives one track at order 0.
                     ParseIntList(&desc.tracks, node.GetAttribute("patterns", "0"), " ,");
                     // As with samples, emplace keeps the first description of a repeated alias.
                     _music_descs.emplace(alias, desc);
                 });
}

// Adds the output's own wording of the last error when it has any, after the numeric code is
// already logged.
void CSoundKeeper::LogAudioDetail()
{
    if (!_audio->LastErrorText().empty())
        GetLog().Info("Sound output says: %s", _audio->LastErrorText().c_str());
}

bool CSoundKeeper::LoadSample(const std::string& alias)
{
    // An alias that is already loaded gives false, not true, so PlaySample checks _samples before
    // calling this.
    if (alias.empty() || _samples.count(alias))
        return false;
    auto desc = _sample_descs.find(alias);
    if (desc == _sample_descs.end())
    {
        GetLog().Error("Error: sample '%s' not found!", alias.c_str());
        return false;
    }
    // The rate is applied once here; a rate outside the range plays the file at its own.
    int freq = IsSampleRate(desc->second.freq) ? desc->second.freq : -1;
    plat::Audio::Handle handle =
        _audio->LoadSample(plat::ResolveDataPath(desc->second.file_name), kMaxSamplePlaybacks, freq);
    if (!handle)
    {
        GetLog().Error("Error: can't load sample '%s', file '%s'. Error code: %X", alias.c_str(),
                       desc->second.file_name.c_str(), static_cast<unsigned>(_audio->LastError()));
        LogAudioDetail();
        return false;
    }
    // A file cut short after its header still loads, so the game goes on; it only plays as silence.
    if (_audio->SampleFrames(handle) == 0)
        GetLog().Warning("Warning: sample '%s', file '%s' holds no sound: it plays as silence.",
                         alias.c_str(), desc->second.file_name.c_str());
    // The described volume and rate are stored with the handle so that each PlaySample can apply
    // them without another look at the descriptions.
    _samples[alias] = LoadedSample{desc->second.volume, desc->second.freq, handle};
    return true;
}

bool CSoundKeeper::UnloadSample(const std::string& alias)
{
    auto it = _samples.find(alias);
    if (it == _samples.end())
        return false;
    // The handle is freed before its entry is erased, while it can still be read.
    _audio->FreeSample(it->second.sample);
    _samples.erase(it);
    return true;
}

bool CSoundKeeper::SetChannelAttributes(SoundChannel channel, int freq, int volume)
{
    // The rate was applied when the sample was loaded; -1 and 0 mean the sample's own.
    if (freq != -1 && freq != 0 && !IsSampleRate(freq))
        return false;
    // A rate outside the accepted range returns false without touching the channel, e.g. 50 fails;
    // -1, 0 or 44100 go on to the volume call.
    return _audio->SetChannelVolume(channel, volume);
}

SoundChannel CSoundKeeper::PlaySample(const std::string& Name)
{
    // Muting is checked before any load, so playing a sample while muted never loads it.
    if (_samples_muted || Name.empty())
        return 0;
    // First use loads the sample; a failed load trips the VERIFY and leaves no entry behind.
    if (!_samples.count(Name))
        VERIFY(LoadSample(Name));
    // Looked up again because a failed load adds nothing, and then the result is channel 0.
    auto it = _samples.find(Name);
    if (it == _samples.end())
        return 0;
    // Each play asks the output for a channel on the sample's handle and applies the stored volume
    // before starting it.
    SoundChannel channel = _audio->GetSampleChannel(it->second.sample);
    VERIFY(SetChannelAttributes(channel, it->second.freq, it->second.volume));
    // A refused start is only a warning; the channel is still returned.
    if (!_audio->PlayChannel(channel))
        GetLog().Warning("Warning: unable to play sample '%s'! Error code: %d", Name.c_str(),
                         _audio->LastError());
    return channel;
}

bool CSoundKeeper::StopSample(SoundChannel channel)
{
    // While muted, nothing is stopped and the call reports success.
    if (_samples_muted)
        return true;
    if (!_audio->StopChannel(channel))
    {
        GetLog().Warning("Warning: unable to stop sample. Error code: %d", _audio->LastError());
        return false;
    }
    return true;
}

bool CSoundKeeper::SetSampleVolume(SoundChannel channel, int volume)
{
    if (!_audio->SetChannelVolume(channel, volume))
    {
        GetLog().Warning("Warning: unable to set sample volume! Error code: %d", _audio->LastError());
        return false;
    }
    return true;
}

EChannelState CSoundKeeper::GetChannelState(SoundChannel channel) const
{
    if (_samples_muted)
        return csMuted;
    // Maps the output's activity onto the engine's states; Invalid, and any value not listed, give
    // csError.
    switch (_audio->GetChannelActivity(channel))
    {
    case plat::ChannelActivity::Stopped:
        return csStopped;
    case plat::ChannelActivity::Playing:
        return csPlaying;
    case plat::ChannelActivity::Stalled:
        return csStalled;
    case plat::ChannelActivity::Paused:
        return csPaused;
    case plat::ChannelActivity::Invalid:
        break;
    }
    return csError;
}

bool CSoundKeeper::LoadMusic(const std::string& alias)
{
    if (alias.empty() || _musics.count(alias))
        return false;
    auto desc = _music_descs.find(alias);
    if (desc == _music_descs.end())
    {
        GetLog().Error("Error: music '%s' not found!", alias.c_str());
        return false;
    }
    // Resolved once and used for both the module attempt and the stream attempt.
    std::string path = plat::ResolveDataPath(desc->second.file_name);
    plat::Audio::Handle handle = _audio->LoadModule(path);
    if (!handle)
    {
        // Not a module: perhaps a recorded tune, played as a looping stream.
        int moduleError = _audio->LastError();
        std::string moduleText = _audio->LastErrorText();
        handle = _audio->LoadStream(path);
        if (!handle)
        {
            GetLog().Error("Error: can't load music '%s', file: '%s'. Error code: %X", alias.c_str(),
                           desc->second.file_name.c_str(), static_cast<unsigned>(moduleError));
            GetLog().Info("Sound output says: %s", moduleText.c_str());
            return false;
        }
    }
    // The file name and track list are copied so that PlayMusic and GetTrackCount never need the
    // descriptions again.
    _musics[alias] = LoadedMusic{desc->second.file_name, desc->second.tracks, handle};
    return true;
}

void CSoundKeeper::LoadAllMusic()
{
    // Results are ignored: each failure is logged by LoadMusic, and an alias that is already
    // loaded just returns false quietly.
    for (const auto& [alias, desc] : _music_descs)
        LoadMusic(alias);
}

bool CSoundKeeper::UnloadMusic(const std::string& alias)
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return false;
    // The fade is dropped before the handle is freed, so Update never drives a freed music.
    _fades.erase(alias);
    _audio->FreeMusic(it->second.music);
    _musics.erase(it);
    return true;
}

bool CSoundKeeper::PlayMusic(const std::string& alias, int track)
{
    auto it = _musics.find(alias);
    // track indexes the described list: with tracks 0, 12, 30, track 2 plays from order 30, while
    // track 3 or -1 gives false.
    if (it == _musics.end() || track < 0 || static_cast<size_t>(track) >= it->second.tracks.size())
        return false;
    int order = it->second.tracks[static_cast<size_t>(track)];
    auto fade = _fades.find(alias);
    if (fade != _fades.end())
    {
        // This music is fading out: it starts again from the new track when the fade ends.
        fade->second.pending = true;
        fade->second.pending_order = order;
        // Nothing reaches the output now; a second PlayMusic during the same fade overwrites
        // pending_order, so the last request wins.
        return true;
    }
    if (!_audio->PlayMusic(it->second.music, order))
    {
        GetLog().Error("Error: unable to play music '%s' track '%d'! Error code: %d", alias.c_str(), track,
                       _audio->LastError());
        return false;
    }
    return true;
}

bool CSoundKeeper::StopMusic(const std::string& alias, int fadeMs)
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return false;
    bool ok = true;
    if (fadeMs > 0)
    {
        // A negative volume means the output cannot say, and then no fade is recorded and the
        // error is logged.
        int volume = _audio->GetMusicVolume(it->second.music);
        ok = volume >= 0;
        if (ok)
        {
            // operator[] creates or reuses the entry, and the reset also drops any pending start,
            // so a second fading stop restarts the slide from the present volume.
            MusicFade& fade = _fades[alias];
            fade = MusicFade{};
            fade.start_volume = volume;
            fade.clock.Restart(static_cast<std::uint32_t>(fadeMs));
        }
    }
    else
    {
        // A fade still running is cancelled with its pending start; the volume goes back to full, as a
        // finished fade leaves it.
        if (_fades.erase(alias))
            _audio->SetMusicVolume(it->second.music, 100);
        ok = _audio->StopMusic(it->second.music);
    }
    if (!ok)
        GetLog().Error("Error: unable to stop music '%s'! Error code: %d", alias.c_str(),
                       _audio->LastError());
    return ok;
}

void CSoundKeeper::Update()
{
    // The iterator advances only in the branch that keeps the entry; erase returns the next one in
    // the other two branches.
    for (auto fade = _fades.begin(); fade != _fades.end();)
    {
        // A fade whose alias is no longer loaded is simply dropped.
        auto music = _musics.find(fade->first);
        if (music == _musics.end())
        {
            fade = _fades.erase(fade);
            continue;
        }
        plat::Audio::Handle handle = music->second.music;
        MusicFade& f = fade->second;
        std::uint32_t elapsed = f.clock.GetElapsed();
        std::uint32_t period = f.clock.GetPeriod();
        if (elapsed < period)
        {
            // Straight-line slide: start 80, period 1000, elapsed 250 gives 80 - 80*250/1000 = 60.
            // The 64-bit product keeps start times elapsed from overflowing on long fades.
            int volume = static_cast<int>(f.start_volume -
                                          static_cast<std::int64_t>(f.start_volume) * elapsed / period);
            _audio->SetMusicVolume(handle, volume);
            ++fade;
            continue;
        }
        // The fade is over: stop, full volume back, and the track asked for meanwhile starts.
        _audio->StopMusic(handle);
        _audio->SetMusicVolume(handle, 100);
        if (f.pending)
            _audio->PlayMusic(handle, f.pending_order);
        fade = _fades.erase(fade);
    }
}

bool CSoundKeeper::SetMusicVolume(const std::string& alias, int volume)
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return false;
    if (!_audio->SetMusicVolume(it->second.music, volume))
    {
        GetLog().Warning("Warning: unable to set music '%s' volume! Error code: %d", alias.c_str(),
                         _audio->LastError());
        return false;
    }
    return true;
}

int CSoundKeeper::GetMusicVolume(const std::string& alias) const
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return 0;
    // A negative volume is treated as the output not being able to say.
    int volume = _audio->GetMusicVolume(it->second.music);
    if (volume < 0)
    {
        GetLog().Warning("Warning: unable to get music '%s' volume! Error code: %d", alias.c_str(),
                         _audio->LastError());
        return 0;
    }
    return volume;
}

bool CSoundKeeper::GetMusicLevel(const std::string& alias, int* left, int* right) const
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return false;
    // The results are written through the pointers only after the output succeeds.
    int l = 0, r = 0;
    if (!_audio->GetMusicLevel(it->second.music, l, r))
    {
        GetLog().Warning("Warning: unable to get music '%s' level! Error code: %d", alias.c_str(),
                         _audio->LastError());
        return false;
    }
    if (left)
        *left = l;
    if (right)
        *right = r;
    return true;
}

bool CSoundKeeper::SetMusicChannelVolume(const std::string& alias, int channel, int volume)
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return false;
    if (!_audio->SetModuleChannelVolume(it->second.music, channel, volume))
    {
        GetLog().Warning("Warning: unable to set music '%s' channel %d volume! Error code: %d", alias.c_str(),
                         channel, _audio->LastError());
        return false;
    }
    return true;
}

int CSoundKeeper::GetMusicChannelVolume(const std::string& alias, int channel) const
{
    auto it = _musics.find(alias);
    if (it == _musics.end())
        return 0;
    int volume = _audio->GetModuleChannelVolume(it->second.music, channel);
    // Only -1 is treated as failure here.
    if (volume == -1)
    {
        GetLog().Warning("Warning: unable to get music '%s' channel %d volume! Error code: %d", alias.c_str(),
                         channel, _audio->LastError());
        return 0;
    }
    return volume;
}

int CSoundKeeper::GetTrackCount(const std::string& alias) const
{
    auto it = _musics.find(alias);
    // Counts the tracks in the description, but only for loaded music.
    return it == _musics.end() ? 0 : static_cast<int>(it->second.tracks.size());
}

void CSoundKeeper::SetVolumes(int music, int sample)
{
    _audio->SetGlobalVolumes(music, sample);
    _music_volume = music;
    _sample_volume = sample;
    // Muting follows the sample volume alone: SetVolumes(80, 0) leaves music at 80 while
    // PlaySample returns 0.
    _samples_muted = sample == 0;
}

void CSoundKeeper::GetVolumes(int* music, int* sample) const
{
    if (music)
        *music = _music_volume;
    if (sample)
        *sample = _sample_volume;
}

void CSoundKeeper::Resume()
{
    _audio->Resume();
}

void CSoundKeeper::Pause()
{
    _audio->Pause();
}

void CSoundKeeper::UnloadAll()
{
    // Samples and music are freed through the output before their maps are cleared; fades go last,
    // since they refer only to music aliases.
    for (const auto& [alias, sample] : _samples)
        _audio->FreeSample(sample.sample);
    _samples.clear();
    // Modules and streams alike: nothing decoded outlives its alias.
    for (const auto& [alias, music] : _musics)
        _audio->FreeMusic(music.music);
    _musics.clear();
    _fades.clear();
}
