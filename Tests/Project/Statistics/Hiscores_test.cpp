/*
 * Tests the hiscores store: level results entered as a player wins levels, the champions table,
 * saving to a scrambled file and loading it back, and how a broken, unwritable or interrupted file
 * is handled. The fixture points the game configuration and current-user globals at its own
 * objects and gives the store a file path in a temporary folder. Each test drives CHiscores
 * through AddLevelResult or AddChampion, then Save and Load, and compares tables or file bytes.
 * AddLevelResult takes no episode or level, so the current user's slot must be set before each
 * call.
 */
#include "Project/Statistics/Hiscores.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Engine/engine_filesys.h"
#include "Platform/plat_system.h"
#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Profiles.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"
#include "Support/text_files.h"
#include "Support/titles_folder.h"

namespace
{

using Table = std::vector<HiscoreResult>;

// Sorted so that counts and prefix checks do not depend on the order the directory lists its
// entries.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A player folder with its hiscores and a player who wins levels of episode 0.
class HiscoresTest : public ::testing::Test
{
protected:
    // Loads a profile of the name into the user under "current_game" and points its slot at
    // episode 0 and the level. The store is then told only the stats.
    void Win(const std::string& name, int level, int score, int time)
    {
        _user.LoadFromProfile(CProfile(name), "current_game");
        _user.GetSlot().episode = 0;
        _user.GetSlot().level = level;
        CLevelStats stats;
        stats.score = score;
        stats.time = time;
        _hiscores.AddLevelResult(stats);
    }

    // The results of one level of episode 0 in the table of the given kind.
    Table Level(EHiscoreKind kind, int level) { return _hiscores.GetTable(kind, 0, level)._results; }

    // Loading a player needs his titles and the game configuration.
    TitlesFolder _titles;
    CGameCfg _cfg;
    // Members are built in declaration order: the guard points g_GameCfg at _cfg after _cfg exists
    // and restores it before _cfg is destroyed.
    ScopedGlobal<CGameCfg> _cfgGuard{g_GameCfg, &_cfg};
    TempDir _dir;
    // _path is built from _dir and _hiscores from _path, so these three must keep their order.
    std::string _path = _dir.File("Hiscores.xml");
    CHiscores _hiscores{_path};
    CUser _user;
    // Declared after _user for the same reason as the configuration guard.
    ScopedGlobal<CUser> _userGuard{g_User, &_user};
};

// One won level: the player's name, score and time.
struct Won
{
    const char* name;
    int score;
    int time;
};

// A run of wins on one level and the score and time tables expected after it.
struct EnteringCase
{
    const char* what;
    std::vector<Won> wins;
    Table scores;
    Table times;
};

TEST_F(HiscoresTest, LevelResultsEnterByTheirRank)
{
    // Case 1 keeps three entries: D's 700 only ties C's 700, so it stays out. D's time of 4 is
    // slower than C's 3, so the time table is unchanged too. In case 2, D's 701 beats C's 700 in
    // scores, but the time table still keeps C.
    const std::vector<EnteringCase> cases = {
        {"a tie with the last kept entry drops out",
         {{"A", 900, 1}, {"B", 800, 2}, {"C", 700, 3}, {"D", 700, 4}},
         {{"A", 900}, {"B", 800}, {"C", 700}},
         {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"one point more pushes the last entry out",
         {{"A", 900, 1}, {"B", 800, 2}, {"C", 700, 3}, {"D", 701, 4}},
         {{"A", 900}, {"B", 800}, {"D", 701}},
         {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"a player's better score replaces his entry and moves it up",
         {{"A", 500, 9000}, {"B", 600, 9000}, {"A", 700, 9000}},
         {{"A", 700}, {"B", 600}},
         {{"A", 9000}, {"B", 9000}}},
        {"a worse or equal result of the same player changes nothing, not even the order",
         {{"A", 600, 5000}, {"B", 600, 5000}, {"B", 500, 6000}, {"B", 600, 5000}},
         {{"A", 600}, {"B", 600}},
         {{"A", 5000}, {"B", 5000}}},
        {"the lowest time ranks first",
         {{"A", 100, 45000}, {"B", 100, 40000}},
         {{"A", 100}, {"B", 100}},
         {{"B", 40000}, {"A", 45000}}},
        {"a higher score with a longer time updates the score alone",
         {{"A", 100, 40000}, {"A", 300, 50000}},
         {{"A", 300}},
         {{"A", 40000}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        // Each case uses its own level, the case index, so the cases' tables never mix.
        int level = static_cast<int>(i);
        for (const Won& won : cases[i].wins)
            Win(won.name, level, won.score, won.time);
        EXPECT_EQ(Level(hkScore, level), cases[i].scores);
        EXPECT_EQ(Level(hkTime, level), cases[i].times);
    }
}

TEST_F(HiscoresTest, ChampionsHoldFivePlayersOnceWithTheirBest)
{
    HiscoreResult best;
    // An empty champions table has no best.
    EXPECT_FALSE(_hiscores.GetBestChampion(hkScore, best));
    for (const HiscoreResult& result :
         Table{{"A", 100}, {"B", 200}, {"C", 300}, {"D", 400}, {"E", 500}, {"F", 600}, {"B", 700}, {"C", 50}})
        _hiscores.AddChampion(hkScore, result);
    // Five entries, one per player. B's 700 replaces his 200 and moves him up. C's 50 is below his
    // 300 and changes nothing. F's 600 pushes A's 100 out.
    EXPECT_EQ(_hiscores.GetChampions()._results,
              (Table{{"B", 700}, {"F", 600}, {"E", 500}, {"D", 400}, {"C", 300}}));
    ASSERT_TRUE(_hiscores.GetBestChampion(hkScore, best));
    EXPECT_EQ(best, (HiscoreResult{"B", 700}));
}

TEST_F(HiscoresTest, UnsupportedKindsThrowTheirText)
{
    // Kind 2 lies past score and time, and the champion table accepts the score kind only.
    EXPECT_THROW_TEXT(_hiscores.GetTable(static_cast<EHiscoreKind>(2), 0, 0), std::runtime_error,
                      "\"Ask for hiscore table type which not supported.\"");
    EXPECT_THROW_TEXT(_hiscores.GetChampionTable(hkTime), std::runtime_error,
                      "\"Ask for champion table type which not supported.\"");
}

TEST_F(HiscoresTest, SavedFileLoadsBackEqualAndSavesTheSameBytes)
{
    // Names as players type them: markup characters and bytes of the game's code page.
    Win("Ann <&\"", 2, 900, 41000);
    Win("B\xE9la", 2, 800, 39000);
    Win("Ann <&\"", 0, 10, 1000);
    _user.GetSlot().episode = 3;
    _user.GetSlot().level = 1;
    // An entry for another episode with default stats, so more than one episode is saved.
    _hiscores.AddLevelResult(CLevelStats{});
    _hiscores.AddChampion(hkScore, {"B\xE9la", 12345});
    ASSERT_TRUE(_hiscores.Save());
    const std::string first = ReadFileText(_path);
    // Scramble applied to the scrambled bytes gives the plain text back. The last byte is dropped
    // so the plain form ends as a hand-written file would.
    EXPECT_NE(first.front(), '<') << "the file is scrambled";

    std::string plain = first;
    CFileSystem::Scramble(plain.data(), plain.size());
    plain.pop_back();
    const std::vector<std::pair<const char*, std::string>> forms = {{"scrambled", first},
                                                                    {"plain, as a player writes it", plain}};
    // Both forms must load to equal tables and save back to the first bytes, so the written form
    // does not depend on how the file was read.
    for (const auto& [what, bytes] : forms)
    {
        SCOPED_TRACE(what);
        WriteFileText(_path, bytes);
        CHiscores loaded(_path);
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.GetEpisodes(), _hiscores.GetEpisodes());
        EXPECT_EQ(loaded.GetChampions(), _hiscores.GetChampions());
        // A worse result changes no table, yet the won level is saved: the same bytes come out.
        _user.GetSlot().episode = 0;
        _user.GetSlot().level = 2;
        CLevelStats worse;
        // Score 0 and a time of 99999 are worse than both entries for episode 0 level 2.
        worse.time = 99999;
        loaded.AddLevelResult(worse);
        ASSERT_TRUE(loaded.Save());
        EXPECT_EQ(ReadFileText(_path), first);
    }
}

TEST_F(HiscoresTest, NothingChangedWritesNothing)
{
    // With no file, Load fails, yet Save succeeds without creating one.
    EXPECT_FALSE(_hiscores.Load());
    EXPECT_TRUE(_hiscores.Save());
    EXPECT_FALSE(std::filesystem::exists(_path)) << "a run without results leaves no file";

    const std::string text = Scrambled("<Hiscores><Champions><Score><Result name='A' score='5'/>"
                                       "</Score></Champions></Hiscores>");
    WriteFileText(_path, text);
    ASSERT_TRUE(_hiscores.Load());
    _hiscores.AddChampion(hkScore, {"A", 4}); // worse than the entry
    HiscoreResult best;
    // Episode 7 level 7 has no table, so there is no best.
    EXPECT_FALSE(_hiscores.GetBest(hkScore, 7, 7, best)) << "looking up a level is no change";
    // The file is removed so the next check shows Save wrote nothing after a worse champion and a
    // lookup.
    std::filesystem::remove(_path);
    EXPECT_TRUE(_hiscores.Save());
    EXPECT_FALSE(std::filesystem::exists(_path));
}

TEST_F(HiscoresTest, HandEditedTablesLoadAsWrittenUntilTheNextEntry)
{
    // Episode 0 and its level 2 appear twice, and the later ones replace the earlier. An episode
    // or level without a number is dropped. A result without a name loads with an empty name.
    WriteFileText(_path,
                  "<Hiscores>"
                  "<Episode number='0'><Level number='1'><Score><Result name='X' score='1'/></Score>"
                  "</Level></Episode>"
                  "<Episode number='0'><Level number='2'><Score><Result name='Old' score='1'/></Score>"
                  "</Level><Level number='2'><Score>"
                  "<Result name='A' score='10'/><Result name='B' score='30'/><Result name='C' score='20'/>"
                  "<Result name='D' score='40'/><Result score='5'/></Score></Level>"
                  "<Level><Score><Result name='Lost' score='9'/></Score></Level></Episode>"
                  "<Episode><Level number='3'/></Episode>"
                  "</Hiscores>");
    ASSERT_TRUE(_hiscores.Load());
    ASSERT_EQ(_hiscores.GetEpisodes().size(), 1u);
    const HiscoreEpisode& episode = _hiscores.GetEpisodes().at(0);
    ASSERT_EQ(episode.levels.size(), 1u) << "the later episode and level of a number replace the earlier";
    // Loaded as written, unsorted and with five entries. GetBest then returns the first entry
    // rather than the highest.
    EXPECT_EQ(Level(hkScore, 2), (Table{{"A", 10}, {"B", 30}, {"C", 20}, {"D", 40}, {"", 5}}));
    EXPECT_TRUE(Level(hkTime, 2).empty());
    HiscoreResult best;
    ASSERT_TRUE(_hiscores.GetBest(hkScore, 0, 2, best));
    EXPECT_EQ(best, (HiscoreResult{"A", 10}));

    Win("E", 2, 25, 100);
    // A new entry sorts the table and trims it to three: C's 20, A's 10 and the nameless 5 drop
    // out.
    EXPECT_EQ(Level(hkScore, 2), (Table{{"D", 40}, {"B", 30}, {"E", 25}}));
}

TEST_F(HiscoresTest, WorkingFolderFileIsReadButNeverWritten)
{
    TempDir work;
    ScopedWorkingDir inWork(work.Path());
    ASSERT_TRUE(inWork.Ok());
    const std::string text = Scrambled("<Hiscores><Champions><Score><Result name='A' score='5'/>"
                                       "</Score></Champions></Hiscores>");
    WriteFileText(work.File("Hiscores.xml"), text);

    // The player's path holds no file, so the working folder's file is the one loaded.
    ASSERT_TRUE(_hiscores.Load());
    EXPECT_EQ(_hiscores.GetChampions()._results, (Table{{"A", 5}}));
    _hiscores.AddChampion(hkScore, {"B", 6});
    ASSERT_TRUE(_hiscores.Save());
    // The save goes to the player's path and leaves the working folder's file byte for byte as it
    // was.
    EXPECT_EQ(ReadFileText(work.File("Hiscores.xml")), text);
    CHiscores player(_path);
    ASSERT_TRUE(player.Load());
    EXPECT_EQ(player.GetChampions()._results, (Table{{"B", 6}, {"A", 5}}));
}

TEST_F(HiscoresTest, BrokenFileIsMovedAsideAndNeverReplaced)
{
    // An empty file, unscrambled text cut short, scrambled text cut short, and a wrong root
    // element.
    const std::vector<std::string> broken = {"", "<Hiscores><Episode>", Scrambled("<Hiscores>"),
                                             Scrambled("<Scores><Champions/></Scores>")};
    for (std::size_t i = 0; i < broken.size(); ++i)
    {
        SCOPED_TRACE(i);
        WriteFileText(_path, broken[i]);
        LogWatch log;
        EXPECT_FALSE(_hiscores.Load());
        EXPECT_TRUE(_hiscores.GetEpisodes().empty());
        // The single warning names the file and its ".bad-" name.
        ASSERT_EQ(log.Problems().size(), 1u) << "one warning and no parser errors";
        EXPECT_TRUE(log.Saw("Warning: ")) << log.Problems()[0];
        EXPECT_FALSE(std::filesystem::exists(_path));
        std::vector<std::string> files = FilesIn(_dir.Path());
        // Each broken file stays aside under a name of its own, so one more file appears each
        // round.
        ASSERT_EQ(files.size(), i + 1) << "every broken file is kept";
        EXPECT_TRUE(log.Saw(_path));
        EXPECT_TRUE(log.Saw(".bad-"));
    }
    std::vector<std::string> aside = FilesIn(_dir.Path());
    for (const std::string& name : aside)
        EXPECT_EQ(name.rfind("Hiscores.xml.bad-", 0), 0u) << name;

    // After the broken files, a fresh save writes a new file beside them that loads.
    Win("A", 0, 1, 1);
    ASSERT_TRUE(_hiscores.Save());
    EXPECT_EQ(FilesIn(_dir.Path()).size(), aside.size() + 1);
    CHiscores reread(_path);
    EXPECT_TRUE(reread.Load());
}

TEST_F(HiscoresTest, BrokenFileThatCannotBeMovedIsNotOverwritten)
{
    // A name at the file system's limit leaves no room for the mark of a moved file, so the move fails.
    const std::string path = _dir.File(std::string(250, 'h'));
    WriteFileText(path, "<Hiscores>");
    CHiscores hiscores(path);
    LogWatch log;
    EXPECT_FALSE(hiscores.Load());
    EXPECT_TRUE(log.Saw("Error: hiscores file"));
    hiscores.AddChampion(hkScore, {"A", 1});
    // Save refuses, so the only copy of the broken file keeps its bytes.
    EXPECT_FALSE(hiscores.Save());
    EXPECT_EQ(ReadFileText(path), "<Hiscores>");
}

TEST_F(HiscoresTest, FailedWriteIsLoggedAndKeepsTheChanges)
{
    // The parent folder does not exist, so the write must fail.
    CHiscores unwritable(_dir.File("missing/Hiscores.xml"));
    unwritable.AddChampion(hkScore, {"A", 1});
    LogWatch log;
    EXPECT_FALSE(unwritable.Save());
    EXPECT_TRUE(log.Saw("could not be written"));
    // The changes stay unsaved, so a later Save still has them to write.
    EXPECT_FALSE(unwritable.IsSaved());
}

// Matches the hook's signature and stops the child at the hook, so the parent can kill it at that
// moment.
void StopHere(const std::string&)
{
    raise(SIGSTOP);
}

// A game killed while it saves the hiscores leaves the old file or the new one, never a mix: the child
// process is stopped just before the rename or just after the save and killed there.
TEST_F(HiscoresTest, AWriterKilledDuringTheSaveLeavesAWholeFile)
{
    struct Case
    {
        const char* what;
        // Whether a first save has already written a file.
        bool old_file;
        // Whether the child stops in the hook before the rename, or after Save returns.
        bool before_rename;
    };
    const std::vector<Case> cases = {
        {"killed before the rename: the old file", true, true},
        {"killed after the save: the new file", true, false},
        {"killed before the rename of a first save: no file", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(_path);
        CHiscores before(_path);
        // The child inherits this object with "Old" in it through fork.
        before.AddChampion(hkScore, {"Old", 100});
        if (c.old_file)
        {
            ASSERT_TRUE(before.Save());
        }
        const std::string old_bytes = c.old_file ? ReadFileText(_path) : std::string();

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
        {
            if (c.before_rename)
                plat::g_BeforeAtomicRename = StopHere;
            before.AddChampion(hkScore, {"New", 200});
            before.Save();
            raise(SIGSTOP);
            // _exit skips the test framework's exit handlers in the child. The child is normally
            // killed before it gets here.
            _exit(0);
        }
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops, so the kill lands exactly at the
        // stop point.
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must have died of the kill, not exited on its own.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        CHiscores after(_path);
        // Stopped before the rename of a first save: no file was ever placed.
        if (!c.old_file && c.before_rename)
        {
            EXPECT_FALSE(std::filesystem::exists(_path));
            EXPECT_FALSE(after.Load());
        }
        else if (c.before_rename)
        {
            EXPECT_EQ(ReadFileText(_path), old_bytes);
            ASSERT_TRUE(after.Load());
            EXPECT_EQ(after.GetChampions()._results, (Table{{"Old", 100}}));
        }
        else
        {
            ASSERT_TRUE(after.Load());
            // The rename went through, so the new file holds both champions.
            EXPECT_EQ(after.GetChampions()._results, (Table{{"New", 200}, {"Old", 100}}));
        }
        // The next save goes over whatever temporary the killed one left.
        after.AddChampion(hkScore, {"Next", 300});
        // Save must succeed even if the killed child left a temporary file behind.
        ASSERT_TRUE(after.Save());
        CHiscores next(_path);
        ASSERT_TRUE(next.Load());
        EXPECT_EQ(next.GetChampions(), after.GetChampions());
    }
}

} // namespace
