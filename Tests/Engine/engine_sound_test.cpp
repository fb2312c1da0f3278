/*
 * Drives the sound keeper through a throwaway game folder: sample and music settings written as
 * XML, generated WAV and module files, and an offline audio output whose mixed frames the tests
 * read back. The fixture builds the folder, points the working directory and the global file
 * system at it, and installs a manual clock before the keeper is made. The keeper reads its
 * settings as it is constructed, and fades advance only when the test sets or advances the clock
 * and then calls Update. Music is compared value for value with a second offline output playing
 * the same module from a known order position, and log lines are matched to prove each refusal.
 */
#include "Engine/engine_sound.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_system.h"
#include "SoundGen/sound_gen.h"
#include "Support/game_folder.h"
#include "Support/log_watch.h"
#include "Support/manual_clock.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Mixes frames into a buffer two values wide per frame, so frame n's first value sits at index 2 *
// n, which is how pcm[2 * 1900] is read below.
std::vector<std::int16_t> Render(plat::Audio& audio, int frames)
{
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
    audio.Render(out.data(), frames);
    return out;
}

// Each entry covers one rule. The two 'click' lines share an alias, and the first one's volume of
// 60 is the one heard in the mute test; its file name differs in case and separator from the file
// written at sounds/click.wav, yet it loads. 'loud' has a volume above 100, 'slow' a frequency
// below the 100 the keeper accepts, 'gone' names no file and 'hollow' names a WAV with no frames.
const char* const kSamples = R"(<Samples>
  <Sample alias="click" file_name="sounds\CLICK.wav" volume="60"/>
  <Sample alias="click" file_name="sounds\other.wav" volume="10"/>
  <Sample alias="loud" file_name="sounds\click.wav" volume="150"/>
  <Sample alias="slow" file_name="sounds\click.wav" freq="50"/>
  <Sample alias="gone" file_name="sounds\missing.wav"/>
  <Sample alias="hollow" file_name="sounds\hollow.wav"/>
</Samples>)";

// 'tune' lists two order positions, so it gets two tracks, the second starting at order 4;
// 'recorded' is a WAV played as music, and 'broken' points at plain text that cannot load as a
// module.
const char* const kMusic = R"(<Music>
  <File alias="tune" name="music\tune.mod" patterns="0, 4"/>
  <File alias="plain" name="music\tune.mod"/>
  <File alias="recorded" name="music\loop.wav"/>
  <File alias="broken" name="music\broken.mod"/>
</Music>)";

// A working folder with sound settings and their files, and a keeper on the offline output.
void WriteSoundFolder(const TempDir& dir)
{
    plat::MakeDirectory(dir.File("Settings"));
    plat::MakeDirectory(dir.File("sounds"));
    plat::MakeDirectory(dir.File("music"));
    WriteFileText(dir.File("Settings/Samples.xml"), kSamples);
    WriteFileText(dir.File("Settings/Music.xml"), kMusic);
    // 20000 frames at a constant 6000 outlast every render that reads them, so the first mixed
    // frame shows only the volume scaling.
    WriteFileBytes(dir.File("sounds/click.wav"),
                   soundgen::MakeWav(std::vector<std::int16_t>(20000, 6000), plat::Audio::kRate));
    WriteFileBytes(dir.File("sounds/hollow.wav"), soundgen::MakeWav({}, plat::Audio::kRate));
    // 500 frames at 3000 make a loop short enough to go round several times in one render.
    WriteFileBytes(dir.File("music/loop.wav"),
                   soundgen::MakeWav(std::vector<std::int16_t>(500, 3000), plat::Audio::kRate));
    WriteFileBytes(dir.File("music/tune.mod"), soundgen::MakeTunes().at(1).bytes);
    WriteFileText(dir.File("music/broken.mod"), "not a tune");
}

// A working folder with sound settings and their files, and a keeper on the offline output.
class SoundKeeperTest : public testing::Test
{
protected:
    TempDir dir;
    // Members are built in declaration order, so this comma expression fills the folder after dir
    // exists and before the working directory, file system and keeper that read from it.
    bool written = (WriteSoundFolder(dir), true);
    ScopedWorkingDir cwd{dir.Path()};
    CFileSystem fs{dir.File("no.pak")};
    ScopedGlobal<CFileSystem> fsGuard{g_FileSystem, &fs};
    ManualClock clock;
    ScopedClock useClock{clock};
    // Declared last, so it is made after the folder, working directory, global file system and
    // clock are in place, and it is destroyed before any of them are undone.
    CSoundKeeper keeper{plat::Audio::Mode::Offline};
};

} // namespace

TEST_F(SoundKeeperTest, MutedSamplesPlayNothingUntilTheVolumeComesBack)
{
    SoundChannel channel = keeper.PlaySample("click");
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(keeper.GetChannelState(channel), csPlaying);
    // A global sample volume of 0 mutes: new plays are refused with channel 0, and the channel
    // already playing reports csMuted.
    keeper.SetVolumes(70, 0);
    EXPECT_EQ(keeper.PlaySample("click"), 0u);
    EXPECT_TRUE(keeper.StopSample(channel));
    EXPECT_EQ(keeper.GetChannelState(channel), csMuted);
    int music = -1, sample = -1;
    keeper.GetVolumes(&music, &sample);
    EXPECT_EQ(music, 70);
    EXPECT_EQ(sample, 0);
    // A null pointer for either volume is accepted, so a caller may read just one of the two.
    keeper.GetVolumes(nullptr, &sample);
    keeper.SetVolumes(70, 50);
    EXPECT_EQ(keeper.GetChannelState(channel), csPlaying); // the stop while muted did nothing
    // The sample's volume (60) and the global sample volume (50) both apply.
    std::vector<std::int16_t> pcm = Render(keeper.GetAudio(), 10);
    // The first 'click' entry's 60 and the global 50 give 6000 * 60 / 100 = 3600, then 3600 * 50 /
    // 100 = 1800, matched within 3.
    EXPECT_NEAR(pcm[0], 6000 * 60 / 100 * 50 / 100, 3);
    keeper.Pause();
    EXPECT_EQ(keeper.GetChannelState(channel), csPaused);
    keeper.Resume();
    EXPECT_TRUE(keeper.StopSample(channel));
    EXPECT_EQ(keeper.GetChannelState(channel), csStopped);
    // An id never handed out reads as csError, not csStopped.
    EXPECT_EQ(keeper.GetChannelState(12345), csError);
}

TEST_F(SoundKeeperTest, SamplesLoadOnFirstPlayAndBadOnesAreLogged)
{
    LogWatch log;
    EXPECT_TRUE(keeper.LoadSample("click"));
    EXPECT_FALSE(keeper.LoadSample("click")); // already loaded
    EXPECT_FALSE(keeper.LoadSample(""));
    // An unknown alias is logged twice: once by the lookup, and once by the verify around the
    // failed load.
    EXPECT_EQ(keeper.PlaySample("nope"), 0u);
    EXPECT_TRUE(log.Saw("Error: sample 'nope' not found!"));
    EXPECT_TRUE(log.Saw("Verify {LoadSample(Name)} failed"));
    EXPECT_EQ(keeper.PlaySample("gone"), 0u);
    // The missing file is logged with its path as written in the settings, backslashes included.
    EXPECT_TRUE(log.Saw("Error: can't load sample 'gone', file 'sounds\\missing.wav'. Error code: 2"));
    // A volume out of range is refused by the channel: it plays at the sample's full volume.
    EXPECT_NE(keeper.PlaySample("loud"), 0u);
    EXPECT_TRUE(log.Saw("Verify {SetChannelAttributes(channel, it->second.freq, it->second.volume)} failed"));
    // An unload succeeds once; unloading the same alias again reports false.
    EXPECT_TRUE(keeper.UnloadSample("click"));
    EXPECT_FALSE(keeper.UnloadSample("click"));
}

TEST_F(SoundKeeperTest, SampleCutToItsHeaderPlaysAsSilenceWithAWarning)
{
    LogWatch log;
    SoundChannel channel = keeper.PlaySample("hollow");
    EXPECT_NE(channel, 0u);
    EXPECT_TRUE(
        log.Saw("Warning: sample 'hollow', file 'sounds\\hollow.wav' holds no sound: it plays as silence."));
    // 100 frames far exceed the zero frames the sample holds, so after the render the channel has
    // run out and reads csStopped.
    std::vector<std::int16_t> pcm = Render(keeper.GetAudio(), 100);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(keeper.GetChannelState(channel), csStopped);
    // Once loaded, it is warned about no more.
    keeper.PlaySample("hollow");
    EXPECT_EQ(log.Count("holds no sound"), 1);
}

TEST(SoundKeeperSettings, BadFrequencyIsCheckedWhenRead)
{
    TempDir dir;
    plat::MakeDirectory(dir.File("Settings"));
    WriteFileText(dir.File("Settings/Samples.xml"), kSamples);
    ScopedWorkingDir cwd(dir.Path());
    CFileSystem fs(dir.File("no.pak"));
    ScopedGlobal<CFileSystem> fsGuard(g_FileSystem, &fs);
    LogWatch log;
    {
        // Null mode is enough because nothing is rendered; reading Samples.xml at construction
        // logs the 'slow' entry's frequency of 50.
        CSoundKeeper keeper(plat::Audio::Mode::Null);
        // "Music.xml" is missing: the keeper lives on without music.
        EXPECT_FALSE(keeper.LoadMusic("tune"));
    }
    // Checked after the keeper's scope, the log still holds every line written while the keeper
    // lived.
    EXPECT_TRUE(log.Saw("Sample frequency must be between 100 and 100000!"));
    EXPECT_TRUE(log.Saw("Error: failed to open XML file 'Settings\\Music.xml'!"));
    EXPECT_TRUE(log.Saw("Error: music 'tune' not found!"));
}

TEST_F(SoundKeeperTest, MusicTracksStartAtTheirOrderPositions)
{
    LogWatch log;
    // Loading every music entry at once makes 'broken' fail here: its error is logged and its
    // track count stays 0.
    keeper.LoadAllMusic();
    EXPECT_EQ(keeper.GetTrackCount("tune"), 2);
    EXPECT_EQ(keeper.GetTrackCount("plain"), 1); // no "patterns": one track at order 0
    EXPECT_EQ(keeper.GetTrackCount("broken"), 0);
    EXPECT_TRUE(log.Saw("Error: can't load music 'broken', file: 'music\\broken.mod'. Error code: 29"));
    // Track indices run from 0 to the track count less one, so track 1 of a one-track entry, -1,
    // and an unknown alias are all refused.
    EXPECT_FALSE(keeper.PlayMusic("plain", 1));
    EXPECT_FALSE(keeper.PlayMusic("tune", -1));
    EXPECT_FALSE(keeper.PlayMusic("nope", 0));

    EXPECT_TRUE(keeper.PlayMusic("tune", 1));
    std::vector<std::int16_t> played = Render(keeper.GetAudio(), 8192);
    // A separate offline output playing the same module from order 4 is the expected sound of
    // 'tune' track 1, compared value for value.
    plat::Audio reference(plat::Audio::Mode::Offline);
    plat::Audio::Handle m = reference.LoadModule("music/tune.mod");
    reference.PlayMusic(m, 4);
    EXPECT_EQ(played, Render(reference, 8192));

    EXPECT_TRUE(keeper.SetMusicVolume("tune", 30));
    EXPECT_EQ(keeper.GetMusicVolume("tune"), 30);
    EXPECT_EQ(keeper.GetMusicVolume("nope"), 0);
    int left = -1, right = -1;
    EXPECT_TRUE(keeper.GetMusicLevel("tune", &left, &right));
    EXPECT_GE(left, 0);
    // 101 is above the top volume, so the set fails and a warning with the output's code is
    // logged.
    EXPECT_FALSE(keeper.SetMusicVolume("tune", 101));
    EXPECT_TRUE(log.Saw("Warning: unable to set music 'tune' volume! Error code: 20"));
    EXPECT_TRUE(keeper.StopMusic("tune", 0));
    EXPECT_TRUE(keeper.UnloadMusic("tune"));
    // After the unload the alias has nothing to stop.
    EXPECT_FALSE(keeper.StopMusic("tune", 0));
}

TEST_F(SoundKeeperTest, RecordedMusicLoadsAsALoopingStream)
{
    ASSERT_TRUE(keeper.LoadMusic("recorded"));
    EXPECT_TRUE(keeper.PlayMusic("recorded", 0));
    std::vector<std::int16_t> pcm = Render(keeper.GetAudio(), 2000); // four times round the loop
    // Frame 1900 is 400 frames into the fourth pass round the 500-frame loop, so it holds 3000
    // only if the stream wrapped round instead of ending.
    EXPECT_NEAR(pcm[2 * 1900], 3000, 2);
}

TEST_F(SoundKeeperTest, FadedStopRunsTickByTickAndStartsTheTrackAskedForMeanwhile)
{
    keeper.LoadMusic("tune");
    keeper.PlayMusic("tune", 0);
    keeper.SetMusicVolume("tune", 80);
    // The fade starts from 80, and the steps below take clock time 1000 as its start, with the
    // volume falling linearly: 80 * (1 - 250 / 1000) = 60 and 80 * (1 - 500 / 1000) = 40.
    ASSERT_TRUE(keeper.StopMusic("tune", 1000));
    struct Step
    {
        std::uint32_t at;
        int volume;
    };
    for (Step s : {Step{250, 60}, Step{500, 40}})
    {
        clock.Set(1000 + s.at);
        keeper.Update();
        EXPECT_EQ(keeper.GetMusicVolume("tune"), s.volume) << s.at;
    }
    // Asked for again during the fade: accepted at once, started when the fade ends.
    EXPECT_TRUE(keeper.PlayMusic("tune", 1));
    clock.Set(1900);
    keeper.Update();
    // At 900 of 1000 the volume is 80 * 0.1 = 8.
    EXPECT_EQ(keeper.GetMusicVolume("tune"), 8);
    clock.Set(2000);
    keeper.Update();
    // At 2000 the fade is over: the volume is back to 100, and the render below must match order
    // 4, the start of track 1.
    EXPECT_EQ(keeper.GetMusicVolume("tune"), 100);
    std::vector<std::int16_t> played = Render(keeper.GetAudio(), 4096);
    plat::Audio reference(plat::Audio::Mode::Offline);
    plat::Audio::Handle m = reference.LoadModule("music/tune.mod");
    reference.PlayMusic(m, 4);
    EXPECT_EQ(played, Render(reference, 4096));

    // A fade with nothing asked for ends in silence at full volume.
    keeper.StopMusic("tune", 400);
    clock.Set(2400);
    keeper.Update();
    EXPECT_EQ(keeper.GetMusicVolume("tune"), 100);
    std::vector<std::int16_t> after = Render(keeper.GetAudio(), 1024);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(SoundKeeperTest, ImmediateStopCancelsAFadeAndItsPendingStart)
{
    keeper.LoadMusic("tune");
    keeper.PlayMusic("tune", 0);
    keeper.StopMusic("tune", 1000);
    keeper.PlayMusic("tune", 1);
    // A stop with no fade time ends the fade at once and drops the track queued behind it, so
    // moving the clock past the fade's end starts nothing.
    keeper.StopMusic("tune", 0);
    clock.Advance(2000);
    keeper.Update();
    std::vector<std::int16_t> after = Render(keeper.GetAudio(), 1024);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(keeper.GetMusicVolume("tune"), 100);
}

TEST_F(SoundKeeperTest, ModuleChannelVolumesAreNotOffered)
{
    LogWatch log;
    keeper.LoadMusic("tune");
    // Per-channel volumes of a module are refused in both directions; the getter returns 0 and
    // logs the output's code.
    EXPECT_FALSE(keeper.SetMusicChannelVolume("tune", 1, 50));
    EXPECT_EQ(keeper.GetMusicChannelVolume("tune", 1), 0);
    EXPECT_TRUE(log.Saw("Warning: unable to get music 'tune' channel 1 volume! Error code: 37"));
    EXPECT_EQ(keeper.GetMusicChannelVolume("nope", 1), 0);
}

TEST_F(SoundKeeperTest, EngineTicksTheFadesAndPausesWithTheGame)
{
    CEngineCore engine;
    ASSERT_TRUE(engine.InitHeadless());
    // The engine reaches the keeper only through g_SoundKeeper, so the keeper is published for
    // this test's scope.
    ScopedGlobal<ISoundKeeper> useKeeper(g_SoundKeeper, &keeper);
    keeper.LoadMusic("tune");
    keeper.PlayMusic("tune", 0);
    keeper.StopMusic("tune", 1000);
    clock.Advance(500);
    // One scene begin and end ticks the keeper's fades: 500 into a 1000-long fade from 100 leaves
    // 50.
    ASSERT_TRUE(engine.BeginScene());
    engine.EndScene();
    EXPECT_EQ(keeper.GetMusicVolume("tune"), 50);

    SoundChannel channel = keeper.PlaySample("click");
    // Deactivating the window pauses the playing sample, and reactivating it resumes the sample.
    engine.OnActivate(false);
    EXPECT_EQ(keeper.GetChannelState(channel), csPaused);
    engine.OnActivate(true);
    EXPECT_EQ(keeper.GetChannelState(channel), csPlaying);
}

// A pipe in the place of a sound and of a tune in a copy of the game's folder (a damaged or hostile install)
// is refused at once with its reason in the log, and the rest of the sound loads. Should a load wait on a
// pipe after all, a writer that comes and goes lets it on, so the test fails rather than hangs.
TEST(SoundKeeperGameFolder, APipeInASoundsPlaceIsRefusedWithoutWaiting)
{
    namespace fs = std::filesystem;
    TempDir copy;
    // The run works on a copy because two of the folder's files are replaced below.
    fs::copy(kGameDir, copy.Path(), fs::copy_options::recursive);
    ScopedWorkingDir cwd(copy.Path());
    ASSERT_TRUE(cwd.Ok());
    CFileSystem files(copy.File("Data.pak"));
    ScopedGlobal<CFileSystem> filesGuard(g_FileSystem, &files);
    // The settings are read from the copy, so the replaced files are ones the keeper really loads;
    // at least two of each are needed so that an untouched second entry can show the rest still
    // loads.
    CXMLNodeList samples = CXMLFile("Settings\\Samples.xml").SelectNodes("//Samples/Sample");
    CXMLNodeList tunes = CXMLFile("Settings\\Music.xml").SelectNodes("//Music/File");
    ASSERT_GE(samples.GetCount(), 2);
    ASSERT_GE(tunes.GetCount(), 2);
    const std::string pipes[] = {plat::ResolveDataPath(samples[0].GetAttribute("file_name", "")),
                                 plat::ResolveDataPath(tunes[0].GetAttribute("name", ""))};
    for (const std::string& pipe : pipes)
    {
        // Each file is removed and a FIFO made at its path, so a plain open for reading would
        // block until a writer appears.
        ASSERT_TRUE(fs::remove(pipe)) << pipe;
        ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0) << pipe;
    }

    LogWatch log;
    CSoundKeeper keeper(plat::Audio::Mode::Offline);
    // The loads run on another thread so this thread can wait with a time limit and, if need be,
    // unblock them.
    auto loads = std::async(std::launch::async,
                            [&]
                            {
                                keeper.LoadAllMusic();
                                return keeper.LoadSample(samples[0].GetAttribute("alias", ""));
                            });
    // Taken before any writer is offered: ready within 20 seconds means neither load blocked on
    // its pipe.
    const bool atOnce = loads.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A non-blocking open for writing succeeds only while a reader has the FIFO open, and closing
    // it at once hands that reader end of file; repeating this every 20 ms frees any blocked load.
    while (loads.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        for (const std::string& pipe : pipes)
            if (const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                close(fd);
    EXPECT_TRUE(atOnce) << "a load waited for a writer on a pipe";
    // The sample at index 0 is a pipe, so its load reports false.
    EXPECT_FALSE(loads.get());
    for (const std::string& pipe : pipes)
    {
        EXPECT_TRUE(log.Saw("Sound output says: " + pipe + " is not a regular file")) << pipe;
    }
    // The piped tune gets no tracks, while the untouched second tune loads as usual.
    EXPECT_EQ(keeper.GetTrackCount(tunes[0].GetAttribute("alias", "")), 0);
    EXPECT_GT(keeper.GetTrackCount(tunes[1].GetAttribute("alias", "")), 0);
    EXPECT_TRUE(keeper.LoadSample(samples[1].GetAttribute("alias", "")));
}
