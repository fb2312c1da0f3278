// Cost of one frame of the finished city: every construction of every epoch built, their layouts cycling
// and their smoke, flames and glow running, eight rockets of the fireworks rising and bursting, drawn
// (software renderer, or GL with KEL_BENCH_WINDOW=1 SDL_VIDEODRIVER=offscreen through the shared bench
// game). Reported as the mean frame's share of the game's 16 ms tick, the share of the logic alone (the
// constructions' animation and the rockets' flight) and the draw calls a frame (quads are batched by
// texture).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "Engine/engine_core.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Engine/ulk.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/City.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Fireworks.h"
#include "Project/City/Shop.h"
#include "Project/Statistics/User.h"
#include "bench_game.h"

namespace
{

constexpr double kTickMs = 16.0;
constexpr int kRockets = 8;

struct CityRig
{
    LevelModelSlots model;
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    ulk::global_slot<CPromotions> promotions{g_Promotions, "the promotions"};
    ulk::global_slot<CConstructionPrices> prices{g_ConstructionPrices, "the construction prices"};
    ulk::global_slot<CConstructDepot> depot{g_ConstructDepot, "the construction depot"};
    ulk::global_slot<CCity> city{g_City, "the city view"};
    CShop shop;
    CFireworks fireworks;

    CityRig()
    {
        if (!InitParticleLibrary(BenchGame().Engine().GetDevice(), "Settings\\Particles.xml"))
            std::abort();
        depot->Load();
        city->Reset();
        CXMLFile file(kShopFile);
        shop.Load(file.SelectNode("//Shop"));
        g_User->NewGame();
        for (std::size_t e = 0; e < shop.GetEpochCount(); ++e)
            for (std::size_t i = 0; i < shop.GetConstructCount(e); ++i)
                g_User->BuyConstruction(shop.GetConstruct(e, i).id);
        for (std::size_t i = 0; i < shop.GetBonusConstructCount(); ++i)
            g_User->BuyConstruction(shop.GetBonusConstruct(i).id);
        shop.SyncWithUser(g_User->GetSlot().constructions);
        city->SyncWithShop(shop);
        city->SetHoverEnabled(false);
        fireworks.Start(kRockets);
    }
    ~CityRig() { city->Destroy(); }

    // One whole frame of the city, shown.
    void Frame()
    {
        IEngineCore& engine = BenchGame().Engine();
        engine.SetFrameTime(0.016f);
        engine.BeginScene();
        city->UpdateConstructions();
        fireworks.Update();
        city->Update();
        fireworks.Render();
        engine.EndScene();
    }
};

void BM_CityFrame(benchmark::State& state)
{
    CityRig rig;
    IEngineCore& engine = BenchGame().Engine();
    double total = 0;
    double logic = 0;
    long frames = 0;
    std::uint64_t draws = 0;
    std::uint64_t triangles = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        engine.SetFrameTime(0.016f);
        engine.BeginScene();
        rig.city->UpdateConstructions();
        rig.fireworks.Update();
        const auto thought = std::chrono::steady_clock::now();
        const std::uint64_t before = BenchGame().Engine().GetDevice()->DrawCalls();
        const std::uint64_t triangles_before = BenchGame().Engine().GetDevice()->Triangles();
        rig.city->Update();
        rig.fireworks.Render();
        draws += BenchGame().Engine().GetDevice()->DrawCalls() - before;
        triangles += BenchGame().Engine().GetDevice()->Triangles() - triangles_before;
        engine.EndScene();
        const auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::milli>(end - start).count();
        logic += std::chrono::duration<double, std::milli>(thought - start).count();
        ++frames;
    }
    const double n = frames ? static_cast<double>(frames) : 1.0;
    state.counters["mean_percent"] = 100.0 * total / n / kTickMs;
    state.counters["logic_percent"] = 100.0 * logic / n / kTickMs;
    state.counters["draw_calls"] = static_cast<double>(draws) / n;
    state.counters["quads"] = static_cast<double>(triangles) / 2.0 / n;
    // The same frame's quads handed straight to SDL: what the game adds on top of drawing them.
    const double straight = ReplayMs(RecordFrame([&] { rig.Frame(); }), 100);
    state.counters["straight_percent"] = 100.0 * straight / kTickMs;
    state.counters["ratio"] = straight > 0 ? total / n / straight : 0.0;
}

// The same frame on this thread's CPU clock against a bare SDL program drawing the same counts.
void BM_CityAgainstBare(benchmark::State& state)
{
    CityRig rig;
    MeasureAgainstBare(state, [&] { rig.Frame(); });
}

} // namespace

BENCHMARK(BM_CityAgainstBare)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityFrame)->Iterations(600)->Unit(benchmark::kMillisecond);
