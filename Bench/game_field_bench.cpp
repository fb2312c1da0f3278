// Cost of the game field's work on the largest grid, 16 x 12 cells. A resolving chain: 16 x 12 cells, each on
// a floor under three puzzle layers, from the release of a ten-ball chain until the grid rests again (the
// balls die, the layers break, the line flows in, the refill fades in, the multiball appears). Each tick is
// the game field's own work (its step and the batches it rebuilds, no rasteriser), reported as the mean and
// the worst tick's share of the game's 16 ms tick, after one chain that loads the pictures and fonts the
// first time; the first measured run's worst tick is reported apart. The move search on a grid of two colours
// in a seeded random layout (many groups, some long), with the longest path through every group, against the
// same tick.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_xml.h"
#include "Engine/ulk.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_random.h"
#include "Gui/gui_slide.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/GameFieldView.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Support/fake_game_scene.h"
#include "Support/fake_input.h"
#include "bench_game.h"
#include "Support/temp_dir.h"

namespace ulk
{
// The field's insides for the benchmark: the move search and the longest path are steps of its own.
template <> struct test_access<CGameField>
{
    CGameField& field;

    void FindMoves() { field.FindMoves(); }
    std::vector<MoveGroup>& MoveGroups() { return field._move_groups; }
    void FindLongestPath(MoveGroup& group) { field.FindLongestPath(group); }
    // Bonuses started through the holder run as after a click.
    void SetCloverColour(int colour) { field._clover_colour = colour; }
    void SetBonusRunning() { field._bonus_running = true; }
};
} // namespace ulk
using GameFieldProbe = ulk::test_access<CGameField>;

namespace
{

constexpr int kWidth = 16;
constexpr int kHeight = 12;
constexpr int kChain = 10;
constexpr double kTickMs = 16.0;

HeadlessGame& Game()
{
    return BenchGame();
}

void Require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "game_field_bench: %s\n", what);
        std::abort();
    }
}

// Ten red balls from the top-left corner along the first row; elsewhere the other types of a new game in
// a pattern without a long run.
std::string LevelText()
{
    const int others[] = {3, 5, 7};
    std::string field;
    std::string balls;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const int x = i % kWidth;
        const int y = i / kWidth;
        const std::string at = "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
        field += "<Cell " + at + " active=\"1\"><Group tile=\"" + std::to_string(1 + (x + y) % 2) +
                 "\"/><Group tile=\"3\"/><Group tile=\"4\"/><Group tile=\"5\"/></Cell>";
        const int type = y == 0 && x < kChain ? 1 : others[(x + 2 * y) % 3];
        balls += "<Cell " + at + "><Ball graph_type=\"" + std::to_string(type) + "\"/></Cell>";
    }
    return "<Level><Config allow_ball_types=\"4\" allow_bonus_types=\"0\"/><Field field_width=\"16\" "
           "field_height=\"12\" field_pos_x=\"112\" field_pos_y=\"84\">" +
           field + "</Field><Balls>" + balls +
           "</Balls><State min=\"0\" max=\"600\" pos=\"600\" delta=\"-1\" delay=\"1000\"/></Level>";
}

// The game field with what it plays against: the level timer on the game's time panel, the move counter,
// the people rules, a scene that plays and a mouse.
struct FieldRig
{
    LevelModelSlots model;
    FakeGameScene scene;
    FakeInput input;
    CSlideableBaseDialog timer_dialog;
    CGameField field;
    CGameFieldView view{field};
    TempDir dir;

    FieldRig()
    {
        CXMLFile file("Settings\\DialogsGame.xml");
        Require(timer_dialog.Load(file.SelectNode("//Dialogs/TimerDialog")), "no time panel");
        model.timer->BindControls(timer_dialog);
        field.Init();
        WriteFileText(dir.File("Level.xml"), LevelText());
    }
    ~FieldRig()
    {
        field.DestroyLevel();
        model.timer->Unbind();
        timer_dialog.ClearControls();
    }

    // The level from its start, appeared and resting, then the chain dragged up to its release.
    void PrepareChain()
    {
        field.DestroyLevel();
        field.StartLevel(dir.File("Level.xml"), false);
        scene.mode = gmCross;
        field.UpdateStartLevel(true);
        while (field.UpdateStartLevel(false))
            DrawAndUpdate();
        scene.mode = gmPlay;
        Require(Rest(), "the level never rested");
        input.mouse.left = true;
        for (int x = 0; x < kChain; ++x)
        {
            float cx = 0.0f;
            float cy = 0.0f;
            g_LevelCfg->CellCenter(x, cx, cy);
            input.mouse.MoveTo(static_cast<int>(cx), static_cast<int>(cy));
            Tick();
        }
        Require(field.GetChain().GetCells().size() == kChain, "the chain was not dragged");
        input.mouse.left = false;
    }

    // The field's tick as the level scene runs it: drawn through its view, then stepped.
    void DrawAndUpdate()
    {
        view.Draw(scene.mode, scene.cross_state);
        field.Update();
    }

    void Tick()
    {
        DrawAndUpdate();
        field.HandleInput();
    }

    bool Resting() const
    {
        if (field.IsBusy() || field.GetBalls().HasMovingChain())
            return false;
        for (int cell = 0; cell < kWidth * kHeight; ++cell)
            if (!field.GetBalls().IsAtRest(cell))
                return false;
        return true;
    }

    bool Rest()
    {
        for (int tick = 0; tick < 2000; ++tick)
        {
            if (Resting())
                return true;
            Tick();
        }
        return Resting();
    }
};

void BM_ChainReleaseToRest(benchmark::State& state)
{
    FieldRig rig;
    // On an engine without a device the render keepers rebuild their batches and hand them over, and
    // nothing is rasterised.
    CEngineCore deviceless;
    IEngineCore* engine = g_Engine;
    // One chain off the clock first: the first labels and multiball load their pictures and fonts, and the
    // batches move to the deviceless engine, once.
    rig.PrepareChain();
    g_Engine = &deviceless;
    Require(rig.Rest(), "the warm-up chain never rested");
    g_Engine = engine;
    double total_ms = 0.0;
    double worst_ms = 0.0;
    double first_worst_ms = 0.0;
    long ticks = 0;
    int iteration = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        g_Engine = engine;
        rig.PrepareChain();
        g_Engine = &deviceless;
        state.ResumeTiming();
        ++iteration;
        do
        {
            const auto start = std::chrono::steady_clock::now();
            rig.Tick();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total_ms += ms;
            // The first run also loads what the game loads once (the tile waves' pictures on the deviceless
            // engine); its worst tick is reported apart.
            (iteration == 1 ? first_worst_ms : worst_ms) =
                std::max(iteration == 1 ? first_worst_ms : worst_ms, ms);
            ++ticks;
        } while (!rig.Resting() && ticks < 100000);
    }
    g_Engine = engine;
    Require(rig.field.GetStatistics().stats.n_chains == 1, "the chain did not resolve");
    state.counters["ticks_to_rest"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    state.counters["mean_percent_of_16ms_tick"] =
        ticks ? 100.0 * total_ms / static_cast<double>(ticks) / kTickMs : 0.0;
    state.counters["worst_percent_of_16ms_tick"] = 100.0 * worst_ms / kTickMs;
    state.counters["first_run_worst_percent"] = 100.0 * first_worst_ms / kTickMs;
}

BENCHMARK(BM_ChainReleaseToRest)->Unit(benchmark::kMillisecond)->Iterations(20);

// The eight bonuses at the top grade, one after the other, in the middle of the full grid: each drawn tick
// (the field's step with the bonus's updates, and the frame on the software renderer) until the grid rests.
void BM_AllBonusesRunning(benchmark::State& state)
{
    FieldRig rig;
    // The bonuses' particles draw through the device, so this tick is drawn on the software renderer.
    CEngineCore& engine = Game().Engine();
    double total_ms = 0.0;
    double worst_ms = 0.0;
    long ticks = 0;
    int started = 0;
    auto tick = [&]
    {
        const auto start = std::chrono::steady_clock::now();
        engine.BeginScene();
        engine.Clear(0xFF000000);
        rig.DrawAndUpdate();
        rig.field.GetBonusHolder().DrawActive();
        engine.EndScene();
        rig.field.HandleInput();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total_ms += ms;
        worst_ms = std::max(worst_ms, ms);
        ++ticks;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.field.DestroyLevel();
        rig.field.StartLevel(rig.dir.File("Level.xml"), false);
        rig.scene.mode = gmCross;
        rig.field.UpdateStartLevel(true);
        while (rig.field.UpdateStartLevel(false))
            rig.DrawAndUpdate();
        rig.scene.mode = gmPlay;
        Require(rig.Rest(), "the level never rested");
        state.ResumeTiming();
        // Each bonus at the top grade in turn, in the middle of the grid, from its start until the grid
        // rests again; the field runs one bonus at a time.
        for (int type = 1; type <= 8; ++type)
        {
            const int target = kWidth * 6 + 8;
            // The clover paints the colour of the cell above the target onto the target's colour.
            GameFieldProbe{rig.field}.SetCloverColour(rig.field.GetBalls().GetBallGraphType(target - kWidth));
            if (!rig.field.GetBonusHolder().Apply(type, 4, target))
                continue;
            ++started;
            GameFieldProbe{rig.field}.SetBonusRunning();
            do
                tick();
            while (!rig.Resting() && ticks < 1000000);
        }
    }
    state.counters["bonuses_started"] =
        static_cast<double>(started) / static_cast<double>(state.iterations());
    state.counters["ticks"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    state.counters["mean_percent_of_16ms_tick"] =
        ticks ? 100.0 * total_ms / static_cast<double>(ticks) / kTickMs : 0.0;
    state.counters["worst_percent_of_16ms_tick"] = 100.0 * worst_ms / kTickMs;
}

BENCHMARK(BM_AllBonusesRunning)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every cell red or blue at random, from a fixed seed.
std::string TwoColourLevelText()
{
    SeedRandom(7);
    std::string field;
    std::string balls;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const std::string at =
            "x=\"" + std::to_string(i % kWidth) + "\" y=\"" + std::to_string(i / kWidth) + "\"";
        field += "<Cell " + at + " active=\"1\"><Group tile=\"1\"/></Cell>";
        balls +=
            "<Cell " + at + "><Ball graph_type=\"" + std::to_string(RandomInt(0, 1) ? 1 : 3) + "\"/></Cell>";
    }
    return "<Level><Config allow_ball_types=\"4\" allow_bonus_types=\"0\"/><Field field_width=\"16\" "
           "field_height=\"12\" field_pos_x=\"112\" field_pos_y=\"84\">" +
           field + "</Field><Balls>" + balls +
           "</Balls><State min=\"0\" max=\"600\" pos=\"600\" delta=\"-1\" delay=\"1000\"/></Level>";
}

void BM_MoveSearchWithEveryLongestPath(benchmark::State& state)
{
    FieldRig rig;
    WriteFileText(rig.dir.File("TwoColours.xml"), TwoColourLevelText());
    rig.field.DestroyLevel();
    rig.field.StartLevel(rig.dir.File("TwoColours.xml"), false);
    GameFieldProbe probe{rig.field};
    double total_ms = 0.0;
    double worst_ms = 0.0;
    std::size_t groups = 0;
    std::size_t largest = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        probe.FindMoves();
        for (MoveGroup& group : probe.MoveGroups())
            if (group.alive)
                probe.FindLongestPath(group);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total_ms += ms;
        worst_ms = std::max(worst_ms, ms);
    }
    for (const MoveGroup& group : probe.MoveGroups())
        if (group.alive)
        {
            ++groups;
            largest = std::max(largest, group.cells.size());
        }
    Require(largest >= 10, "the layout has no long group");
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["largest_group"] = static_cast<double>(largest);
    state.counters["moves"] = rig.field.GetMovesCount();
    state.counters["mean_percent_of_16ms_tick"] =
        100.0 * total_ms / static_cast<double>(state.iterations()) / kTickMs;
    state.counters["worst_percent_of_16ms_tick"] = 100.0 * worst_ms / kTickMs;
}

BENCHMARK(BM_MoveSearchWithEveryLongestPath)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
