#include "Platform/plat_image.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include <stb_image.h>

namespace plat
{

namespace
{

constexpr std::size_t kDdsDataOffset = 128; // "DDS " and the 124-byte header
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kFlagMipmapCount = 0x20000;
constexpr std::uint32_t kPixelFourCC = 0x4;

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t Le24(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t FourCC(const char* code)
{
    return Le32(reinterpret_cast<const std::uint8_t*>(code));
}

std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A 5:6:5 colour widened to eight bits a channel, the low bits repeating the high ones so that full
// intensity stays 255.
void Expand565(std::uint16_t c, unsigned rgb[3])
{
    unsigned r = (c >> 11) & 31;
    unsigned g = (c >> 5) & 63;
    unsigned b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// The colour half of every DXT block: two 5:6:5 end points and 2-bit indices. DXT1 switches to three
// colours and transparent black when the first end point is not the larger; DXT3 and DXT5 always use four.
void DecodeColorBlock(const std::uint8_t* block, bool dxt1, std::uint32_t texels[16])
{
    std::uint16_t c0 = Le16(block);
    std::uint16_t c1 = Le16(block + 2);
    unsigned e0[3];
    unsigned e1[3];
    Expand565(c0, e0);
    Expand565(c1, e1);
    std::uint32_t palette[4];
    palette[0] = Argb(255, e0[0], e0[1], e0[2]);
    palette[1] = Argb(255, e1[0], e1[1], e1[2]);
    if (!dxt1 || c0 > c1)
    {
        palette[2] = Argb(255, (2 * e0[0] + e1[0]) / 3, (2 * e0[1] + e1[1]) / 3, (2 * e0[2] + e1[2]) / 3);
        palette[3] = Argb(255, (e0[0] + 2 * e1[0]) / 3, (e0[1] + 2 * e1[1]) / 3, (e0[2] + 2 * e1[2]) / 3);
    }
    else
    {
        palette[2] = Argb(255, (e0[0] + e1[0]) / 2, (e0[1] + e1[1]) / 2, (e0[2] + e1[2]) / 2);
        palette[3] = 0;
    }
    std::uint32_t indices = Le32(block + 4);
    for (int i = 0; i < 16; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlphaByte(std::uint32_t& texel, unsigned alpha)
{
    texel = (texel & 0x00FFFFFF) | (static_cast<std::uint32_t>(alpha) << 24);
}

// Bits set in a channel mask, and where the channel starts.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}

    // The channel of a texel widened to eight bits; an absent channel reads as `missing`.
    unsigned Read(std::uint32_t texel, unsigned missing) const
    {
        if (bits == 0)
            return missing;
        std::uint32_t v = (texel & mask) >> shift;
        return bits == 8 ? v : v * 255 / ((1u << bits) - 1);
    }
};

struct DdsHeader
{
    std::uint32_t flags;
    std::uint32_t height;
    std::uint32_t width;
    std::uint32_t pitchOrLinearSize;
    std::uint32_t mipMapCount;
    std::uint32_t pixelFlags;
    std::uint32_t fourCC;
    std::uint32_t bitCount;
    std::uint32_t masks[4]; // red, green, blue, alpha
};

DdsHeader ReadHeader(const std::uint8_t* file)
{
    DdsHeader h{};
    h.flags = Le32(file + 8);
    h.height = Le32(file + 12);
    h.width = Le32(file + 16);
    h.pitchOrLinearSize = Le32(file + 20);
    h.mipMapCount = Le32(file + 28);
    h.pixelFlags = Le32(file + 80);
    h.fourCC = Le32(file + 84);
    h.bitCount = Le32(file + 88);
    for (int i = 0; i < 4; ++i)
        h.masks[i] = Le32(file + 92 + 4 * i);
    return h;
}

DdsFormat FormatOf(const DdsHeader& h)
{
    if (h.pixelFlags & kPixelFourCC)
    {
        if (h.fourCC == FourCC("DXT1"))
            return DdsFormat::Dxt1;
        if (h.fourCC == FourCC("DXT3"))
            return DdsFormat::Dxt3;
        if (h.fourCC == FourCC("DXT5"))
            return DdsFormat::Dxt5;
        return DdsFormat::Unknown;
    }
    int bits[4];
    for (int i = 0; i < 4; ++i)
        bits[i] = std::popcount(h.masks[i]);
    if (bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8)
        return DdsFormat::A8R8G8B8;
    if (bits[0] == 4 && bits[1] == 4 && bits[2] == 4 && bits[3] == 4)
        return DdsFormat::A4R4G4B4;
    // Without an alpha mask the texel size tells 32-bit from 24-bit; the colour masks must lie inside it.
    if (bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 0)
    {
        const std::uint32_t colours = h.masks[0] | h.masks[1] | h.masks[2];
        if (h.bitCount == 32)
            return DdsFormat::X8R8G8B8;
        if (h.bitCount == 24 && colours <= 0xFFFFFF)
            return DdsFormat::R8G8B8;
    }
    return DdsFormat::Unknown;
}

bool IsCompressed(DdsFormat f)
{
    return f == DdsFormat::Dxt1 || f == DdsFormat::Dxt3 || f == DdsFormat::Dxt5;
}

int BytesPerTexel(DdsFormat f)
{
    switch (f)
    {
    case DdsFormat::A8R8G8B8:
    case DdsFormat::X8R8G8B8:
        return 4;
    case DdsFormat::R8G8B8:
        return 3;
    case DdsFormat::A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

std::uint32_t ReadTexel(const std::uint8_t* p, int bytesPerTexel)
{
    return bytesPerTexel == 4 ? Le32(p) : bytesPerTexel == 3 ? Le24(p) : Le16(p);
}

void DecodeBlocks(const std::uint8_t* src, DdsFormat format, Image& image)
{
    const std::size_t blockBytes = format == DdsFormat::Dxt1 ? 8 : 16;
    const int bw = (image.width + 3) / 4;
    const int bh = (image.height + 3) / 4;
    std::uint32_t texels[16];
    for (int by = 0; by < bh; ++by)
    {
        for (int bx = 0; bx < bw; ++bx)
        {
            const std::uint8_t* block = src + (static_cast<std::size_t>(by) * bw + bx) * blockBytes;
            if (format == DdsFormat::Dxt1)
                DecodeDxt1Block(block, texels);
            else if (format == DdsFormat::Dxt3)
                DecodeDxt3Block(block, texels);
            else
                DecodeDxt5Block(block, texels);
            // Blocks of a picture whose sides are not multiples of four hang over its edge.
            for (int y = 0; y < 4 && by * 4 + y < image.height; ++y)
                for (int x = 0; x < 4 && bx * 4 + x < image.width; ++x)
                    image.argb[static_cast<std::size_t>(by * 4 + y) * image.width + bx * 4 + x] =
                        texels[y * 4 + x];
        }
    }
}

void DecodeUncompressed(const std::uint8_t* src, std::size_t stride, int bytesPerTexel, const DdsHeader& h,
                        Image& image)
{
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const Channel alpha(h.masks[3]);
    for (int y = 0; y < image.height; ++y)
    {
        const std::uint8_t* row = src + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < image.width; ++x)
        {
            std::uint32_t texel = ReadTexel(row + static_cast<std::size_t>(x) * bytesPerTexel, bytesPerTexel);
            image.argb[static_cast<std::size_t>(y) * image.width + x] =
                Argb(alpha.Read(texel, 255), red.Read(texel, 0), green.Read(texel, 0), blue.Read(texel, 0));
        }
    }
}

// The decoder reads zeros past the end of TGA and BMP files and calls the result a picture, so these two
// formats are measured against the data their headers announce first; PNG and JPG notice their own end.
// Every other format the decoder knows has a signature whose second byte is above 1, so a TGA is told by
// that byte.
bool IsTga(const std::uint8_t* file, std::size_t size)
{
    return size >= 2 && file[1] <= 1;
}

bool IsBmp(const std::uint8_t* file, std::size_t size)
{
    return size >= 2 && file[0] == 'B' && file[1] == 'M';
}

// Texels of a TGA follow the 18-byte header, the image id and the colour map (the decoder skips the
// map's first-entry field as bytes before reading the map). Colour-mapped pictures hold indices of
// 8 or 16 bits. Run-length pictures come as packets: one header byte, then one texel to repeat
// (bit 7 set) or up to 128 raw texels; the decoder stops at the last texel of the picture.
bool TgaHoldsItsPixels(const std::uint8_t* file, std::size_t size, int width, int height)
{
    constexpr std::size_t kHeader = 18;
    if (size < kHeader)
        return false;
    const bool mapped = file[1] != 0;
    const bool runLength = file[2] >= 8;
    const std::size_t texelBytes = (file[16] + 7u) / 8;
    if (texelBytes == 0)
        return false;
    std::size_t at = kHeader + file[0];
    if (mapped)
        at += Le16(file + 3) + static_cast<std::size_t>(Le16(file + 5)) * ((file[7] + 7u) / 8);
    std::uint64_t texels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (!runLength)
        return at <= size && (size - at) / texelBytes >= texels;
    while (texels > 0)
    {
        if (at >= size)
            return false;
        const std::uint8_t packet = file[at++];
        const std::uint64_t count = std::min<std::uint64_t>(1 + (packet & 0x7F), texels);
        const std::uint64_t bytes = (packet & 0x80) ? texelBytes : count * texelBytes;
        if (size - at < bytes)
            return false;
        at += static_cast<std::size_t>(bytes);
        texels -= count;
    }
    return true;
}

// A BMP's rows start at the offset the file header gives and are padded to four bytes; the padding of
// the last row carries no texel, so it may be missing.
bool BmpHoldsItsPixels(const std::uint8_t* file, std::size_t size, int width, int height)
{
    if (size < 18)
        return false;
    const std::uint32_t headerSize = Le32(file + 14);
    const std::size_t bitsAt = headerSize == 12 ? 24 : 28; // after the width and height of 16 or 32 bits
    if (size - 14 < headerSize || size < bitsAt + 2)
        return false;
    const std::uint64_t offset = Le32(file + 10);
    const std::uint64_t bits = Le16(file + bitsAt);
    const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 7) / 8;
    const std::uint64_t stride = (row + 3) & ~std::uint64_t{3};
    return offset + stride * static_cast<std::uint64_t>(height - 1) + row <= size;
}

bool HoldsItsPixels(const std::uint8_t* file, std::size_t size, int width, int height)
{
    if (IsBmp(file, size))
        return BmpHoldsItsPixels(file, size, width, height);
    if (IsTga(file, size))
        return TgaHoldsItsPixels(file, size, width, height);
    return true;
}

} // namespace

void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t texels[16])
{
    DecodeColorBlock(block, true, texels);
}

void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t texels[16])
{
    DecodeColorBlock(block + 8, false, texels);
    for (int i = 0; i < 16; ++i)
    {
        unsigned a = (block[i / 2] >> ((i & 1) * 4)) & 15;
        SetAlphaByte(texels[i], a * 17);
    }
}

void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t texels[16])
{
    DecodeColorBlock(block + 8, false, texels);
    unsigned a0 = block[0];
    unsigned a1 = block[1];
    unsigned alphas[8] = {a0, a1};
    if (a0 > a1)
    {
        for (unsigned i = 1; i < 7; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    else
    {
        for (unsigned i = 1; i < 5; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Sixteen 3-bit indices in six bytes, the first texel in the lowest bits.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        SetAlphaByte(texels[i], alphas[(bits >> (3 * i)) & 7]);
}

DdsResult DecodeDds(const void* data, std::size_t size, Image& image, DdsFormat& format, int maxSide)
{
    format = DdsFormat::Unknown;
    const auto* file = static_cast<const std::uint8_t*>(data);
    if (!file || size < 4 || std::memcmp(file, "DDS ", 4) != 0)
        return DdsResult::NotDds;
    if (size <= kDdsDataOffset)
        return DdsResult::Corrupted;
    const DdsHeader h = ReadHeader(file);
    format = FormatOf(h);
    if (format == DdsFormat::Unknown)
        return DdsResult::UnknownFormat;
    if (h.pitchOrLinearSize == 0 && (h.flags & kFlagMipmapCount))
        return DdsResult::MipmapsUnsized;
    if (h.width == 0 || h.height == 0 || maxSide <= 0 || h.width > static_cast<std::uint32_t>(maxSide) ||
        h.height > static_cast<std::uint32_t>(maxSide))
        return DdsResult::BadSize;
    const int width = static_cast<int>(h.width);
    const int height = static_cast<int>(h.height);

    // What the top level takes in the file. Uncompressed rows follow each other at the header's pitch when
    // it gives one (the pitch is the length of one row, not of the level); compressed levels are whole
    // 4 x 4 blocks, so sides that are not multiples of four still take full blocks.
    std::size_t stride = 0;
    std::size_t needed = 0;
    int bytesPerTexel = 0;
    if (IsCompressed(format))
    {
        std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4);
        needed = blocks * (format == DdsFormat::Dxt1 ? 8 : 16);
    }
    else
    {
        bytesPerTexel = BytesPerTexel(format);
        std::size_t row = static_cast<std::size_t>(width) * bytesPerTexel;
        stride = (h.flags & kFlagPitch) && h.pitchOrLinearSize >= row ? h.pitchOrLinearSize : row;
        needed = stride * (height - 1) + row;
    }
    std::size_t promised = IsCompressed(format) ? std::max<std::size_t>(h.pitchOrLinearSize, needed) : needed;
    if (size - kDdsDataOffset < promised)
        return DdsResult::Corrupted;

    image.width = width;
    image.height = height;
    image.mipLevels =
        (h.flags & kFlagMipmapCount) ? static_cast<int>(std::max<std::uint32_t>(h.mipMapCount, 1)) : 1;
    image.argb.assign(static_cast<std::size_t>(width) * height, 0);
    const std::uint8_t* pixels = file + kDdsDataOffset;
    if (IsCompressed(format))
        DecodeBlocks(pixels, format, image);
    else
        DecodeUncompressed(pixels, stride, bytesPerTexel, h, image);
    return DdsResult::Ok;
}

bool PictureSize(const void* data, std::size_t size, int& width, int& height, std::string& error, int maxSide)
{
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX))
    {
        error = "no picture data";
        return false;
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    int channels = 0;
    // Refuse absurd sizes before anything is allocated for them.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels))
    {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "unknown picture format";
        return false;
    }
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
    {
        error = "picture too large";
        return false;
    }
    if (!HoldsItsPixels(bytes, size, width, height))
    {
        error = "file ends before its pixels";
        return false;
    }
    return true;
}

bool DecodePicture(const void* data, std::size_t size, Image& image, std::string& error, int maxSide)
{
    image = Image();
    int w = 0;
    int h = 0;
    int channels = 0;
    if (!PictureSize(data, size, w, h, error, maxSide))
        return false;
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!rgba)
    {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "undecodable picture";
        return false;
    }
    image.width = w;
    image.height = h;
    // Turned into ARGB words where they lie, then copied once: no pass that only fills zeros.
    const std::size_t count = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < count; ++i)
    {
        const stbi_uc* p = rgba + i * 4;
        const std::uint32_t argb = Argb(p[3], p[0], p[1], p[2]);
        std::memcpy(rgba + i * 4, &argb, sizeof argb);
    }
    const auto* words = reinterpret_cast<const std::uint32_t*>(rgba);
    image.argb.assign(words, words + count);
    stbi_image_free(rgba);
    return true;
}

} // namespace plat
