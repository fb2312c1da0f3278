// Feeds arbitrary bytes to the profiles and the hiscores loaders as the player's own files, saves what
// loaded and loads it again: nothing may crash or upset a sanitizer, and the second load must hold what
// the first did. The suite runs the seeds and every input this fuzzer found through the same check.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/ulk.h"
#include "Support/player_files_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of this process's own, so that parallel jobs do not write over each other's files; in memory
    // where the system has it, as every run syncs two files to the disk.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static const std::string home = std::string(base) + "/kelmirane-fuzz-home-" + std::to_string(getpid());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    GetLog().Disable(true);
    // The profiles are written through the file system; kept to the end, as libFuzzer leaves through exit().
    static ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = CheckPlayerFiles(GetUserDataDir().path, data, size);
    if (!fault.empty())
    {
        std::fprintf(stderr, "player files: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
