#pragma once

#include <filesystem>
#include <string>

#include "Engine/engine_filesys.h"
#include "Support/scoped_global.h"

// The game's working folder as the build assembled it (Support/game_folder.cpp).
extern const std::string kGameDir;

// Runs the game's file reads from its working folder (the package and the files beside it) for the life
// of the guard.
class InGameFolder
{
public:
    InGameFolder() : _previous(std::filesystem::current_path()), _fs(kGameDir + "/Data.pak")
    {
        std::filesystem::current_path(kGameDir);
    }
    ~InGameFolder() { std::filesystem::current_path(_previous); }
    InGameFolder(const InGameFolder&) = delete;
    InGameFolder& operator=(const InGameFolder&) = delete;

    CFileSystem& Files() { return _fs; }

private:
    std::filesystem::path _previous;
    CFileSystem _fs;
    ScopedGlobal<CFileSystem> _fsGuard{g_FileSystem, &_fs};
};
