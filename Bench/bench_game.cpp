/*
 * Provides the shared benchmark fixtures: one lazily built headless game, a level-scene setup, a
 * fixed-step scene tick, a replay of recorded batches straight through SDL, per-frame draw
 * tallies, a thread CPU clock, and a bare SDL renderer. MeasureAgainstBare ties these together. It
 * times the game's frame on the thread CPU clock each iteration and runs one more frame through
 * CountFrame to get its copied and blended tallies. It then hands those tallies to a
 * function-static BareSdl, whose FrameMs draws synthetic quads of the same counts and returns
 * their median. Every piece reaches the device through BenchGame, so all of them share the one
 * process-wide engine and renderer.
 */
#include "bench_game.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <SDL.h>

#include "Main/main_startup.h"

HeadlessGame& BenchGame()
{
    // A function-local static, so the game and the lambda's environment check run once, on the
    // first call; the window flag is true only for the exact text "1", so "true" or "10" give an
    // offscreen game.
    static HeadlessGame game(KEL_GAME_DIR,
                             []
                             {
                                 const char* window = std::getenv("KEL_BENCH_WINDOW");
                                 return window != nullptr && std::string(window) == "1";
                             }());
    return game;
}

LevelSceneSlots::LevelSceneSlots()
{
    // This body runs after every member slot, settings included, has been constructed; it writes a
    // minimal config into the temporary folder.
    WriteFileText(dir.File("Config.xml"), "<Config><Options/></Config>");
    RegisterGameVariables();
    g_User->NewGame();
    // The slot is forced to playing, level ready, at level 0 before Init, so the scene starts as
    // if a level were about to be entered.
    g_User->GetSlot().game_state = ugsPlaying;
    g_User->GetSlot().play_state = upsLevelReady;
    g_User->GetSlot().level = 0;
    if (!scene->Init())
    {
        std::fprintf(stderr, "KelBench: the level play scene did not initialise\n");
        // Without an initialised scene no benchmark in the process can run, so the whole process
        // stops.
        std::abort();
    }
}

LevelSceneSlots::~LevelSceneSlots()
{
    // The destructor body runs before any member is destroyed, so the scene is torn down while
    // every slot it plays against still exists.
    scene->Destroy();
}

void TickScene(AScene& scene)
{
    IEngineCore& engine = BenchGame().Engine();
    // A fixed 0.016 s step makes every tick advance animations by the same amount, however long
    // the measured tick takes.
    engine.SetFrameTime(0.016f);
    engine.BeginScene();
    scene.OnFrame();
    engine.EndScene();
    scene.AfterFrame();
}

double ReplayMs(const std::vector<plat::RecordedBatch>& batches, int times)
{
    // This assumes the game's device wraps an SDL renderer; ReplayMs and BareSdl both rely on
    // that.
    auto* renderer = static_cast<SDL_Renderer*>(BenchGame().Engine().GetDevice()->Native());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const plat::RecordedBatch& batch : batches)
        {
            auto* texture = static_cast<SDL_Texture*>(batch.texture);
            // A batch without a texture is drawn as coloured geometry: it gets no blend mode and
            // passes no UVs.
            if (texture)
                SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(batch.blendMode));
            // The vertex count comes from the colours, one per vertex; positions and UVs are read
            // as two floats each, and indices as 16-bit values.
            const int count = static_cast<int>(batch.colors.size());
            SDL_RenderGeometryRaw(renderer, texture, batch.xy.data(), 2 * sizeof(float),
                                  reinterpret_cast<const SDL_Color*>(batch.colors.data()), sizeof(SDL_Color),
                                  texture ? batch.uv.data() : nullptr, 2 * sizeof(float), count,
                                  batch.indices.data(), static_cast<int>(batch.indices.size()),
                                  sizeof(std::uint16_t));
        }
        SDL_RenderPresent(renderer);
    }
    // Dividing by at least 1 keeps times of 0 from dividing by zero; for example, 100 frames
    // taking 250 ms in total give 2.5.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           std::max(times, 1);
}

FrameCounts CountFrame(const std::function<void()>& frame)
{
    const plat::Gfx& gfx = *BenchGame().Engine().GetDevice();
    // Both tallies are cumulative, so snapshots taken before the frame, subtracted from the values
    // after it, leave just this frame: 40 calls before and 52 after gives 12.
    const plat::Gfx::Tally copied = gfx.Copied();
    const plat::Gfx::Tally blended = gfx.Blended();
    frame();
    auto since = [](const plat::Gfx::Tally& now, const plat::Gfx::Tally& then) {
        return plat::Gfx::Tally{now.calls - then.calls, now.quads - then.quads, now.pixels - then.pixels};
    };
    return FrameCounts{since(gfx.Copied(), copied), since(gfx.Blended(), blended)};
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // For example, 2 s and 500000 ns give 2000 + 0.5 = 2000.5 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

namespace
{

constexpr int kBareWidth = 800;
constexpr int kBareHeight = 600;

double Median(std::vector<double> values)
{
    // An empty sample reports 0 rather than reading past the end.
    if (values.empty())
        return 0.0;
    // A partial sort around the middle; for an even count this takes the upper middle, so {4, 1,
    // 3, 2} gives 3. The vector is taken by value, so the caller's samples keep their order.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

struct BareSdl::Impl
{
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* opaque = nullptr;
    SDL_Texture* holed = nullptr;

    // A picture the size of the screen, so that every quad copies its pixels one to one.
    SDL_Texture* Picture(std::uint32_t alpha, SDL_BlendMode mode)
    {
        std::vector<std::uint32_t> pixels(static_cast<size_t>(kBareWidth) * kBareHeight);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = alpha << 24 | static_cast<std::uint32_t>(i * 2654435761u >> 8 & 0xFFFFFF);
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           kBareWidth, kBareHeight);
        if (!t)
            return nullptr;
        SDL_UpdateTexture(t, nullptr, pixels.data(), kBareWidth * 4);
        SDL_SetTextureBlendMode(t, mode);
        return t;
    }

    // The quads of one kind: `tally.calls` calls of equal runs of quads of equal size covering
    // `tally.pixels` between them, laid over the screen.
    struct Run
    {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    static std::vector<Run> Runs(const plat::Gfx::Tally& tally)
    {
        std::vector<Run> runs;
        if (tally.calls == 0 || tally.quads == 0)
            return runs;
        // The quads share the pixels equally, shaped 4:3 and clamped to the screen: 480000 pixels
        // over 4 quads gives an area of 120000, w = sqrt(160000) = 400 and h = 300.
        const double area = tally.pixels / static_cast<double>(tally.quads);
        const float w = static_cast<float>(std::min<double>(kBareWidth, std::sqrt(area * 4.0 / 3.0)));
        const float h = static_cast<float>(std::min<double>(kBareHeight, w > 0 ? area / w : 0.0));
        runs.resize(tally.calls);
        for (std::uint64_t q = 0; q < tally.quads; ++q)
        {
            // Quads are dealt round-robin to the calls, so 5 quads over 2 calls give runs of 3 and
            // 2.
            Run& run = runs[q % tally.calls];
            // The steps of 97 and 61 are taken modulo the room left, so each quad stays on screen;
            // with w = 400 the modulus is 401, and q = 5 gives x = 485 % 401 = 84.
            const float x = static_cast<float>((q * 97) % static_cast<std::uint64_t>(kBareWidth - w + 1));
            const float y = static_cast<float>((q * 61) % static_cast<std::uint64_t>(kBareHeight - h + 1));
            const int base = static_cast<int>(run.vertices.size());
            const SDL_Color white{255, 255, 255, 255};
            for (const auto& [px, py] : {std::pair{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}})
                run.vertices.push_back(SDL_Vertex{{px, py}, white, {px / kBareWidth, py / kBareHeight}});
            // Both triangles hold the top-left and bottom-right corners, which is how SDL's software
            // renderer knows a rectangle to copy: the bare program draws as well as SDL lets it.
            for (int i : {0, 1, 3, 0, 3, 2})
                run.indices.push_back(base + i);
        }
        return runs;
    }
};

BareSdl::BareSdl() : _impl(std::make_unique<Impl>())
{
    Impl& impl = *_impl;
    SDL_Renderer* game = static_cast<SDL_Renderer*>(BenchGame().Engine().GetDevice()->Native());
    // Whether the game's renderer has a window decides between a windowed bare renderer and an
    // offscreen surface.
    if (SDL_RenderGetWindow(game))
    {
        // The game's way: a shown window centred on the desktop, an accelerated renderer with vsync, else the
        // software one, the picture at a fixed logical size.
        impl.window = SDL_CreateWindow("KelBench bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       kBareWidth, kBareHeight, SDL_WINDOW_SHOWN);
        if (impl.window)
        {
            impl.renderer =
                SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!impl.renderer)
                impl.renderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
            if (impl.renderer)
                SDL_RenderSetLogicalSize(impl.renderer, kBareWidth, kBareHeight);
        }
    }
    else
    {
        impl.surface =
            SDL_CreateRGBSurfaceWithFormat(0, kBareWidth, kBareHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        if (impl.surface)
            impl.renderer = SDL_CreateSoftwareRenderer(impl.surface);
    }
    if (!impl.renderer)
    {
        std::fprintf(stderr, "KelBench: no bare renderer: %s\n", SDL_GetError());
        std::abort();
    }
    SDL_SetRenderDrawBlendMode(impl.renderer, SDL_BLENDMODE_BLEND);
    // The copied tally draws an opaque picture with blending off; the blended tally draws a
    // picture with alpha 0xC0 that blends.
    impl.opaque = impl.Picture(0xFF, SDL_BLENDMODE_NONE);
    impl.holed = impl.Picture(0xC0, SDL_BLENDMODE_BLEND);
}

BareSdl::~BareSdl()
{
    Impl& impl = *_impl;
    // Textures go first, then the renderer, then the surface or window the renderer drew on.
    if (impl.opaque)
        SDL_DestroyTexture(impl.opaque);
    if (impl.holed)
        SDL_DestroyTexture(impl.holed);
    if (impl.renderer)
        SDL_DestroyRenderer(impl.renderer);
    if (impl.surface)
        SDL_FreeSurface(impl.surface);
    if (impl.window)
        SDL_DestroyWindow(impl.window);
}

double BareSdl::FrameMs(const FrameCounts& counts, int times)
{
    Impl& impl = *_impl;
    // The runs are built once, outside the timed loop, so only the drawing and presenting are
    // measured.
    const std::vector<Impl::Run> copied = Impl::Runs(counts.copied);
    const std::vector<Impl::Run> blended = Impl::Runs(counts.blended);
    std::vector<double> ms;
    for (int i = 0; i < times; ++i)
    {
        const double start = ThreadCpuMs();
        SDL_SetRenderDrawColor(impl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(impl.renderer);
        for (const auto& [runs, texture] : {std::pair{&copied, impl.opaque}, {&blended, impl.holed}})
            for (const Impl::Run& run : *runs)
                SDL_RenderGeometry(impl.renderer, texture, run.vertices.data(),
                                   static_cast<int>(run.vertices.size()), run.indices.data(),
                                   static_cast<int>(run.indices.size()));
        SDL_RenderPresent(impl.renderer);
        // This is thread CPU time, so vsync waits and work on other threads do not count.
        ms.push_back(ThreadCpuMs() - start);
    }
    return Median(ms);
}

void MeasureAgainstBare(benchmark::State& state, const std::function<void()>& frame)
{
    std::vector<double> ms;
    for (auto _ : state)
    {
        const double start = ThreadCpuMs();
        frame();
        ms.push_back(ThreadCpuMs() - start);
    }
    // One extra, untimed run of the frame supplies the counts the bare program redraws.
    const FrameCounts counts = CountFrame(frame);
    // Static, so one bare window and renderer are opened on first use and shared by every
    // benchmark until the process exits.
    static BareSdl bare;
    const double game = Median(ms);
    // At least 30 bare frames are drawn, even when the benchmark ran fewer iterations.
    const double bareMs = bare.FrameMs(counts, std::max<int>(static_cast<int>(ms.size()), 30));
    constexpr double kTickMs = 16.0;
    state.counters["game_ms"] = game;
    state.counters["game_percent"] = 100.0 * game / kTickMs;
    state.counters["bare_ms"] = bareMs;
    // A bare time of zero reports a ratio of 0 instead of dividing by zero.
    state.counters["game_per_bare"] = bareMs > 0 ? game / bareMs : 0.0;
    state.counters["calls"] = static_cast<double>(counts.copied.calls + counts.blended.calls);
    state.counters["quads"] = static_cast<double>(counts.copied.quads + counts.blended.quads);
    state.counters["copied_px"] = counts.copied.pixels;
    state.counters["blended_px"] = counts.blended.pixels;
}
