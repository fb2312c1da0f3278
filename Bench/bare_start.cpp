// The bare start-up the game's cold start is measured against: a program with nothing of the game but its
// package reader and picture decoders. It opens the window and renderer the way the game does, reads,
// decodes and uploads the pictures a list names (those the game loaded up to its menu), draws one frame,
// writes "ready <ms>" (milliseconds from its entry) to standard output and then waits to be killed, so its
// resident memory can be read.
//
//   KelBareStart <game folder> <list of picture files>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "Engine/engine_filesys.h"
#include "Platform/plat_image.h"

namespace
{

bool Decode(const std::vector<char>& bytes, plat::Image& image)
{
    plat::DdsFormat format;
    if (plat::DecodeDds(bytes.data(), bytes.size(), image, format) == plat::DdsResult::Ok)
        return true;
    std::string error;
    return plat::DecodePicture(bytes.data(), bytes.size(), image, error);
}

} // namespace

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: KelBareStart <game folder> <list of picture files>\n");
        return 2;
    }
    std::vector<std::string> names;
    std::ifstream list(argv[2]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            names.push_back(line);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("Kelmirane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800,
                                          600, SDL_WINDOW_SHOWN);
    if (!window)
        return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        return 1;
    SDL_RenderSetLogicalSize(renderer, 800, 600);

    CFileSystem files(std::string(argv[1]) + "/Data.pak");
    std::vector<SDL_Texture*> textures;
    std::vector<char> bytes;
    for (const std::string& name : names)
    {
        plat::Image image;
        if (!files.ReadFile(name, bytes) || !Decode(bytes, image))
        {
            std::fprintf(stderr, "KelBareStart: cannot read %s\n", name.c_str());
            continue;
        }
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 image.width, image.height);
        if (!texture)
            continue;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(texture, nullptr, image.argb.data(), image.width * 4);
        textures.push_back(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!textures.empty())
        SDL_RenderCopy(renderer, textures.front(), nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const long ms = static_cast<long>(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    std::printf("ready %ld %zu\n", ms, textures.size());
    std::fflush(stdout);
    for (;;)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
