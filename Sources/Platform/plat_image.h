#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Image decoding: the game's picture files (PNG, TGA, BMP, JPG and DDS) turned into ARGB pixels that
// plat::Gfx makes textures of. Pure functions over bytes in memory; nothing here touches a file or a device.
namespace plat
{

// A decoded picture: ARGB words (alpha in the top byte), row by row from the top.
struct Image
{
    int width = 0;
    int height = 0;
    int mipLevels = 1; // as the file states it; only the top level is decoded
    std::vector<std::uint32_t> argb;
};

// The pixel formats of DDS files the game reads.
enum class DdsFormat
{
    Unknown,
    Dxt1,
    Dxt3,
    Dxt5,
    A8R8G8B8,
    A4R4G4B4,
    X8R8G8B8, // 32-bit texels without alpha: opaque
    R8G8B8    // 24-bit texels: opaque
};

enum class DdsResult
{
    Ok,
    NotDds,         // the bytes do not start with "DDS ": not ours to read, nothing to report
    Corrupted,      // too short for its header or for the pixels the header promises
    UnknownFormat,  // a pixel format the game does not read
    MipmapsUnsized, // mip levels without the size of the top level in the header
    BadSize,        // a width or height of 0, or larger than any texture the game makes
};

// The largest width and height of a picture the game accepts unless told otherwise: larger than any
// texture the game makes, and small enough that a picture that claims it cannot exhaust the memory.
constexpr int kMaxImageSide = 8192;

// Reads the top level of a DDS file. Only Ok fills the image; the format is reported for every result
// past the header (Unknown before). A side above maxSide is BadSize.
DdsResult DecodeDds(const void* data, std::size_t size, Image& image, DdsFormat& format,
                    int maxSide = kMaxImageSide);

// Decodes a PNG, TGA, BMP or JPG file. On failure the image is left empty and the reason is given. A
// picture with a side above maxSide, or a TGA or BMP file that ends before the pixels its header
// announces, is refused before anything is allocated for it.
bool DecodePicture(const void* data, std::size_t size, Image& image, std::string& error,
                   int maxSide = kMaxImageSide);

// The size of a PNG, TGA, BMP or JPG picture from its header, with the refusals DecodePicture makes before
// it decodes: false with the reason when it would refuse the picture there.
bool PictureSize(const void* data, std::size_t size, int& width, int& height, std::string& error,
                 int maxSide = kMaxImageSide);

// Decoding of single DXT blocks (8 bytes for DXT1, 16 for DXT3 and DXT5) into 4 x 4 ARGB texels, row by
// row.
void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t texels[16]);
void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t texels[16]);
void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t texels[16]);

} // namespace plat
