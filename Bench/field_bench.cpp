// Cost of a full level grid: 10 x 10 cells on two tile layers with every puzzle glowing, a ball in every
// cell and every ball fading in, a quarter of them under a lock and a box, drawn with the game's own content.
// The fields' own work per tick (their steps, the effect ticks and the batches they rebuild, no rasteriser)
// is measured against the game's 16 ms tick, the drawn tick on the software renderer beside it, and the
// refill of all 100 cells.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/engine_xml.h"
#include "Engine/ulk.h"
#include "Gui/gui_random.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Project/Graph/Effect.h"
#include "Project/Statistics/User.h"
#include "bench_game.h"

namespace
{

constexpr int kSide = 10;
constexpr int kCells = kSide * kSide;
// The game's tick, in seconds.
constexpr double kTick = 0.016;

HeadlessGame& Game()
{
    return BenchGame();
}

// Every cell on a floor under one puzzle layer, holding a ball of the five types a new game has; every
// fourth cell's ball carries a lock and a box, one of them double.
std::string LevelText()
{
    const int types[] = {1, 3, 5, 7, 8};
    std::string field;
    std::string balls;
    for (int i = 0; i < kCells; ++i)
    {
        const std::string at =
            "x=\"" + std::to_string(i % kSide) + "\" y=\"" + std::to_string(i / kSide) + "\"";
        const int floor = 1 + (i % kSide + i / kSide) % 2;
        field += "<Cell " + at + " active=\"1\"><Group tile=\"" + std::to_string(floor) +
                 "\"/><Group tile=\"" + std::to_string(3 + i % 3) + "\"/></Cell>";
        std::string covers;
        if (i % 8 == 0)
            covers = " lock=\"2\" box=\"1\"";
        else if (i % 8 == 4)
            covers = " lock=\"1\" box=\"2\"";
        balls +=
            "<Cell " + at + covers + "><Ball graph_type=\"" + std::to_string(types[i % 5]) + "\"/></Cell>";
    }
    return "<Level><Config allow_ball_types=\"5\" allow_bonus_types=\"0\" bonus_probability=\"0\" "
           "forced_match_probability=\"30\" ordinary_locked_probability=\"10\" "
           "double_locked_probability=\"5\" ordinary_boxed_probability=\"10\" "
           "double_boxed_probability=\"5\"/>"
           "<Field field_width=\"10\" field_height=\"10\" field_pos_x=\"220\" field_pos_y=\"120\">" +
           field + "</Field><Balls>" + balls + "</Balls></Level>";
}

void Require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "field_bench: %s\n", what);
        std::abort();
    }
}

// The full grid, loaded through the level readers, every ball fading in and every puzzle glowing.
struct FullLevel
{
    ulk::global_slot<CLevelCfg> level_cfg{g_LevelCfg, "the level configuration"};
    CLevelInfo info;
    CTilesField tiles;
    CBallsField balls;
    int ticks_left = 0;

    FullLevel()
    {
        Game();
        SeedRandom(1);
        const std::string text = LevelText();
        CXMLFile file;
        file.LoadXML(text.data(), text.size());
        CXMLNode root = file.SelectNode("//Level");
        level_cfg->Load(root);
        tiles.Load(level_cfg->GetCellCount(), root, info);
        balls.Load(level_cfg->GetCellCount(), root, info);
        Require(level_cfg->GetCellCount() == kCells, "the grid is not 10 x 10");
        Require(info.n_puzzles == kCells && info.was_double_locks && info.was_double_boxes,
                "the level lacks its puzzles, locks or boxes");
        int covered = 0;
        for (int cell = 0; cell < kCells; ++cell)
        {
            Require(balls.HasBall(cell), "a cell without a ball");
            covered += balls.IsLocked(cell) && balls.IsBoxed(cell) ? 1 : 0;
            Require(tiles.SetTileAction(cell, gosGlow), "a puzzle without a glow");
        }
        Require(covered == kCells / 4, "not a quarter of the balls under a lock and a box");
        StartEffects();
    }

    // Every ball starts fading in again, each picture from transparent: the fades last the grow time.
    void StartEffects()
    {
        for (int cell = 0; cell < kCells; ++cell)
            balls.StartBallEffect(cell, gosCreate);
        ticks_left = static_cast<int>(balls.GetGrowTime());
    }

    // The fades start again, off the clock, once they ran their course, so that every measured tick has
    // every ball in an effect.
    void KeepEffects(benchmark::State& state)
    {
        if (--ticks_left > 0)
            return;
        state.PauseTiming();
        StartEffects();
        state.ResumeTiming();
    }

    void Step()
    {
        tiles.Update();
        balls.Update();
    }

    void Draw()
    {
        tiles.Draw();
        balls.Draw();
    }
};

// Times each tick apart, so the share of the game's tick leaves out the fades' restarts.
class TickTimer
{
public:
    void Start() { _start = std::chrono::steady_clock::now(); }
    void Stop() { _busy += std::chrono::steady_clock::now() - _start; }
    // The mean tick's share of the game's 16 ms tick, in percent.
    double PercentOfTick(const benchmark::State& state) const
    {
        const double seconds = std::chrono::duration<double>(_busy).count();
        return state.iterations() ? 100.0 * seconds / static_cast<double>(state.iterations()) / kTick : 0.0;
    }

private:
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::duration _busy{};
};

void BM_FullFieldOwnTick(benchmark::State& state)
{
    FullLevel level;
    // On an engine without a device the render keepers rebuild their batches and hand them over, and
    // nothing is rasterised.
    CEngineCore deviceless;
    IEngineCore* engine = g_Engine;
    g_Engine = &deviceless;
    TickTimer timer;
    for (auto _ : state)
    {
        timer.Start();
        level.Step();
        level.Draw();
        timer.Stop();
        level.KeepEffects(state);
    }
    g_Engine = engine;
    Require(g_EffectCounter->GetCount() >= kCells, "the balls' effects ended");
    state.counters["percent_of_16ms_tick"] = timer.PercentOfTick(state);
}

void BM_FullFieldDrawnTick(benchmark::State& state)
{
    FullLevel level;
    CEngineCore& engine = Game().Engine();
    TickTimer timer;
    for (auto _ : state)
    {
        timer.Start();
        level.Step();
        engine.BeginScene();
        engine.Clear(0xFF000000);
        level.Draw();
        engine.EndScene();
        timer.Stop();
        level.KeepEffects(state);
    }
    state.counters["percent_of_16ms_tick"] = timer.PercentOfTick(state);
}

void BM_FillAllCells(benchmark::State& state)
{
    FullLevel level;
    std::vector<int> cells(kCells);
    std::iota(cells.begin(), cells.end(), 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int cell : cells)
            level.balls.RemoveBall(cell);
        state.ResumeTiming();
        level.balls.FillCells(cells, 1, 1, 1, 0);
    }
    Require(level.balls.HasBall(kCells - 1), "the refill left a cell empty");
}

BENCHMARK(BM_FullFieldOwnTick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FullFieldDrawnTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FillAllCells)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
