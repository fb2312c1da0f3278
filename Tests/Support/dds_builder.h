#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Tiny DDS files for tests, laid out by hand as the format describes them.

inline void PutDdsLe32(std::vector<std::uint8_t>& file, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The magic and the 124-byte header, with the fields the game reads.
inline std::vector<std::uint8_t> MakeDdsHeader(int width, int height, std::uint32_t flags,
                                               std::uint32_t pitchOrSize, std::uint32_t pixelFlags,
                                               std::uint32_t fourCC, std::uint32_t bits,
                                               const std::uint32_t masks[4])
{
    std::vector<std::uint8_t> file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    PutDdsLe32(file, 4, 124);
    PutDdsLe32(file, 8, flags);
    PutDdsLe32(file, 12, static_cast<std::uint32_t>(height));
    PutDdsLe32(file, 16, static_cast<std::uint32_t>(width));
    PutDdsLe32(file, 20, pitchOrSize);
    PutDdsLe32(file, 76, 32);
    PutDdsLe32(file, 80, pixelFlags);
    PutDdsLe32(file, 84, fourCC);
    PutDdsLe32(file, 88, bits);
    for (int i = 0; i < 4; ++i)
        PutDdsLe32(file, 92 + 4 * i, masks[i]);
    return file;
}

// A compressed file whose data are the given blocks; the linear size is their length.
inline std::vector<std::uint8_t> MakeDdsFourCC(int width, int height, const char* code,
                                               const std::vector<std::uint8_t>& blocks)
{
    const std::uint32_t none[4] = {0, 0, 0, 0};
    std::uint32_t fourCC = 0;
    std::memcpy(&fourCC, code, 4); // little-endian machines only, like the files themselves
    std::vector<std::uint8_t> file = MakeDdsHeader(
        width, height, 0x81007, static_cast<std::uint32_t>(blocks.size()), 0x4, fourCC, 0, none);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

// An uncompressed file of 2-, 3- or 4-byte texels, rows at `pitch` bytes (with the pitch flag), or packed
// tightly with no pitch given when it is 0.
inline std::vector<std::uint8_t> MakeDdsMasked(int width, int height, const std::uint32_t masks[4],
                                               int bytesPerTexel, std::uint32_t pitch,
                                               const std::vector<std::uint32_t>& texels)
{
    std::uint32_t flags = 0x1007 | (pitch ? 0x8 : 0);
    std::vector<std::uint8_t> file = MakeDdsHeader(width, height, flags, pitch, masks[3] ? 0x41 : 0x40, 0,
                                                   static_cast<std::uint32_t>(bytesPerTexel * 8), masks);
    const size_t stride = pitch ? pitch : static_cast<size_t>(width) * bytesPerTexel;
    file.resize(128 + stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t t = texels[static_cast<size_t>(y) * width + x];
            for (int b = 0; b < bytesPerTexel; ++b)
                file[128 + y * stride + x * bytesPerTexel + b] = static_cast<std::uint8_t>(t >> (8 * b));
        }
    return file;
}
