// Cold start: the game itself, started as a new process on the dummy drivers with a fresh user folder, from
// its launch to the first drawn frame of the opening. The wall time is measured from here; the game's own
// figure (from its entry to the frame it presented) is reported beside it.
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

void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    long game_ms = 0;
    for (auto _ : state)
    {
        TempDir user;
        const std::string folder = user.File("Vornel/Kelmirane");
        std::filesystem::create_directories(folder);
        WriteFileText(folder + "/Config.xml", "<Config><Options windowed=\"1\"/></Config>");
        const std::string log = folder + "/log.html";

        const auto started = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("XDG_DATA_HOME", user.Path().c_str(), 1);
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
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (ms < 0)
        {
            state.SkipWithError("the game drew no frame within 20 s");
            return;
        }
        state.SetIterationTime(seconds);
        game_ms = ms;
    }
    state.counters["game_ms"] = static_cast<double>(game_ms);
}

} // namespace

BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
