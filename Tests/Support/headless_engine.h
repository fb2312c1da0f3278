#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_texture.h"
#include "Support/pixel_expect.h"
#include "Support/scoped_global.h"

// A headless engine on the software renderer with its own texture and animation caches, published through
// the globals for the test's life. The caches die before the engine, as in the game.
class HeadlessEngineTest : public testing::Test
{
protected:
    HeadlessEngineTest()
        : _engineGuard(g_Engine, &engine), _texturesGuard(g_TextureCacher, &textures),
          _animationsGuard(g_AniCacher, &animations)
    {
    }

    void SetUp() override { ASSERT_TRUE(engine.InitHeadless()); }

    std::uint32_t Pixel(int x, int y) const
    {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(engine.GetDevice()->ReadPixels(pixels));
        return pixels.empty() ? 0 : pixels[static_cast<size_t>(y) * engine.GetScreenWidth() + x];
    }

    std::uint64_t DrawCalls() const { return engine.GetDevice()->DrawCalls(); }

    CEngineCore engine;
    CTextureCacher textures;
    CAniCacher animations;

private:
    ScopedGlobal<IEngineCore> _engineGuard;
    ScopedGlobal<CTextureCacher> _texturesGuard;
    ScopedGlobal<CAniCacher> _animationsGuard;
};
