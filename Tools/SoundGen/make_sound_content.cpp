// Writes the game's generated samples and tunes into a game folder:
//     KelSoundGen <game folder> [<stamp file>]
// The stamp file is written last, so the build knows the content is complete.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SoundGen/sound_gen.h"

namespace
{

bool WriteFile(const std::filesystem::path& path, const soundgen::Bytes& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "KelSoundGen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: KelSoundGen <game folder> [<stamp file>]\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    for (const auto& list : {soundgen::MakeSamples(), soundgen::MakeTunes()})
        for (const soundgen::ContentFile& file : list)
            if (!WriteFile(root / file.path, file.bytes))
                return 1;
    if (argc >= 3 && !WriteFile(argv[2], soundgen::Bytes{'o', 'k', '\n'}))
        return 1;
    return 0;
}
