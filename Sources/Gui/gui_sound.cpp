/*
 * Drives scene music and samples through the sound keeper. CSoundManager keeps one entry per music
 * alias; PlayMusic and FadeMusic aim an entry at a volume through Aim, StopMusic and PauseMusic
 * fade it through FadeOut, and Update, once per frame, moves fades on against each entry's
 * stopwatch, applies end states, drops released entries and plays the queued samples. CVolumeRamp
 * walks an integer volume between two bounds; CSoundLoop uses it for fades, replays its sample
 * while looping and acts on most of its states in Update.
 */
#include "Gui/gui_sound.h"

#include <cstdlib>

CSoundManager* g_SoundManager = nullptr;

namespace
{

bool IsNoMusic(const MusicTrack& track)
{
    // Every public music call ignores a track with an empty alias or the no-music track.
    return track.alias.empty() || track.track == MusicTrack::kNoMusic;
}

} // namespace

CSoundManager::~CSoundManager()
{
    if (!g_SoundKeeper)
        return;
    // Paused and released entries were stopped when they reached that state.
    for (const auto& [alias, entry] : _music)
        if (entry.state != msPaused && entry.state != msReleased)
            g_SoundKeeper->StopMusic(alias, 0);
}

bool CSoundManager::IsPlayingOrFading(int state)
{
    return state == msPlaying || state == msFadingDown || state == msFadingUp;
}

void CSoundManager::Aim(MusicEntry& entry, int fadeMs, int volume, bool restart)
{
    bool fading = fadeMs > 0 && volume != entry.volume;
    if (fading)
    {
        entry.state = entry.volume < volume ? msFadingUp : msFadingDown;
        // Volume change per millisecond: 20 to 80 over 1000 ms gives 0.06.
        entry.delta = static_cast<float>(volume - entry.volume) / static_cast<float>(fadeMs);
        entry.fade_clock.Restart(static_cast<std::uint32_t>(fadeMs));
    }
    else
    {
        entry.state = msPlaying;
        entry.volume = volume;
        entry.delta = 0.0f;
    }
    // Any pending pause or release from an earlier fade-out is replaced by playing.
    entry.after_fade = msPlaying;
    entry.target = volume;
    if (!g_SoundKeeper)
        return;
    if (restart)
    {
        g_SoundKeeper->PlayMusic(entry.track.alias, entry.track.track);
        // A restart sets the entry's present volume, 0 for a new or paused music, so a fade starts
        // from there and Update raises it.
        g_SoundKeeper->SetMusicVolume(entry.track.alias, entry.volume);
    }
    else if (!fading)
        g_SoundKeeper->SetMusicVolume(entry.track.alias, volume);
}

void CSoundManager::PlayMusic(const MusicTrack& track, int fadeMs, int volume)
{
    if (IsNoMusic(track))
        return;
    auto it = _music.find(track.alias);
    if (it == _music.end())
    {
        it = _music.emplace(track.alias, MusicEntry{}).first;
        it->second.track = track;
    }
    // A music that plays keeps its track: only its volume is aimed anew.
    Aim(it->second, fadeMs, volume, !IsPlayingOrFading(it->second.state));
}

void CSoundManager::FadeMusic(const MusicTrack& track, int fadeMs, int volume)
{
    if (IsNoMusic(track))
        return;
    auto it = _music.find(track.alias);
    if (it == _music.end())
        return;
    int state = it->second.state;
    // Only paused, playing or fading entries take the new volume, and a paused one is played again
    // from its track.
    if (state == msPaused || IsPlayingOrFading(state))
        Aim(it->second, fadeMs, volume, state == msPaused);
}

void CSoundManager::FadeOut(MusicEntry& entry, int fadeMs, int endState)
{
    // With no fade time, or a music already silent, it stops at once.
    if (fadeMs > 0 && entry.volume != 0)
    {
        entry.state = msFadingDown;
        entry.target = 0;
        entry.after_fade = endState;
        // A negative slope: 60 over 600 ms is -0.1 per millisecond.
        entry.delta = -static_cast<float>(entry.volume) / static_cast<float>(fadeMs);
        entry.fade_clock.Restart(static_cast<std::uint32_t>(fadeMs));
        return;
    }
    entry.volume = 0;
    entry.state = endState;
    if (g_SoundKeeper)
        g_SoundKeeper->StopMusic(entry.track.alias, 0);
}

void CSoundManager::StopMusic(const MusicTrack& track, int fadeMs)
{
    if (IsNoMusic(track))
        return;
    auto it = _music.find(track.alias);
    if (it == _music.end())
        return;
    if (!IsPlayingOrFading(it->second.state))
    {
        _music.erase(it); // a paused music was already stopped
        return;
    }
    FadeOut(it->second, fadeMs, msReleased);
    // Only an immediate stop erases here; a fading one is erased by Update when its fade ends.
    if (it->second.state == msReleased)
        _music.erase(it);
}

void CSoundManager::PauseMusic(const MusicTrack& track, int fadeMs)
{
    if (IsNoMusic(track))
        return;
    auto it = _music.find(track.alias);
    if (it != _music.end() && IsPlayingOrFading(it->second.state))
        FadeOut(it->second, fadeMs, msPaused);
}

bool CSoundManager::IsMusicPlaying(const std::string& alias) const
{
    auto it = _music.find(alias);
    return it != _music.end() && IsPlayingOrFading(it->second.state);
}

bool CSoundManager::IsMusicFading(const std::string& alias) const
{
    auto it = _music.find(alias);
    return it != _music.end() && (it->second.state == msFadingDown || it->second.state == msFadingUp);
}

int CSoundManager::GetMusicVolume(const std::string& alias) const
{
    auto it = _music.find(alias);
    // A paused music counts as silent.
    return it != _music.end() && IsPlayingOrFading(it->second.state) ? it->second.volume : 0;
}

void CSoundManager::PlaySound(const std::string& alias)
{
    // A muted request is dropped, not held until unmuting.
    if (alias.empty() || _muted)
        return;
    ++_sample_queue[alias];
}

void CSoundManager::Update()
{
    for (auto it = _music.begin(); it != _music.end();)
    {
        MusicEntry& e = it->second;
        if (e.state == msFadingDown || e.state == msFadingUp)
        {
            std::uint32_t elapsed = e.fade_clock.GetElapsed();
            std::uint32_t period = e.fade_clock.GetPeriod();
            int volume = e.volume;
            // The volume is the target less what the remaining time would still add: 20 to 80 with
            // 750 of 1000 ms left gives 80 - 45 = 35.
            if (elapsed < period)
                volume = static_cast<int>(static_cast<float>(e.target) -
                                          e.delta * static_cast<float>(period - elapsed));
            else
            {
                // At the end the volume snaps to the target and the state becomes the one the fade
                // was aimed at; a pause or release stops the keeper's music.
                e.state = e.after_fade;
                volume = e.target;
                if ((e.state == msPaused || e.state == msReleased) && g_SoundKeeper)
                    g_SoundKeeper->StopMusic(it->first, 0);
            }
            // The keeper only hears of a change.
            if (volume != e.volume)
            {
                e.volume = volume;
                if (g_SoundKeeper)
                    g_SoundKeeper->SetMusicVolume(it->first, volume);
            }
        }
        // erase returns the next entry, so the walk goes on after removing a released one.
        if (e.state == msReleased)
            it = _music.erase(it);
        else
            ++it;
    }
    // Each sample once, however often it was asked for, in alias order.
    if (g_SoundKeeper)
        for (const auto& [alias, count] : _sample_queue)
            g_SoundKeeper->PlaySample(alias);
    // The queue empties even without a keeper.
    _sample_queue.clear();
}

void CVolumeRamp::StartUp(int low, int high)
{
    _minimum = low;
    _maximum = high;
    // The present volume is only reset when the bounds are in order.
    if (high >= low)
        _current = low;
    // Only the sign follows the direction; the size set by SetStep stays.
    _step = std::abs(_step);
    _active = true;
}

void CVolumeRamp::StartDown(int high, int low)
{
    _maximum = high;
    _minimum = low;
    if (high >= low)
        _current = high;
    _step = -std::abs(_step);
    _active = true;
}

bool CVolumeRamp::Step()
{
    if (!_active)
        return true;
    int next = _current + _step;
    // An overshoot clamps to the bound and ends the ramp: step 10 from 95 toward 100 stops at 100.
    if (next >= _maximum)
    {
        _current = _maximum;
        _active = false;
        return true;
    }
    if (next <= _minimum)
    {
        _current = _minimum;
        _active = false;
        return true;
    }
    _current = next;
    return false;
}

void CVolumeRamp::SetStep(int step)
{
    _step = step;
    // A new step stops a running ramp.
    _active = false;
}

bool CVolumeRamp::SetCurrent(int volume)
{
    if (volume < _minimum || volume > _maximum)
        return false;
    _current = volume;
    return true;
}

void CVolumeRamp::Clear()
{
    *this = CVolumeRamp{};
    // After Clear the step is 0, so a started ramp ends on its first Step at its starting bound.
    _step = 0;
}

CSoundLoop::CSoundLoop(const std::string& alias, ESoundLoopState state) : _alias(alias), _state(state)
{
    if (g_SoundKeeper)
        g_SoundKeeper->LoadSample(_alias);
}

void CSoundLoop::SetSample(const std::string& alias)
{
    _alias = alias;
    if (g_SoundKeeper)
        g_SoundKeeper->LoadSample(_alias);
}

void CSoundLoop::SetState(ESoundLoopState state)
{
    // Setting the same state again does nothing, so a running loop is not restarted.
    if (state == _state)
        return;
    _state = state;
    // Without a sample the state is only recorded.
    if (_alias.empty())
        return;
    if (state != slFadeOut && state != slFadeIn)
        return;
    if (state == slFadeOut)
        _ramp.StartDown(_high_volume, _low_volume);
    else
        _ramp.StartUp(_low_volume, _high_volume);
    // A sample already playing keeps its channel, and the ramp takes over its volume from Update.
    if (!IsPlaying())
    {
        Play();
        // A fade-in starts quiet: the sample never sounds at its full volume before the first step.
        if (_channel && g_SoundKeeper)
            g_SoundKeeper->SetSampleVolume(_channel, _ramp.GetCurrent());
    }
}

void CSoundLoop::Update()
{
    if (_alias.empty())
        return;
    switch (_state)
    {
    case slNone:
        break;
    case slStop:
        if (IsPlaying())
            Stop();
        break;
    case slPlay:
        // A non-looping play sounds once, then the state falls back to none.
        if (!_looping)
        {
            Play();
            _state = slNone;
        }
        else if (!IsPlaying())
            Play(); // the sample starts again each time it has ended
        break;
    case slFadeOut:
    case slFadeIn:
        if (_ramp.IsActive())
        {
            _ramp.Step();
            if (g_SoundKeeper)
                g_SoundKeeper->SetSampleVolume(_channel, _ramp.GetCurrent());
        }
        // The fade ends with the ramp or with the channel.
        if (!_ramp.IsActive() || !IsPlaying())
            _state = slNone;
        break;
    }
}

void CSoundLoop::Play()
{
    // Without a keeper the channel is 0.
    _channel = g_SoundKeeper ? g_SoundKeeper->PlaySample(_alias) : 0;
}

void CSoundLoop::Stop()
{
    if (g_SoundKeeper)
        g_SoundKeeper->StopSample(_channel);
    _channel = 0;
}

bool CSoundLoop::IsPlaying() const
{
    return g_SoundKeeper && g_SoundKeeper->GetChannelState(_channel) == csPlaying;
}
