#include "Platform/plat_gfx.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A quad whose picture is turned by a quarter: the corners lie square on the screen, but the texture's
// left-to-right runs down the screen. Every renderer must map the texture as the corners say.
TEST(Gfx, AQuarterTurnedQuadShowsItsPictureTurned)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(64, 64, error);
    ASSERT_TRUE(gfx) << error;
    // Left half red, right half blue.
    std::vector<std::uint32_t> pixels(64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 8 < 4 ? 0xFFFF0000 : 0xFF0000FF;
    plat::Texture* texture = gfx->CreateTexture(8, 8, pixels.data());
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(gfx->Clear(0xFF000000));
    // Top-left, top-right, bottom-left, bottom-right of the texture, turned 90 degrees clockwise: the
    // texture's top-left lands at the screen's top right of the square.
    const plat::QuadVertex quad[] = {
        {48, 8, 0, 0xFFFFFFFF, 0, 0},
        {48, 56, 0, 0xFFFFFFFF, 1, 0},
        {16, 8, 0, 0xFFFFFFFF, 0, 1},
        {16, 56, 0, 0xFFFFFFFF, 1, 1},
    };
    const std::uint16_t indices[] = {0, 1, 2, 3, 2, 1};
    ASSERT_TRUE(gfx->DrawTriangles(texture, quad, 4, indices, 6));
    std::vector<std::uint32_t> screen;
    ASSERT_TRUE(gfx->ReadPixels(screen));
    auto at = [&](int x, int y)
    { return screen[static_cast<size_t>(y) * 64 + static_cast<size_t>(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(32, 16), 0xFF0000u) << "red along the top half";
    EXPECT_EQ(at(32, 48), 0x0000FFu) << "blue along the bottom half";
    gfx->DestroyTexture(texture);
}

// An opaque picture is copied without blending while it is drawn at full alpha; faded, it blends again,
// and a picture with holes always blends.
TEST(Gfx, OpaquePicturesAreCopiedOnlyWhileDrawnAtFullAlpha)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(64, 64, error);
    ASSERT_TRUE(gfx) << error;
    const std::vector<std::uint32_t> white(64, 0xFFFFFFFF);
    std::vector<std::uint32_t> holed(white);
    holed[0] = 0x00FFFFFF;
    plat::Texture* solid = gfx->CreateTexture(8, 8, white.data());
    plat::Texture* withHole = gfx->CreateTexture(8, 8, holed.data());
    ASSERT_TRUE(solid && withHole);
    const std::uint16_t indices[] = {0, 1, 2, 3, 2, 1};
    auto draw = [&](plat::Texture* texture, std::uint32_t colour)
    {
        const plat::QuadVertex quad[] = {{0, 0, 0, colour, 0, 0},
                                         {64, 0, 0, colour, 1, 0},
                                         {0, 64, 0, colour, 0, 1},
                                         {64, 64, 0, colour, 1, 1}};
        EXPECT_TRUE(gfx->Clear(0xFF000000));
        EXPECT_TRUE(gfx->DrawTriangles(texture, quad, 4, indices, 6));
        std::vector<std::uint32_t> screen;
        EXPECT_TRUE(gfx->ReadPixels(screen));
        return screen.empty() ? 0u : (screen[32 * 64 + 32] >> 8) & 0xFF; // green at the middle
    };
    // picture, vertex colour, green expected (over black)
    struct Case
    {
        plat::Texture* texture;
        std::uint32_t colour;
        std::uint32_t low;
        std::uint32_t high;
    };
    const Case cases[] = {
        {solid, 0xFFFFFFFF, 0xFF, 0xFF},
        {solid, 0x80FFFFFF, 0x70, 0x90},
        {solid, 0xFFFFFFFF, 0xFF, 0xFF},
        {withHole, 0x80FFFFFF, 0x70, 0x90},
    };
    for (const Case& c : cases)
    {
        const std::uint32_t green = draw(c.texture, c.colour);
        EXPECT_GE(green, c.low) << std::hex << c.colour;
        EXPECT_LE(green, c.high) << std::hex << c.colour;
    }
    gfx->DestroyTexture(solid);
    gfx->DestroyTexture(withHole);
}

// A texture made from a source keeps no copy: its pixels are read from the source, a reset makes it from
// the source again, and a source that no longer gives them leaves it transparent after a reset, reported.
TEST(Gfx, TexturesFromASourceAreMadeAgainFromItAfterAReset)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(16, 16, error);
    ASSERT_TRUE(gfx) << error;
    const std::vector<std::uint32_t> red(4, 0xFFFF0000);
    int asked = 0;
    bool gone = false;
    plat::Texture* texture = gfx->CreateTexture(2, 2, red.data(),
                                                [&](std::vector<std::uint32_t>& argb)
                                                {
                                                    ++asked;
                                                    if (!gone)
                                                        argb = red;
                                                    return !gone;
                                                });
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(plat::Gfx::KeepsPixels(texture));
    EXPECT_EQ(asked, 0) << "made from the pixels handed over";
    std::vector<std::uint32_t> read;
    EXPECT_TRUE(plat::Gfx::ReadTexturePixels(texture, read));
    EXPECT_EQ(read, red);

    const plat::QuadVertex quad[] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                     {16, 0, 0, 0xFFFFFFFF, 1, 0},
                                     {0, 16, 0, 0xFFFFFFFF, 0, 1},
                                     {16, 16, 0, 0xFFFFFFFF, 1, 1}};
    const std::uint16_t indices[] = {0, 1, 2, 3, 2, 1};
    auto middle = [&]
    {
        EXPECT_TRUE(gfx->Clear(0xFF0000FF));
        EXPECT_TRUE(gfx->DrawTriangles(texture, quad, 4, indices, 6));
        std::vector<std::uint32_t> screen;
        EXPECT_TRUE(gfx->ReadPixels(screen));
        return screen.empty() ? 0u : screen[8 * 16 + 8] & 0xFFFFFF;
    };
    ASSERT_TRUE(gfx->Reset(error)) << error;
    EXPECT_EQ(middle(), 0xFF0000u);

    gone = true;
    ASSERT_TRUE(gfx->Reset(error)) << error;
    EXPECT_EQ(middle(), 0x0000FFu) << "transparent over the blue";
    EXPECT_FALSE(plat::Gfx::ReadTexturePixels(texture, read));
    EXPECT_TRUE(read.empty());
    gfx->DestroyTexture(texture);
}

} // namespace

// A picture stretched larger than SDL's software renderer maps correctly (a city district over a
// full-screen desktop) still shows each column of the picture where the corners put it.
TEST(Gfx, APictureStretchedLargeMapsEveryColumnWhereTheCornersSay)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(800, 600, error);
    ASSERT_TRUE(gfx) << error;
    // Red and green count the picture's 800 columns.
    std::vector<std::uint32_t> pixels(800 * 600);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 800) << 8;
    plat::Texture* texture = gfx->CreateTexture(800, 600, pixels.data());
    ASSERT_NE(texture, nullptr);
    // The usual order of a quad's corners, and another that makes it two plain triangles.
    const std::uint16_t orders[][6] = {{0, 1, 2, 3, 2, 1}, {0, 1, 3, 0, 3, 2}};
    // left edge, width: hanging off the left, off both sides, and a plain full screen
    const float quads[][2] = {{-100.0f, 1200.0f}, {-700.0f, 2600.0f}, {0.0f, 800.0f}};
    for (const auto& indices : orders)
        for (const auto& [left, width] : quads)
        {
            SCOPED_TRACE(testing::Message()
                         << "left " << left << ", width " << width << ", corners " << indices[2]);
            const plat::QuadVertex quad[] = {{left, 0, 0, 0xFFFFFFFF, 0, 0},
                                             {left + width, 0, 0, 0xFFFFFFFF, 1, 0},
                                             {left, 600, 0, 0xFFFFFFFF, 0, 1},
                                             {left + width, 600, 0, 0xFFFFFFFF, 1, 1}};
            ASSERT_TRUE(gfx->Clear(0xFF0000FF));
            ASSERT_TRUE(gfx->DrawTriangles(texture, quad, 4, indices, 6));
            std::vector<std::uint32_t> screen;
            ASSERT_TRUE(gfx->ReadPixels(screen));
            int wrong = 0;
            for (int x = 0; x < 800; x += 7)
            {
                const float into = (static_cast<float>(x) + 0.5f - left) / width;
                const int expected = static_cast<int>(into * 800.0f);
                for (int y : {5, 150, 300, 450, 595})
                {
                    const std::uint32_t p = screen[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)];
                    if (std::abs(static_cast<int>((p >> 8) & 0xFFFF) - expected) > 2)
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    gfx->DestroyTexture(texture);
}
