/*
 * Checks batched 2D drawing. A CRenderKeeper holds batches (CRenderer) sorted by layer and keyed
 * by texture, sprites and rect sets join a batch, and each keeper Draw makes one draw call per
 * batch, in layer order. RenderTest's Desc writes a 4 by 4 solid TGA and describes a 100 by 100
 * quad showing all of it, and Frame draws the keeper once over a black screen. The tests follow
 * members as they move, hide or are destroyed, and as keepers and batches go, then check missing
 * textures and refused draws.
 */
#include "Engine/engine_render.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_sprite.h"
#include "Support/expect_throw.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

// Batches over small solid textures in a temporary folder.
class RenderTest : public HeadlessEngineTest
{
protected:
    GraphicsDesc Desc(const std::string& name, std::uint32_t texel = 0xFFFFFFFF)
    {
        // Sixteen texels of one colour; every call rewrites the file of that name.
        std::vector<std::uint32_t> pixels(16, texel);
        EXPECT_TRUE(WriteTga32(dir.File(name), 4, 4, pixels));
        GraphicsDesc d;
        d.texture = dir.File(name);
        d.width = 100;
        d.height = 100;
        d.tex_rect = FloatRect(0, 0, 4, 4);
        return d;
    }

    // One drawn frame of the keeper over a black screen.
    void Frame(CRenderKeeper& keeper)
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        keeper.Draw();
        ASSERT_TRUE(engine.EndScene());
    }

    TempDir dir;
};

} // namespace

TEST_F(RenderTest, RenderKeeperDrawsLayersInOrderTexturesTimesColoursWithAlpha)
{
    GraphicsDesc red = Desc("red.tga", 0xFFFF0000);
    GraphicsDesc green = Desc("green.tga", 0xFF00FF00);
    GraphicsDesc blue = Desc("blue.tga", 0xFF0000FF);
    CRenderKeeper keeper;
    // Asked for out of order: layer 1 first. Each layer has all three textures.
    CSprite blueOnTop(100, 100, blue, keeper, 1);
    CSprite redBelow(150, 150, red, keeper, 0);
    CSprite dimGreen(300, 100, green, keeper, 0);
    dimGreen.SetColor(0xFF808080);
    CSprite halfBlue(300, 300, blue, keeper, 0);
    halfBlue.SetColor(0x80FFFFFF);
    CSprite redUnderHalfBlue(300, 300, red, keeper, 0);
    CSprite greenTop(500, 100, green, keeper, 1);
    CSprite redTop(500, 300, red, keeper, 1);
    // Entries sort by layer: the three layer-0 textures come first, although layer 1 was asked for
    // first.
    ASSERT_EQ(keeper.GetEntryCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(keeper.GetEntryLayer(i), i < 3 ? 0 : 1);

    std::uint64_t before = DrawCalls();
    Frame(keeper);
    EXPECT_EQ(DrawCalls() - before, 6u);         // one call per layer and texture
    ExpectRgbNear(Pixel(175, 175), 0, 0, 255);   // layer 1 over layer 0
    ExpectRgbNear(Pixel(225, 225), 255, 0, 0);   // red alone
    // Green texels times a grey of 0x80 leave green near 128.
    ExpectRgbNear(Pixel(350, 150), 0, 128, 0);   // texture times vertex colour
    ExpectRgbNear(Pixel(350, 350), 128, 0, 127); // half-transparent blue over the red batch drawn before it
    ExpectRgbNear(Pixel(550, 150), 0, 255, 0);
    ExpectRgbNear(Pixel(550, 350), 255, 0, 0);
}

TEST_F(RenderTest, KeeperEntriesSortByLayerAndShareByNormalisedName)
{
    CRenderKeeper keeper;
    GraphicsDesc a = Desc("a.tga");
    GraphicsDesc b = Desc("b.tga");
    GraphicsDesc c = Desc("c.tga");
    GraphicsDesc d = Desc("d.tga");
    keeper.GetLayerRenderer(5, a);
    keeper.GetLayerRenderer(0, b);
    // Within layer 5, a was made before c, so c sits at index 3 after the sorted entries for
    // layers 0 and 2.
    RendererPtr five = keeper.GetLayerRenderer(5, c);
    keeper.GetLayerRenderer(2, d);
    ASSERT_EQ(keeper.GetEntryCount(), 4u);
    const int order[] = {0, 2, 5, 5};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(keeper.GetEntryLayer(i), order[i]);
    EXPECT_EQ(keeper.GetLayerRenderer(5, c), five); // creation order kept within the layer
    // Two requests for c in layer 5 give it a use count of 2.
    EXPECT_EQ(keeper.GetEntryUseCount(3), 2);

    GraphicsDesc shouting = c;
    for (char& ch : shouting.texture)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The texture path in capitals finds the same entry, so names are matched after normalising
    // case.
    EXPECT_EQ(keeper.GetLayerRenderer(5, shouting), five);
    EXPECT_EQ(keeper.GetEntryUseCount(3), 3);

    // Once layers are in use, a request without one means layer 0: c exists only in layer 5.
    RendererPtr zero = keeper.GetRenderer(c);
    EXPECT_NE(zero, five);
    // The new layer-0 entry for c sorts in after b, at index 1.
    EXPECT_EQ(keeper.GetEntryLayer(1), 0);
    EXPECT_EQ(keeper.GetEntryCount(), 5u);

    CRenderKeeper flat;
    // A keeper that never used layers shares the batch for a repeated texture.
    RendererPtr first = flat.GetRenderer(a);
    EXPECT_EQ(flat.GetRenderer(a), first);
    EXPECT_EQ(flat.GetEntryUseCount(0), 2);
}

TEST_F(RenderTest, RenderHiddenMembersDrawNothingAndShowingRecounts)
{
    CRenderKeeper keeper;
    GraphicsDesc white = Desc("white.tga");
    CSprite a(0, 0, white, keeper, 0);
    CSprite b(200, 0, white, keeper, 0);
    RendererPtr batch = a.GetRenderer();
    a.SetVisible(false);
    b.SetVisible(false);
    Frame(keeper);
    // Hidden members stay in the batch but give no quads; a batch with nothing to draw makes no
    // draw call.
    EXPECT_EQ(batch->GetQuadCount(), 0);
    EXPECT_EQ(batch->GetSpriteCount(), 2u);
    std::uint64_t before = DrawCalls();
    Frame(keeper);
    EXPECT_EQ(DrawCalls(), before);
    EXPECT_EQ(Pixel(50, 50), 0xFF000000u);

    b.SetVisible(true);
    Frame(keeper);
    EXPECT_EQ(batch->GetQuadCount(), 1);
    ExpectRgbNear(Pixel(250, 50), 255, 255, 255);
    // Capacity stays at 2, room for both members, after only one is shown again.
    EXPECT_EQ(batch->GetCapacity(), 2u);
}

TEST_F(RenderTest, RenderMembersMovedBetweenBatchesAreDrawnByTheNewOneOnly)
{
    CRenderKeeper keeper;
    CSprite redHolder(600, 500, Desc("red.tga", 0xFFFF0000), keeper, 0);
    CSprite greenHolder(600, 400, Desc("green.tga", 0xFF00FF00), keeper, 0);
    RendererPtr red = redHolder.GetRenderer();
    RendererPtr green = greenHolder.GetRenderer();
    CSprite moved(0, 0, Desc("red.tga", 0xFFFF0000), keeper, 0);
    moved.AddShadow();
    CStaticRectSet panel;
    panel.SetRenderer(red);
    panel.AddRect(FloatRect(200, 0, 250, 50), FloatRect(0, 0, 4, 4));
    // A shadow moves with its sprite and is listed just before it, so the red batch holds the
    // holder, the shadow and the moved sprite.
    ASSERT_EQ(red->GetSpriteCount(), 3u); // the holder, then the shadow just before its sprite
    ASSERT_EQ(red->GetObjectCount(), 1u);

    moved.SetRenderer(green);
    panel.SetRenderer(green);
    EXPECT_EQ(moved.GetRenderer(), green);
    EXPECT_EQ(moved.GetShadow()->GetRenderer(), green);
    EXPECT_EQ(panel.GetRenderer(), green);
    // Moving leaves only the holder in the red batch and puts three sprites and the panel in the
    // green one.
    EXPECT_EQ(red->GetSpriteCount(), 1u);
    EXPECT_EQ(red->GetObjectCount(), 0u);
    EXPECT_EQ(green->GetSpriteCount(), 3u);
    EXPECT_EQ(green->GetObjectCount(), 1u);
    Frame(keeper);
    ExpectRgbNear(Pixel(25, 25), 0, 255, 0);
    ExpectRgbNear(Pixel(225, 25), 0, 255, 0);

    // Put straight into a batch, a member leaves the one it was in.
    red->AddObject(&panel);
    EXPECT_EQ(panel.GetRenderer(), red);
    EXPECT_EQ(green->GetObjectCount(), 0u);
    EXPECT_EQ(red->GetObjectCount(), 1u);
    Frame(keeper);
    ExpectRgbNear(Pixel(225, 25), 255, 0, 0);
}

TEST_F(RenderTest, RenderMembersAndBatchesThatGoFirstLeaveNothingBehind)
{
    GraphicsDesc white = Desc("white.tga");
    auto keeper = std::make_unique<CRenderKeeper>();
    CSprite stays(0, 0, white, *keeper, 0);
    RendererPtr batch = stays.GetRenderer();
    {
        CSprite gone(200, 0, white, *keeper, 0);
        gone.AddShadow();
        CStaticRectSet alsoGone;
        alsoGone.SetRenderer(batch);
        alsoGone.AddRect(FloatRect(400, 0, 450, 50), FloatRect(0, 0, 4, 4));
        Frame(*keeper);
        EXPECT_EQ(batch->GetSpriteCount(), 3u);
    }
    // Leaving scope removes the sprite, its shadow and the rect set from the batch.
    EXPECT_EQ(batch->GetSpriteCount(), 1u);
    EXPECT_EQ(batch->GetObjectCount(), 0u);
    Frame(*keeper);
    EXPECT_EQ(batch->GetQuadCount(), 1);
    // The rect set's area stays black, so nothing of the destroyed members is drawn.
    EXPECT_EQ(Pixel(225, 25), 0xFF000000u);

    // The keeper goes first: the batch lives on while its member holds it.
    std::weak_ptr<CRenderer> watch = batch;
    keeper.reset();
    batch.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(stays.GetRenderer(), watch.lock());
    // The batch survives the keeper's reset because the member still holds it, and it can still
    // draw.
    EXPECT_TRUE(stays.GetRenderer()->Draw());

    // A batch released through its only holder lets the member go and dies once the call is over.
    CStaticRectSet own;
    own.SetTexture(white.texture);
    own.AddRect(FloatRect(0, 0, 10, 10), FloatRect(0, 0, 4, 4));
    std::weak_ptr<CRenderer> ownBatch = own.GetRenderer();
    own.GetRenderer()->Release();
    // Release on a batch whose only holder is the rect set ends it once the call returns, and the
    // set holds no batch afterward.
    EXPECT_TRUE(ownBatch.expired());
    EXPECT_EQ(own.GetRenderer(), nullptr);
    EXPECT_FALSE(own.OwnsRenderer());

    // Made anew, a shared batch lets its members go; they hold it no longer.
    RendererPtr shared = watch.lock();
    // Init on a shared batch drops all its members, and they lose their pointer to it.
    shared->Init(white.texture, false);
    EXPECT_EQ(stays.GetRenderer(), nullptr);
    EXPECT_EQ(shared->GetSpriteCount(), 0u);
}

TEST_F(RenderTest, RectSetBoundsMoveAndVertices)
{
    CStaticRectSet set;
    EXPECT_TRUE(set.IsEmpty());
    // The texture size turns pixel rectangles into 0..1 coordinates: the second rect's u runs
    // 10/20 = 0.5 to 20/20 = 1, and its v runs 20/40 = 0.5 to 40/40 = 1.
    set.SetTextureSize(20, 40);
    set.AddRect(FloatRect(0, 0, 10, 10), FloatRect(0, 0, 10, 20));
    set.AddRect(FloatRect(20, 20, 30, 30), FloatRect(10, 20, 20, 40));
    EXPECT_EQ(set.GetBounds(), FloatRect(0, 0, 30, 30));
    set.SetPos(100, 100);
    EXPECT_EQ(set.GetScreenRect(1), FloatRect(120, 120, 130, 130));
    set.SetColor(0x80FF0000);
    ASSERT_EQ(set.GetQuadCount(), 2);
    const VERTEX_2DPNT1* v = set.GetVertices();
    ASSERT_NE(v, nullptr);
    // Each quad has four vertices, so the second one starts at index 4, from (120,120) to
    // (130,130) after SetPos.
    EXPECT_EQ(v[4].x, 120.0f);
    EXPECT_EQ(v[4].y, 120.0f);
    EXPECT_EQ(v[7].x, 130.0f);
    EXPECT_EQ(v[7].y, 130.0f);
    EXPECT_EQ(v[5].u, 1.0f);
    EXPECT_EQ(v[6].v, 1.0f);
    EXPECT_EQ(v[4].u, 0.5f);
    EXPECT_EQ(v[0].diffuse, 0x80FF0000u);
    set.SetVisible(false);
    // A hidden set hands out no vertices.
    EXPECT_EQ(set.GetVertices(), nullptr);
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.GetBounds(), FloatRect());
}

TEST_F(RenderTest, RenderBatchKeepsItsSpriteAnimatingBesideARectSet)
{
    WriteFileText(dir.File("blink.xml"),
                  "<Animation speed='1'><Frame tex_rect='0 0 2 4'/><Frame tex_rect='2 0 4 4'/>"
                  "</Animation>");
    // Left half red, right half blue: the frame shown decides the colour.
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.push_back((i % 4) < 2 ? 0xFFFF0000 : 0xFF0000FF);
    ASSERT_TRUE(WriteTga32(dir.File("halves.tga"), 4, 4, pixels));
    GraphicsDesc desc;
    desc.texture = dir.File("halves.tga");
    desc.animation_file = dir.File("blink.xml");
    desc.width = desc.height = 50;
    CRenderKeeper keeper;
    CSprite sprite(0, 0, desc, keeper, 0);
    CStaticRectSet panel;
    panel.SetRenderer(sprite.GetRenderer());
    panel.AddRect(FloatRect(200, 0, 250, 50), FloatRect(0, 0, 2, 4));

    std::vector<int> blues;
    for (int i = 0; i < 4; ++i)
    {
        Frame(keeper);
        blues.push_back(Channel(Pixel(25, 25), 0) > 128 ? 1 : 0);
        ExpectRgbNear(Pixel(225, 25), 255, 0, 0);
    }
    // The pattern 1,0,1,0 shows the sprite changing frame on every drawn frame, starting on the
    // blue half, while the panel's fixed rectangle stays red.
    EXPECT_EQ(blues, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_TRUE(sprite.GetRenderer()->IsAnimated());
    // The sprite's batch animates while still holding the panel beside it.
    EXPECT_EQ(sprite.GetRenderer()->GetObjectCount(), 1u);
}

TEST_F(RenderTest, RenderMissingTexturesDrawPlainQuadsAndFailedGreyCopiesThrow)
{
    GraphicsDesc missing;
    missing.texture = dir.File("missing.png");
    missing.width = missing.height = 20;
    LogWatch log;
    CRenderKeeper keeper;
    CSprite s(10, 10, missing, keeper, 0);
    s.SetColor(0xFF00FF00);
    // A missing texture is reported once in the log, and the sprite still draws a plain quad in
    // its vertex colour.
    EXPECT_EQ(log.Count("Error: texture " + s.GetRenderer()->GetTexture()->GetName() + " not found."), 1);
    Frame(keeper);
    ExpectRgbNear(Pixel(20, 20), 0, 255, 0);

    LogWatch grey;
    // A greyed copy of a missing texture throws, and the cause is logged once.
    EXPECT_THROW_TEXT(CRenderer r(missing.texture, true), std::runtime_error, "Can't create texture");
    EXPECT_EQ(grey.Count("Error: can't create grayed texture " + missing.texture + "."), 1);
}

TEST_F(RenderTest, RenderRefusedDrawIsPassedOnWhileTheOtherBatchesStillDraw)
{
    // A texture made on another device: this device's renderer refuses to draw it.
    CEngineCore other;
    ASSERT_TRUE(other.InitHeadless());
    auto foreign = std::make_shared<CTexture>("foreign", false);
    {
        // g_Engine points at the other engine only inside this block, so the texture is made on
        // that engine's device.
        ScopedGlobal<IEngineCore> onOther(g_Engine, &other);
        ASSERT_TRUE(foreign->Create(4, 4));
    }
    CRenderKeeper keeper;
    CSprite refused(0, 0, Desc("red.tga", 0xFFFF0000), keeper, 0);
    CSprite after(200, 0, Desc("green.tga", 0xFF00FF00), keeper, 0);
    RendererPtr refusedBatch = refused.GetRenderer();
    refusedBatch->Init(foreign);
    refused.SetRenderer(refusedBatch);
    CSprite own(FloatRect(400, 0, 450, 50), FloatRect(0, 0, 4, 4));
    own.SetTexture(foreign);

    ASSERT_TRUE(engine.BeginScene());
    engine.Clear(0xFF000000);
    // The keeper reports false for the refused batch but goes on drawing the batches after it.
    EXPECT_FALSE(keeper.Draw());
    ExpectRgbNear(Pixel(250, 50), 0, 255, 0); // the batch after the refused one still drew
    EXPECT_FALSE(refusedBatch->Draw());
    // A sprite holding its own batch passes the refusal on.
    EXPECT_FALSE(own.Draw());
    EXPECT_TRUE(after.Draw()); // a member of a shared batch draws nothing by itself, and nothing failed
    ASSERT_TRUE(engine.EndScene());
}

TEST_F(RenderTest, RenderPolygonOutlineForDebugging)
{
    CPolygon p;
    // FromRect centres the 100 by 60 outline on the origin, so after the move it spans x 350..450
    // and y 270..330.
    p.FromRect(FloatRect(0, 0, 100, 60));
    p.Transform(Matrix4::Identity(), Matrix4::Translation(400, 300, 0));
    ASSERT_TRUE(engine.BeginScene());
    engine.Clear(0xFF000000);
    p.DebugDraw();
    // The one-pixel line along the left edge at x = 350 lights one of the two columns beside it.
    EXPECT_GT(std::max(Channel(Pixel(349, 300), 8), Channel(Pixel(350, 300), 8)), 200);
    EXPECT_EQ(Pixel(400, 300), 0xFF000000u); // inside stays clear
    ASSERT_TRUE(engine.EndScene());
}
