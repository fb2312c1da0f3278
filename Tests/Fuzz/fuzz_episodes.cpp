// Feeds arbitrary bytes to the application's episode reader as "Episodes.xml": it counts the episodes and
// reads every one the way the game moves through them; nothing may crash, and an episode that loads must
// hold the levels its counts promise.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "Engine/engine_filesys.h"
#include "Engine/ulk.h"
#include "Project/Statistics/EpisodeProgress.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzz::MakeProcessFolder("episodes"));
    static ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system", "Data.pak");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WriteDataFile(kEpisodesFile, data, size))
        return 0;
    CEpisodeProgress progress;
    try
    {
        if (!progress.CountEpisodes())
            return 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
    // One past the end and one before the start too: a saved game may name an episode the file lost.
    for (int episode = -1; episode <= 8; ++episode)
    {
        EpisodeInfo info;
        if (!progress.LoadEpisode(episode, info))
            continue;
        if (episode < 0 || info.levels.empty() || info.bonus_levels.empty() ||
            info.level_count != static_cast<int>(info.levels.size()) ||
            info.bonus_level_count != static_cast<int>(info.bonus_levels.size()))
            __builtin_trap();
    }
    return 0;
}
