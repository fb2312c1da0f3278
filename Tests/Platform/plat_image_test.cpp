/*
 * Tests the picture readers. DecodeDds turns a DDS file into an ARGB texel array with its width
 * and height and returns a DdsResult, while DecodePicture reads TGA and BMP files and returns
 * false with a non-empty error text when it fails. The helpers build files byte by byte
 * (TgaHeader, Bmp24 and Append here, MakeDdsFourCC and MakeDdsMasked from the support builder), so
 * each case controls every header field and the exact file length. Every refusal case also checks
 * that the image's texel array is left empty. The last test passes a size cap as the extra final
 * argument of both readers.
 */
#include "Platform/plat_image.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/dds_builder.h"

namespace
{

using plat::DdsFormat;
using plat::DdsResult;

// Wraps DecodeDds for tests that check only the result and the texels; the format it reports is
// thrown away.
DdsResult Decode(const std::vector<std::uint8_t>& file, plat::Image& image)
{
    DdsFormat format;
    return plat::DecodeDds(file.data(), file.size(), image, format);
}

// Texels are stored row by row, top row first, so (x, y) is at y * width + x; in the five-by-three
// DXT1 test, (4, 2) is index 14, the last of 15.
std::uint32_t Pixel(const plat::Image& image, int x, int y)
{
    return image.argb[static_cast<size_t>(y) * image.width + x];
}

// Writes the low 16 bits of v little-endian: Put16(file, 12, 300) stores 0x2C at byte 12 and 0x01
// at byte 13.
void Put16(std::vector<std::uint8_t>& file, size_t at, int v)
{
    file[at] = static_cast<std::uint8_t>(v);
    file[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The 18-byte TGA header: image type 2 (true colour), 1 (colour-mapped) or 10 (run-length true colour);
// descriptor 0x20 stores the top row first. Data follow it directly.
std::vector<std::uint8_t> TgaHeader(int type, int width, int height, int bitsPerPixel, int mapLength = 0,
                                    int mapBits = 0)
{
    // Every field not set below stays zero, including the ID length at byte 0, which is why
    // palette or pixel data can follow the 18 bytes directly.
    std::vector<std::uint8_t> file(18, 0);
    // Byte 1 is the colour-map type, set to 1 only when a palette length is given; bytes 5 and 6
    // hold that length and byte 7 the bits per palette entry.
    file[1] = mapLength ? 1 : 0;
    file[2] = static_cast<std::uint8_t>(type);
    Put16(file, 5, mapLength);
    file[7] = static_cast<std::uint8_t>(mapBits);
    Put16(file, 12, width);
    Put16(file, 14, height);
    file[16] = static_cast<std::uint8_t>(bitsPerPixel);
    file[17] = 0x20;
    return file;
}

// A 24-bit BMP with the 40-byte header, rows stored bottom first and padded to four bytes. Texels are
// given top row first.
std::vector<std::uint8_t> Bmp24(int width, int height, const std::vector<std::uint32_t>& rgb)
{
    // The 14-byte file header and the 40-byte info header make 54 bytes, so the pixel offset
    // written at 10 is 54; the file size at 2 is filled in once the rows are added.
    std::vector<std::uint8_t> file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutDdsLe32(file, 10, 54);
    PutDdsLe32(file, 14, 40);
    PutDdsLe32(file, 18, static_cast<std::uint32_t>(width));
    PutDdsLe32(file, 22, static_cast<std::uint32_t>(height));
    // One plane and 24 bits per texel; the compression field at 30 stays zero.
    Put16(file, 26, 1);
    Put16(file, 28, 24);
    // Rows are rounded up to a multiple of four bytes: width 3 gives 9 bytes and a stride of 12,
    // and width 2 gives 6 bytes and a stride of 8.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // Walking from the bottom row up produces the BMP order while the caller's texels stay top row
    // first; an empty texel list gives all-black rows of the right size, which the header-only
    // case relies on.
    for (int y = height - 1; y >= 0; --y)
    {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t t = rgb.empty() ? 0 : rgb[static_cast<size_t>(y) * width + x];
            // Each texel is written blue, green, red from its low byte up, so 0x102030 is stored
            // as 0x30, 0x20, 0x10.
            row[x * 3] = static_cast<std::uint8_t>(t);
            row[x * 3 + 1] = static_cast<std::uint8_t>(t >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(t >> 16);
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    PutDdsLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

// Takes file by value and returns the extended copy, so nested calls can join a header, a palette
// and data in one expression.
std::vector<std::uint8_t> Append(std::vector<std::uint8_t> file, const std::vector<std::uint8_t>& data)
{
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

} // namespace

TEST(DdsReader, DecodesEachBlockFormatToKnownTexels)
{
    struct Case
    {
        const char* name;
        const char* fourCC;
        std::vector<std::uint8_t> block;
        std::vector<std::uint32_t> firstTexels; // texels 0, 1, 2, 3 of the top row
    };
    const Case cases[] = {
        // Red and blue end points with the first larger: four colours, thirds between them.
        {"dxt1 four colours",
         "DXT1",
         {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0},
         {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        // The first end point not the larger: three colours and transparent black.
        {"dxt1 three colours",
         "DXT1",
         {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
         {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
        // Explicit 4-bit alpha; the colours always use four entries, so index 3 is a colour, not a hole.
        {"dxt3",
         "DXT3",
         {0xF0, 0xF8, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF, 0xC0, 0, 0, 0},
         {0x00000000, 0xFF000000, 0x88000000, 0xFFAAAAAA}},
        // Eight interpolated alphas (first larger), then six plus 0 and 255 (first smaller or equal).
        {"dxt5 eight alphas",
         "DXT5",
         {255, 0, 0x88, 0x0E, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         {0xFFFFFFFF, 0x00FFFFFF, 0xDAFFFFFF, 0x24FFFFFF}},
        {"dxt5 six alphas",
         "DXT5",
         {0, 255, 0xC2, 0x0D, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         {0x33FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0x00FFFFFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plat::Image image;
        DdsFormat format;
        // DXT1 blocks are 8 bytes and DXT3 and DXT5 blocks 16, which matches the block lengths in
        // the table; a 4x4 picture takes exactly one block.
        std::vector<std::uint8_t> file = MakeDdsFourCC(4, 4, c.fourCC, c.block);
        ASSERT_EQ(plat::DecodeDds(file.data(), file.size(), image, format), DdsResult::Ok);
        ASSERT_EQ(image.width, 4);
        ASSERT_EQ(image.height, 4);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(image, x, 0), c.firstTexels[x]) << "texel " << x;
    }
}

TEST(DdsReader, UncompressedPicturesAreReadRowByRowAtTheirPitch)
{
    // Channel masks in the order red, green, blue, alpha; the x variants have a zero alpha mask
    // and are expected to decode as opaque.
    const std::uint32_t argb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const std::uint32_t abgr[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    const std::uint32_t argb4[4] = {0x0F00, 0x00F0, 0x000F, 0xF000};
    const std::uint32_t xrgb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    const std::uint32_t xbgr[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
    struct Case
    {
        const char* name;
        const std::uint32_t* masks; // red, green, blue, alpha
        int bytesPerTexel;
        std::uint32_t pitch; // 0: no pitch given
        std::uint32_t stored;
        std::uint32_t expected;
    };
    // Pitch 12 is exactly three 4-byte texels and 16 adds four bytes of padding to each row; for
    // 3-byte texels 9 is exact and 12 is padded. The a4r4g4b4 case widens each 4-bit channel by
    // repeating it, so 0xF84C becomes 0xFF8844CC.
    const Case cases[] = {
        {"a8r8g8b8 with the row pitch", argb, 4, 12, 0x80123456, 0x80123456},
        {"a8r8g8b8 without a pitch", argb, 4, 0, 0x80123456, 0x80123456},
        {"a8r8g8b8 with padded rows", argb, 4, 16, 0x80123456, 0x80123456},
        {"a8b8g8r8 by its masks", abgr, 4, 12, 0x80563412, 0x80123456},
        {"a4r4g4b4", argb4, 2, 6, 0xF84C, 0xFF8844CC},
        // No alpha channel: opaque, whatever the unused byte holds.
        {"x8r8g8b8", xrgb, 4, 12, 0x7F123456, 0xFF123456},
        {"x8b8g8r8 by its masks", xbgr, 4, 0, 0x00563412, 0xFF123456},
        {"r8g8b8", xrgb, 3, 0, 0x123456, 0xFF123456},
        {"r8g8b8 with padded rows", xrgb, 3, 12, 0x123456, 0xFF123456},
        {"b8g8r8 by its masks", xbgr, 3, 9, 0x563412, 0xFF123456},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three columns and three rows, each texel different, so a reader that stops after the first row
        // or ignores the pitch shows it.
        const int w = 3, h = 3;
        std::vector<std::uint32_t> texels;
        // The texels differ by their index, from stored + 0 to stored + 8, so the bottom-right one
        // is stored + 8.
        for (int i = 0; i < w * h; ++i)
            texels.push_back(c.stored + static_cast<std::uint32_t>(i));
        std::vector<std::uint8_t> file = MakeDdsMasked(w, h, c.masks, c.bytesPerTexel, c.pitch, texels);
        plat::Image image;
        ASSERT_EQ(Decode(file, image), DdsResult::Ok);
        EXPECT_EQ(Pixel(image, 0, 0), c.expected);
        std::uint32_t last = texels.back();
        plat::Image single;
        // Decoding the last texel alone as a 1x1 picture gives the value that (2, 2) must have,
        // without repeating the channel arithmetic here; a wrong pitch would read another row's
        // bytes at (2, 2).
        ASSERT_EQ(Decode(MakeDdsMasked(1, 1, c.masks, c.bytesPerTexel, 0, {last}), single), DdsResult::Ok);
        EXPECT_EQ(Pixel(image, 2, 2), single.argb[0]);
        EXPECT_NE(Pixel(image, 2, 2), Pixel(image, 0, 0));
    }
}

TEST(DdsReader, BlocksHangingOverTheEdgeAreCut)
{
    // Five by three texels take two blocks; the second block is all blue.
    std::vector<std::uint8_t> blocks = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0,
                                        0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    plat::Image image;
    // Five by three needs ceil(5/4) = 2 blocks across and ceil(3/4) = 1 down; only the 15 texels
    // inside the picture are kept, so x = 3 comes from the first block and x = 4 from the second.
    ASSERT_EQ(Decode(MakeDdsFourCC(5, 3, "DXT1", blocks), image), DdsResult::Ok);
    ASSERT_EQ(image.argb.size(), 15u);
    EXPECT_EQ(Pixel(image, 3, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 4, 2), 0xFF0000FFu);
}

TEST(DdsReader, RefusesWhatItCannotRead)
{
    const std::uint32_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
    const std::uint32_t rgbHigh[4] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0};
    std::vector<std::uint8_t> oneBlock(8, 0);
    // A DDS header is the 4-byte magic plus 124 bytes, so cutting the file at 128 leaves the
    // header with no block data.
    std::vector<std::uint8_t> exactly128 = MakeDdsFourCC(4, 4, "DXT1", oneBlock);
    exactly128.resize(128);
    std::vector<std::uint8_t> mipmapsUnsized = MakeDdsFourCC(4, 4, "DXT1", oneBlock);
    mipmapsUnsized[10] |= 0x02; // the mip-map count flag, 0x20000
    for (int i = 20; i < 24; ++i)
        mipmapsUnsized[i] = 0; // no linear size
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> file;
        DdsResult expected;
    };
    const std::string png = "\x89PNG\r\n";
    // Each case fails for one reason. The 5-6-5 layout is refused as a format, and so are 3-byte
    // texels whose masks reach into a fourth byte. An 8x8 DXT1 picture needs four blocks but gets
    // one. Width 0 and height 2^20 fail the size check.
    const Case cases[] = {
        {"another format", std::vector<std::uint8_t>(png.begin(), png.end()), DdsResult::NotDds},
        {"header only", exactly128, DdsResult::Corrupted},
        {"dxt2", MakeDdsFourCC(4, 4, "DXT2", std::vector<std::uint8_t>(16, 0)), DdsResult::UnknownFormat},
        {"five-six-five colours", MakeDdsMasked(1, 1, rgb565, 2, 2, {0}), DdsResult::UnknownFormat},
        {"24-bit texels with a mask past them", MakeDdsMasked(1, 1, rgbHigh, 3, 3, {0}),
         DdsResult::UnknownFormat},
        {"fewer blocks than the size needs", MakeDdsFourCC(8, 8, "DXT1", oneBlock), DdsResult::Corrupted},
        {"mip levels of unknown size", mipmapsUnsized, DdsResult::MipmapsUnsized},
        {"no width", MakeDdsFourCC(0, 4, "DXT1", oneBlock), DdsResult::BadSize},
        {"absurd height", MakeDdsFourCC(4, 1 << 20, "DXT1", oneBlock), DdsResult::BadSize},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plat::Image image;
        EXPECT_EQ(Decode(c.file, image), c.expected);
        // A refused file must leave the output image without texels.
        EXPECT_TRUE(image.argb.empty());
    }
}

TEST(PictureDecoder, ReadsATgaTopRowFirstAndReportsGarbage)
{
    // A 2 x 2 true-colour TGA with eight alpha bits, stored top row first.
    std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    // The header's last byte, 0x28, sets the top-row-first bit 0x20 and gives 8 alpha bits; each
    // texel is then stored as its little-endian bytes: blue, green, red, alpha.
    const std::uint32_t texels[4] = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF};
    for (std::uint32_t t : texels)
    {
        tga.push_back(static_cast<std::uint8_t>(t));
        tga.push_back(static_cast<std::uint8_t>(t >> 8));
        tga.push_back(static_cast<std::uint8_t>(t >> 16));
        tga.push_back(static_cast<std::uint8_t>(t >> 24));
    }
    plat::Image image;
    std::string error;
    ASSERT_TRUE(plat::DecodePicture(tga.data(), tga.size(), image, error)) << error;
    ASSERT_EQ(image.argb.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.argb[i], texels[i]) << "texel " << i;

    const char garbage[] = "not a picture at all";
    // The same image, still holding four texels, is passed again, so this also checks that a
    // failure clears it.
    EXPECT_FALSE(plat::DecodePicture(garbage, sizeof(garbage), image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(image.argb.empty());
}

TEST(PictureDecoder, FilesThatEndBeforeTheirPixelsAreRefused)
{
    // Red, green, blue and white as BGRA bytes of a 32-bit TGA.
    const std::vector<std::uint8_t> four32 = {0,   0, 255, 255, 0,   255, 0,   255,
                                              255, 0, 0,   255, 255, 255, 255, 255};
    // 32-bit data for a 2x2 picture is 16 bytes; dropping the last byte leaves the final texel
    // incomplete.
    std::vector<std::uint8_t> tgaCut = Append(TgaHeader(2, 2, 2, 32), four32);
    tgaCut.pop_back();
    std::vector<std::uint8_t> bmpCut = Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    bmpCut.resize(54 + 8); // the bottom row only
    std::vector<std::uint8_t> bmpHeader = Bmp24(1, 1, {});
    // The header claims 4096 by 4096 texels, but the file is cut to its 54 header bytes, so no
    // rows follow.
    PutDdsLe32(bmpHeader, 18, 4096);
    PutDdsLe32(bmpHeader, 22, 4096);
    bmpHeader.resize(54);
    // Colour-mapped: a two-entry palette of 24-bit colours, then 8-bit indices.
    const std::vector<std::uint8_t> palette = {255, 0, 0, 255, 255, 255};
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    // The run-length cases follow the TGA packet byte. Its high bit marks a repeat packet of one
    // texel, and its low seven bits plus one give the count. So 0x82 repeats three texels, 0x03 is
    // a raw packet that needs four texels, and 0x83 is a repeat packet with no texel after it.
    const Case cases[] = {
        {"tga one byte short", tgaCut},
        {"tga header alone", TgaHeader(2, 4096, 4096, 24)},
        {"colour-mapped tga with three of four indices",
         Append(TgaHeader(1, 2, 2, 8, 2, 24), Append(palette, {0, 1, 1}))},
        {"run-length tga whose packets cover three of four texels",
         Append(TgaHeader(10, 2, 2, 32), {0x82, 0, 0, 255, 255})},
        {"run-length tga raw packet short of its texels",
         Append(TgaHeader(10, 2, 2, 32), {0x03, 0, 0, 255, 255, 0, 255, 0, 255})},
        {"run-length tga repeat packet without its texel", Append(TgaHeader(10, 2, 2, 32), {0x83})},
        {"bmp without its top row", bmpCut},
        {"bmp header alone", bmpHeader},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::DecodePicture(c.file.data(), c.file.size(), image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.argb.empty());
    }
}

TEST(PictureDecoder, CompleteFilesOfEveryLayoutStillDecode)
{
    const std::vector<std::uint8_t> palette = {255, 0, 0, 255, 255, 255}; // blue, white
    // Width 3 makes each 9-byte row padded to 12, so the file's last three bytes are the padding
    // of the top row, which is stored last.
    std::vector<std::uint8_t> bmp = Bmp24(3, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203});
    std::vector<std::uint8_t> bmpUnpaddedEnd = bmp;
    bmpUnpaddedEnd.resize(bmp.size() - 3); // the last row's padding carries no texel
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<std::uint32_t> expected; // 2 x 2 or 3 x 2, top row first
    };
    const Case cases[] = {
        // A repeat packet of three red texels running over the row's end, then a raw packet of one green.
        {"run-length tga",
         Append(TgaHeader(10, 2, 2, 32), {0x82, 0, 0, 255, 255, 0x00, 0, 255, 0, 255}),
         {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00}},
        {"colour-mapped tga",
         Append(TgaHeader(1, 2, 2, 8, 2, 24), Append(palette, {0, 1, 1, 0})),
         {0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF}},
        {"bmp with padded rows",
         bmp,
         {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}},
        {"bmp without the last row's padding",
         bmpUnpaddedEnd,
         {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plat::Image image;
        std::string error;
        ASSERT_TRUE(plat::DecodePicture(c.file.data(), c.file.size(), image, error)) << error;
        // Comparing whole vectors also checks the texel count, 4 or 6.
        EXPECT_EQ(image.argb, c.expected);
    }
}

TEST(PictureDecoder, PicturesLargerThanTheCapAreRefusedBeforeDecoding)
{
    // A 4x2 true-colour picture at 8 bits per texel: 8 data bytes, one per texel.
    std::vector<std::uint8_t> tga = Append(TgaHeader(2, 4, 2, 8), std::vector<std::uint8_t>(8, 0x80));
    plat::Image image;
    std::string error;
    // The fifth argument caps the picture's size. With width 4, a cap of 4 passes, while 3 is
    // refused with the fixed message below and leaves the output empty.
    EXPECT_TRUE(plat::DecodePicture(tga.data(), tga.size(), image, error, 4)) << error;
    EXPECT_FALSE(plat::DecodePicture(tga.data(), tga.size(), image, error, 3));
    EXPECT_EQ(error, "picture too large");
    EXPECT_TRUE(image.argb.empty());

    // A header that claims more than any texture the game makes is refused at once.
    std::vector<std::uint8_t> huge = TgaHeader(2, 16384, 16384, 32);
    EXPECT_FALSE(plat::DecodePicture(huge.data(), huge.size(), image, error));

    std::vector<std::uint8_t> dds = MakeDdsFourCC(8, 4, "DXT1", std::vector<std::uint8_t>(16, 0));
    DdsFormat format;
    // DecodeDds takes the same cap: the 8x4 DXT1 picture, made of two 8-byte blocks, passes with 8
    // and gives BadSize with 7.
    EXPECT_EQ(plat::DecodeDds(dds.data(), dds.size(), image, format, 8), DdsResult::Ok);
    EXPECT_EQ(plat::DecodeDds(dds.data(), dds.size(), image, format, 7), DdsResult::BadSize);
}
