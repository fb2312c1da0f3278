// The cost of drawing through sprites and a render keeper against handing the same quads straight to SDL:
// 2,000 sprites in 4 textures, one batch per texture.
//
// By default the engine draws on the software renderer with no window. With KEL_BENCH_WINDOW=1 it opens a
// real window on whatever SDL's video driver gives (under SDL_VIDEODRIVER=offscreen: OpenGL without a
// display), which is what players get.
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "Engine/engine_core.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_texture.h"

namespace
{

constexpr int kSprites = 2000;
constexpr int kTextures = 4;
constexpr int kSide = 32;

struct PictureScene
{
    CEngineCore engine;
    std::unique_ptr<CTextureCacher> textures;
    std::unique_ptr<CRenderKeeper> keeper;
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<std::vector<std::uint32_t>> pixels;
    std::string folder;

    PictureScene()
    {
        const char* window = std::getenv("KEL_BENCH_WINDOW");
        bool ok = window && std::string(window) == "1" ? engine.Init("KelBench", "KelBench", true)
                                                       : engine.InitHeadless();
        if (!ok)
            std::abort();
        g_Engine = &engine;
        textures = std::make_unique<CTextureCacher>();
        g_TextureCacher = textures.get();
        keeper = std::make_unique<CRenderKeeper>();

        char pattern[] = "/tmp/kelbench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        for (int t = 0; t < kTextures; ++t)
        {
            std::vector<std::uint32_t> p(kSide * kSide);
            for (size_t i = 0; i < p.size(); ++i)
                p[i] = 0xC0000000u | (static_cast<std::uint32_t>(t * 60 + i) & 0xFFFFFF);
            pixels.push_back(p);
            std::string file = folder + "/t" + std::to_string(t) + ".tga";
            if (!WriteTga32(file, kSide, kSide, p))
                std::abort();
        }
        // Sprites of the four textures interleaved, as a field of mixed objects would ask for them.
        for (int i = 0; i < kSprites; ++i)
        {
            GraphicsDesc desc;
            desc.texture = folder + "/t" + std::to_string(i % kTextures) + ".tga";
            desc.width = kSide;
            desc.height = kSide;
            desc.tex_rect = FloatRect(0, 0, kSide, kSide);
            desc.color = 0xC0FFFFFF;
            float x = static_cast<float>((i * 37) % 760);
            float y = static_cast<float>((i * 53) % 560);
            sprites.push_back(std::make_unique<CSprite>(x, y, desc, *keeper, 0));
        }
    }

    ~PictureScene()
    {
        sprites.clear();
        keeper.reset();
        g_TextureCacher = nullptr;
        textures.reset();
        g_Engine = nullptr;
        for (int t = 0; t < kTextures; ++t)
            std::remove((folder + "/t" + std::to_string(t) + ".tga").c_str());
        std::remove(folder.c_str());
    }

    // Points the engine's globals at this scene (other benchmarks of the program have engines of their own).
    PictureScene& Use()
    {
        g_Engine = &engine;
        g_TextureCacher = textures.get();
        return *this;
    }

    // Makes the renderer finish the frame, on every kind of renderer.
    void Finish()
    {
        std::vector<std::uint32_t> probe;
        engine.GetDevice()->ReadPixels(probe);
    }

    void KeeperFrame()
    {
        engine.Clear(0xFF000000);
        keeper->Draw();
        Finish();
    }
};

PictureScene& TheScene()
{
    static PictureScene scene;
    return scene.Use();
}

// The same quads as the sprites', as SDL's own vertices: one array per texture, prepared once.
struct DirectQuads
{
    struct Run
    {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        SDL_Texture* texture = nullptr;
    };
    std::vector<Run> runs;
    SDL_Renderer* renderer;

    explicit DirectQuads(PictureScene& s)
        : renderer(static_cast<SDL_Renderer*>(s.engine.GetDevice()->Native()))
    {
        runs.resize(kTextures);
        for (int i = 0; i < kSprites; ++i)
        {
            Run& run = runs[i % kTextures];
            const VERTEX_2DPNT1* v = s.sprites[i]->GetVertices();
            int base = static_cast<int>(run.vertices.size());
            for (int k = 0; k < 4; ++k)
            {
                SDL_Vertex sv;
                sv.position = {v[k].x, v[k].y};
                sv.color = {static_cast<Uint8>(v[k].diffuse >> 16), static_cast<Uint8>(v[k].diffuse >> 8),
                            static_cast<Uint8>(v[k].diffuse), static_cast<Uint8>(v[k].diffuse >> 24)};
                sv.tex_coord = {v[k].u, v[k].v};
                run.vertices.push_back(sv);
            }
            for (int k : {0, 1, 2, 3, 2, 1})
                run.indices.push_back(base + k);
        }
        for (int t = 0; t < kTextures; ++t)
        {
            Run& run = runs[t];
            run.texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
            SDL_UpdateTexture(run.texture, nullptr, s.pixels[t].data(), kSide * 4);
            SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(run.texture, SDL_ScaleModeLinear);
        }
    }

    ~DirectQuads()
    {
        for (Run& run : runs)
            SDL_DestroyTexture(run.texture);
    }

    void Frame(PictureScene& s)
    {
        s.engine.Clear(0xFF000000);
        for (const Run& run : runs)
            SDL_RenderGeometry(renderer, run.texture, run.vertices.data(),
                               static_cast<int>(run.vertices.size()), run.indices.data(),
                               static_cast<int>(run.indices.size()));
        s.Finish();
    }
};

void BM_Keeper2000Sprites(benchmark::State& state)
{
    PictureScene& s = TheScene();
    s.KeeperFrame(); // the first frame gathers every batch
    std::uint64_t calls = s.engine.GetDevice()->DrawCalls();
    for (auto _ : state)
        s.KeeperFrame();
    state.counters["draw_calls_per_frame"] = static_cast<double>(s.engine.GetDevice()->DrawCalls() - calls) /
                                             static_cast<double>(state.iterations());
}

// Every sprite moves every frame: each batch gathers all its vertices again.
void BM_Keeper2000MovingSprites(benchmark::State& state)
{
    PictureScene& s = TheScene();
    float step = 1.0f;
    for (auto _ : state)
    {
        for (auto& sprite : s.sprites)
            sprite->MoveBy(step, 0);
        step = -step;
        s.KeeperFrame();
    }
}

void BM_Direct2000Quads(benchmark::State& state)
{
    PictureScene& s = TheScene();
    DirectQuads direct(s);
    for (auto _ : state)
        direct.Frame(s);
}

// Both ways in turns, timed here, so the ratio comes out of one run on one machine state.
void BM_KeeperOverDirectRatio(benchmark::State& state)
{
    PictureScene& s = TheScene();
    DirectQuads direct(s);
    using Clock = std::chrono::steady_clock;
    Clock::duration keeperTime{};
    Clock::duration directTime{};
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        s.KeeperFrame();
        auto t1 = Clock::now();
        direct.Frame(s);
        auto t2 = Clock::now();
        keeperTime += t1 - t0;
        directTime += t2 - t1;
    }
    state.counters["keeper_over_direct"] =
        std::chrono::duration<double>(keeperTime).count() / std::chrono::duration<double>(directTime).count();
}

BENCHMARK(BM_Keeper2000Sprites)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Keeper2000MovingSprites)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Direct2000Quads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeeperOverDirectRatio)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
