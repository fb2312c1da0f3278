// Feeds arbitrary bytes to the settings reader as the player's "Config.xml", saves the options of what
// loaded and reads the file again: nothing may crash, and the second read must give the record the first
// did, the switches only an edit of the file sets included.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/ulk.h"
#include "Project/Config/Settings.h"
#include "fuzz_folder.h"

namespace
{

bool Same(const SettingsData& a, const SettingsData& b)
{
    return a.snd_vol == b.snd_vol && a.mus_vol == b.mus_vol && a.gamma == b.gamma &&
           a.windowed == b.windowed && a.language == b.language && a.sensitivity == b.sensitivity &&
           a.swap_buttons == b.swap_buttons && a.show_fps == b.show_fps && a.keys == b.keys &&
           a.no_logo == b.no_logo;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = fuzz::MakeProcessFolder("settings");
    // The working folder holds no "Config.xml" of its own to fall back on.
    std::filesystem::current_path(folder);
    static ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system", "Data.pak");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string home = GetUserDataDir().path;
    // An unreadable file is moved aside; those left by earlier inputs would only pile up.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home, error))
        std::filesystem::remove(entry.path(), error);
    CSettings first;
    if (!fuzz::WriteBytes(first.GetPath(), data, size))
        return 0;
    first.Load();
    if (!first.IsLoaded())
        return 0;
    first.SaveOptions();
    CSettings second;
    second.Load();
    if (!second.IsLoaded() || !Same(first, second))
    {
        std::fprintf(stderr, "settings: the saved options read back differently\n");
        std::abort();
    }
    return 0;
}
