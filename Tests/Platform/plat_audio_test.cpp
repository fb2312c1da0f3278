#include "Platform/plat_audio.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "SoundGen/sound_gen.h"
#include "Support/temp_dir.h"

namespace
{

using plat::Audio;
using plat::ChannelActivity;

// A mono WAV of `frames` samples, all of one value.
std::string WriteFlatWav(const TempDir& dir, const std::string& name, int frames, int rate,
                         std::int16_t value)
{
    std::string path = dir.File(name);
    WriteFileBytes(path,
                   soundgen::MakeWav(std::vector<std::int16_t>(static_cast<size_t>(frames), value), rate));
    return path;
}

// A PCM WAV of the given layout whose data chunk claims `claimed` bytes while the file holds `held` of them.
soundgen::Bytes OddWav(int channels, int bits, std::uint32_t claimed, size_t held)
{
    soundgen::Bytes bytes = soundgen::MakeWav(std::vector<std::int16_t>(held / 2 + 1, 3000), Audio::kRate);
    bytes.resize(44 + held);
    auto put = [&](size_t at, std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const auto frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
    put(22, static_cast<std::uint32_t>(channels), 2);
    put(28, Audio::kRate * frameBytes, 4);
    put(32, frameBytes, 2);
    put(34, static_cast<std::uint32_t>(bits), 2);
    put(40, claimed, 4);
    return bytes;
}

// One of the game's tunes, written into the folder.
std::string WriteTune(const TempDir& dir, size_t index)
{
    soundgen::ContentFile tune = soundgen::MakeTunes().at(index);
    std::string path = dir.File("tune" + std::to_string(index) + ".mod");
    WriteFileBytes(path, tune.bytes);
    return path;
}

// A module of a steady tone in two orders of four rows, at one tick a row: its song ends after
// 8 x 882 frames. Order 0 plays the tone an octave above order 1.
constexpr int kShortOrderFrames = 4 * 882;

std::string WriteShortSong(const TempDir& dir)
{
    soundgen::ModSong song;
    soundgen::ModInstrument square{"square", std::vector<std::int8_t>(64), 64, 0, 64};
    for (size_t i = 0; i < square.data.size(); ++i)
        square.data[i] = i < 32 ? 100 : -100;
    song.instruments.push_back(square);
    for (int note : {24, 12})
    {
        soundgen::ModSong::Pattern p = soundgen::ModSong::EmptyPattern();
        soundgen::ModSong::Cell(p, 0, 0) = {note, 1, 0xF, 1}; // speed 1
        soundgen::ModSong::Cell(p, 0, 1) = {note, 1, 0, 0};
        soundgen::ModSong::Cell(p, 3, 0).effect = 0xD; // on to the next order after row 3
        song.patterns.push_back(p);
    }
    song.orders = {0, 1};
    std::string path = dir.File("short.mod");
    WriteFileBytes(path, soundgen::WriteMod(song));
    return path;
}

std::vector<std::int16_t> Render(Audio& audio, int frames)
{
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
    audio.Render(out.data(), frames);
    return out;
}

int Peak(const std::vector<std::int16_t>& pcm)
{
    int peak = 0;
    for (std::int16_t s : pcm)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Frames rendered until the channel stops, in blocks of 100.
int FramesUntilStopped(Audio& audio, Audio::Handle channel)
{
    int frames = 0;
    while (audio.GetChannelActivity(channel) == ChannelActivity::Playing && frames < 1000000)
    {
        Render(audio, 100);
        frames += 100;
    }
    return frames;
}

} // namespace

TEST(Audio, TwoModulesMixAsTheSumOfTheirVolumes)
{
    TempDir dir;
    std::string a = WriteTune(dir, 1), b = WriteTune(dir, 2);
    const int frames = 8192;
    auto alone = [&](const std::string& path, int volume)
    {
        Audio audio(Audio::Mode::Offline);
        Audio::Handle m = audio.LoadModule(path);
        EXPECT_NE(m, 0u) << audio.LastErrorText();
        audio.SetMusicVolume(m, volume);
        audio.PlayMusic(m, 0);
        return Render(audio, frames);
    };
    std::vector<std::int16_t> onlyA = alone(a, 40), onlyB = alone(b, 30), loudA = alone(a, 80);
    ASSERT_GT(Peak(onlyA), 500);
    ASSERT_GT(Peak(onlyB), 500);
    // Twice the volume gives about twice the signal.
    EXPECT_NEAR(Peak(loudA), 2 * Peak(onlyA), 4);

    Audio audio(Audio::Mode::Offline);
    Audio::Handle ma = audio.LoadModule(a), mb = audio.LoadModule(b);
    audio.SetMusicVolume(ma, 40);
    audio.SetMusicVolume(mb, 30);
    audio.PlayMusic(ma, 0);
    audio.PlayMusic(mb, 0);
    std::vector<std::int16_t> both = Render(audio, frames);
    int mismatches = 0;
    for (size_t i = 0; i < both.size(); ++i)
        mismatches += both[i] != std::clamp(onlyA[i] + onlyB[i], -32768, 32767);
    EXPECT_EQ(mismatches, 0);

    int left = -1, right = -1;
    EXPECT_TRUE(audio.GetMusicLevel(ma, left, right));
    EXPECT_GT(left + right, 0);
}

TEST(Audio, ModuleStartsAtTheGivenOrderPosition)
{
    TempDir dir;
    std::string path = WriteTune(dir, 1);
    auto from = [&](int order)
    {
        Audio audio(Audio::Mode::Offline);
        Audio::Handle m = audio.LoadModule(path);
        audio.PlayMusic(m, order);
        return Render(audio, 16384);
    };
    std::vector<std::int16_t> start = from(0);
    EXPECT_EQ(start, from(0)); // the same start sounds the same
    EXPECT_NE(start, from(4));
}

TEST(Audio, SampleHasAtMostItsPlaybacksAndTheOldestIsTakenOver)
{
    TempDir dir;
    std::string path = WriteFlatWav(dir, "flat.wav", 20000, Audio::kRate, 4000);
    Audio audio(Audio::Mode::Offline);
    Audio::Handle sample = audio.LoadSample(path, 4, -1);
    ASSERT_NE(sample, 0u) << audio.LastErrorText();

    // One playback's level, then six started: only four sound.
    Audio::Handle first = audio.GetSampleChannel(sample);
    audio.PlayChannel(first);
    int one = Render(audio, 10)[0];
    EXPECT_NEAR(one, 4000, 2);
    std::vector<Audio::Handle> channels = {first};
    for (int i = 0; i < 5; ++i)
    {
        channels.push_back(audio.GetSampleChannel(sample));
        audio.PlayChannel(channels.back());
    }
    EXPECT_EQ(Render(audio, 10)[0], 4 * one);
    // The two that had played longest were taken over; their handles are dead.
    EXPECT_EQ(audio.GetChannelActivity(channels[0]), ChannelActivity::Invalid);
    EXPECT_EQ(audio.GetChannelActivity(channels[1]), ChannelActivity::Invalid);
    for (size_t i = 2; i < channels.size(); ++i)
        EXPECT_EQ(audio.GetChannelActivity(channels[i]), ChannelActivity::Playing);
    EXPECT_FALSE(audio.StopChannel(channels[0]));
    EXPECT_EQ(audio.LastError(), plat::aeHandle);

    // A stopped playback's place is taken before any playing one.
    EXPECT_TRUE(audio.StopChannel(channels[3]));
    EXPECT_EQ(audio.GetChannelActivity(channels[3]), ChannelActivity::Stopped);
    Audio::Handle next = audio.GetSampleChannel(sample);
    EXPECT_EQ(audio.GetChannelActivity(channels[3]), ChannelActivity::Invalid);
    EXPECT_EQ(audio.GetChannelActivity(channels[2]), ChannelActivity::Playing);
    EXPECT_EQ(audio.GetChannelActivity(next), ChannelActivity::Stopped);

    // Channel volume and the global sample volume scale a playback.
    audio.SetChannelVolume(channels[2], 50);
    audio.StopChannel(channels[4]);
    audio.StopChannel(channels[5]);
    EXPECT_NEAR(Render(audio, 10)[0], one / 2, 2);
    audio.SetGlobalVolumes(100, 50);
    EXPECT_NEAR(Render(audio, 10)[0], one / 4, 2);
    EXPECT_FALSE(audio.SetChannelVolume(channels[2], 101));
    EXPECT_EQ(audio.LastError(), plat::aeParam);
}

TEST(Audio, SampleRateIsAppliedOnceAtLoad)
{
    TempDir dir;
    std::string path = WriteFlatWav(dir, "half.wav", 2000, 22050, 3000);
    struct Case
    {
        int freq;
        int frames; // at 44100 Hz
    };
    for (Case c : {Case{-1, 4000}, Case{44100, 2000}, Case{11025, 8000}})
    {
        SCOPED_TRACE(c.freq);
        Audio audio(Audio::Mode::Offline);
        Audio::Handle sample = audio.LoadSample(path, 1, c.freq);
        ASSERT_NE(sample, 0u) << audio.LastErrorText();
        Audio::Handle ch = audio.GetSampleChannel(sample);
        audio.PlayChannel(ch);
        EXPECT_NEAR(FramesUntilStopped(audio, ch), c.frames, 100);
    }
    Audio audio(Audio::Mode::Offline);
    EXPECT_EQ(audio.LoadSample(path, 1, 99), 0u);
    EXPECT_EQ(audio.LastError(), plat::aeParam);
}

TEST(Audio, PauseHoldsEverythingWhereItIs)
{
    TempDir dir;
    std::string path = WriteFlatWav(dir, "short.wav", 1000, Audio::kRate, 2000);
    Audio audio(Audio::Mode::Offline);
    Audio::Handle ch = audio.GetSampleChannel(audio.LoadSample(path, 1, -1));
    audio.PlayChannel(ch);
    Render(audio, 500);
    audio.Pause();
    EXPECT_EQ(audio.GetChannelActivity(ch), ChannelActivity::Paused);
    EXPECT_EQ(Peak(Render(audio, 5000)), 0);
    audio.Resume();
    EXPECT_EQ(FramesUntilStopped(audio, ch), 500);
}

TEST(Audio, StreamLoopsUntilStopped)
{
    TempDir dir;
    std::string path = WriteFlatWav(dir, "loop.wav", 100, Audio::kRate, 5000);
    Audio audio(Audio::Mode::Offline);
    Audio::Handle m = audio.LoadStream(path);
    ASSERT_NE(m, 0u) << audio.LastErrorText();
    // A WAV file is not a module.
    EXPECT_EQ(audio.LoadModule(path), 0u);
    EXPECT_EQ(audio.LastError(), plat::aeFormat);
    audio.PlayMusic(m, 0);
    std::vector<std::int16_t> pcm = Render(audio, 1000);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](std::int16_t s) { return std::abs(s - 5000) <= 2; }));
    audio.SetGlobalVolumes(0, 100);
    EXPECT_EQ(Peak(Render(audio, 100)), 0);
    EXPECT_TRUE(audio.IsMusicPlaying(m));
    EXPECT_TRUE(audio.StopMusic(m));
    EXPECT_FALSE(audio.IsMusicPlaying(m));
    EXPECT_TRUE(audio.FreeMusic(m));
    EXPECT_FALSE(audio.PlayMusic(m, 0));
}

TEST(Audio, BadFilesFailWithTheirReason)
{
    TempDir dir;
    WriteFileText(dir.File("text.wav"), std::string(3000, 'x'));
    WriteFileText(dir.File("text.mod"), "this is not music\n");
    Audio audio(Audio::Mode::Offline);
    struct Case
    {
        const char* what;
        Audio::Handle handle;
        int error;
    };
    const Case cases[] = {
        {"missing sample", audio.LoadSample(dir.File("none.wav"), 4, -1), plat::aeFile},
        {"undecodable sample", audio.LoadSample(dir.File("text.wav"), 4, -1), plat::aeFormat},
        {"missing module", audio.LoadModule(dir.File("none.mod")), plat::aeFile},
        {"undecodable module", audio.LoadModule(dir.File("text.mod")), plat::aeFormat},
        {"missing stream", audio.LoadStream(dir.File("none.ogg")), plat::aeFile},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.handle, 0u);
    }
    // Each reason as it was reported, one call at a time.
    EXPECT_EQ(audio.LoadSample(dir.File("none.wav"), 4, -1), 0u);
    EXPECT_EQ(audio.LastError(), plat::aeFile);
    EXPECT_EQ(audio.LoadSample(dir.File("text.wav"), 4, -1), 0u);
    EXPECT_EQ(audio.LastError(), plat::aeFormat);
    EXPECT_EQ(audio.LoadModule(dir.File("text.mod")), 0u);
    EXPECT_EQ(audio.LastError(), plat::aeFormat);
}

TEST(Audio, NullOutputAnswersEveryCallAndPlaysNothing)
{
    TempDir dir;
    std::string wav = WriteFlatWav(dir, "flat.wav", 1000, Audio::kRate, 4000);
    std::string mod = WriteTune(dir, 0);
    Audio audio(Audio::Mode::Null);
    EXPECT_EQ(audio.Output(), plat::AudioOutput::Null);
    Audio::Handle sample = audio.LoadSample(wav, 4, -1);
    ASSERT_NE(sample, 0u);
    Audio::Handle ch = audio.GetSampleChannel(sample);
    EXPECT_TRUE(audio.SetChannelVolume(ch, 30));
    EXPECT_TRUE(audio.PlayChannel(ch));
    EXPECT_EQ(audio.GetChannelActivity(ch), ChannelActivity::Playing);
    Audio::Handle music = audio.LoadModule(mod);
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(audio.PlayMusic(music, 2));
    EXPECT_TRUE(audio.SetMusicVolume(music, 70));
    EXPECT_EQ(audio.GetMusicVolume(music), 70);
    int left = -1, right = -1;
    EXPECT_TRUE(audio.GetMusicLevel(music, left, right));
    EXPECT_EQ(left + right, 0);
    audio.SetGlobalVolumes(50, 50);
    audio.Pause();
    audio.Resume();
    EXPECT_EQ(Peak(Render(audio, 4096)), 0);
    EXPECT_EQ(audio.GetChannelActivity(ch), ChannelActivity::Playing);
    EXPECT_TRUE(audio.StopChannel(ch));
    EXPECT_TRUE(audio.StopMusic(music));
    EXPECT_TRUE(audio.FreeSample(sample));
    EXPECT_TRUE(audio.FreeMusic(music));
    EXPECT_EQ(audio.GetChannelActivity(ch), ChannelActivity::Invalid);
}

TEST(Audio, DeviceOpensOnTheDummyDriver)
{
    // The tests run with SDL_AUDIODRIVER=dummy: the device path opens and mixes in real time.
    TempDir dir;
    std::string mod = WriteTune(dir, 0);
    Audio audio(Audio::Mode::Device);
    EXPECT_EQ(audio.Output(), plat::AudioOutput::Dummy) << audio.OpenProblems();
    EXPECT_EQ(audio.DriverName(), "dummy");
    Audio::Handle music = audio.LoadModule(mod);
    EXPECT_TRUE(audio.PlayMusic(music, 0));
    EXPECT_TRUE(audio.StopMusic(music));
}

TEST(Audio, ModuleSongStartsAgainAtItsFirstOrderWithoutAGap)
{
    TempDir dir;
    std::string path = WriteShortSong(dir);
    auto playFrom = [&](Audio& audio, int order)
    {
        Audio::Handle m = audio.LoadModule(path);
        EXPECT_NE(m, 0u) << audio.LastErrorText();
        audio.PlayMusic(m, order);
        return m;
    };
    Audio fresh(Audio::Mode::Offline);
    playFrom(fresh, 0);
    std::vector<std::int16_t> song = Render(fresh, 2 * kShortOrderFrames);

    // Started at its last order, the music runs past the end of its song twice in one buffer.
    Audio audio(Audio::Mode::Offline);
    Audio::Handle m = playFrom(audio, 1);
    const int frames = 5 * kShortOrderFrames + 1000;
    std::vector<std::int16_t> pcm = Render(audio, frames);
    EXPECT_TRUE(audio.IsMusicPlaying(m));

    // The tone never fades or stops: every 10 ms of it is as loud as the song itself.
    const int window = Audio::kRate / 100;
    for (int start = 0; start + window <= frames; start += window)
    {
        auto first = pcm.begin() + 2 * start;
        int peak = Peak(std::vector<std::int16_t>(first, first + 2 * window));
        ASSERT_GT(peak, Peak(song) * 9 / 10) << "at frame " << start;
    }
    // After the last order the song plays again from its first, as it did from the start; only the few
    // frames where the player ramps the restarted notes in may differ.
    const int ramp = 64;
    for (int round : {1, 3})
    {
        SCOPED_TRACE(round);
        auto from = pcm.begin() + 2 * (round * kShortOrderFrames + ramp);
        std::vector<std::int16_t> again(from, from + 2 * (2 * kShortOrderFrames - ramp));
        EXPECT_TRUE(std::equal(again.begin(), again.end(), song.begin() + 2 * ramp));
    }
    // And it keeps playing in later buffers too.
    EXPECT_GT(Peak(Render(audio, 20 * kShortOrderFrames)), 0);
    EXPECT_TRUE(audio.IsMusicPlaying(m));
}

TEST(Audio, DamagedWavSamplesLoadWhatTheyHold)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        soundgen::Bytes bytes;
        int freq;
        long frames; // at the mix rate; -1: refused as undecodable
    };
    const Case cases[] = {
        {"header alone", OddWav(1, 16, 0, 0), -1, 0},
        {"cut to its header", OddWav(1, 16, 26460, 0), -1, 0},
        {"less than one frame", OddWav(2, 16, 3, 3), -1, 0},
        {"one frame played faster", OddWav(1, 16, 2, 2), 100000, 0},
        {"data chunk longer than the file", OddWav(1, 16, 100000, 200), -1, 100},
        {"three channels of 8 bits", OddWav(3, 8, 300, 300), -1, 100},
        {"nine channels", OddWav(9, 16, 1800, 1800), -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string path = dir.File("odd.wav");
        WriteFileBytes(path, c.bytes);
        Audio audio(Audio::Mode::Offline);
        Audio::Handle sample = audio.LoadSample(path, 2, c.freq);
        if (c.frames < 0)
        {
            EXPECT_EQ(sample, 0u);
            EXPECT_EQ(audio.LastError(), plat::aeFormat);
            continue;
        }
        EXPECT_NE(sample, 0u) << audio.LastErrorText();
        if (!sample)
            continue;
        EXPECT_EQ(audio.SampleFrames(sample), static_cast<size_t>(c.frames));
        Audio::Handle channel = audio.GetSampleChannel(sample);
        EXPECT_TRUE(audio.PlayChannel(channel));
        std::vector<std::int16_t> pcm = Render(audio, 200);
        EXPECT_EQ(Peak(pcm) > 0, c.frames > 0);
        EXPECT_EQ(audio.GetChannelActivity(channel), ChannelActivity::Stopped);
        // As a looping music a file without sound is refused: there is nothing to loop.
        if (c.freq == -1)
        {
            EXPECT_EQ(audio.LoadStream(path) != 0u, c.frames > 0);
        }
    }
}

TEST(Audio, WithTheMixerOpenOnlyRecordedSoundsReachItsDecoders)
{
    // The mixer's decoders take almost anything for a song and decode the whole of it at once: a file named
    // as a sample that is a module or a song of notes, or no sound at all, is refused before it gets there.
    TempDir dir;
    WriteFileText(dir.File("text.wav"), std::string(3000, 'x'));
    WriteFileText(dir.File("notes.wav"),
                  std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26));
    Audio audio(Audio::Mode::Device);
    ASSERT_EQ(audio.Output(), plat::AudioOutput::Dummy) << audio.OpenProblems();
    for (const std::string& path : {WriteShortSong(dir), dir.File("text.wav"), dir.File("notes.wav")})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(audio.LoadSample(path, 1, -1), 0u);
        EXPECT_EQ(audio.LastError(), plat::aeFormat);
        EXPECT_EQ(audio.LoadStream(path), 0u);
    }
    EXPECT_NE(audio.LoadSample(WriteFlatWav(dir, "flat.wav", 100, Audio::kRate, 1000), 1, -1), 0u);
}
