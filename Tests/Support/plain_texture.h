#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A 4 x 4 plain white TGA, for tests whose pictures only need to exist.
inline void WritePlainTga(const std::string& path)
{
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = 4;
    bytes[14] = 4;
    bytes[16] = 32;
    bytes[17] = 0x28;
    bytes.resize(18 + 4 * 4 * 4, 0xFF);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A game folder of a test's own: "Settings" and "Textures" with the plain picture "Textures/Plain.tga".
inline void MakePlainGameFolder(const std::filesystem::path& root)
{
    std::filesystem::create_directories(root / "Settings");
    std::filesystem::create_directories(root / "Textures");
    WritePlainTga((root / "Textures" / "Plain.tga").string());
}
