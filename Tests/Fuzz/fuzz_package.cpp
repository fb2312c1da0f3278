// Feeds arbitrary bytes to the package reader as "Data.pak": it must never crash or read outside a buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_DATA_HOME", "/tmp/kelmirane-fuzz-home", 1);
    GetLog().Disable(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/kelmirane-fuzz-" + std::to_string(getpid()) + ".pak";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CFileSystem fs(path);
    std::vector<char> bytes;
    for (const char* name : {"A", "SETTINGS\\GAMECFG.XML", "", "B.TXT"})
        fs.ReadFile(name, bytes);
    return 0;
}
