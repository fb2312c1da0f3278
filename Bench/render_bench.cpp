// Cost of the engine's quad path against SDL's own geometry call, and the CPU the idle frame loop uses.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "Engine/engine_core.h"
#include "Gui/gui_scene.h"
#include "Platform/plat_clock.h"

namespace
{

// kQuads is split evenly over kTextures runs, so each texture draws 500 quads; any remainder of
// the division would be dropped.
constexpr int kQuads = 2000;
constexpr int kTextures = 4;

// Built once and shared by all three benchmarks here: a headless engine, four 32 x 32 textures,
// and for each texture a vertex buffer with four corners per quad.
struct Scene2000
{
    CEngineCore engine;
    std::vector<plat::Texture*> textures;
    std::vector<VertexBufferPtr> buffers; // one run of quads per texture

    Scene2000()
    {
        // Without a headless engine nothing here can draw, so the process stops instead of timing
        // nothing.
        if (!engine.InitHeadless())
            std::abort();
        std::vector<std::uint32_t> pixels(32 * 32);
        for (int t = 0; t < kTextures; ++t)
        {
            // Each texture gets its own colour ramp at half alpha: for t = 1 and i = 0 the pixel
            // is 0x80000000 | 60 = 0x8000003C.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = 0x80000000u | (static_cast<std::uint32_t>(t * 60 + i) & 0xFFFFFF);
            textures.push_back(engine.GetDevice()->CreateTexture(32, 32, pixels.data()));
            auto vb = std::make_shared<CVertexBuffer>();
            for (int q = 0; q < kQuads / kTextures; ++q)
            {
                // x stays in 0..759 and y in 0..559, so a quad ends by 791 and 591; q = 20 gives x
                // = 740, y = 500.
                float x = static_cast<float>((q * 37) % 760);
                float y = static_cast<float>((q * 53) % 560);
                std::uint32_t c = 0xC0FFFFFF;
                // Corners go top-left, top-right, bottom-left, bottom-right; the index list in
                // BM_DirectSdlGeometry depends on this order.
                vb->vertices.push_back({x, y, 0, c, 0, 0});
                vb->vertices.push_back({x + 32, y, 0, c, 1, 0});
                vb->vertices.push_back({x, y + 32, 0, c, 0, 1});
                vb->vertices.push_back({x + 32, y + 32, 0, c, 1, 1});
            }
            buffers.push_back(vb);
        }
    }
};

Scene2000& TheScene()
{
    // Built on first use and then shared, so the scene's setup falls outside every timed loop.
    static Scene2000 scene;
    return scene;
}

void BM_EngineDrawQuads(benchmark::State& state)
{
    Scene2000& s = TheScene();
    for (auto _ : state)
    {
        // Clearing first makes every iteration draw the same full frame.
        s.engine.Clear(0xFF000000);
        for (int t = 0; t < kTextures; ++t)
        {
            s.engine.SetTexture(0, s.textures[t]);
            s.engine.DrawQuads(s.buffers[t].get(), kQuads / kTextures, sizeof(VERTEX_2DPNT1));
        }
        std::vector<std::uint32_t> probe;
        s.engine.GetDevice()->ReadPixels(probe); // makes the renderer finish the frame
    }
}

// The same quads handed straight to SDL, one call per texture, with arrays prepared once.
void BM_DirectSdlGeometry(benchmark::State& state)
{
    Scene2000& s = TheScene();
    // The direct path uses the engine's own renderer, so both benchmarks share one target, clear
    // and read-back.
    SDL_Renderer* r = static_cast<SDL_Renderer*>(s.engine.GetDevice()->Native());
    struct Prepared
    {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        SDL_Texture* texture;
    };
    std::vector<Prepared> runs;
    for (int t = 0; t < kTextures; ++t)
    {
        Prepared p;
        for (const VERTEX_2DPNT1& v : s.buffers[t]->vertices)
        {
            SDL_Vertex sv;
            sv.position = {v.x, v.y};
            // The engine packs alpha in the top byte over red, green and blue; 0xC0FFFFFF becomes
            // r = g = b = 255, a = 192.
            sv.color = {static_cast<Uint8>(v.diffuse >> 16), static_cast<Uint8>(v.diffuse >> 8),
                        static_cast<Uint8>(v.diffuse), static_cast<Uint8>(v.diffuse >> 24)};
            sv.tex_coord = {v.u, v.v};
            p.vertices.push_back(sv);
        }
        // Two triangles per quad from the corner order above, 0,1,2 and 3,2,1; 500 quads give 3000
        // indices.
        for (int q = 0; q < kQuads / kTextures; ++q)
            for (int i : {0, 1, 2, 3, 2, 1})
                p.indices.push_back(q * 4 + i);
        // Reach the SDL texture through a one-pixel draw is not possible; create an equal texture instead.
        std::vector<std::uint32_t> pixels(32 * 32, 0x80FFFFFF);
        p.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
        SDL_UpdateTexture(p.texture, nullptr, pixels.data(), 32 * 4);
        // Blending matters here because every pixel and vertex colour is partly transparent.
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        runs.push_back(std::move(p));
    }
    for (auto _ : state)
    {
        s.engine.Clear(0xFF000000);
        for (const Prepared& p : runs)
            SDL_RenderGeometry(r, p.texture, p.vertices.data(), static_cast<int>(p.vertices.size()),
                               p.indices.data(), static_cast<int>(p.indices.size()));
        std::vector<std::uint32_t> probe;
        // The same read-back as in BM_EngineDrawQuads, so both timings include finishing the
        // frame.
        s.engine.GetDevice()->ReadPixels(probe);
    }
    // These textures belong to this benchmark alone, so they are freed while the shared renderer
    // still exists.
    for (Prepared& p : runs)
        SDL_DestroyTexture(p.texture);
}

BENCHMARK(BM_EngineDrawQuads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DirectSdlGeometry)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// An empty scene that runs for a fixed wall time.
class IdleScene : public AScene
{
public:
    explicit IdleScene(std::uint32_t ms) : AScene("Idle"), _ms(ms) {}
    bool Init() override { return true; }
    void OnEnter() override { _start = plat::GetClock().Now(); }
    void OnFrame() override {}
    void OnFrameEnd() override
    {
        // Unsigned millisecond difference; the scene asks to quit at the first frame end at or
        // after _ms.
        if (plat::GetClock().Now() - _start >= _ms)
            _exit_code = seQuit;
    }

private:
    std::uint32_t _ms;
    std::uint32_t _start = 0;
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User plus system CPU in seconds; the microsecond parts are summed before scaling, so 200000
    // + 300000 gives 0.5 s.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_IdleLoopCpuPerWallSecond(benchmark::State& state)
{
    Scene2000& s = TheScene();
    IEngineCore* previous = g_Engine;
    // g_Engine points at the shared engine only during this run, and the earlier value is restored
    // at the end.
    g_Engine = &s.engine;
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    for (auto _ : state)
    {
        IdleScene idle(1000);
        double cpu0 = CpuSeconds();
        std::uint32_t wall0 = plat::GetClock().Now();
        idle.Run();
        double wall = (plat::GetClock().Now() - wall0) * 0.001;
        // CPU time over wall time of one idle second; 0.05 means about 5 % of one core.
        state.counters["cpu_per_wall_s"] = (CpuSeconds() - cpu0) / wall;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_Engine = previous;
}

// One iteration is enough because the idle scene itself runs for a full second.
BENCHMARK(BM_IdleLoopCpuPerWallSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
