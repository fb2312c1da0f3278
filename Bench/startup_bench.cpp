// Cold start: the game itself, started as a new process with a fresh user folder, from its launch to the
// first drawn frame of the opening, and to the first drawn frame of the menu. The wall time is measured from
// here; the game's own figure (from its entry to the frame it presented, in the last run) is reported beside
// it. Against the bare start-up (KelBareStart: the window, the renderer and the same pictures decoded and
// uploaded, nothing else), the menu's cold start and the resident memory in the menu and in a level are
// reported as ratios game / bare from one run. KEL_BENCH_GAME names another build of the game to start.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Support/temp_dir.h"

namespace
{

// The milliseconds the log names in its first-frame line; -1 while the line is not there.
long FirstFrameMs(const std::string& log)
{
    const std::string mark = "First frame presented ";
    const std::string text = ReadFileText(log);
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + mark.size());
}

// Starts the game as a new process with a fresh user folder holding these settings and waits for its
// first-frame line; false (and the benchmark skipped) when the frame does not come or is not the one `scene`
// names: that log line must come before it. The game's own figure goes to `gameMs`.
// Resident memory of a running process in megabytes, 0 when it cannot be read.
double ResidentMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// How one start of the game is made and what it gives back.
struct GameStart
{
    GameStart(std::string settingsText, std::string sceneLine, std::string hookText = "",
              std::string commandLine = "")
        : settings(std::move(settingsText)), scene(std::move(sceneLine)), hooks(std::move(hookText)),
          argument(std::move(commandLine))
    {
    }

    std::string settings;
    std::string scene;       // a log line that must come before the first frame, or empty
    std::string hooks;       // the game's test hooks, or empty
    std::string argument;    // the command line, or empty
    int settleMs = 0;        // how long the game runs on after its first frame before its memory is read
    bool endGently = false;  // asked to close (and waited for) rather than killed
    double seconds = 0.0;    // out: from the launch to the first frame
    double residentMb = 0.0; // out: after settling
};

bool ColdStart(benchmark::State& state, GameStart& start, long& gameMs)
{
    const std::string& settings = start.settings;
    const std::string& scene = start.scene;
    TempDir user;
    const std::string folder = user.File("Vornel/Kelmirane");
    std::filesystem::create_directories(folder);
    WriteFileText(folder + "/Config.xml", settings);
    const std::string log = folder + "/log.html";
    // With KEL_BENCH_WINDOW=1 the game draws through the video driver the benchmark runs on (OpenGL with
    // SDL_VIDEODRIVER=offscreen); otherwise on the dummy driver's software renderer.
    const char* window = std::getenv("KEL_BENCH_WINDOW");
    const bool onDriver = window != nullptr && window[0] == '1';

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("XDG_DATA_HOME", user.Path().c_str(), 1);
        if (!onDriver)
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!start.hooks.empty())
            setenv("KELMIRANE_TEST_HOOK", start.hooks.c_str(), 1);
        // The list of pictures always comes from this build's game with the test hooks; the other build is
        // only timed.
        const char* other = start.hooks.empty() ? std::getenv("KEL_BENCH_GAME") : nullptr;
        const char* game = !start.hooks.empty() ? KEL_HOOKED_GAME : other && other[0] ? other : "./kelmirane";
        if (chdir(KEL_GAME_DIR) == 0)
            execl(game, "kelmirane", start.argument.empty() ? nullptr : start.argument.c_str(),
                  static_cast<char*>(nullptr));
        _exit(127);
    }
    long ms = -1;
    while (ms < 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ms = FirstFrameMs(log);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (ms >= 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(start.settleMs));
        start.residentMb = ResidentMb(child);
    }
    bool ended = false;
    if (start.endGently)
    {
        // SDL turns the signal into the window's close, and the game ends as it does then.
        kill(child, SIGTERM);
        for (int i = 0; i < 500 && !ended; ++i)
        {
            ended = waitpid(child, nullptr, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    start.seconds = seconds;
    if (ms < 0)
    {
        state.SkipWithError("the game drew no frame within 20 s");
        return false;
    }
    const std::string text = ReadFileText(log);
    if (!scene.empty() && text.find(scene) > text.find("First frame presented "))
    {
        state.SkipWithError(("the first frame came before \"" + scene + "\"").c_str());
        return false;
    }
    state.SetIterationTime(seconds);
    gameMs = ms;
    return true;
}

const char* const kMenuSettings = "<Config><Options windowed=\"1\" no_logo=\"1\"/></Config>";

// To the first frame of the opening, as a new player sees it.
void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    long game_ms = 0;
    for (auto _ : state)
    {
        GameStart start{"<Config><Options windowed=\"1\"/></Config>", ""};
        if (!ColdStart(state, start, game_ms))
            return;
    }
    state.counters["game_ms"] = static_cast<double>(game_ms);
}

// To the first drawn frame of the menu: everything the start-up loads for every scene, then the menu's first
// frame. The opening is left out through the settings' switch, as a click on its first frame would skip it.
void BM_ColdStartToMenuFrame(benchmark::State& state)
{
    long game_ms = 0;
    for (auto _ : state)
    {
        GameStart start{kMenuSettings, "Entering MENU loop"};
        if (!ColdStart(state, start, game_ms))
            return;
    }
    state.counters["game_ms"] = static_cast<double>(game_ms);
}

// The bare start-up over the listed pictures, to its drawn frame, and its resident memory a moment later.
bool BareStart(const std::string& list, double& seconds, double& residentMb, int& pictures)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const char* window = std::getenv("KEL_BENCH_WINDOW");
        if (window == nullptr || window[0] != '1')
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(KEL_BARE_START, "KelBareStart", KEL_GAME_DIR, list.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    long ms = -1;
    const bool ready = from && std::fscanf(from, "ready %ld %d", &ms, &pictures) == 2;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (ready)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        residentMb = ResidentMb(child);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (from)
        std::fclose(from);
    return ready;
}

// The pictures the game loads up to its menu, as it lists them when asked to (one start, not timed).
bool MenuPictures(benchmark::State& state, const std::string& list)
{
    GameStart start{kMenuSettings, "Entering MENU loop", "texture-list=" + list};
    start.endGently = true;
    long ms = 0;
    if (!ColdStart(state, start, ms))
        return false;
    if (!std::filesystem::exists(list))
    {
        state.SkipWithError("the game wrote no list of its pictures");
        return false;
    }
    return true;
}

// Starts the game as `start` says and the bare start-up of the menu's pictures, in turn, once an iteration
// (so both see the same machine), and reports the medians: the times to the first frames, the resident
// memory and their ratios, the game's memory under `memoryName`.
void AgainstBare(benchmark::State& state, const GameStart& how, const char* memoryName)
{
    TempDir dir;
    const std::string list = dir.File("pictures.txt");
    if (!MenuPictures(state, list))
        return;
    std::vector<double> game_s, bare_s, game_mb, bare_mb;
    int pictures = 0;
    long game_ms = 0;
    for (auto _ : state)
    {
        GameStart start = how;
        if (!ColdStart(state, start, game_ms))
            return;
        double seconds = 0.0;
        double mb = 0.0;
        if (!BareStart(list, seconds, mb, pictures))
        {
            state.SkipWithError("the bare start-up drew no frame");
            return;
        }
        game_s.push_back(start.seconds);
        game_mb.push_back(start.residentMb);
        bare_s.push_back(seconds);
        bare_mb.push_back(mb);
    }
    state.counters["pictures"] = pictures;
    state.counters["game_ms"] = 1000.0 * Median(game_s);
    state.counters["bare_ms"] = 1000.0 * Median(bare_s);
    state.counters["start_ratio"] = Median(game_s) / std::max(Median(bare_s), 1e-9);
    state.counters[memoryName] = Median(game_mb);
    state.counters["bare_MB"] = Median(bare_mb);
    state.counters["memory_ratio"] = Median(game_mb) / std::max(Median(bare_mb), 1e-9);
}

// The menu's cold start and resident memory.
void BM_ColdStartMenuAgainstBare(benchmark::State& state)
{
    GameStart start{kMenuSettings, "Entering MENU loop"};
    start.settleMs = 500;
    AgainstBare(state, start, "game_menu_MB");
}

// Resident memory in the first level, started from the command line (its start is no menu's start).
void BM_LevelMemoryAgainstBare(benchmark::State& state)
{
    GameStart start{"<Config><Options windowed=\"1\" no_logo=\"1\" keys=\"1\"/></Config>", "", "", "0 0"};
    start.settleMs = 1000;
    AgainstBare(state, start, "game_level_MB");
}

} // namespace

BENCHMARK(BM_ColdStartMenuAgainstBare)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelMemoryAgainstBare)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
