#pragma once

// The working folder of one fuzzing process: the game's files laid out loose on the disk, so that a loader
// reads the fuzzed bytes from the very place it reads the game's own file, and everything else it asks for
// (pictures, fonts, the other settings) from the game's content. Loose files of the game folder are linked,
// the package's files are written out beside them, and no package is left to win over the fuzzed file. The
// folder lives in memory where the system has it, belongs to this process alone (parallel jobs do not write
// over each other's files) and goes when the process exits.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"

namespace fuzz
{

namespace fs = std::filesystem;

inline std::string& FolderPath()
{
    static std::string path;
    return path;
}

// A folder of this process's own named after the target; the player's files go to its "home". The log is
// off: the loaders are meant to complain about every broken input.
inline std::string MakeProcessFolder(const std::string& target)
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string prefix = "kelmirane-fuzz-" + target + "-";
    const std::string folder = std::string(base) + "/" + prefix + std::to_string(getpid());
    std::error_code error;
    // A run that crashed never removed its folder: those of processes that are gone go now.
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), error);
    }
    fs::remove_all(folder, error);
    fs::create_directories(folder + "/home");
    setenv("XDG_DATA_HOME", (folder + "/home").c_str(), 1);
    GetLog().Disable(true);
    FolderPath() = folder;
    std::atexit(
        []
        {
            std::error_code ignored;
            fs::remove_all(FolderPath(), ignored);
        });
    return folder;
}

// The entry of `folder` named `part` in any case, or `part` itself when there is none; the game looks its
// files up the same way.
inline std::string FindNoCase(const fs::path& folder, const std::string& part)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (strcasecmp(name.c_str(), part.c_str()) == 0)
            return name;
    }
    return part;
}

// Where a path in the game's data form ("Settings\Shop.xml") lies under `root`, matching the folders that
// exist in any case; the folders on the way are made.
inline fs::path PlaceOf(const fs::path& root, const std::string& data_path)
{
    fs::path place = root;
    std::string rest = data_path;
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    std::size_t start = 0;
    while (start <= rest.size())
    {
        std::size_t slash = rest.find('/', start);
        if (slash == std::string::npos)
            slash = rest.size();
        const std::string part = rest.substr(start, slash - start);
        start = slash + 1;
        if (part.empty())
            continue;
        if (slash < rest.size())
            fs::create_directories(place);
        place /= FindNoCase(place, part);
    }
    fs::create_directories(place.parent_path());
    return place;
}

// Writes whole bytes at the path; a link there is replaced, never written through into the game folder.
inline bool WriteBytes(const fs::path& place, const void* data, std::size_t size)
{
    std::error_code error;
    fs::remove(place, error);
    std::FILE* f = std::fopen(place.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Lays the game folder out loose in `folder`: every file beside the package is linked, every file of the
// package written out. Exits when the game folder is missing: no run could mean anything without it.
inline void MirrorGame(const std::string& game_dir, const std::string& folder)
{
    const fs::path game = fs::absolute(game_dir);
    if (!fs::exists(game / "Data.pak"))
    {
        std::fprintf(stderr, "no assembled game folder at %s\n", game.c_str());
        std::exit(1);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game))
    {
        const fs::path relative = fs::relative(entry.path(), game);
        if (relative == "Data.pak")
            continue;
        if (entry.is_directory())
            fs::create_directories(fs::path(folder) / relative);
        else
            fs::create_symlink(entry.path(), fs::path(folder) / relative);
    }
    CFileSystem package((game / "Data.pak").string());
    std::vector<char> bytes;
    for (const std::string& name : package.GetPackedNames())
        if (package.ReadFile(name, bytes))
            WriteBytes(PlaceOf(folder, name), bytes.data(), bytes.size());
}

// Writes the fuzzed bytes where the game reads the file of that data path from, in the working folder.
inline bool WriteDataFile(const std::string& data_path, const std::uint8_t* data, std::size_t size)
{
    return WriteBytes(PlaceOf(fs::current_path(), data_path), data, size);
}

} // namespace fuzz
