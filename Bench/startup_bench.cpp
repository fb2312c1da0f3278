// Cold start: the game itself, started as a new process with a fresh user folder, from its launch to the
// first drawn frame of the opening, and to the first drawn frame of the menu. The wall time is measured from
// here; the game's own figure (from its entry to the frame it presented, in the last run) is reported beside
// it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>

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
bool ColdStart(benchmark::State& state, const std::string& settings, const std::string& scene, long& gameMs)
{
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
        if (chdir(KEL_GAME_DIR) == 0)
            execl("./kelmirane", "kelmirane", static_cast<char*>(nullptr));
        _exit(127);
    }
    long ms = -1;
    while (ms < 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ms = FirstFrameMs(log);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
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

// To the first frame of the opening, as a new player sees it.
void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    long game_ms = 0;
    for (auto _ : state)
        if (!ColdStart(state, "<Config><Options windowed=\"1\"/></Config>", "", game_ms))
            return;
    state.counters["game_ms"] = static_cast<double>(game_ms);
}

// To the first drawn frame of the menu: everything the start-up loads for every scene, then the menu's first
// frame. The opening is left out through the settings' switch, as a click on its first frame would skip it.
void BM_ColdStartToMenuFrame(benchmark::State& state)
{
    long game_ms = 0;
    for (auto _ : state)
        if (!ColdStart(state, "<Config><Options windowed=\"1\" no_logo=\"1\"/></Config>",
                       "Entering MENU loop", game_ms))
            return;
    state.counters["game_ms"] = static_cast<double>(game_ms);
}

} // namespace

BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
