// Writes a player's profile for trying the city by hand: the current game at a chosen epoch, level and play
// state, with resources, built constructions and a medal.
//
//   kelprofile --folder DIR --name NAME [options]   (kelprofile --help lists them)
//
// The profile goes through the player record and the game's own profiles writer, so the game reads it as
// one it saved itself.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Platform/plat_input.h"
#include "Project/Basis/Promotions.h"
#include "Project/Config/GameCfg.h"
#include "profile/player_files.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help")
    {
        std::cerr << PlayerFilesUsage();
        return 2;
    }
    PlayerFilesRequest request;
    std::string error;
    if (!ParsePlayerFilesArgs(args, request, error))
    {
        std::cerr << "kelprofile: " << error << "\n" << PlayerFilesUsage();
        return 2;
    }
    // The log lives in the player's folder: add to it rather than empty the game's last one.
    SetLogAppendMode(true);
    try
    {
        request.folder = std::filesystem::absolute(request.folder).string();
        std::filesystem::current_path(request.data);
        CFileSystem files("Data.pak");
        g_FileSystem = &files;
        CGameCfg config;
        config.Load();
        g_GameCfg = &config;
        CPromotions promotions;
        g_Promotions = &promotions;
        const bool written = WritePlayerFiles(request, error);
        g_Promotions = nullptr;
        g_GameCfg = nullptr;
        g_FileSystem = nullptr;
        if (!written)
        {
            std::cerr << "kelprofile: " << error << "\n";
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "kelprofile: cannot read the game's settings in " << request.data
                  << " (--data): " << e.what() << "\n";
        return 1;
    }
    std::cout << "kelprofile: " << plat::Cp1252ToUtf8(request.name) << " written to " << request.folder
              << "\n";
    return 0;
}
