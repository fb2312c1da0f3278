#include "bench_game.h"

#include <algorithm>
#include <chrono>

#include <SDL.h>

HeadlessGame& BenchGame()
{
    static HeadlessGame game(KEL_GAME_DIR);
    return game;
}

std::vector<plat::RecordedBatch> RecordFrame(const std::function<void()>& frame)
{
    std::vector<plat::RecordedBatch> batches;
    plat::g_RecordBatches = &batches;
    frame();
    plat::g_RecordBatches = nullptr;
    return batches;
}

double ReplayMs(const std::vector<plat::RecordedBatch>& batches, int times)
{
    auto* renderer = static_cast<SDL_Renderer*>(BenchGame().Engine().GetDevice()->Native());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const plat::RecordedBatch& batch : batches)
        {
            auto* texture = static_cast<SDL_Texture*>(batch.texture);
            if (texture)
                SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(batch.blendMode));
            const int count = static_cast<int>(batch.colors.size());
            SDL_RenderGeometryRaw(renderer, texture, batch.xy.data(), 2 * sizeof(float),
                                  reinterpret_cast<const SDL_Color*>(batch.colors.data()), sizeof(SDL_Color),
                                  texture ? batch.uv.data() : nullptr, 2 * sizeof(float), count,
                                  batch.indices.data(), static_cast<int>(batch.indices.size()),
                                  sizeof(std::uint16_t));
        }
        SDL_RenderPresent(renderer);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           std::max(times, 1);
}
