/*
 * Checks the texture cache against picture and DDS files on disk and inside a package. Names match
 * whatever their case, and a doubled backslash still finds the same entry. Each request raises a
 * use count that Release lowers, and a failed load stays cached with no device texture.
 * TextureTest writes TGA, DDS and PNG files into a temporary folder and requests them by full
 * path. DrawSquare and Pixels read results back, either by drawing on the headless engine or by
 * reading the device texture. Other tests cover the grey copy, locked pixels, and textures kept
 * through a device reset or a mode switch.
 */
#include "Engine/engine_texture.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_image.h"
#include "Support/scoped_global.h"
#include "Support/dds_builder.h"
#include "Support/expect_throw.h"
#include "Support/fake_pump.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"
#include "pak/pak_writer.h"

namespace
{

// Bit masks for the four channels of each 32-bit texel, passed to MakeDdsMasked so the DDS texels
// carry the same ARGB values the TGA does.
const std::uint32_t kArgbMasks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// Texture files in a temporary folder, requested by their full paths.
class TextureTest : public HeadlessEngineTest
{
protected:
    std::string Tga(const std::string& name, int w, int h, const std::vector<std::uint32_t>& argb)
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function; a failed write is still reported and the path is still returned.
        EXPECT_TRUE(WriteTga32(dir.File(name), w, h, argb));
        return dir.File(name);
    }

    std::string Dds(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        WriteFileBytes(dir.File(name), bytes);
        return dir.File(name);
    }

    // Opens a frame on black and draws the whole texture over the square from (left, top), `side` across;
    // the caller looks at the pixels and ends the frame.
    void DrawSquare(const TexturePtr& t, float left, float top, float side)
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        CVertexBuffer vb;
        // Corners go top-left, top-right, bottom-left, bottom-right, and the last two values run
        // from 0 to 1 so the whole texture spans the square.
        vb.vertices = {{left, top, 0, 0xFFFFFFFF, 0, 0},
                       {left + side, top, 0, 0xFFFFFFFF, 1, 0},
                       {left, top + side, 0, 0xFFFFFFFF, 0, 1},
                       {left + side, top + side, 0, 0xFFFFFFFF, 1, 1}};
        engine.SetTexture(0, t->GetDeviceTexture());
        EXPECT_EQ(engine.DrawQuads(&vb, 1, sizeof(VERTEX_2DPNT1)), grOk);
    }

    static std::vector<std::uint32_t> Pixels(const TexturePtr& t)
    {
        std::vector<std::uint32_t> pixels;
        plat::Gfx::ReadTexturePixels(t->GetDeviceTexture(), pixels);
        return pixels;
    }

    TempDir dir;
};

} // namespace

TEST_F(TextureTest, NamesInAnyCaseShareOneTextureFromThePackage)
{
    std::vector<char> tga;
    {
        std::string path = Tga("ball.tga", 2, 1, {0xFFFF0000, 0xFF00FF00});
        std::string text = ReadFileText(path);
        tga.assign(text.begin(), text.end());
    }
    std::vector<char> package;
    std::string error;
    // The entry is stored under mixed case, while the lookups below use lower case and upper case.
    ASSERT_TRUE(BuildPackage({{"Textures\\Ball.tga", tga}}, package, error)) << error;
    WriteFileText(dir.File("Data.pak"), std::string(package.begin(), package.end()));
    CFileSystem fs(dir.File("Data.pak"));
    TexturePtr a, b;
    {
        // g_FileSystem points at the package only inside this block, which is why the pixels are
        // read before it closes.
        ScopedGlobal<CFileSystem> useFs(g_FileSystem, &fs);
        a = textures.GetTexture("textures\\ball.tga");
        // Upper case with a doubled backslash still finds the same entry; the check below shows
        // the cached name keeps one backslash.
        b = textures.GetTexture("TEXTURES\\\\BALL.TGA");
        // The pixels live on the device; reading them back reads the package again.
        EXPECT_EQ(Pixels(a), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00}));
    }

    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetName(), "TEXTURES\\BALL.TGA");
    // Two requests give two uses; each GetTexture on a cached name raises the count.
    EXPECT_EQ(a->GetUseCount(), 2);
    ASSERT_NE(a->GetDeviceTexture(), nullptr);
    EXPECT_EQ(a->GetWidth(), 2.0f);
    EXPECT_EQ(a->GetHeight(), 1.0f);

    textures.Release(a);
    EXPECT_EQ(a->GetUseCount(), 1);
    textures.Release(std::make_shared<CTexture>("NOT CACHED", false)); // ignored
    textures.Release(nullptr);
    textures.Release(a);
    // A third release on two uses leaves the count at zero, not below, and the entry stays in the
    // cache.
    textures.Release(a);
    EXPECT_EQ(a->GetUseCount(), 0);
    EXPECT_EQ(textures.GetCount(), 1u);
}

TEST_F(TextureTest, MissingFileIsCachedWithoutDeviceTextureAndReportedOnce)
{
    LogWatch log;
    TexturePtr first = textures.GetTexture(dir.File("nowhere.png"));
    // Different case gives the same entry: the failed load is cached, so the error is logged only
    // for the first request.
    TexturePtr second = textures.GetTexture(dir.File("NOWHERE.PNG"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetDeviceTexture(), nullptr);
    EXPECT_EQ(log.Count("Error: failed to open texture file '"), 1);
}

TEST_F(TextureTest, OpaqueBlackBecomesTransparentOnlyInPicturesNotInDds)
{
    const std::vector<std::uint32_t> texels = {0xFF000000, 0x80000000, 0xFF010000, 0xFFFFFFFF};
    TexturePtr tga = textures.GetTexture(Tga("key.tga", 2, 2, texels));
    // Only the fully opaque black texel becomes 0; half-transparent black and the nearly black
    // 0xFF010000 keep their values.
    EXPECT_EQ(Pixels(tga), (std::vector<std::uint32_t>{0x00000000, 0x80000000, 0xFF010000, 0xFFFFFFFF}));

    TexturePtr dds = textures.GetTexture(Dds("key.dds", MakeDdsMasked(2, 2, kArgbMasks, 4, 8, texels)));
    // The same texels read from a DDS come back unchanged, black included.
    EXPECT_EQ(Pixels(dds), texels);
}

TEST_F(TextureTest, DdsFilesGoThroughOurReaderAndBadOnesLogWhy)
{
    std::vector<std::uint8_t> redBlock = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    TexturePtr good = textures.GetTexture(Dds("good.dds", MakeDdsFourCC(4, 4, "DXT1", redBlock)));
    ASSERT_NE(good->GetDeviceTexture(), nullptr);
    // One 4 x 4 block decodes to 16 texels, all of one colour.
    EXPECT_EQ(Pixels(good), std::vector<std::uint32_t>(16, 0xFFFF0000));

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* line;
    };
    std::vector<std::uint8_t> headerOnly = MakeDdsFourCC(4, 4, "DXT1", redBlock);
    // Cutting the file to its first 128 bytes leaves it with no block data.
    headerOnly.resize(128);
    const Case cases[] = {
        {"header.dds", headerOnly, "Error: corrupted dds file!"},
        {"dxt4.dds", MakeDdsFourCC(4, 4, "DXT4", std::vector<std::uint8_t>(16, 0)),
         "Error: unknown dds format!"},
        {"huge.dds", MakeDdsFourCC(4, 100000, "DXT1", redBlock), "Error: unable to create texture!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh watch, so each count covers only that file.
        LogWatch log;
        TexturePtr t = textures.GetTexture(Dds(c.name, c.file));
        EXPECT_EQ(t->GetDeviceTexture(), nullptr);
        EXPECT_EQ(log.Count(c.line), 1);
        // Our reader gave up, so the picture decoders had their turn, and failed too.
        EXPECT_EQ(log.Count("Error: failed to create texture "), 1);
    }

    // Mip levels without the size of the top level are refused loudly, and nothing is cached for them.
    std::vector<std::uint8_t> mipmaps = MakeDdsFourCC(4, 4, "DXT1", redBlock);
    mipmaps[10] |= 0x02;
    for (int i = 20; i < 24; ++i)
        mipmaps[i] = 0;
    std::size_t before = textures.GetCount();
    EXPECT_THROW_TEXT(textures.GetTexture(Dds("mips.dds", mipmaps)), std::runtime_error,
                      "MIPMAPs support for DDS it not implemented!");
    EXPECT_EQ(textures.GetCount(), before);
}

namespace
{

// A PNG of 2 x 2 pixels whose header is sound and whose compressed pixels are four zero bytes.
std::vector<std::uint8_t> PngWithBrokenPixels()
{
    // The eight-byte PNG signature.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&png](const char* type, std::vector<std::uint8_t> data)
    {
        const std::uint32_t size = static_cast<std::uint32_t>(data.size());
        // Each chunk is its data length as four bytes, most significant first, then the type, the
        // data and the check sum; for IHDR the length is 13, written 00 00 00 0D.
        png.insert(png.end(), {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                               static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        png.insert(png.end(), 4, 0); // the check sum, which the decoder does not read
    };
    chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0});
    chunk("IDAT", {0, 0, 0, 0});
    chunk("IEND", {});
    return png;
}

} // namespace

// Such pictures pass their header and are decoded on the device's workers; each one that fails there still
// names its file and the decoder's reason in the log, and draws transparent.
TEST_F(TextureTest, EveryPictureWhosePixelsCannotBeDecodedIsNamedWithTheReason)
{
    const std::vector<std::uint8_t> broken = PngWithBrokenPixels();
    int width = 0;
    int height = 0;
    std::string reason;
    // The header alone satisfies PictureSize, but DecodePicture fails, and its reason is kept to
    // match against the log below.
    ASSERT_TRUE(plat::PictureSize(broken.data(), broken.size(), width, height, reason)) << reason;
    plat::Image image;
    ASSERT_FALSE(plat::DecodePicture(broken.data(), broken.size(), image, reason));

    LogWatch log;
    const std::vector<std::string> files = {dir.File("first.png"), dir.File("second.png")};
    std::vector<TexturePtr> loaded;
    for (const std::string& file : files)
    {
        WriteFileBytes(file, broken);
        loaded.push_back(textures.GetTexture(file));
        // The device texture exists at load time because only the header is needed then.
        ASSERT_NE(loaded.back()->GetDeviceTexture(), nullptr);
    }
    for (const TexturePtr& t : loaded)
    {
        DrawSquare(t, 100, 100, 100);
        // Transparent texels over the black clear leave the centre black.
        ExpectRgbNear(Pixel(150, 150), 0, 0, 0);
        ASSERT_TRUE(engine.EndScene());
    }
    // By the name the cache knows the picture by.
    for (const TexturePtr& t : loaded)
        EXPECT_EQ(log.Count("Error: failed to create texture " + t->GetName() + " "), 1) << t->GetName();
    // The decoder's reason appears once for each of the two files.
    EXPECT_EQ(log.Count("Image: " + reason), 2);
}

TEST_F(TextureTest, GreyCopyIsMadeOnceFromGreenAndBlue)
{
    TexturePtr colour = textures.GetTexture(Tga("colour.tga", 2, 1, {0x80FF4020, 0xFF00FF00}));
    TexturePtr grey = textures.GetGrayed(colour);
    ASSERT_TRUE(grey);
    EXPECT_TRUE(grey->IsGrayed());
    EXPECT_EQ(grey->GetName(), "(gray)" + colour->GetName());
    // Grey is the mean of green and blue, with alpha kept and red ignored: (0x40 + 0x20) / 2 =
    // 0x30 and (0xFF + 0x00) / 2 = 0x7F.
    EXPECT_EQ(Pixels(grey), (std::vector<std::uint32_t>{0x80303030, 0xFF7F7F7F}));
    EXPECT_EQ(Pixels(colour), (std::vector<std::uint32_t>{0x80FF4020, 0xFF00FF00}));

    EXPECT_EQ(textures.GetGrayed(colour), grey);
    EXPECT_EQ(textures.GetGrayed(grey), grey);
    // That is one use from creation and one from each of the two later GetGrayed calls, which
    // return the cached copy; asking for the grey of a grey returns the grey itself.
    EXPECT_EQ(grey->GetUseCount(), 3);
    EXPECT_EQ(textures.GetCount(), 2u);

    LogWatch log;
    TexturePtr missing = textures.GetTexture(dir.File("missing.tga"));
    // A cached texture without a device texture gives no grey copy, and neither does nullptr.
    EXPECT_FALSE(textures.GetGrayed(missing));
    EXPECT_FALSE(textures.GetGrayed(nullptr));
    EXPECT_EQ(log.Count("Creating clone texture "), 1);
}

TEST_F(TextureTest, LockedPixelsReachTheDeviceOnUnlock)
{
    TexturePtr t =
        textures.GetTexture(Tga("lock.tga", 2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
    // The rectangle 1,1 to 1,1 on level 0 points at the bottom-right texel, index 3 in row order.
    std::uint32_t* p = t->Lock(false, 1, 1, 1, 1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0xFF000004u);
    *p = 0xFFABCDEF;
    EXPECT_TRUE(t->Unlock(0));
    // Unlock sends the change to the device, where reading back finds it.
    EXPECT_EQ(Pixels(t)[3], 0xFFABCDEFu);

    LogWatch log;
    // Both requests are refused and logged; the second asks for level 1.
    EXPECT_EQ(t->Lock(true, 1, 1, 2, 2, 0), nullptr);
    EXPECT_EQ(t->Lock(true, 0, 0, 0, 0, 1), nullptr);
    EXPECT_FALSE(t->Unlock(0));
    EXPECT_EQ(log.Count("Error: failed to lock texture!"), 2);
    EXPECT_EQ(log.Count("Error: failed to unlock texture!"), 1);
}

TEST_F(TextureTest, RenderTexturesSurviveResetAndModeSwitch)
{
    ManualClock clock;
    FakePump pump{clock};
    ScopedPump pumpGuard(pump);
    TexturePtr t = textures.GetTexture(Tga("green.tga", 1, 1, {0xFF00C000}));
    auto drawQuad = [&]
    {
        DrawSquare(t, 100, 100, 100);
        ExpectRgbNear(Pixel(150, 150), 0, 0xC0, 0);
        ASSERT_TRUE(engine.EndScene());
    };
    // A picture file's pixels live on the device only; a reset decodes the file again.
    EXPECT_FALSE(plat::Gfx::KeepsPixels(t->GetDeviceTexture()));
    drawQuad();
    // The next frame runs after a device reset, and the quad must still draw green.
    engine.GetDevice()->MarkNeedsReset();
    drawQuad();
    engine.ToggleFullscreen();
    engine.ToggleFullscreen();
    drawQuad();
}

// Pixels changed through a lock are kept from then on, and a reset shows them, not the file's.
TEST_F(TextureTest, ChangedPixelsAreKeptAndSurviveAReset)
{
    ManualClock clock;
    FakePump pump{clock};
    ScopedPump pumpGuard(pump);
    TexturePtr t = textures.GetTexture(Tga("changed.tga", 1, 1, {0xFFC00000}));
    auto draw = [&](int r, int b)
    {
        DrawSquare(t, 100, 100, 100);
        ExpectRgbNear(Pixel(150, 150), r, 0, b);
        ASSERT_TRUE(engine.EndScene());
    };
    draw(0xC0, 0);
    std::uint32_t* p = t->Lock(false, 0, 0, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    *p = 0xFF0000C0;
    ASSERT_TRUE(t->Unlock(0));
    // After the change the device texture keeps its own pixels, so the reset below restores blue
    // and not the file's red.
    EXPECT_TRUE(plat::Gfx::KeepsPixels(t->GetDeviceTexture()));
    engine.GetDevice()->MarkNeedsReset();
    draw(0, 0xC0);
}
