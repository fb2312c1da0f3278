// Cost of particle effects: a set of 20 emitters keeping 2,000 particles alive. The library's own work per
// frame (simulation and quad building, no rasteriser), and the whole draw against the same quads handed
// straight to SDL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "Engine/engine_core.h"
#include "Engine/engine_pyro2.h"
#include "Platform/plat_particles.h"

namespace
{

constexpr int kEmitters = 20;
constexpr float kDt = 1.0f / 60.0f;
// 100 particles a second living one second each: 100 alive per emitter, 2,000 in all.
const char* const kDefinitions =
    "<Particles>\n"
    "  <Emitter name=\"Bench\" rate=\"100\" life=\"1\" speed=\"20 60\" size=\"16 8\" "
    "colors=\"FFFFFFFF 40FFC080\" spin=\"-90 90\"/>\n"
    "</Particles>\n";

std::string DefinitionFile()
{
    static std::string path;
    if (path.empty())
    {
        path = (std::filesystem::temp_directory_path() / "kel_particle_bench.xml").string();
        std::ofstream(path) << kDefinitions;
    }
    return path;
}

float EmitterX(int i)
{
    return 80.0f + static_cast<float>(i % 5) * 160.0f;
}

float EmitterY(int i)
{
    return 90.0f + static_cast<float>(i / 5) * 140.0f;
}

// A device that keeps what it is given and draws nothing: the library's work alone, or the quads it built.
class RecordingDevice : public plat::ParticleDevice
{
public:
    struct Texture : plat::ParticleTexture
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };

    std::unique_ptr<plat::ParticleTexture> CreateTexture(const plat::ParticleBitmap& bitmap) override
    {
        auto t = std::make_unique<Texture>();
        t->width = bitmap.width;
        t->height = bitmap.height;
        t->pixels.assign(bitmap.pixels, bitmap.pixels + static_cast<size_t>(bitmap.width) * bitmap.height);
        texture = t.get();
        return t;
    }
    std::unique_ptr<plat::ParticleVertexBuffer> CreateVertexBuffer(int vertexCount) override
    {
        return std::make_unique<Pyro2::CVertexBufferDx8>(vertexCount);
    }
    void SetBlend(plat::ParticleBlend) override {}
    void SetTexture(plat::ParticleTexture*) override {}
    void DrawQuads(plat::ParticleVertexBuffer& buffer, int first, int count) override
    {
        quads += count;
        if (!record)
            return;
        const plat::QuadVertex* v = static_cast<Pyro2::CVertexBufferDx8&>(buffer).GetVertices();
        batches.emplace_back(v + first * 4, v + (first + count) * 4);
    }

    bool record = false;
    long quads = 0;
    Texture* texture = nullptr;
    std::vector<std::vector<plat::QuadVertex>> batches;
};

// Twenty emitters of the library run in steady state on a recording device.
struct LibraryScene
{
    RecordingDevice device;
    plat::Particles library;
    std::vector<std::unique_ptr<plat::ParticleEmitter>> emitters;
    float age = 0.0f;

    LibraryScene()
    {
        library.SetDevice(&device);
        library.Load(DefinitionFile());
        for (int i = 0; i < kEmitters; ++i)
            emitters.push_back(library.CreateEmitter("Bench"));
        for (int f = 0; f < 90; ++f)
            Frame();
    }
    // Both passes, as an emitter set runs them.
    void Frame()
    {
        for (auto& e : emitters)
            e->Advance(age, kDt);
        for (int i = 0; i < kEmitters; ++i)
            emitters[i]->Render(age, kDt, EmitterX(i), EmitterY(i), 0.0f, true);
        age += kDt;
    }
    int Alive() const
    {
        int n = 0;
        for (const auto& e : emitters)
            n += e->GetParticleCount();
        return n;
    }
};

void BM_ParticleLibraryCpuPerFrame(benchmark::State& state)
{
    LibraryScene scene;
    for (auto _ : state)
        scene.Frame();
    state.counters["particles"] = scene.Alive();
}

// The game's path: an emitter set drawn on the engine's device, through the bridge, onto SDL's renderer.
struct EngineScene
{
    CEngineCore engine;
    IEngineCore* previous = g_Engine;
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    std::unique_ptr<CPyro2> set;

    EngineScene()
    {
        g_Engine = &engine;
        if (!engine.InitHeadless() || !InitParticleLibrary(engine.GetDevice(), DefinitionFile()))
            std::abort();
        engine.SetFrameTime(kDt);
        set = std::make_unique<CPyro2>();
        for (int i = 0; i < kEmitters; ++i)
            set->AddEmitter("Bench", static_cast<int>(EmitterX(i)), static_cast<int>(EmitterY(i)));
        for (int f = 0; f < 90; ++f)
            set->Render();
    }
    ~EngineScene()
    {
        set.reset();
        ShutdownParticleLibrary();
        g_Engine = previous;
    }
};

void BM_ParticleSetWholeDraw(benchmark::State& state)
{
    EngineScene scene;
    std::vector<std::uint32_t> probe;
    for (auto _ : state)
    {
        scene.engine.Clear(0xFF000000);
        scene.set->Render();
        scene.engine.GetDevice()->ReadPixels(probe); // makes the renderer finish the frame
    }
}

// The same 2,000 quads, one frame of them as the library built it, handed straight to SDL in one call per
// emitter with arrays prepared once.
void BM_ParticleQuadsStraightToSdl(benchmark::State& state)
{
    EngineScene scene;
    LibraryScene library;
    library.device.record = true;
    library.device.quads = 0;
    library.Frame();
    SDL_Renderer* r = static_cast<SDL_Renderer*>(scene.engine.GetDevice()->Native());
    const RecordingDevice::Texture& dot = *library.device.texture;
    SDL_Texture* texture =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, dot.width, dot.height);
    SDL_UpdateTexture(texture, nullptr, dot.pixels.data(), dot.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    struct Prepared
    {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Prepared> runs;
    for (const auto& batch : library.device.batches)
    {
        Prepared p;
        for (const plat::QuadVertex& v : batch)
            p.vertices.push_back(
                SDL_Vertex{{v.x, v.y},
                           {static_cast<Uint8>(v.diffuse >> 16), static_cast<Uint8>(v.diffuse >> 8),
                            static_cast<Uint8>(v.diffuse), static_cast<Uint8>(v.diffuse >> 24)},
                           {v.u, v.v}});
        for (int q = 0; q < static_cast<int>(batch.size() / 4); ++q)
            for (int i : {0, 2, 3, 0, 1, 2})
                p.indices.push_back(q * 4 + i);
        runs.push_back(std::move(p));
    }
    std::vector<std::uint32_t> probe;
    for (auto _ : state)
    {
        scene.engine.Clear(0xFF000000);
        for (const Prepared& p : runs)
            SDL_RenderGeometry(r, texture, p.vertices.data(), static_cast<int>(p.vertices.size()),
                               p.indices.data(), static_cast<int>(p.indices.size()));
        scene.engine.GetDevice()->ReadPixels(probe);
    }
    state.counters["quads"] = static_cast<double>(library.device.quads);
    SDL_DestroyTexture(texture);
}

BENCHMARK(BM_ParticleLibraryCpuPerFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_ParticleSetWholeDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParticleQuadsStraightToSdl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
