#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/engine_core.h"
#include "Engine/engine_render.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Support/headless_engine.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// Graph objects on a headless engine: small solid textures in a temporary folder, states made of them, one
// render keeper and an effect counter of the test's own.
class GraphObjTest : public HeadlessEngineTest
{
protected:
    // A layer of a 4 x 4 texture: the left half in one colour, the right half in another.
    GraphicsDesc Layer(const std::string& name, std::uint32_t left, std::uint32_t right)
    {
        std::vector<std::uint32_t> pixels(16);
        for (int i = 0; i < 16; ++i)
            pixels[i] = (i % 4) < 2 ? left : right;
        EXPECT_TRUE(WriteTga32(dir.File(name), 4, 4, pixels));
        GraphicsDesc d;
        d.texture = dir.File(name);
        d.tex_rect = FloatRect(0, 0, 4, 4);
        return d;
    }

    GraphObjState State(EGraphObjState type, std::vector<GraphicsDesc> layers,
                        std::vector<std::string> sounds = {})
    {
        GraphObjState s;
        s.type = type;
        s.layers = std::move(layers);
        s.sounds = std::move(sounds);
        return s;
    }

    // One drawn frame of the keeper over a black screen.
    void Frame()
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        keeper.Draw();
        ASSERT_TRUE(engine.EndScene());
    }

    TempDir dir;
    CRenderKeeper keeper;
    CEffectCounter counter;
    ScopedGlobal<CEffectCounter> useCounter{g_EffectCounter, &counter};
};
