#include "Platform/plat_gfx.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "Platform/plat_window.h"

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

// A picture drawn texel for texel on whole pixels shows each texel at its own pixel, and nothing outside
// its square: the whole picture, a tile of an atlas, tinted, and beside a second quad in the same batch.
TEST(Gfx, APictureDrawnTexelForTexelShowsEachTexelAtItsPixel)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(96, 96, error);
    ASSERT_TRUE(gfx) << error;
    // Red counts the 32 columns, green the 32 rows.
    std::vector<std::uint32_t> pixels(32 * 32);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 32 * 8) << 16 |
                    static_cast<std::uint32_t>(i / 32 * 8) << 8;
    plat::Texture* texture = gfx->CreateTexture(32, 32, pixels.data());
    ASSERT_NE(texture, nullptr);
    struct Case
    {
        int u0, v0, side;   // the tile of the picture, in texels
        std::uint32_t tint; // the quad's colour
        int quads;          // the same tile drawn once, or twice side by side in one batch
    };
    const Case cases[] = {{0, 0, 32, 0xFFFFFFFF, 1},
                          {8, 16, 16, 0xFFFFFFFF, 1},
                          {8, 16, 16, 0xFF808080, 1},
                          {0, 0, 16, 0xFFFFFFFF, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tile " << c.u0 << "," << c.v0 << " side " << c.side << " tint "
                                        << std::hex << c.tint << " quads " << c.quads);
        std::vector<plat::QuadVertex> corners;
        std::vector<std::uint16_t> indices;
        for (int q = 0; q < c.quads; ++q)
        {
            const float x = 20.0f + static_cast<float>(q * (c.side + 4));
            const float u0 = static_cast<float>(c.u0) / 32.0f;
            const float v0 = static_cast<float>(c.v0) / 32.0f;
            const float du = static_cast<float>(c.side) / 32.0f;
            const float side = static_cast<float>(c.side);
            const auto first = static_cast<std::uint16_t>(corners.size());
            corners.insert(corners.end(), {{x, 30, 0, c.tint, u0, v0},
                                           {x + side, 30, 0, c.tint, u0 + du, v0},
                                           {x, 30 + side, 0, c.tint, u0, v0 + du},
                                           {x + side, 30 + side, 0, c.tint, u0 + du, v0 + du}});
            for (int k : {0, 1, 2, 3, 2, 1})
                indices.push_back(static_cast<std::uint16_t>(first + k));
        }
        ASSERT_TRUE(gfx->Clear(0xFF0000FF));
        ASSERT_TRUE(gfx->DrawTriangles(texture, corners.data(), static_cast<int>(corners.size()),
                                       indices.data(), static_cast<int>(indices.size())));
        std::vector<std::uint32_t> screen;
        ASSERT_TRUE(gfx->ReadPixels(screen));
        const std::uint32_t shade = c.tint & 0xFF;
        int wrong = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
            {
                std::uint32_t expected = 0xFF0000FF;
                const int q = (x - 20) / (c.side + 4);
                const int tx = x - 20 - q * (c.side + 4);
                const int ty = y - 30;
                if (x >= 20 && q < c.quads && tx < c.side && ty >= 0 && ty < c.side)
                {
                    const std::uint32_t red = static_cast<std::uint32_t>((c.u0 + tx) * 8) * shade / 255;
                    const std::uint32_t green = static_cast<std::uint32_t>((c.v0 + ty) * 8) * shade / 255;
                    expected = 0xFF000000u | red << 16 | green << 8;
                }
                wrong += screen[static_cast<size_t>(y) * 96 + static_cast<size_t>(x)] != expected ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
    gfx->DestroyTexture(texture);
}

// In full screen the game's picture is scaled up to the desktop. Neighbouring quads still meet without a
// seam or an overlap, and each covers the desktop's pixels whose centres lie in it.
TEST(Gfx, OnADesktopLargerThanTheGameNeighbouringQuadsMeetWithoutASeam)
{
    std::string error;
    std::unique_ptr<plat::Window> window = plat::Window::Create("Kelmirane", 800, 600, true, error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateForWindow(*window, error);
    ASSERT_TRUE(gfx) << error;
    auto* renderer = static_cast<SDL_Renderer*>(gfx->Native());
    int outWidth = 0, outHeight = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight), 0) << SDL_GetError();
    float scale = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scale, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (scale == 1.0f || scaleY != scale || viewport.x != 0 || viewport.y != 0)
        GTEST_SKIP() << "the desktop is " << outWidth << "x" << outHeight << ", not a larger 4:3 one";

    const std::vector<std::uint32_t> white(4, 0xFFFFFFFF);
    plat::Texture* texture = gfx->CreateTexture(2, 2, white.data());
    ASSERT_NE(texture, nullptr);
    // Tiles of 19 game pixels from (3, 2): their edges fall between the desktop's pixels.
    constexpr int kColumns = 12, kRows = 9;
    constexpr float kSide = 19.0f, kLeft = 3.0f, kTop = 2.0f;
    std::vector<plat::QuadVertex> corners;
    std::vector<std::uint16_t> indices;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const float x = kLeft + static_cast<float>(column) * kSide;
            const float y = kTop + static_cast<float>(row) * kSide;
            const auto first = static_cast<std::uint16_t>(corners.size());
            corners.insert(corners.end(), {{x, y, 0, 0xFFFFFFFF, 0, 0},
                                           {x + kSide, y, 0, 0xFFFFFFFF, 1, 0},
                                           {x, y + kSide, 0, 0xFFFFFFFF, 0, 1},
                                           {x + kSide, y + kSide, 0, 0xFFFFFFFF, 1, 1}});
            for (int k : {0, 1, 2, 3, 2, 1})
                indices.push_back(static_cast<std::uint16_t>(first + k));
        }
    ASSERT_TRUE(gfx->Clear(0xFF000000));
    ASSERT_TRUE(gfx->DrawTriangles(texture, corners.data(), static_cast<int>(corners.size()), indices.data(),
                                   static_cast<int>(indices.size())));
    std::vector<std::uint32_t> screen(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight));
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.data(), outWidth * 4),
              0)
        << SDL_GetError();
    int wrong = 0;
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
        {
            const float gameX = (static_cast<float>(x) + 0.5f) / scale;
            const float gameY = (static_cast<float>(y) + 0.5f) / scale;
            const bool inside = gameX >= kLeft && gameX < kLeft + kColumns * kSide && gameY >= kTop &&
                                gameY < kTop + kRows * kSide;
            const bool lit = (screen[static_cast<size_t>(y) * outWidth + x] & 0xFFFFFF) == 0xFFFFFF;
            wrong += inside != lit ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
    gfx->DestroyTexture(texture);
}

namespace
{

// Counts the pixels where two pictures of the same size differ.
size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    size_t count = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

} // namespace

// The renderer's shortcuts (an opaque picture at full alpha copied, a one-colour picture stretched without
// filtering) leave every pixel as the blended, filtered drawing leaves it: pictures of every kind, tinted or
// not, copied one to one, stretched and turned, over a busy background.
TEST(Gfx, ShortcutsLeaveEveryPixelAsItWas)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(96, 96, error);
    ASSERT_TRUE(gfx) << error;
    std::vector<std::uint32_t> busy(16 * 16);
    for (size_t i = 0; i < busy.size(); ++i)
        busy[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8 & 0xFFFFFF);
    std::vector<std::uint32_t> holed(busy);
    for (size_t i = 0; i < holed.size(); i += 3)
        holed[i] = static_cast<std::uint32_t>(i * 17) << 24 | (holed[i] & 0xFFFFFF);
    const std::vector<std::uint32_t> white(4, 0xFFFFFFFF);
    const std::vector<std::uint32_t> glass(4, 0x60A0C0E0);
    plat::Texture* background = gfx->CreateTexture(16, 16, busy.data());
    std::vector<plat::Texture*> pictures = {
        gfx->CreateTexture(16, 16, busy.data()), gfx->CreateTexture(16, 16, holed.data()),
        gfx->CreateTexture(2, 2, white.data()), gfx->CreateTexture(2, 2, glass.data())};
    ASSERT_TRUE(background);
    const std::uint16_t indices[] = {0, 1, 2, 3, 2, 1};
    auto quad = [&](plat::Texture* texture, float x, float y, float side, std::uint32_t colour)
    {
        const plat::QuadVertex corners[] = {{x, y, 0, colour, 0, 0},
                                            {x + side, y, 0, colour, 1, 0},
                                            {x, y + side, 0, colour, 0, 1},
                                            {x + side, y + side, 0, colour, 1, 1}};
        EXPECT_TRUE(gfx->DrawTriangles(texture, corners, 4, indices, 6));
    };
    // side of the quad on the screen, turn in degrees
    const std::pair<float, float> placings[] = {{16.0f, 0.0f}, {80.0f, 0.0f}, {50.0f, 30.0f}};
    for (plat::Texture* picture : pictures)
        for (std::uint32_t colour : {0xFFFFFFFFu, 0x80FF8040u, 0xFF402010u})
            for (const auto& [side, turn] : placings)
            {
                ASSERT_TRUE(picture);
                SCOPED_TRACE(testing::Message()
                             << "picture " << plat::Gfx::TextureWidth(picture) << ", colour " << std::hex
                             << colour << ", side " << side << ", turn " << turn);
                auto frame = [&]
                {
                    gfx->Clear(0xFF000000);
                    gfx->ResetTransform();
                    quad(background, 0, 0, 96, 0xFFFFFFFF);
                    gfx->SetTransform(turn, -48.0f, -48.0f);
                    quad(picture, 48.0f - side / 2, 48.0f - side / 2, side, colour);
                    gfx->ResetTransform();
                    std::vector<std::uint32_t> screen;
                    EXPECT_TRUE(gfx->ReadPixels(screen));
                    return screen;
                };
                const std::vector<std::uint32_t> fast = frame();
                plat::SetDrawShortcuts(false);
                const std::vector<std::uint32_t> slow = frame();
                plat::SetDrawShortcuts(true);
                EXPECT_EQ(Differing(fast, slow), 0u);
            }
}

// The device counts what it hands the renderer: calls, quads and the area they cover on the picture (none of
// what hangs off it), apart for pictures copied without blending and blended ones.
TEST(Gfx, TalliesCountCallsQuadsAndCoveredPixelsByBlending)
{
    std::string error;
    std::unique_ptr<plat::Gfx> gfx = plat::Gfx::CreateOffscreen(100, 100, error);
    ASSERT_TRUE(gfx) << error;
    const std::vector<std::uint32_t> solid = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
    plat::Texture* texture = gfx->CreateTexture(2, 2, solid.data());
    ASSERT_NE(texture, nullptr);
    // Two quads: 40 x 40 inside the picture, and 40 x 40 with half of it off the right edge.
    std::vector<plat::QuadVertex> corners;
    for (float x : {10.0f, 80.0f})
        for (const auto& [cx, cy] : {std::pair{0.0f, 0.0f}, {40.0f, 0.0f}, {0.0f, 40.0f}, {40.0f, 40.0f}})
            corners.push_back({x + cx, 10.0f + cy, 0, 0xFFFFFFFF, cx / 40.0f, cy / 40.0f});
    const std::uint16_t indices[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    ASSERT_TRUE(gfx->DrawTriangles(texture, corners.data(), 8, indices, 12));
    for (plat::QuadVertex& v : corners)
        v.diffuse = 0x80FFFFFF; // faded: blended
    ASSERT_TRUE(gfx->DrawTriangles(texture, corners.data(), 4, indices, 6));
    ASSERT_TRUE(gfx->DrawTriangles(nullptr, corners.data(), 4, indices, 6));

    const plat::Gfx::Tally copied = gfx->Copied();
    const plat::Gfx::Tally blended = gfx->Blended();
    EXPECT_EQ(copied.calls, 1u);
    EXPECT_EQ(copied.quads, 2u);
    EXPECT_NEAR(copied.pixels, 1600.0 + 800.0, 1.0);
    EXPECT_EQ(blended.calls, 2u);
    EXPECT_EQ(blended.quads, 2u);
    EXPECT_NEAR(blended.pixels, 3200.0, 1.0);
    gfx->DestroyTexture(texture);
}
