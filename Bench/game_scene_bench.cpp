// Cost of one tick of the level play scene in play, on the episode's first level and on its largest one: the
// field, the top panel, the time panel, the bonus panel, the counters and the faders over a three-layer
// scrolling background, with twenty explosions kept running, drawn (software renderer, or GL with
// KEL_BENCH_WINDOW=1 SDL_VIDEODRIVER=offscreen through the shared bench game). Reported as the mean and the
// worst tick's share of the game's 16 ms tick.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_helpers.h"
#include "Platform/plat_keys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Engine/ulk.h"
#include "Game/game_explosions.h"
#include "Game/game_game.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_kinds.h"
#include "Main/main_appgame.h"
#include "Project/Config/Settings.h"
#include "Main/main_startup.h"
#include "Project/Basis/Promotions.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/GameValues.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Support/chain_search.h"
#include "Support/fake_input.h"
#include "Support/temp_dir.h"
#include "bench_game.h"

namespace
{

constexpr double kTickMs = 16.0;
constexpr std::size_t kExplosions = 20;

// The level scene in play on a level, over the shared bench game.
struct SceneRig : LevelSceneSlots
{
    // `exploding`: keep twenty explosions running over the field.
    explicit SceneRig(const std::string& level_file, bool explode = true) : exploding(explode)
    {
        variables->SetString("cur_level_file", level_file);
        scene->OnEnter();
        for (int frame = 0; frame < 2000 && scene->GetMode() != gmPlay; ++frame)
            Tick();
        if (scene->GetMode() != gmPlay)
        {
            std::fprintf(stderr, "game_scene_bench: the level never reached play\n");
            std::abort();
        }
    }
    ~SceneRig() { scene->OnLeave(); }

    // Tops the running explosions up to twenty, spread over the field.
    void KeepExploding()
    {
        auto* explosions = dynamic_cast<CExplosion*>(g_ExplosionManager);
        if (!explosions)
            return;
        for (std::size_t started = 0;
             started < kExplosions &&
             explosions->GetRunningEmitters().size() + explosions->GetRunningSprites().size() < kExplosions;
             ++started)
        {
            const float x = 250.0f + static_cast<float>(next_spot % 7) * 45.0f;
            const float y = 120.0f + static_cast<float>(next_spot / 7 % 7) * 45.0f;
            scene->Explode("ball_burst", x, y);
            ++next_spot;
        }
    }

    bool exploding;
    int next_spot = 0;

    void Tick()
    {
        if (exploding)
            KeepExploding();
        TickScene(*scene);
    }
};

// The level of the episode with the most cells: the busiest field the game draws.
std::string LargestLevel()
{
    CXMLFile episodes(kEpisodesFile);
    const CXMLNodeList levels = episodes.SelectNodes("//Episodes/Episode/Level");
    std::string largest;
    int most = -1;
    for (int i = 0; i < levels.GetCount(); ++i)
    {
        const std::string file = levels[i].GetAttribute("file", "");
        CXMLFile level(file);
        const CXMLNode field = level.SelectNode("//Level/Field");
        const int cells = field.GetAttributeInt("field_width", 0) * field.GetAttributeInt("field_height", 0);
        if (cells > most)
        {
            most = cells;
            largest = file;
        }
    }
    return largest;
}

// Argument 0: the first level; 1: the largest.
void BM_LevelSceneTick(benchmark::State& state)
{
    const std::string level =
        state.range(0) == 0 ? std::string("Settings\\Levels\\Level01.xml") : LargestLevel();
    state.SetLabel(level);
    SceneRig rig(level);
    double total = 0;
    double worst = 0;
    long ticks = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        rig.Tick();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        worst = std::max(worst, ms);
        ++ticks;
    }
    state.counters["mean_percent"] = ticks ? 100.0 * total / static_cast<double>(ticks) / kTickMs : 0.0;
    state.counters["worst_percent"] = 100.0 * worst / kTickMs;
    // The same frame's quads handed straight to SDL: what the game adds on top of drawing them.
    const double straight = ReplayMs(RecordFrame([&] { rig.Tick(); }), 100);
    state.counters["straight_percent"] = 100.0 * straight / kTickMs;
    state.counters["ratio"] = ticks && straight > 0 ? total / static_cast<double>(ticks) / straight : 0.0;
}

// A whole tick of the level as the player sees it (argument 0: the first level, 1: the largest), on this
// thread's CPU clock, against a bare SDL program drawing the same counts.
void BM_LevelAgainstBare(benchmark::State& state)
{
    const std::string level =
        state.range(0) == 0 ? std::string("Settings\\Levels\\Level01.xml") : LargestLevel();
    state.SetLabel(level);
    SceneRig rig(level);
    MeasureAgainstBare(state, [&] { rig.Tick(); });
}

// The pause dialog open over the first level: the field hidden, the screen dimmed under the dialog.
void BM_PauseOverLevelAgainstBare(benchmark::State& state)
{
    SceneRig rig("Settings\\Levels\\Level01.xml");
    rig.scene->OnKeyDown(vkEscape);
    for (int frame = 0; frame < 2000 && rig.scene->GetMode() != gmPause; ++frame)
        rig.Tick();
    // The dimming runs on after the dialog shows.
    for (int frame = 0; frame < 120; ++frame)
        rig.Tick();
    if (rig.scene->GetMode() != gmPause)
    {
        state.SkipWithError("the level never paused");
        return;
    }
    MeasureAgainstBare(state, [&] { rig.Tick(); });
}

// The worst tick of a level's first chain release, from the press to the field at rest again, against the
// game's 16 ms tick; then the same for the release after it, which finds everything it plays already loaded.
// Every sample is let go first, so the level starts as it does after the menu.
void BM_FirstChainRelease(benchmark::State& state)
{
    const std::string level = "Settings\\Levels\\Level01.xml";
    state.SetLabel(level);
    SceneRig rig(level, false);
    // The worst tick's milliseconds over one drag of the best chain on the field and its settling.
    const auto release_worst = [&]
    {
        const CGameField& field = rig.scene->GetField();
        for (int frame = 0; frame < 2000 && field.IsBusy(); ++frame)
            rig.Tick();
        const std::vector<int> chain = FindBestChain(
            field.GetBalls(), *g_LevelCfg,
            [](const std::vector<int>& cells) { return static_cast<int>(cells.size()); }, 20000, false);
        if (chain.empty())
            return -1.0;
        FakeMouse& mouse = rig.input.mouse;
        double worst = 0;
        const auto timed_tick = [&]
        {
            const auto start = std::chrono::steady_clock::now();
            rig.Tick();
            worst = std::max(
                worst,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            mouse.left_pressed = false;
        };
        for (std::size_t i = 0; i < chain.size(); ++i)
        {
            float x = 0.0f;
            float y = 0.0f;
            g_LevelCfg->CellCenter(chain[i], x, y);
            mouse.MoveTo(static_cast<int>(x), static_cast<int>(y));
            mouse.left_pressed = i == 0;
            mouse.left = true;
            timed_tick();
        }
        mouse.left = false;
        timed_tick();
        for (int frame = 0; frame < 2000 && field.IsBusy(); ++frame)
            timed_tick();
        return worst;
    };
    double first = 0;
    double next = 0;
    for (auto _ : state)
    {
        first = release_worst();
        next = release_worst();
    }
    if (first < 0 || next < 0)
    {
        state.SkipWithError("the level has no chain to drag");
        return;
    }
    state.counters["first_worst_ms"] = first;
    state.counters["first_worst_of_tick"] = first / kTickMs;
    state.counters["next_worst_of_tick"] = next / kTickMs;
}

} // namespace

BENCHMARK(BM_LevelAgainstBare)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PauseOverLevelAgainstBare)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSceneTick)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FirstChainRelease)->Iterations(1)->Unit(benchmark::kMillisecond);
