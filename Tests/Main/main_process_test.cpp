#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <linux/capability.h>

#include "Project/Config/Settings.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"
#include "Support/test_display.h"
#include "pak/pak_writer.h"

namespace
{

// The real game started as a process of its own in its ready folder, on the dummy drivers, with a user
// folder of the test's; its standard input and output are pipes to the test. Without a hook it is the shipped
// game; with one, the tests' build of it, which reads the hook from "KELMIRANE_TEST_HOOK". `inChild` runs in
// the new process just before the game is started there, to change what the game will meet. `program` and
// `folder` start another copy of the shipped game from another working folder.
class GameProcess
{
public:
    GameProcess(const std::string& dataHome, const std::string& hook,
                const std::function<void()>& inChild = std::function<void()>(),
                const std::string& program = KEL_GAME_DIR "/kelmirane",
                const std::string& folder = KEL_GAME_DIR)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        _pid = fork();
        if (_pid == 0)
        {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!hook.empty())
                setenv("KELMIRANE_TEST_HOOK", hook.c_str(), 1);
            if (inChild)
                inChild();
            const std::string& started = hook.empty() ? program : std::string(KEL_HOOKED_GAME);
            if (chdir(folder.c_str()) == 0)
                execl(started.c_str(), "kelmirane", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        _in = in[1];
        _out = out[0];
    }
    ~GameProcess()
    {
        CloseInput();
        if (_out >= 0)
            close(_out);
        if (_pid > 0 && !_reaped)
        {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t Pid() const { return _pid; }
    bool IsRunning() const { return _pid > 0 && !_reaped && waitpid(_pid, nullptr, WNOHANG) == 0; }
    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(write(_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void CloseInput()
    {
        if (_in >= 0)
            close(_in);
        _in = -1;
    }
    // The rest of the next line that starts with the word; empty when the line is the word alone, and also
    // when the game ends first or is silent for a minute (IsRunning tells those apart).
    std::string ReadLine(const std::string& word)
    {
        for (;;)
        {
            const std::size_t end = _buffer.find('\n');
            if (end != std::string::npos)
            {
                const std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                if (line == word)
                    return "";
                if (line.rfind(word + " ", 0) == 0)
                    return line.substr(word.size() + 1);
                continue;
            }
            pollfd p{_out, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0)
                return "";
            char chunk[256];
            const ssize_t n = read(_out, chunk, sizeof(chunk));
            if (n <= 0)
                return "";
            _buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Everything the game wrote to its output so far, once what arrives within the time is read too.
    const std::string& Output(int waitMs)
    {
        pollfd p{_out, POLLIN, 0};
        char chunk[4096];
        for (ssize_t n; poll(&p, 1, waitMs) > 0 && (n = read(_out, chunk, sizeof(chunk))) > 0; waitMs = 0)
            _output.append(chunk, static_cast<std::size_t>(n));
        return _output;
    }
    // Whether the game has ended, without waiting; its exit code (as Wait gives it) when it has.
    bool Ended(int& code)
    {
        int status = 0;
        if (_reaped || waitpid(_pid, &status, WNOHANG) != _pid)
            return false;
        _reaped = true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    // The exit code as Wait gives it, or -1 (the game killed) when it has not ended within the time.
    int WaitAtMost(std::chrono::steady_clock::duration limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int code = -1;
        while (!Ended(code))
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(_pid, SIGKILL);
                Wait();
                return -1;
            }
            Output(20);
        }
        return code;
    }
    // The exit code, or 128 + the signal that ended it.
    int Wait()
    {
        int status = 0;
        while (waitpid(_pid, &status, 0) < 0 && errno == EINTR)
            continue;
        _reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    bool _reaped = false;
    std::string _buffer;
    std::string _output;
};

// Whether the game's process was started; a row of a table whose game did not start is reported and goes no
// further, while the other rows still run.
bool Started(const GameProcess& game)
{
    if (game.Pid() > 0)
        return true;
    ADD_FAILURE() << "the game's process could not be started";
    return false;
}

std::string UserFolder(const TempDir& home)
{
    return home.Path() + "/Vornel/Kelmirane/";
}

// What the player's three files hold after a kill, read through the game's loaders: the saver's round in
// each (0 before its first save).
struct SavedRounds
{
    int profiles = 0;
    int hiscores = 0;
    int settings = 0;
};

SavedRounds LoadRounds(const std::string& folder)
{
    SavedRounds rounds;
    CProfiles profiles(folder + "Profiles.xml");
    profiles.Load();
    if (profiles.HasProfile("Saver"))
        rounds.profiles = profiles.GetProfile("Saver").GetData().w_param_3;
    CHiscores hiscores(folder + "Hiscores.xml");
    hiscores.Load();
    HiscoreResult best;
    if (hiscores.GetBestChampion(hkScore, best))
        rounds.hiscores = best.value;
    CSettings settings(folder + "Config.xml");
    settings.Load();
    // The loader brings gamma into its range, so the round is read as the file holds it.
    if (settings.IsLoaded())
        rounds.settings =
            CXMLFile(settings.GetPath()).SelectNode("/Config/Options").GetAttributeInt("gamma", 0);
    return rounds;
}

// Names in the folder a loader would have made of a file it could not read.
std::vector<std::string> MovedAside(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".bad-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

bool AnyTemporary(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            return true;
    return false;
}

} // namespace

// A saver killed at any instant of its rounds leaves each file whole: the round before or the round after,
// never a torn or missing file, and never older than what an earlier kill left.
TEST(SceneProcess, SaversKilledAtRandomLeaveEachFileWholeAndCurrent)
{
    TempDir home;
    GameProcess game(home.Path(), "save-loop");
    ASSERT_GT(game.Pid(), 0);
    const std::string folder = UserFolder(home);
    std::mt19937 random(2025);
    std::uniform_int_distribution<int> delay(0, 30000);
    // The bytes each file held at each round seen, so a round read again must be the same whole file.
    std::map<std::string, std::map<int, std::string>> seen;
    SavedRounds last;
    int killedMidWrite = 0;
    const int kills = 200;
    for (int kill = 0; kill < kills; ++kill)
    {
        SCOPED_TRACE("kill " + std::to_string(kill));
        game.Send("save");
        // The instant counts from the saver's first write, so a slow start does not eat it.
        const std::string saver = game.ReadLine("saving");
        ASSERT_FALSE(saver.empty()) << "the save service did not start a saver";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(std::atoi(saver.c_str()), SIGKILL), 0);
        const int status = std::atoi(game.ReadLine("ended").c_str());
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver stopped by itself with status " << status;
        killedMidWrite += AnyTemporary(folder) ? 1 : 0;

        const SavedRounds now = LoadRounds(folder);
        ASSERT_EQ(MovedAside(folder), std::vector<std::string>{});
        // Each round saves the profiles, then the hiscores, then the settings.
        const bool inStep = (now.hiscores == now.profiles || now.hiscores == now.profiles - 1) &&
                            (now.settings == now.hiscores || now.settings == now.hiscores - 1) &&
                            now.settings >= now.profiles - 1;
        ASSERT_TRUE(inStep) << "profiles " << now.profiles << ", hiscores " << now.hiscores << ", settings "
                            << now.settings;
        ASSERT_GE(now.profiles, last.profiles);
        ASSERT_GE(now.hiscores, last.hiscores);
        ASSERT_GE(now.settings, last.settings);
        last = now;
        const std::pair<const char*, int> files[] = {
            {"Profiles.xml", now.profiles}, {"Hiscores.xml", now.hiscores}, {"Config.xml", now.settings}};
        for (const auto& [name, round] : files)
        {
            if (!std::filesystem::exists(folder + name))
                continue;
            const std::string bytes = ReadFileText(folder + name);
            const auto [at, added] = seen[name].emplace(round, bytes);
            ASSERT_EQ(at->second, bytes) << name << " at round " << round << " changed bytes";
        }
    }
    game.CloseInput();
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_GT(last.profiles, 0);
    RecordProperty("kills_between_write_and_rename", killedMidWrite);
    std::printf("%d kills, %d rounds saved, %d kills left a temporary file\n", kills, last.profiles,
                killedMidWrite);
}

namespace
{

// Runs the check in a forked copy of the test, whose limits it may change; returns what the check
// returned there (empty when it passed), or why the copy did not end normally.
std::string RunInChild(const std::function<std::string()>& check)
{
    int report[2];
    if (pipe(report) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(report[0]);
        std::string failure;
        try
        {
            failure = check();
        }
        catch (const std::exception& e)
        {
            failure = std::string("threw: ") + e.what();
        }
        const ssize_t written = write(report[1], failure.data(), failure.size());
        _exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 1);
    }
    close(report[1]);
    std::string failure;
    char chunk[256];
    for (ssize_t n; (n = read(report[0], chunk, sizeof(chunk))) > 0;)
        failure.append(chunk, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the checking copy ended with status " + std::to_string(status) + ": " + failure;
    return failure;
}

// The log starts afresh for the scope, so its rows still fit under a tight file-size limit; the rows written
// meanwhile are added to the earlier log when the scope ends.
class FreshLog
{
public:
    FreshLog() : _path(GetLog().GetPath()) { std::rename(_path.c_str(), (_path + ".earlier").c_str()); }
    ~FreshLog()
    {
        const std::string rows = std::filesystem::exists(_path) ? ReadFileText(_path) : "";
        std::rename((_path + ".earlier").c_str(), _path.c_str());
        GetLog().WriteRaw(rows.c_str());
    }
    FreshLog(const FreshLog&) = delete;
    FreshLog& operator=(const FreshLog&) = delete;

private:
    std::string _path;
};

// A disk that takes no more bytes: every file write past the first 4 KB fails as a full disk does.
class FullDisk
{
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &_before);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = _before;
        full.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() { Free(); }
    void Free() { setrlimit(RLIMIT_FSIZE, &_before); }

private:
    rlimit _before{};
};

} // namespace

// Each of the player's files, saved onto a full disk: the save fails with its error row, the old file stays
// byte for byte, the temporary is gone, the game goes on, and the first save once there is room succeeds.
TEST(SceneProcess, ASaveOntoAFullDiskFailsAndKeepsTheOldFile)
{
    struct Case
    {
        const char* file;
        const char* errorRow;
        // Changes what is kept and saves it: whether the save reported success.
        std::function<bool(const std::string& path, int value)> save;
        // What the file holds when loaded.
        std::function<int(const std::string& path)> load;
    };
    // Every file is over 5 KB, so it cannot be written whole on the full disk, while the log's few rows can.
    const Case cases[] = {
        {"Profiles.xml", "Error: failed to write",
         [](const std::string& path, int value)
         {
             CProfiles profiles(path);
             profiles.Load();
             for (int player = 0; player < 40; ++player)
                 profiles.AddProfile("Player " + std::to_string(player));
             profiles.AddProfile("Ann");
             profiles.GetProfile("Ann").GetData().w_param_2 = value;
             return profiles.Save();
         },
         [](const std::string& path)
         {
             CProfiles profiles(path);
             profiles.Load();
             return profiles.GetProfile("Ann").GetData().w_param_2;
         }},
        {"Hiscores.xml", "could not be written; this run's results are lost.",
         [](const std::string& path, int value)
         {
             CHiscores hiscores(path);
             hiscores.Load();
             for (int level = 0; level < 80; ++level)
             {
                 HiscoreTable& table = hiscores.GetTable(hkScore, 0, level);
                 if (table._results.empty())
                     table._results.push_back(HiscoreResult{"Ann", 1000 + level});
             }
             hiscores.AddChampion(hkScore, HiscoreResult{"Ann", value});
             return hiscores.Save();
         },
         [](const std::string& path)
         {
             CHiscores hiscores(path);
             hiscores.Load();
             HiscoreResult best;
             return hiscores.GetBestChampion(hkScore, best) ? best.value : -1;
         }},
        {"Config.xml", "Error: \"Unable to save game settings!\"",
         [](const std::string& path, int value)
         {
             CSettings settings(path);
             settings.Load();
             // Gamma goes up to 10: the hundreds of the value.
             settings.gamma = value / 100;
             return settings.SaveOptions();
         },
         [](const std::string& path)
         {
             CSettings settings(path);
             settings.Load();
             return settings.gamma * 100;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        TempDir folder;
        const std::string path = folder.File(c.file);
        // The player's notes in the settings file, which every rewrite keeps, make it as large as the others.
        WriteFileText(folder.File("Config.xml"), "<?xml version=\"1.0\"?><Config><Options/><Notes text=\"" +
                                                     std::string(6000, 'n') + "\"/></Config>");
        const bool saved = c.save(path, 100);
        EXPECT_TRUE(saved);
        EXPECT_GT(ReadFileText(path).size(), 5000u) << "the file must be larger than the full disk takes";
        if (!saved || ReadFileText(path).size() <= 5000u)
            continue;
        const std::string before = ReadFileText(path);
        const std::string failure = RunInChild(
            [&]() -> std::string
            {
                FreshLog fresh;
                LogWatch log;
                FullDisk disk;
                if (c.save(path, 200))
                    return "the save onto a full disk reported success";
                if (!log.Saw(c.errorRow))
                    return "no error row";
                if (ReadFileText(path) != before)
                    return "the old file changed";
                if (std::filesystem::exists(path + ".tmp"))
                    return "the temporary was left behind";
                disk.Free();
                if (!c.save(path, 300))
                    return "the save once there is room failed";
                if (c.load(path) != 300)
                    return "the save once there is room did not store the new value";
                return "";
            });
        EXPECT_EQ(failure, "");
    }
}

// A fault in any stage of the game ends it with that stage's number after the crash rows, and leaves the
// player's files as they were. Faults in stages 5 to 7 are reached through the save service, which ends
// its stage 4 when its input closes.
TEST(SceneProcess, AFaultInEachStageIsLoggedAndEndsWithTheStage)
{
    for (int stage = 1; stage <= 7; ++stage)
    {
        SCOPED_TRACE("stage " + std::to_string(stage));
        TempDir home;
        const std::string folder = UserFolder(home);
        std::filesystem::create_directories(folder);
        // The player's files as a previous run left them.
        bool written = false;
        {
            CProfiles profiles(folder + "Profiles.xml");
            profiles.AddProfile("Ann");
            profiles.SetActive("Ann");
            CHiscores hiscores(folder + "Hiscores.xml");
            hiscores.AddChampion(hkScore, HiscoreResult{"Ann", 1234});
            written = profiles.Save() && hiscores.Save();
        }
        EXPECT_TRUE(written) << "the player's files were not written";
        if (!written)
            continue;
        const std::string profiles = ReadFileText(folder + "Profiles.xml");
        const std::string hiscores = ReadFileText(folder + "Hiscores.xml");

        std::string hook = stage >= 4 ? "save-loop" : "";
        if (stage != 4)
            hook += ",fault-stage=" + std::to_string(stage);
        GameProcess game(home.Path(), hook, [] { dup2(1, 2); }); // the test reads standard error too
        if (!Started(game))
            continue;
        if (stage == 4)
        {
            // Once the service runs, the fault comes from outside.
            const bool ready = game.ReadLine("ready").empty() && game.IsRunning();
            EXPECT_TRUE(ready) << "the save service did not come up";
            if (!ready)
                continue;
            kill(game.Pid(), SIGSEGV);
        }
        game.CloseInput();
        EXPECT_EQ(game.Wait(), stage);

        const std::string log = ReadFileText(folder + "log.html");
        EXPECT_NE(log.find("Crush with exception raised: Access violation"), std::string::npos);
        EXPECT_NE(log.find("WinMain, SIGSEGV)"), std::string::npos);
        EXPECT_NE(log.find("Application crushed on stage " + std::to_string(stage) + "."), std::string::npos);
        EXPECT_EQ(ReadFileText(folder + "Profiles.xml"), profiles);
        EXPECT_EQ(ReadFileText(folder + "Hiscores.xml"), hiscores);
        // Without a display the player's message is on standard error: what stopped it, where the log is.
        EXPECT_NE(
            game.Output(0).find("Kelmirane stopped: A fault in the program stopped the game. The details "
                                "are in the log: " +
                                folder + "log.html\n"),
            std::string::npos)
            << game.Output(0);
    }
}

// An abort (a library's failed check, an exception no handler takes) is a fault as the others are: the crash
// rows in the log, the player's message and the stage's exit code. The runtime's own line on what it ended
// for comes first.
TEST(SceneProcess, AnAbortInAStageIsToldAsAFaultIs)
{
    struct Case
    {
        const char* what;
        const char* hook;
        int stage;
        // What the runtime itself says before it aborts, if anything.
        const char* runtimeLine;
    };
    const Case cases[] = {
        {"a failed check", "abort-stage=2", 2, ""},
        {"an exception no handler takes", "uncaught-stage=3", 3, "what():  XML parse error!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir home;
        const std::string folder = UserFolder(home);
        GameProcess game(home.Path(), c.hook, [] { dup2(1, 2); }); // the test reads standard error too
        if (!Started(game))
            continue;
        game.CloseInput();
        EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(1)), c.stage);
        const std::string log = ReadFileText(folder + "log.html");
        EXPECT_NE(
            log.find("Crush with exception raised: Win32 exception (code 40000015) at 0 (WinMain, SIGABRT)"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find("Application crushed on stage " + std::to_string(c.stage) + "."),
                  std::string::npos);
        const std::string told = game.Output(0);
        const std::size_t message = told.find(
            "Kelmirane stopped: A fault in the program stopped the game. The details are in the log: " +
            folder + "log.html\n");
        EXPECT_NE(message, std::string::npos) << told;
        if (*c.runtimeLine != '\0')
        {
            EXPECT_LT(told.find(c.runtimeLine), message) << told;
        }
    }
}

// A start that stops tells the player what failed and where the log is: on standard error here, where there
// is no display (and in a message box of the desktop where there is one).
TEST(SceneProcess, AStartThatStopsTellsThePlayerWhatFailedAndWhereTheLogIs)
{
    namespace fs = std::filesystem;
    // The program in a folder of its own beside a package that is no package, and no other data.
    TempDir damaged;
    fs::copy_file(KEL_GAME_DIR "/kelmirane", damaged.File("kelmirane"));
    WriteFileText(damaged.File("Data.pak"), "not a package");
    struct Case
    {
        const char* what;
        const char* hook;
        std::function<void()> inChild;
        std::string program;
        std::string folder;
        int stage;
        const char* told;
        // A failure the program met, logged as a crash; else a stop the game knows, logged as one.
        bool crash;
    };
    const Case cases[] = {
        {"damaged game data", "", nullptr, damaged.File("kelmirane"), damaged.Path(), 1,
         "The game's data is damaged or missing.", true},
        {"too little memory", "memory-stage=3", nullptr, KEL_GAME_DIR "/kelmirane", KEL_GAME_DIR, 3,
         "There is not enough memory to run the game.", true},
        {"no display", "",
         []
         {
             setenv("SDL_VIDEODRIVER", "x11", 1);
             unsetenv("DISPLAY");
         },
         KEL_GAME_DIR "/kelmirane", KEL_GAME_DIR, 2, "The game cannot open its window: no display was found.",
         false},
        // SDL would fall back on a driver that draws nowhere, and the game would run unseen.
        {"no display and no driver asked for", "",
         []
         {
             unsetenv("SDL_VIDEODRIVER");
             unsetenv("DISPLAY");
             unsetenv("WAYLAND_DISPLAY");
         },
         KEL_GAME_DIR "/kelmirane", KEL_GAME_DIR, 2, "The game cannot open its window: no display was found.",
         false},
        // A desktop that never shows the window (a window manager starting with the game) stops the start
        // once the wait for it is over, rather than holding it for ever.
        {"a window never shown", "unshown-window=200", nullptr, KEL_GAME_DIR "/kelmirane", KEL_GAME_DIR, 2,
         "The game cannot open its window: the desktop did not show the window.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir home;
        const std::string folder = UserFolder(home);
        GameProcess game(
            home.Path(), c.hook,
            [&]
            {
                dup2(1, 2);
                if (c.inChild)
                    c.inChild();
            },
            c.program, c.folder);
        if (!Started(game))
            continue;
        game.CloseInput();
        EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(1)), c.stage);
        const std::string told = game.Output(1000);
        EXPECT_NE(told.find(std::string("Kelmirane stopped: ") + c.told +
                            "\nThe details are in the log: " + folder + "log.html\n"),
                  std::string::npos)
            << told;
        const std::string log = ReadFileText(folder + "log.html");
        const std::string stage = std::to_string(c.stage);
        EXPECT_NE(log.find(c.crash ? "Application crushed on stage " + stage + "."
                                   : "Application stopped on stage " + stage + ": " + c.told),
                  std::string::npos)
            << log;
        if (!c.crash)
        {
            EXPECT_EQ(log.find("rush"), std::string::npos) << "a stop logged as a crash:\n" << log;
        }
    }
}

namespace
{

// Whether the process runs (a zombie left for its parent to reap runs no more).
bool Runs(pid_t pid)
{
    const std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z' &&
           stat[name + 2] != 'X';
}

// A game folder like the build's whose package holds the given text in the file's place.
void DamagedGameFolder(const std::string& folder, const std::string& file, const std::string& text)
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(KEL_GAME_DIR))
        if (entry.path().filename() != "Data.pak")
            fs::create_symlink(entry.path(), fs::path(folder) / entry.path().filename());
    CFileSystem package(KEL_GAME_DIR "/Data.pak");
    std::string damaged = file;
    NormalizePath(damaged);
    std::vector<PakEntry> entries;
    for (const std::string& name : package.GetPackedNames())
    {
        PakEntry entry{name, {}};
        if (name == damaged)
            entry.data.assign(text.begin(), text.end());
        else
            ASSERT_TRUE(package.ReadFile(name, entry.data)) << name;
        entries.push_back(std::move(entry));
    }
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(BuildPackage(entries, bytes, error)) << error;
    WriteFileText(folder + "/Data.pak", std::string(bytes.begin(), bytes.end()));
}

} // namespace

// A request to end the game (a log-out's SIGTERM, Ctrl+C's SIGINT) while the stop message waits for the
// player's OK ends the game and its box together, at once, whether the start stopped before SDL ran (a
// damaged package) or after (a damaged settings file); a game killed outright takes its box with it. The box
// is the tests' stand-in, which draws in a process of its own as the desktop's box does.
TEST(SceneProcess, ARequestToEndTheGameClosesItsStopMessageAtOnce)
{
    TempDir package;
    WriteFileText(package.File("Data.pak"), "not a package");
    TempDir settings;
    DamagedGameFolder(settings.Path(), "Settings\\GameCFG.xml", "<<GameCFG>");
    ASSERT_FALSE(HasFatalFailure());
    struct Case
    {
        const char* what;
        std::string folder;
        int stage;
        int signal;
        int code;
    };
    const Case cases[] = {
        {"a damaged package, SIGTERM", package.Path(), 1, SIGTERM, 1},
        {"a damaged package, SIGINT", package.Path(), 1, SIGINT, 1},
        {"a damaged package, SIGHUP", package.Path(), 1, SIGHUP, 1},
        {"a damaged settings file, SIGTERM", settings.Path(), 3, SIGTERM, 3},
        {"a damaged settings file, SIGKILL", settings.Path(), 3, SIGKILL, 128 + SIGKILL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir home;
        GameProcess game(home.Path(), "stop-box", nullptr, "", c.folder);
        if (!Started(game))
            continue;
        int box = 0;
        int drawer = 0;
        const std::string shown = game.ReadLine("box");
        const bool boxShown = std::sscanf(shown.c_str(), "%d %d", &box, &drawer) == 2;
        EXPECT_TRUE(boxShown) << "no stop box: " << shown;
        if (!boxShown)
            continue;
        EXPECT_NE(ReadFileText(UserFolder(home) + "log.html")
                      .find("Application crushed on stage " + std::to_string(c.stage)),
                  std::string::npos);
        // The box waits for the player as long as it takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(game.IsRunning() && Runs(box) && Runs(drawer));

        const auto asked = std::chrono::steady_clock::now();
        kill(game.Pid(), c.signal);
        EXPECT_EQ(game.WaitAtMost(std::chrono::seconds(20)), c.code);
        while ((Runs(box) || Runs(drawer)) &&
               std::chrono::steady_clock::now() - asked < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        EXPECT_FALSE(Runs(box)) << "the box's process is left running";
        EXPECT_FALSE(Runs(drawer)) << "the box's drawing is left running";
        for (int left : {box, drawer})
            if (Runs(left))
                kill(left, SIGKILL);
    }
}

// A game started to outlive its terminal (nohup) keeps ignoring the hang-up while its stop message waits for
// the player: the game and its box stay, and a log-out still ends them.
TEST(SceneProcess, AHangUpTheGameIgnoresLeavesItsStopMessageUp)
{
    TempDir package;
    WriteFileText(package.File("Data.pak"), "not a package");
    TempDir home;
    GameProcess game(
        home.Path(), "stop-box", [] { std::signal(SIGHUP, SIG_IGN); }, "", package.Path());
    ASSERT_GT(game.Pid(), 0);
    int box = 0;
    int drawer = 0;
    const std::string shown = game.ReadLine("box");
    ASSERT_EQ(std::sscanf(shown.c_str(), "%d %d", &box, &drawer), 2) << "no stop box: " << shown;
    for (pid_t to : {game.Pid(), box, drawer})
        kill(to, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(game.IsRunning());
    EXPECT_TRUE(Runs(box) && Runs(drawer)) << "the box did not keep ignoring the hang-up";
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.WaitAtMost(std::chrono::seconds(20)), 1);
    for (int left : {box, drawer})
        if (Runs(left))
            kill(left, SIGKILL);
}

// A desktop whose window manager takes every request to show a window and never answers it (a hung one): the
// start stops once its wait for the window is over, with stage 2's code and the words of what happened; the
// stop message's box, asked for too and never shown either, is given up within the same bound rather than
// waited on for ever. Standard error holds the game's lines only.
TEST(SceneProcess, ADesktopThatShowsNoWindowStopsTheStartAndItsBoxWithinTheBound)
{
    TestDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb could not be started";
    WindowManagerThatShowsNothing manager(display.Name());
    ASSERT_TRUE(manager.Running()) << "the window manager did not take the display over";
    TempDir home;
    const auto started = std::chrono::steady_clock::now();
    GameProcess game(home.Path(), "show-bound=1500",
                     [&]
                     {
                         dup2(1, 2);
                         setenv("SDL_VIDEODRIVER", "x11", 1);
                         setenv("DISPLAY", display.Name().c_str(), 1);
                         unsetenv("WAYLAND_DISPLAY");
                         // The desktop bus that SDL's video opens keeps a block to the end, which the
                         // sanitizer build's leak check would add to standard error.
                         setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
                     });
    ASSERT_GT(game.Pid(), 0);
    game.CloseInput();
    EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(1)), 2);
    // The start itself takes a few seconds; the two waits take 1.5 s each.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    const std::string told =
        "Kelmirane stopped: The game cannot open its window: the desktop did not show the "
        "window.\nThe details are in the log: " +
        UserFolder(home) + "log.html\n";
    EXPECT_EQ(game.Output(1000),
              told + "The message box was not shown: the desktop did not show it within 1500 ms.\n");
    EXPECT_NE(manager.Asked().find("\nKelmirane stopped\n"), std::string::npos)
        << "the box was never asked for:\n"
        << manager.Asked();
    EXPECT_EQ(display.WindowTitles(), std::vector<std::string>{}) << "a window of the game is left";
}

// The display going away while the stop message's box is up (a log-out's X server ending) ends the box and
// the game with the stage that stopped; standard error holds the game's lines only, none of the box's.
TEST(SceneProcess, ADisplayLostUnderTheStopMessageEndsItQuietly)
{
    TestDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb could not be started";
    TempDir package;
    WriteFileText(package.File("Data.pak"), "not a package");
    TempDir home;
    GameProcess game(
        home.Path(), "show-bound=15000",
        [&]
        {
            dup2(1, 2);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", display.Name().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
        },
        "", package.Path());
    ASSERT_GT(game.Pid(), 0);
    const auto boxUp = [&]
    {
        const std::vector<std::string> titles = display.WindowTitles();
        return std::find(titles.begin(), titles.end(), "Kelmirane stopped") != titles.end();
    };
    const auto asked = std::chrono::steady_clock::now();
    while (!boxUp() && std::chrono::steady_clock::now() - asked < std::chrono::seconds(30))
        game.Output(100);
    ASSERT_TRUE(boxUp()) << game.Output(0);
    display.End();
    EXPECT_EQ(game.WaitAtMost(std::chrono::seconds(20)), 1);
    const std::string told =
        "Kelmirane stopped: The game's data is damaged or missing.\nThe details are in the "
        "log: " +
        UserFolder(home) + "log.html\n";
    EXPECT_EQ(game.Output(1000), told);
}

// A request to end the game that came before the stop message keeps the box from waiting: the game ends with
// the stage that stopped, its box never up. Before the players' files are read the start ends at once; after,
// the request that SDL's events took for a frame that never came is still heard.
TEST(SceneProcess, ARequestToEndBeforeTheStopMessageKeepsTheBoxFromWaiting)
{
    TempDir settings;
    DamagedGameFolder(settings.Path(), "Settings\\GameCFG.xml", "<<GameCFG>");
    ASSERT_FALSE(HasFatalFailure());
    struct Case
    {
        const char* what;
        std::string folder;
        const char* hooks;
        int code;
    };
    const Case cases[] = {
        {"a damaged settings file, the request early in stage 3", settings.Path(), "end-stage=3", 0},
        {"too little memory in stage 1", KEL_GAME_DIR, "end-stage=1,memory-stage=1", 0},
        // SDL's events took the request and stopped before a frame saw it.
        {"too little memory as the scenes start", KEL_GAME_DIR, "end-stage=4,memory-stage=4", 4},
        // The request ended the scenes, and the saves then stopped.
        {"too little memory to save", KEL_GAME_DIR, "end-stage=4,memory-stage=5", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir home;
        GameProcess game(home.Path(), std::string("stop-box,") + c.hooks, nullptr, "", c.folder);
        ASSERT_GT(game.Pid(), 0);
        game.CloseInput();
        EXPECT_EQ(game.WaitAtMost(std::chrono::seconds(20)), c.code);
        // A box shown anyway ends with the game that started it.
        EXPECT_EQ(game.Output(0).find("box "), std::string::npos) << game.Output(0);
    }
}

// A log-out (SIGTERM) that reaches the game while it starts ends it with exit code 0 within seconds. Before
// the players' files are read (stages 1 to 3: the profiles come late in stage 3) there is nothing to save and
// the start ends at once; from then on it ends as a closed window does, once its window can hear it: the
// players' files saved and the end logged.
TEST(SceneProcess, ALogOutInEachStageOfTheStartEndsTheGameCleanly)
{
    for (int stage = 1; stage <= 4; ++stage)
    {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const bool atOnce = stage < 4;
        TempDir home;
        const std::string folder = UserFolder(home);
        std::filesystem::create_directories(folder);
        CProfiles written(folder + "Profiles.xml");
        written.AddProfile("Ann");
        written.SetActive("Ann");
        const bool saved = written.Save();
        EXPECT_TRUE(saved) << "the player's profiles were not written";
        if (!saved)
            continue;
        const std::string before = ReadFileText(folder + "Profiles.xml");

        const auto started = std::chrono::steady_clock::now();
        GameProcess game(home.Path(), "end-stage=" + std::to_string(stage));
        if (!Started(game))
            continue;
        game.CloseInput();
        EXPECT_EQ(game.Wait(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

        const std::string log = ReadFileText(folder + "log.html");
        EXPECT_EQ(log.find("Exit game: shutdown by user break.") == std::string::npos, atOnce) << log;
        EXPECT_EQ(log.find("Application finished.") == std::string::npos, atOnce) << log;
        if (atOnce)
        {
            EXPECT_EQ(ReadFileText(folder + "Profiles.xml"), before);
        }
        CProfiles profiles(folder + "Profiles.xml");
        EXPECT_TRUE(profiles.Load() && profiles.HasProfile("Ann"));
        EXPECT_FALSE(AnyTemporary(folder));
    }
}

// A log-out while the start waits for a desktop that never shows the window ends the game at once: nothing is
// on screen and no player's file is read yet.
TEST(SceneProcess, ALogOutEndsAStartWhoseWindowIsNeverShown)
{
    TempDir home;
    GameProcess game(home.Path(), "unshown-window=600000");
    ASSERT_GT(game.Pid(), 0);
    const auto asked = std::chrono::steady_clock::now();
    while (game.Output(100).find("unshown\n") == std::string::npos &&
           std::chrono::steady_clock::now() - asked < std::chrono::seconds(30))
        continue;
    ASSERT_NE(game.Output(0).find("unshown\n"), std::string::npos) << "the start never waited for the window";
    ASSERT_TRUE(game.IsRunning());
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.WaitAtMost(std::chrono::seconds(10)), 0);
}

// A fault while the scenes run (the player in the main menu), a memory fault or an exception out of the
// running scene as a damaged data file read in play throws, ends the game with stage 4's number after the
// scene loop's crash rows, and the player is told what stopped it and where the log is; the files the
// start-up read and wrote stay whole.
TEST(SceneProcess, AFaultInTheSceneLoopIsToldAndEndsWithStageFour)
{
    struct Case
    {
        const char* what;
        const char* hook;
        std::function<void(GameProcess&)> fault;
        const char* logged;
        const char* told;
    };
    const Case cases[] = {
        {"a memory fault", "", [](GameProcess& game) { kill(game.Pid(), SIGSEGV); },
         "Crush with exception raised: Access violation at 0: Bad read on 0 (CAppGame::RunGame, SIGSEGV)",
         "Kelmirane stopped: A fault in the program stopped the game. The details are in the log: "},
        {"an abort", "", [](GameProcess& game) { kill(game.Pid(), SIGABRT); },
         "Crush with exception raised: Win32 exception (code 40000015) at 0 (CAppGame::RunGame, SIGABRT)",
         "Kelmirane stopped: A fault in the program stopped the game. The details are in the log: "},
        {"a damaged data file read in play", "scene-fault", [](GameProcess& game) { game.Send("fault"); },
         "Crush with exception raised: XML parse error! (CAppGame::RunGame)",
         "Kelmirane stopped: The game's data is damaged or missing.\nThe details are in the log: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir home;
        const std::string folder = UserFolder(home);
        std::filesystem::create_directories(folder);
        CHiscores written(folder + "Hiscores.xml");
        written.AddChampion(hkScore, HiscoreResult{"Ann", 1234});
        const bool saved = written.Save();
        EXPECT_TRUE(saved) << "the hiscores were not written";
        if (!saved)
            continue;
        const std::string hiscores = ReadFileText(folder + "Hiscores.xml");
        GameProcess game(home.Path(), c.hook, [] { dup2(1, 2); }); // the test reads standard error too
        if (!Started(game))
            continue;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        bool inMenu = false;
        while (!(inMenu =
                     ReadFileText(folder + "log.html").find("Entering MENU loop...") != std::string::npos) &&
               game.IsRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(inMenu) << (game.IsRunning() ? "no menu within two minutes"
                                                 : "the game ended before its menu");
        if (!inMenu)
            continue;
        c.fault(game);
        EXPECT_EQ(game.Wait(), 4);

        const std::string log = ReadFileText(folder + "log.html");
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("Exit game: application crushed by program bug."), std::string::npos);
        EXPECT_NE(game.Output(0).find(c.told + folder + "log.html\n"), std::string::npos) << game.Output(0);
        EXPECT_EQ(ReadFileText(folder + "Hiscores.xml"), hiscores);
        CSettings settings(folder + "Config.xml");
        settings.Load();
        EXPECT_TRUE(settings.IsLoaded());
        EXPECT_EQ(MovedAside(folder), std::vector<std::string>{});
    }
}

namespace
{

// The values the player's earlier run left in each file, to tell the file again after a start.
constexpr int kGamma = 3;
constexpr int kAnnsParameter = 7;
constexpr int kChampionScore = 1234;
const char* const kPlayerFiles[] = {"Config.xml", "Profiles.xml", "Hiscores.xml"};

void WritePlayerFiles(const std::string& folder)
{
    CSettings settings(folder + "Config.xml");
    settings.windowed = true;
    settings.gamma = kGamma;
    EXPECT_TRUE(settings.Create());
    CProfiles profiles(folder + "Profiles.xml");
    profiles.AddProfile("Ann");
    profiles.GetProfile("Ann").GetData().w_param_2 = kAnnsParameter;
    profiles.SetActive("Ann");
    EXPECT_TRUE(profiles.Save());
    CHiscores hiscores(folder + "Hiscores.xml");
    hiscores.AddChampion(hkScore, HiscoreResult{"Ann", kChampionScore});
    EXPECT_TRUE(hiscores.Save());
}

// Whether a player's file still holds what the earlier run left, read through the game's own loader.
bool HoldsTheStoredValue(const std::string& name, const std::string& path)
{
    if (name == std::string("Config.xml"))
    {
        CSettings settings(path);
        settings.Load();
        return settings.IsLoaded() && settings.gamma == kGamma;
    }
    if (name == std::string("Profiles.xml"))
    {
        CProfiles profiles(path);
        return profiles.Load() && profiles.HasProfile("Ann") &&
               profiles.GetProfile("Ann").GetData().w_param_2 == kAnnsParameter;
    }
    CHiscores hiscores(path);
    HiscoreResult best;
    return hiscores.Load() && hiscores.GetBestChampion(hkScore, best) && best.value == kChampionScore;
}

// What is in a player file's place, enough to know it again: a file's bytes (its size alone when it claims
// more than any player file holds), a link's target, what a folder holds, a pipe.
std::string Identity(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status))
        return "link to " + fs::read_symlink(path).string();
    if (fs::is_fifo(status))
        return "pipe";
    if (fs::is_regular_file(status) && fs::file_size(path) > (std::uintmax_t(1) << 30))
        return "huge file of " + std::to_string(fs::file_size(path)) + " bytes";
    if (fs::is_directory(status))
    {
        std::string listing = "folder holding";
        for (const auto& entry : fs::directory_iterator(path))
            listing += " " + entry.path().filename().string() + "=" + ReadFileText(entry.path().string());
        return listing;
    }
    return fs::exists(status) ? "file " + ReadFileText(path.string()) : "nothing";
}

// The game's log and everything it wrote to its output (where the log goes when it cannot be written).
std::string LogAndOutput(GameProcess& game, const std::string& log, int waitMs)
{
    const std::string& output = game.Output(waitMs);
    // A pipe in the log's place is not read: it would wait for the game.
    return (std::filesystem::is_regular_file(log) ? ReadFileText(log) : std::string()) + output;
}

// Waits until the game has presented its first frame; fails, returning false, when it ends or a minute
// passes first.
bool AwaitFirstFrame(GameProcess& game, const std::string& log)
{
    const auto started = std::chrono::steady_clock::now();
    int code = -1;
    while (LogAndOutput(game, log, 20).find("First frame presented") == std::string::npos)
    {
        if (game.Ended(code))
        {
            ADD_FAILURE() << "the game ended with " << code << " before its first frame:\n"
                          << LogAndOutput(game, log, 0);
            return false;
        }
        if (std::chrono::steady_clock::now() - started > std::chrono::minutes(1))
        {
            ADD_FAILURE() << "no first frame within a minute";
            return false;
        }
    }
    return true;
}

// Ends the game with SIGTERM, as the desktop does at log-out; its exit code, -1 when it does not end within
// two minutes. `took`, when given, gets the time it took to end.
int Terminate(GameProcess& game, std::chrono::steady_clock::duration* took = nullptr)
{
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(kill(game.Pid(), SIGTERM), 0);
    int code = -1;
    while (!game.Ended(code))
    {
        game.Output(20);
        if (std::chrono::steady_clock::now() - started > std::chrono::minutes(2))
        {
            ADD_FAILURE() << "the game did not end on SIGTERM";
            return -1;
        }
    }
    if (took)
        *took = std::chrono::steady_clock::now() - started;
    return code;
}

} // namespace

// The game started on a machine that works against it: a user folder it cannot write, a full disk, folders
// and unreadable things where its files belong, a settings file nested thousands deep. Each start reaches
// its first frame, ends cleanly on SIGTERM, and every file the player had is still there (rewritten with
// what it held, or moved aside whole).
TEST(SceneProcess, HostileStartsReachTheFirstFrameEndOnSigtermAndKeepThePlayersFiles)
{
    namespace fs = std::filesystem;
    // A deep nest of elements the game does not know, kept by every rewrite of the options.
    const int depth = 15000;
    std::string deepSettings =
        "<?xml version=\"1.0\"?><Config><Options gamma=\"" + std::to_string(kGamma) + "\" windowed=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        deepSettings += "<a>";
    for (int i = 0; i < depth; ++i)
        deepSettings += "</a>";
    deepSettings += "</Config>";

    struct Case
    {
        const char* what;
        // Changes the user folder (or the data home) after the player's files are written.
        std::function<void(const std::string& home, const std::string& folder)> prepare;
        // Runs in the game's process before the game starts.
        std::function<void()> inChild = nullptr;
        // The data home is a regular file rather than a folder.
        bool homeIsAFile;
        // A text the log (or the output, where the log goes when it cannot be written) must hold.
        const char* seen;
        // The disk takes no writes: every save fails, the one at the end among them, which the game tells
        // and ends with the saving stage's number. Anywhere else every save reaches the disk.
        bool savesFail = false;
        // The hooks of the tests' build of the game; none: the shipped game.
        const char* hook = "";
        // What the player does once the first frame is up, before the log-out.
        std::function<void(GameProcess& game, const std::string& folder, const std::string& log)> play =
            nullptr;
        // What else must hold once the game has ended.
        std::function<void(const std::string& home, const std::string& folder)> check = nullptr;
    };
    const auto replaceBy =
        [](const std::string& folder, const char* name, const std::function<void(const fs::path&)>& make)
    {
        fs::remove(folder + name);
        make(folder + name);
    };
    const auto aFolder = [](const fs::path& path)
    {
        fs::create_directory(path);
        WriteFileText((path / "notes.txt").string(), "the player's notes");
    };
    const auto unreadable = [](const fs::path& path) { fs::create_symlink("/proc/self/mem", path); };
    // A second copy started while the game runs is turned away at once, saying so, and ends with 1.
    const auto secondCopyRefused = [](GameProcess&, const std::string& folder, const std::string&)
    {
        const std::string home = folder.substr(0, folder.size() - std::strlen("/Vornel/Kelmirane/"));
        GameProcess second(home, "", [] { dup2(1, 2); });
        EXPECT_EQ(second.WaitAtMost(std::chrono::seconds(30)), 1) << second.Output(0);
        EXPECT_NE(second.Output(0).find("Kelmirane is already running"), std::string::npos)
            << second.Output(0);
    };
    // What can hold no lock, moved aside whole, and a lock file in its place.
    const auto lockMovedAside = [](const std::string&, const std::string& folder)
    {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "Kelmirane.lock")));
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("Kelmirane.lock.bad-", 0) == 0)
            {
                ++aside;
                EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(entry.path())));
                if (fs::is_directory(entry.path()))
                {
                    EXPECT_EQ(ReadFileText((entry.path() / "notes.txt").string()), "the player's notes");
                }
            }
        EXPECT_EQ(aside, 1);
    };
    const Case cases[] = {
        {"a plain start", nullptr, nullptr, false, "Exit game: shutdown by user break."},
        {"a read-only user folder",
         [](const std::string&, const std::string& folder)
         { fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove); },
         // A superuser writes anywhere unless the right to pass over permissions is taken away.
         [] { prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); }, false,
         "cannot be written; the log goes to standard error.", true},
        {"a full disk", nullptr,
         []
         {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit full{};
             getrlimit(RLIMIT_FSIZE, &full);
             full.rlim_cur = 0;
             setrlimit(RLIMIT_FSIZE, &full);
         },
         false, "Error: failed to write", true},
        {"a folder in the settings file's place",
         [&](const std::string&, const std::string& folder) { replaceBy(folder, "Config.xml", aFolder); },
         nullptr, false, "Config.xml.bad-"},
        {"a folder in the profiles file's place",
         [&](const std::string&, const std::string& folder) { replaceBy(folder, "Profiles.xml", aFolder); },
         nullptr, false, "Profiles.xml.bad-"},
        {"a data home that is a file", nullptr, nullptr, true,
         "cannot be written; the log goes to standard error.", true},
        {"unreadable player files",
         [&](const std::string&, const std::string& folder)
         {
             for (const char* name : kPlayerFiles)
                 replaceBy(folder, name, unreadable);
         },
         nullptr, false, "Hiscores.xml.bad-"},
        {"a settings file nested thousands deep",
         [&](const std::string&, const std::string& folder)
         { WriteFileText(folder + "Config.xml", deepSettings); },
         nullptr, false, "Exit game: shutdown by user break."},
        {"endless devices in the player files' places",
         [&](const std::string&, const std::string& folder)
         {
             replaceBy(folder, "Config.xml",
                       [](const fs::path& path) { fs::create_symlink("/dev/zero", path); });
             replaceBy(folder, "Profiles.xml",
                       [](const fs::path& path) { fs::create_symlink("/dev/zero", path); });
             replaceBy(folder, "Hiscores.xml",
                       [](const fs::path& path) { fs::create_symlink("/dev/urandom", path); });
         },
         nullptr, false, "Profiles.xml.bad-"},
        {"pipes without a writer in the player files' places",
         [&](const std::string&, const std::string& folder)
         {
             for (const char* name : kPlayerFiles)
                 replaceBy(folder, name, [](const fs::path& path) { mkfifo(path.c_str(), 0644); });
         },
         nullptr, false, "Hiscores.xml.bad-"},
        {"player files claiming 64 GB",
         [&](const std::string&, const std::string& folder)
         {
             for (const char* name : kPlayerFiles)
                 fs::resize_file(folder + name, std::uintmax_t(64) << 30);
         },
         nullptr, false, "is larger than 64 MB"},
        {"leftover temporaries that are links out of the user folder",
         [&](const std::string& home, const std::string& folder)
         {
             for (const char* name : kPlayerFiles)
             {
                 const std::string outside = home + "/" + name + ".outside";
                 WriteFileText(outside, "not the game's");
                 fs::create_symlink(outside, folder + name + ".tmp");
             }
         },
         nullptr, false, "Exit game: shutdown by user break."},
        {"a pipe without a reader in the log's place",
         [&](const std::string&, const std::string& folder) { mkfifo((folder + "log.html").c_str(), 0644); },
         nullptr, false, "log.html is not a regular file; the log goes to standard error."},
        {.what = "a link in the log's place to a missing file outside the user folder",
         .prepare = [](const std::string& home, const std::string& folder)
         { fs::create_symlink(home + "/log.html.outside", folder + "log.html"); },
         .homeIsAFile = false,
         .seen = "Exit game: shutdown by user break.",
         .check =
             [](const std::string& home, const std::string& folder)
         {
             EXPECT_FALSE(fs::exists(fs::symlink_status(home + "/log.html.outside")));
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "log.html")));
             EXPECT_NE(ReadFileText(folder + "log.html").find("Application finished."), std::string::npos);
         }},
        {.what = "a pipe at the next screenshot's name when the player presses Print",
         .prepare = [](const std::string&, const std::string& folder)
         { ASSERT_EQ(mkfifo((folder + "00000000.tga").c_str(), 0644), 0); },
         .homeIsAFile = false,
         .seen = "Exit game: shutdown by user break.",
         .hook = "print-on-input",
         .play =
             [](GameProcess& game, const std::string& folder, const std::string& log)
         {
             // Each press saves the picture under the next name that is free, and the game goes on.
             for (const char* name : {"00000001.tga", "00000002.tga"})
             {
                 game.Send("print");
                 const auto pressed = std::chrono::steady_clock::now();
                 while (LogAndOutput(game, log, 20).find(folder + name) == std::string::npos &&
                        std::chrono::steady_clock::now() - pressed < std::chrono::seconds(10))
                     continue;
                 EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + name))) << name;
                 EXPECT_GT(fs::is_regular_file(folder + name) ? fs::file_size(folder + name) : 0, 18u)
                     << name;
             }
         },
         .check = [](const std::string&, const std::string& folder)
         { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder + "00000000.tga"))); }},
        {.what = "temporaries that saves cut short left beside the player files",
         .prepare =
             [](const std::string& home, const std::string& folder)
         {
             WriteFileText(home + "/outside.outside", "not the game's");
             for (const char* name : kPlayerFiles)
             {
                 const std::string file = folder + name;
                 WriteFileText(file + ".tmp", "half a save");
                 WriteFileText(file + ".~kelsave~a1B2c3.tmp", "half a save");
                 WriteFileText(file + ".~kelsave~Zz9Zz9.tmp", "half a save");
                 fs::create_symlink(home + "/outside.outside", file + ".~kelsave~Lk0Lk0.tmp");
                 // Not the saves' own names, or not a file: they stay.
                 WriteFileText(file + ".backup.tmp", "the player's");
                 WriteFileText(file + ".old001.tmp", "the player's");
                 WriteFileText(file + ".~kelsave~a1B2c.tmp", "the player's");
                 WriteFileText(file + ".~kelsave~a1B2c3.tmp.bak", "the player's");
                 fs::create_directory(file + ".~kelsave~Fo1der.tmp");
                 WriteFileText(file + ".~kelsave~Fo1der.tmp/notes.txt", "the player's");
             }
             WriteFileText(folder + "notes.txt.~kelsave~a1B2c3.tmp", "the player's");
         },
         .homeIsAFile = false,
         .seen = "temporary files that saves cut short left",
         .check =
             [](const std::string& home, const std::string& folder)
         {
             EXPECT_EQ(ReadFileText(home + "/outside.outside"), "not the game's");
             std::vector<std::string> left;
             for (const auto& entry : fs::recursive_directory_iterator(folder))
                 if (entry.path().string().find(".tmp") != std::string::npos)
                 {
                     EXPECT_TRUE(entry.is_directory() ||
                                 ReadFileText(entry.path().string()) == "the player's")
                         << entry.path();
                     left.push_back(entry.path().lexically_relative(folder).string());
                 }
             EXPECT_EQ(left.size(), 6u * std::size(kPlayerFiles) + 1) << ::testing::PrintToString(left);
         }},
        {.what = "a second hard name on the lock, made by a backup while the game runs",
         .prepare = nullptr,
         .homeIsAFile = false,
         .seen = "Exit game: shutdown by user break.",
         .play =
             [&](GameProcess& game, const std::string& folder, const std::string& log)
         {
             fs::create_hard_link(folder + "Kelmirane.lock", folder + "../Kelmirane.lock.backup");
             secondCopyRefused(game, folder, log);
         },
         .check = [](const std::string&, const std::string& folder)
         { EXPECT_EQ(fs::hard_link_count(folder + "Kelmirane.lock"), 2u); }},
        {.what = "a pipe in the lock's place",
         .prepare = [](const std::string&, const std::string& folder)
         { ASSERT_EQ(mkfifo((folder + "Kelmirane.lock").c_str(), 0644), 0); },
         .homeIsAFile = false,
         .seen = "Kelmirane.lock.bad-",
         .play = secondCopyRefused,
         .check = lockMovedAside},
        {.what = "a folder in the lock's place",
         .prepare = [&](const std::string&, const std::string& folder)
         { aFolder(folder + "Kelmirane.lock"); },
         .homeIsAFile = false,
         .seen = "Kelmirane.lock.bad-",
         .play = secondCopyRefused,
         .check = lockMovedAside},
        // Another copy may be saving: a start that holds no lock clears no temporary, and its own saves (the
        // settings at every start) go around the other copy's.
        {.what = "a file system that refuses locks, with another copy's save under way",
         .prepare =
             [](const std::string&, const std::string& folder)
         {
             for (const char* name : kPlayerFiles)
             {
                 WriteFileText(folder + name + ".tmp", "another copy's save");
                 WriteFileText(folder + name + ".~kelsave~a1B2c3.tmp", "another copy's save");
             }
         },
         .homeIsAFile = false,
         .seen = "a second copy of the game would not be stopped",
         .hook = "locks-refused",
         .play =
             [](GameProcess& game, const std::string& folder, const std::string&)
         {
             EXPECT_NE(game.Output(0).find("a second copy of the game would not be stopped"),
                       std::string::npos)
                 << game.Output(0);
             for (const char* name : kPlayerFiles)
                 for (const char* temp : {".tmp", ".~kelsave~a1B2c3.tmp"})
                 {
                     EXPECT_EQ(ReadFileText(folder + name + temp), "another copy's save") << name << temp;
                 }
         }},
        {"leftover temporaries that are folders",
         [&](const std::string&, const std::string& folder)
         {
             for (const char* name : kPlayerFiles)
                 aFolder(folder + name + ".tmp");
         },
         nullptr, false, "Exit game: shutdown by user break."},
    };
    // Each case runs on its own, so a failed start still lets the others run.
    const auto start = [&](const Case& c)
    {
        TempDir root;
        const std::string home = root.File(c.homeIsAFile ? "data" : "home");
        const std::string folder = home + "/Vornel/Kelmirane/";
        // The folder is the test's again for the checks and the clean-up, however the case ends.
        struct Writable
        {
            std::string folder;
            ~Writable() { Restore(); }
            void Restore() const
            {
                std::error_code error;
                fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
            }
        } writable{folder};
        if (c.homeIsAFile)
            WriteFileText(home, "a file, not a folder");
        else
        {
            fs::create_directories(folder);
            WritePlayerFiles(folder);
            if (c.prepare)
                c.prepare(home, folder);
        }
        std::map<std::string, std::string> before;
        for (const char* name : kPlayerFiles)
            if (fs::exists(fs::symlink_status(folder + name)))
                before[name] = Identity(folder + name);
        const std::string homeBefore = c.homeIsAFile ? ReadFileText(home) : "";

        GameProcess game(home, c.hook,
                         [&]
                         {
                             dup2(1, 2); // the test reads standard error too
                             if (c.inChild)
                                 c.inChild();
                         });
        ASSERT_GT(game.Pid(), 0);
        const std::string log = folder + "log.html";
        if (!AwaitFirstFrame(game, log))
            return;
        if (c.play)
            c.play(game, folder, log);
        std::chrono::steady_clock::duration took{};
        const int code = Terminate(game, &took);
        const std::string seen = LogAndOutput(game, log, 0);
        EXPECT_EQ(code, c.savesFail ? 5 : 0) << seen;
        EXPECT_EQ(seen.find("Progress not saved: ") != std::string::npos, c.savesFail) << seen;
        EXPECT_LT(took, std::chrono::seconds(5)) << "SIGTERM took that long to end the game";
        EXPECT_NE(seen.find("Application finished."), std::string::npos) << seen;
        EXPECT_NE(seen.find(c.seen), std::string::npos) << seen;
        for (const char* failed : {"Error: failed to write", "Unable to save game settings",
                                   "this run's results are lost", "not saved during this run"})
        {
            EXPECT_TRUE(c.savesFail || seen.find(failed) == std::string::npos) << seen;
        }
        // Nothing outside the user folder was written through a link in it.
        for (const auto& entry : fs::directory_iterator(c.homeIsAFile ? root.Path() : home))
        {
            if (entry.path().extension() == ".outside")
            {
                EXPECT_EQ(ReadFileText(entry.path().string()), "not the game's") << entry.path();
            }
        }

        // Every file the player had is still in its place holding what it held, or moved aside whole.
        writable.Restore();
        for (const auto& [name, identity] : before)
        {
            SCOPED_TRACE(name);
            bool kept = identity.rfind("file ", 0) == 0
                            ? fs::is_regular_file(folder + name) && HoldsTheStoredValue(name, folder + name)
                            : Identity(folder + name) == identity;
            for (const auto& entry : fs::directory_iterator(folder))
                kept = kept || (entry.path().filename().string().rfind(name + ".bad-", 0) == 0 &&
                                Identity(entry.path()) == identity);
            EXPECT_TRUE(kept) << "lost: " << identity.substr(0, 200);
            // A save never leaves a link in a file's place where the player had none.
            const std::string now = Identity(folder + name);
            EXPECT_TRUE(now.rfind("link", 0) != 0 || now == identity) << now;
        }
        if (c.homeIsAFile)
        {
            EXPECT_EQ(ReadFileText(home), homeBefore);
        }
        if (c.check)
            c.check(home, folder);
        if (ReadFileText(folder + "Config.xml").find("<a>") != std::string::npos)
        {
            const std::string rewritten = ReadFileText(folder + "Config.xml");
            EXPECT_LE(rewritten.size(), deepSettings.size() + 200) << "rewritten larger than its content";
            std::size_t nested = 0;
            for (std::size_t at = rewritten.find("<a"); at != std::string::npos;
                 at = rewritten.find("<a", at + 1))
                ++nested;
            EXPECT_EQ(nested, static_cast<std::size_t>(depth)) << "the nest the player had is kept";
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        start(c);
    }
}

// A save at the end of the game that fails (here the rename into place, with a folder put in the profiles
// file's place while the game runs) is told on standard error and in the log, naming the folder, and the
// game ends with the number of the stage that saves; what is in the file's place stays.
TEST(SceneProcess, ASaveThatFailsAtTheEndIsToldAndEndsWithTheSavingStage)
{
    namespace fs = std::filesystem;
    TempDir home;
    const std::string folder = UserFolder(home);
    fs::create_directories(folder);
    WritePlayerFiles(folder);
    const std::string hiscores = ReadFileText(folder + "Hiscores.xml");
    GameProcess game(home.Path(), "", [] { dup2(1, 2); }); // the test reads standard error too
    ASSERT_TRUE(Started(game));
    const std::string log = folder + "log.html";
    if (!AwaitFirstFrame(game, log))
        return;
    fs::remove(folder + "Profiles.xml");
    fs::create_directory(folder + "Profiles.xml");
    WriteFileText(folder + "Profiles.xml/notes.txt", "the player's notes");

    EXPECT_EQ(Terminate(game), 5) << LogAndOutput(game, log, 0);
    const std::string output = game.Output(0);
    EXPECT_NE(output.find("Progress not saved: The game cannot save into this folder: " + folder + "\n"),
              std::string::npos)
        << output;
    const std::string logged = ReadFileText(log);
    EXPECT_NE(logged.find("Exit game: " + folder + "Profiles.xml was not saved."), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Application finished."), std::string::npos) << logged;
    EXPECT_EQ(ReadFileText(folder + "Profiles.xml/notes.txt"), "the player's notes");
    EXPECT_EQ(ReadFileText(folder + "Hiscores.xml"), hiscores);
}

// A fault while the log goes to standard error (a pipe or a folder in its place) writes its crash rows there,
// where the player's message says the details are.
TEST(SceneProcess, AFaultWithTheLogOnStandardErrorWritesItsDetailsThere)
{
    namespace fs = std::filesystem;
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"a pipe in the log's place", [](const std::string& log) { mkfifo(log.c_str(), 0644); }},
        {"a folder in the log's place", [](const std::string& log) { fs::create_directory(log); }},
    };
    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE(what);
        TempDir home;
        const std::string folder = UserFolder(home);
        fs::create_directories(folder);
        const std::string log = folder + "log.html";
        block(log);
        GameProcess game(home.Path(), "", [] { dup2(1, 2); }); // the test reads standard error too
        if (!Started(game) || !AwaitFirstFrame(game, log))
            continue;
        kill(game.Pid(), SIGSEGV);
        EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(1)), 4);
        const std::string output = game.Output(0);
        EXPECT_NE(output.find("crash  Crush with exception raised: Access violation at 0: Bad read on 0 ("),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("Kelmirane stopped: A fault in the program stopped the game. The details were "
                              "written to standard error.\n"),
                  std::string::npos)
            << output;
    }
}

namespace
{

// Runs a program with extra environment variables and gives its exit code (127 when it cannot be started),
// with its standard output and error in `output`.
int RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment,
               std::string& output)
{
    output.clear();
    int out[2];
    if (pipe(out) != 0)
        return 127;
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof(chunk))) != 0;)
        if (n > 0)
            output.append(chunk, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        continue;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether a program of that name is on the PATH.
bool OnPath(const std::string& name)
{
    std::string output;
    return RunProgram({"sh", "-c", "command -v \"$0\"", name}, {}, output) == 0;
}

// The width and height a PNG file's header gives; zero when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& path)
{
    const std::string bytes = ReadFileText(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto word = [&](std::size_t at)
    {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

// The names of an ELF file's sections (a 64-bit little-endian program, as the game is built here); empty
// when it is no such file.
std::vector<std::string> ElfSectionNames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const auto read = [&in](std::uint64_t at, std::size_t size)
    {
        std::string bytes(size, '\0');
        in.seekg(static_cast<std::streamoff>(at));
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        return in ? bytes : std::string();
    };
    const auto number = [](const std::string& bytes, std::size_t at, std::size_t size)
    {
        std::uint64_t value = 0;
        for (std::size_t i = size; i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    const std::string header = read(0, 64);
    if (header.size() != 64 ||
        header.compare(0, 4,
                       "\x7f"
                       "ELF") != 0 ||
        header[4] != 2 || header[5] != 1)
        return {};
    const std::uint64_t table = number(header, 0x28, 8);
    const std::uint64_t entry = number(header, 0x3A, 2);
    const std::uint64_t count = number(header, 0x3C, 2);
    const std::uint64_t names_index = number(header, 0x3E, 2);
    if (entry < 64 || names_index >= count)
        return {};
    const std::string names_entry = read(table + names_index * entry, 64);
    if (names_entry.empty())
        return {};
    const std::string names = read(number(names_entry, 0x18, 8), number(names_entry, 0x20, 8));
    std::vector<std::string> sections;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::string section = read(table + i * entry, 64);
        const std::uint64_t name = section.empty() ? names.size() : number(section, 0, 4);
        if (name < names.size())
            sections.emplace_back(names.c_str() + name);
    }
    return sections;
}

// Whether any of the sections holds debug information.
bool HasDebugSections(const std::vector<std::string>& sections)
{
    return std::any_of(sections.begin(), sections.end(),
                       [](const std::string& name) { return name.starts_with(".debug_"); });
}

} // namespace

// A scene loop that fails (the developer's start at an episode the game does not have) is no success: the
// player is told and the exit is stage 4's.
TEST(SceneProcess, ASceneLoopThatFailsIsToldAndEndsWithStageFour)
{
    TempDir home;
    const std::string folder = UserFolder(home);
    std::filesystem::create_directories(folder);
    // The developer switch, which only the player's own settings file turns on.
    WriteFileText(folder + "Config.xml", "<?xml version=\"1.0\"?><Config><Options keys=\"1\"/></Config>");
    std::string output;
    // A game that went on to its menu instead is ended.
    const int code = RunProgram(
        {"timeout", "60", KEL_GAME_DIR "/kelmirane", "99"},
        {{"XDG_DATA_HOME", home.Path()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, output);
    EXPECT_EQ(code, 4) << output;
    EXPECT_NE(output.find("Kelmirane stopped: The game's data is damaged or missing.\nThe details are in the "
                          "log: " +
                          folder + "log.html\n"),
              std::string::npos)
        << output;
    EXPECT_NE(ReadFileText(folder + "log.html").find("Exit game: application failed."), std::string::npos);
}

// The game installed as a player installs it, staged through DESTDIR as a package build does: the program,
// its data, the icons, the desktop entry and the metadata land under the prefix; the installed program,
// started by its path from a folder of its own, reads its data from the prefix, reaches its first frame and
// keeps the player's files in the user folder.
TEST(SceneProcess, TheInstalledGameReadsItsDataFromItsPrefixAndKeepsThePlayersFilesInTheUserFolder)
{
    namespace fs = std::filesystem;
    TempDir root;
    const std::string stage = root.File("stage");
    // A prefix with a space in it, as a player's home folder may have.
    const std::string prefix = root.File("the prefix");
    std::string output;
    ASSERT_EQ(RunProgram({KEL_CMAKE_COMMAND, "--install", KEL_BUILD_DIR, "--prefix", prefix},
                         {{"DESTDIR", stage}}, output),
              0)
        << output;
    ASSERT_FALSE(fs::exists(prefix)) << "the install went past DESTDIR";
    const std::string installed = stage + prefix;

    const std::string id = "io.github.kelmirane.Kelmirane";
    const std::string data = installed + "/share/kelmirane";
    EXPECT_TRUE(fs::is_regular_file(installed + "/bin/kelmirane"));
    // The installed program goes stripped: without its symbol table, and without the debug information the
    // build's own may carry (a plain Release build has none to strip).
    const std::vector<std::string> built = ElfSectionNames(std::string(KEL_GAME_DIR) + "/kelmirane");
    const std::vector<std::string> shipped = ElfSectionNames(installed + "/bin/kelmirane");
    EXPECT_NE(std::find(built.begin(), built.end(), ".text"), built.end()) << testing::PrintToString(built);
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), ".text"), shipped.end())
        << testing::PrintToString(shipped);
    EXPECT_FALSE(HasDebugSections(shipped)) << testing::PrintToString(shipped);
    EXPECT_EQ(std::find(shipped.begin(), shipped.end(), ".symtab"), shipped.end())
        << testing::PrintToString(shipped);
    RecordProperty("build_has_debug_sections", HasDebugSections(built) ? "yes" : "no");
    // Every file of the game folder but the program, with the same bytes, and nothing else.
    std::vector<std::string> expected;
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(KEL_GAME_DIR))
        if (entry.is_regular_file() && entry.path().filename() != "kelmirane")
            expected.push_back(fs::relative(entry.path(), KEL_GAME_DIR).string());
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file())
        {
            const std::string name = fs::relative(entry.path(), data).string();
            found.push_back(name);
            EXPECT_EQ(fs::file_size(entry.path()), fs::file_size(fs::path(KEL_GAME_DIR) / name)) << name;
        }
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    EXPECT_NE(std::find(found.begin(), found.end(), "Data.pak"), found.end());
    for (unsigned size : {48u, 64u, 128u, 256u})
    {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(installed + "/share/icons/hicolor/" + folder + "/apps/" + id + ".png"),
                  std::make_pair(size, size))
            << folder;
    }
    const std::string desktop = installed + "/share/applications/" + id + ".desktop";
    const std::string metainfo = installed + "/share/metainfo/" + id + ".metainfo.xml";
    // The desktop's own checks, where they are installed.
    if (OnPath("desktop-file-validate"))
        EXPECT_EQ(RunProgram({"desktop-file-validate", desktop}, {}, output), 0) << output;
    else
        EXPECT_TRUE(fs::is_regular_file(desktop));
    if (OnPath("appstreamcli"))
        EXPECT_EQ(RunProgram({"appstreamcli", "validate", "--no-net", metainfo}, {}, output), 0) << output;
    else
        EXPECT_TRUE(fs::is_regular_file(metainfo));
    // The software centres show the release of the program they install.
    EXPECT_NE(ReadFileText(metainfo).find("<release version=\"" KEL_PROJECT_VERSION "\" date=\""),
              std::string::npos);

    // Started from a folder that holds no game: with a home of its own, the player's files go to the user
    // folder there; on a system that names no home, to the folder it was started in, never among the data.
    const auto dataFiles = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(data))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> dataBefore = dataFiles();
    for (const bool withHome : {true, false})
    {
        SCOPED_TRACE(withHome ? "with a home" : "with no home");
        const std::string home = root.File(withHome ? "home" : "no home");
        const std::string elsewhere = root.File(withHome ? "elsewhere" : "elsewhere without a home");
        fs::create_directories(home);
        fs::create_directories(elsewhere);
        GameProcess game(
            home + "/.local/share", "",
            [&]
            {
                dup2(1, 2);
                setenv("HOME", home.c_str(), 1);
                if (!withHome)
                {
                    unsetenv("HOME");
                    unsetenv("XDG_DATA_HOME");
                }
            },
            installed + "/bin/kelmirane", elsewhere);
        if (!Started(game))
            continue;
        const std::string folder = withHome ? home + "/.local/share/Vornel/Kelmirane/" : elsewhere + "/";
        const std::string log = folder + "log.html";
        if (!AwaitFirstFrame(game, log))
            continue;
        EXPECT_EQ(Terminate(game), 0) << LogAndOutput(game, log, 0);
        const std::string seen = LogAndOutput(game, log, 0);
        EXPECT_NE(seen.find("Data folder: " + fs::canonical(data).string()), std::string::npos) << seen;
        EXPECT_NE(seen.find("Application finished."), std::string::npos) << seen;
        // A file missing from the install shows as an error in the log, though the game still starts.
        EXPECT_EQ(seen.find("Error:"), std::string::npos) << seen;
        EXPECT_TRUE(fs::is_regular_file(folder + "Config.xml"));
        if (withHome)
        {
            EXPECT_TRUE(fs::is_empty(elsewhere)) << "the game wrote into the folder it was started in";
        }
        EXPECT_EQ(dataFiles(), dataBefore) << "the game wrote among its data";
    }
}

namespace
{

// Waits until the game's log says its menu runs; false, with the failure told, when the game ends or two
// minutes pass first.
bool AwaitMenu(GameProcess& game, const std::string& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (ReadFileText(folder + "log.html").find("Entering MENU loop...") == std::string::npos)
    {
        if (!game.IsRunning() || std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "no menu: " << (game.IsRunning() ? "two minutes passed" : "the game ended");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

// A players file holding more than the game keeps, and the game killed at the menu: the next start finds the
// kept players in the file's place, and the whole file stays beside it, byte for byte.
TEST(SceneProcess, APlayersFileHoldingMoreThanTheGameKeepsOutlivesAKillAtTheMenu)
{
    TempDir home;
    const std::string folder = UserFolder(home);
    std::filesystem::create_directories(folder);
    std::string text = "<Profiles active_user=\"p1104\">";
    for (std::size_t i = 0; i < CProfiles::kMaxProfiles + 5; ++i)
        text += "<Profile name=\"p" + std::to_string(1000 + i) + "\"/>";
    text += "</Profiles>";
    // Scrambled, as the game writes it.
    std::string whole = text + '\0';
    CFileSystem::Scramble(whole.data(), whole.size());
    WriteFileText(folder + "Profiles.xml", whole);

    for (const int signal : {SIGKILL, SIGTERM})
    {
        SCOPED_TRACE(signal == SIGKILL ? "the first start, killed" : "the next start, ended");
        {
            // The last start's log says nothing of this one's menu.
            std::filesystem::remove(folder + "log.html");
            GameProcess game(home.Path(), "");
            ASSERT_GT(game.Pid(), 0);
            ASSERT_TRUE(AwaitMenu(game, folder));
            ASSERT_EQ(kill(game.Pid(), signal), 0);
            EXPECT_EQ(game.Wait(), signal == SIGKILL ? 128 + SIGKILL : 0);
        }
        const std::string log = ReadFileText(folder + "log.html");
        EXPECT_EQ(log.find("holds more than the game keeps") == std::string::npos, signal == SIGTERM)
            << "only the first start finds the file too full";
        CProfiles kept(folder + "Profiles.xml");
        ASSERT_TRUE(kept.Load());
        std::vector<std::string> names;
        kept.GetProfileNames(names);
        EXPECT_EQ(names.size(), CProfiles::kMaxProfiles);
        EXPECT_EQ(kept.GetActive(), "p1104");
        EXPECT_TRUE(kept.HasProfile("p1000") && kept.HasProfile("p1098") && !kept.HasProfile("p1099"));
        const std::vector<std::string> copies = MovedAside(folder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(ReadFileText(folder + copies.front()) == whole) << "the whole file, byte for byte";
    }
}

// A hang-up (SIGHUP: the terminal the game was started from closed) ends the game as a log-out does: at once
// while it starts and the player's files are unread, and through the shut-down once it runs, the end logged
// and the player's files kept through its saves. Exit code 0 either way.
TEST(SceneProcess, AHangUpEndsTheGameAsALogOutDoes)
{
    struct Case
    {
        const char* what;
        const char* hook;
        bool atOnce;
    };
    const Case cases[] = {
        {"in the first stage", "hangup-stage=1", true},
        {"at the first frame", "", false},
    };
    const auto hangUp = [](const Case& c)
    {
        TempDir home;
        const std::string folder = UserFolder(home);
        std::filesystem::create_directories(folder);
        WritePlayerFiles(folder);
        GameProcess game(home.Path(), c.hook,
                         []
                         {
                             dup2(1, 2); // the test reads standard error too
                             // A game started from a terminal, which the hang-up reaches.
                             std::signal(SIGHUP, SIG_DFL);
                         });
        ASSERT_GT(game.Pid(), 0);
        const std::string log = folder + "log.html";
        if (*c.hook == '\0')
        {
            ASSERT_TRUE(AwaitFirstFrame(game, log));
            EXPECT_EQ(kill(game.Pid(), SIGHUP), 0);
        }
        EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(2)), 0);
        const std::string seen = LogAndOutput(game, log, 0);
        EXPECT_EQ(seen.find("Exit game: shutdown by user break.") == std::string::npos, c.atOnce) << seen;
        EXPECT_EQ(seen.find("Application finished.") == std::string::npos, c.atOnce) << seen;
        for (const char* name : kPlayerFiles)
        {
            EXPECT_TRUE(HoldsTheStoredValue(name, folder + name)) << name;
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hangUp(c);
    }
}

// Standard error a pipe whose reader is gone (the terminal's `| tee` closed, a launcher's log gone) while the
// log goes there (a folder in its place): each line the game writes there fails, and the game goes on. A
// hang-up, whether the reader went before the start or in play, still saves the player's game and ends with
// 0.
TEST(SceneProcess, AStandardErrorNobodyReadsNeverEndsTheGame)
{
    struct Case
    {
        const char* what;
        // A hang-up at the start of the scenes' stage, the reader gone from the start; without one, the test
        // reads standard error up to the first frame, closes it and then hangs up.
        const char* hook;
    };
    const Case cases[] = {
        {"the reader gone before the start", "hangup-stage=4"},
        {"the reader gone in play", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir home;
        const std::string folder = UserFolder(home);
        std::filesystem::create_directories(folder);
        WritePlayerFiles(folder);
        std::filesystem::create_directory(folder + "log.html");
        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        const bool inPlay = *c.hook == '\0';
        if (!inPlay)
            close(errors[0]);
        GameProcess game(home.Path(), c.hook,
                         [&]
                         {
                             dup2(errors[1], 2);
                             close(errors[1]);
                             if (inPlay)
                                 close(errors[0]);
                             // A game started from a terminal, which the hang-up and the closed pipe reach.
                             std::signal(SIGHUP, SIG_DFL);
                             std::signal(SIGPIPE, SIG_DFL);
                         });
        close(errors[1]);
        if (inPlay)
        {
            // Until the first frame, the game ending, or a minute without a line.
            std::string told;
            pollfd p{errors[0], POLLIN, 0};
            char chunk[4096];
            for (ssize_t n; told.find("First frame presented") == std::string::npos &&
                            poll(&p, 1, 60000) > 0 && (n = read(errors[0], chunk, sizeof(chunk))) > 0;)
                told.append(chunk, static_cast<std::size_t>(n));
            close(errors[0]);
            const bool framed = told.find("First frame presented") != std::string::npos;
            EXPECT_TRUE(framed) << told;
            if (!Started(game) || !framed)
                continue;
            EXPECT_EQ(kill(game.Pid(), SIGHUP), 0);
        }
        else if (!Started(game))
            continue;
        EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(2)), 0);
        CProfiles saved(folder + "Profiles.xml");
        EXPECT_TRUE(saved.Load() && saved.HasProfile("Ann") &&
                    saved.GetProfile("Ann").HasGame("current_game"))
            << "the exit save did not run";
        for (const char* name : kPlayerFiles)
        {
            EXPECT_TRUE(HoldsTheStoredValue(name, folder + name)) << name;
        }
    }
}

// A log-out asks the game to end and then ends the X server. Where the server goes once the player's files
// are saved, the run ends as the request would have ended it: 0, nothing told. A fault found with the
// display's connection gone (a graphics driver faulting as its server ends under it) is told as the display's
// loss, not as a fault of the program, with the stage's code.
TEST(SceneProcess, TheDisplayEndingAfterALogOutOrUnderAFaultIsToldAsWhatItIs)
{
    struct Case
    {
        const char* what;
        // The game stands still at the start of a stage while the test ends the server.
        const char* hook;
        int code;
        // What the player reads on standard error; empty: no stop message at all.
        const char* told;
    };
    const Case cases[] = {
        {"the server gone after a log-out's save", "end-stage=4,hold-stage=6", 0, ""},
        {"a fault with the server gone", "hold-stage=3,fault-stage=3", 3,
         "Kelmirane stopped: The game lost its display and stopped."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestDisplay display;
        ASSERT_FALSE(display.Name().empty()) << "Xvfb could not be started";
        TempDir home;
        const std::string folder = UserFolder(home);
        std::filesystem::create_directories(folder);
        WritePlayerFiles(folder);
        GameProcess game(home.Path(), c.hook,
                         [&display]
                         {
                             dup2(1, 2); // the test reads standard error too
                             setenv("DISPLAY", display.Name().c_str(), 1);
                             setenv("SDL_VIDEODRIVER", "x11", 1);
                             setenv("SDL_RENDER_DRIVER", "software", 1);
                         });
        ASSERT_GT(game.Pid(), 0);
        ASSERT_FALSE(game.ReadLine("held").empty()) << game.Output(0);
        display.EndAndWait();
        game.Send("");
        EXPECT_EQ(game.WaitAtMost(std::chrono::minutes(1)), c.code);
        const std::string seen = LogAndOutput(game, folder + "log.html", 0);
        const std::string output = game.Output(0);
        if (*c.told == '\0')
            EXPECT_EQ(output.find("Kelmirane stopped"), std::string::npos) << output;
        else
            EXPECT_NE(output.find(c.told), std::string::npos) << output;
        EXPECT_EQ(output.find("A fault in the program"), std::string::npos) << output;
        EXPECT_NE(seen.find("the display was lost in stage"), std::string::npos) << seen;
        for (const char* name : kPlayerFiles)
        {
            EXPECT_TRUE(HoldsTheStoredValue(name, folder + name)) << name;
        }
    }
}
