/*
 * Checks the sprite's quad, colours, hit outline, shadow and batch handling, mostly by reading the
 * four vertices back and comparing corners and texture coordinates with hand-worked positions.
 * Free sprites need no engine. The fixture's sprites write small solid 4 x 4 TGA pictures into a
 * temporary folder and load them through the headless engine, so batches, draw calls and drawn
 * pixels can be counted and sampled. A sprite either joins a batch held by a render keeper, which
 * draws it, or owns a batch of its own that its own Draw sends.
 */
#include "Engine/engine_sprite.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_render.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

struct Corner
{
    float x, y;
};

// Corners are expected in vertex order top-left, top-right, bottom-left, bottom-right, each axis
// matched within 0.001.
void ExpectCorners(CSprite& s, const std::vector<Corner>& corners)
{
    const VERTEX_2DPNT1* v = s.GetVertices();
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].x, corners[i].x, 1e-3f) << "vertex " << i;
        EXPECT_NEAR(v[i].y, corners[i].y, 1e-3f) << "vertex " << i;
    }
}

// Sprites in batches need textures: small solid pictures in a temporary folder.
class SpriteTest : public HeadlessEngineTest
{
protected:
    // Each picture is 4 x 4 texels of one colour shown at w by h pixels, with the texture
    // rectangle covering the whole picture.
    GraphicsDesc Desc(const std::string& name, std::uint32_t texel, int w = 40, int h = 40)
    {
        std::vector<std::uint32_t> pixels(16, texel);
        EXPECT_TRUE(WriteTga32(dir.File(name), 4, 4, pixels));
        GraphicsDesc d;
        d.texture = dir.File(name);
        d.width = w;
        d.height = h;
        d.tex_rect = FloatRect(0, 0, 4, 4);
        return d;
    }

    TempDir dir;
};

} // namespace

TEST(Sprite, QuadIsRebuiltAfterMoveRotateAndScale)
{
    CSprite s(FloatRect(10, 20, 50, 40), FloatRect(0, 0, 16, 8));
    // A 16 x 8 texture rectangle in a 32 x 16 texture gives the bottom-right vertex u = 16 / 32 =
    // 0.5 and v = 8 / 16 = 0.5.
    s.SetTextureSize(32, 16);
    // No half-pixel offsets: a corner at (x, y) is a vertex at (x, y).
    ExpectCorners(s, {{10, 20}, {50, 20}, {10, 40}, {50, 40}});
    const VERTEX_2DPNT1* v = s.GetVertices();
    EXPECT_EQ(v[3].u, 0.5f);
    EXPECT_EQ(v[3].v, 0.5f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);

    s.MoveBy(5, 5);
    ExpectCorners(s, {{15, 25}, {55, 25}, {15, 45}, {55, 45}});
    s.SetAngle(90); // about the centre (35, 35): top-left goes to the top right
    // A 90-degree turn on a y-down screen maps the corner offset (-20, -10) from the centre to
    // (10, -20), so (15, 25) becomes (45, 15).
    ExpectCorners(s, {{45, 15}, {45, 55}, {25, 15}, {25, 55}});
    // Resizing keeps the centre at (35, 35), so 20 x 10 gives (25, 30, 45, 40), and the rotated
    // corners follow it.
    s.SetSize(20, 10);
    EXPECT_EQ(s.GetRect(), FloatRect(25, 30, 45, 40));
    ExpectCorners(s, {{40, 25}, {40, 45}, {30, 25}, {30, 45}});

    // The whole 32 x 16 texture now maps onto the quad, so u reaches 1 at the bottom-right vertex.
    s.SetRect(FloatRect(0, 0, 10, 10), FloatRect(0, 0, 32, 16));
    EXPECT_EQ(s.GetAngle(), 90.0f); // kept, but drawn unrotated
    ExpectCorners(s, {{0, 0}, {10, 0}, {0, 10}, {10, 10}});
    EXPECT_EQ(s.GetVertices()[3].u, 1.0f);

    // The expected corners put the pivot at (10, 10): the 10 x 10 rect's centre (5, 5) shifted by
    // the rotate point (5, 5). A half turn about it sends (0, 0) to (20, 20).
    s.SetRotatePoint(5, 5);
    s.SetPos(0, 0);
    s.SetAngle(180); // about the bottom-right corner
    ExpectCorners(s, {{20, 20}, {10, 20}, {20, 10}, {10, 10}});
}

TEST(Sprite, ColoursAlphaAndSizeRules)
{
    CSprite s(FloatRect(0, 0, 10, 10), FloatRect());
    s.SetColor(0x10203040);
    // SetRGB replaces only the low three bytes and keeps the 0x10 alpha set by SetColor.
    s.SetRGB(0xAABBCC);
    EXPECT_EQ(s.GetColor(), 0x10AABBCCu);
    // An alpha above 255 is clamped to 255 on all four vertex colours.
    s.SetAlpha(300);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(s.GetAlpha(i), 255u);
    EXPECT_EQ(s.GetVertices()[2].diffuse, 0xFFAABBCCu);

    LogWatch log;
    EXPECT_EQ(s.GetAlpha(4), 0u); // never past the four colours
    EXPECT_EQ(s.GetAlpha(1000000), 0u);
    // Each of the two out-of-range indices trips the verify once.
    EXPECT_EQ(log.Count("Verify {n_vertex < 4} failed"), 2);

    struct Case
    {
        const char* name;
        FloatRect rect;
        float dw, dh;
        FloatRect after;
    };
    // Inflate moves each side by half the change: 4 wider and 2 taller gives left -2, right 12,
    // top -1 and bottom 11. A rect with no width stays as it is, a shrink past zero width is
    // refused, and a shrink exactly to zero collapses onto the centre (5, 5).
    const Case cases[] = {
        {"grows about the centre", {0, 0, 10, 10}, 4, 2, {-2, -1, 12, 11}},
        {"no width", {0, 0, 0, 10}, 4, 4, {0, 0, 0, 10}},
        {"inside out", {0, 0, 10, 10}, -12, 0, {0, 0, 10, 10}},
        {"down to nothing", {0, 0, 10, 10}, -10, -10, {5, 5, 5, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSprite t(c.rect, FloatRect());
        t.Inflate(c.dw, c.dh);
        EXPECT_EQ(t.GetRect(), c.after);
    }
}

TEST(Sprite, HitPolygonFollowsTheSprite)
{
    TempDir dir;
    WriteFileText(dir.File("hit.xml"), "<Animation><Frame tex_rect='0 0 20 20' poly='4 -5 -5 5 -5 5 5 -5 5'/>"
                                       "<Frame tex_rect='20 0 40 20'/></Animation>");
    CAnimation a(dir.File("hit.xml"));
    CSprite s(FloatRect(0, 0, 40, 40), a); // twice the frame's size: the outline doubles too
    ASSERT_TRUE(s.HasPolygon());
    s.SetPos(100, 100);
    s.GetVertices();
    // The 20 x 20 frame is shown at 40 x 40 from (100, 100), centre (120, 120); the outline,
    // doubled from 5 to 10 pixels out, ends between x 129 and 131.
    EXPECT_TRUE(s.GetPolygon()->IsInside(129, 129));
    EXPECT_FALSE(s.GetPolygon()->IsInside(131, 120));
    s.EnablePolygon(false);
    EXPECT_EQ(s.GetPolygon(), nullptr);
}

TEST_F(SpriteTest, ShadowFollowsSitsBeforeItsSpriteAndLeavesWithIt)
{
    CRenderKeeper keeper;
    GraphicsDesc desc = Desc("shadowed.tga", 0xFFFFFFFF);
    // The sprite joins the keeper's batch for its texture, and adding a shadow puts a second
    // sprite in that same batch.
    CSprite s(100, 100, desc, keeper, 0);
    RendererPtr batch = s.GetRenderer();
    s.AddShadow();
    ASSERT_NE(s.GetShadow(), nullptr);
    EXPECT_EQ(batch->GetSpriteCount(), 2u);
    EXPECT_EQ(s.GetRenderer(), batch);

    s.SetPos(200, 150);
    // The shadow sits 7 pixels right of and below its sprite, at the same 40 x 40 size.
    EXPECT_EQ(s.GetShadow()->GetRect(), FloatRect(207, 157, 247, 197));
    s.SetSize(60, 30);
    EXPECT_EQ(s.GetShadow()->GetWidth(), s.GetWidth());
    EXPECT_EQ(s.GetShadow()->GetHeight(), s.GetHeight());

    // Drawn first, the dark shadow shows only where the sprite does not cover it.
    ASSERT_TRUE(engine.BeginScene());
    // A mid-grey ground lets a darkened shadow pixel be told apart from both the white sprite and
    // unshadowed ground.
    engine.Clear(0xFF000000 | 0x808080);
    keeper.Draw();
    ExpectRgbNear(Pixel(220, 170), 255, 255, 255);
    // Three pixels past the sprite's bottom-right corner lies under the offset shadow only, so its
    // red channel must fall below the grey 0x80 yet stay above 0x20.
    int shadowed = Channel(Pixel(int(s.GetRect().right) + 3, int(s.GetRect().bottom) + 3), 16);
    EXPECT_LT(shadowed, 0x80);
    EXPECT_GT(shadowed, 0x20);
    ASSERT_TRUE(engine.EndScene());

    // Detaching takes the sprite and its shadow out of the batch together.
    s.DetachRenderer();
    EXPECT_EQ(batch->GetSpriteCount(), 0u);
    EXPECT_EQ(s.GetShadow()->GetRenderer(), nullptr);
}

TEST_F(SpriteTest, AnimationCommandsReachTheShadow)
{
    WriteFileText(dir.File("spin.xml"),
                  "<Animation speed='1'><Frame tex_rect='0 0 2 2'/><Frame tex_rect='2 0 4 2'/>"
                  "</Animation>");
    GraphicsDesc desc = Desc("spin.tga", 0xFFFFFFFF);
    desc.animation_file = dir.File("spin.xml");
    CSprite s;
    // Passing true gives the sprite a shadow, and with no keeper the sprite builds and owns its
    // batch; the animation file starts it playing.
    s.Set(10, 10, desc, true);
    ASSERT_TRUE(s.OwnsRenderer());
    EXPECT_TRUE(s.IsAnimationPlaying());
    EXPECT_TRUE(s.GetShadow()->IsAnimationPlaying());
    EXPECT_TRUE(s.GetRenderer()->IsAnimated());
    // PlayAnimation(0) stops the animation and 2 starts it again, on the sprite and its shadow
    // alike.
    s.PlayAnimation(0);
    EXPECT_FALSE(s.IsAnimationPlaying());
    EXPECT_FALSE(s.GetShadow()->IsAnimationPlaying());
    s.PlayAnimation(2);
    EXPECT_TRUE(s.GetShadow()->IsAnimationPlaying());
    s.RemoveShadow();
    EXPECT_EQ(s.GetShadow(), nullptr);
    // Removing the shadow leaves only the sprite in the batch.
    EXPECT_EQ(s.GetRenderer()->GetSpriteCount(), 1u);
}

TEST_F(SpriteTest, OnlyOwnBatchesAreDrawnBySprites)
{
    CRenderKeeper keeper;
    GraphicsDesc desc = Desc("red.tga", 0xFFFF0000);
    CSprite shared(0, 0, desc, keeper, 0);
    // A sprite in a keeper's batch returns true from Draw yet issues no draw call, because the
    // keeper draws it.
    std::uint64_t before = DrawCalls();
    EXPECT_TRUE(shared.Draw());
    EXPECT_EQ(DrawCalls(), before);

    CSprite own;
    own.Set(0, 0, desc, false);
    RendererPtr batch = own.GetRenderer();
    own.SetTexture(desc, false); // the descriptor does not spell the cache's name: a new batch
    EXPECT_NE(own.GetRenderer(), batch);
    GraphicsDesc exact = desc;
    // Passing the name the loaded texture reports keeps the batch, and Draw on an own batch issues
    // exactly one call.
    exact.texture = own.GetRenderer()->GetTexture()->GetName();
    batch = own.GetRenderer();
    own.SetTexture(exact, false);
    EXPECT_EQ(own.GetRenderer(), batch);
    EXPECT_TRUE(own.Draw());
    EXPECT_EQ(DrawCalls(), before + 1);
}

TEST_F(SpriteTest, CopiesShareOrCloneTheBatch)
{
    CRenderKeeper keeper;
    GraphicsDesc desc = Desc("copy.tga", 0xFF00FF00);
    CSprite original(5, 6, desc, keeper, 0);
    // Copying with true shares the keeper's batch; copying with false leaves the copy with no
    // batch at all.
    CSprite sharing(&original, true);
    EXPECT_EQ(sharing.GetRenderer(), original.GetRenderer());
    EXPECT_EQ(sharing.GetRect(), original.GetRect());
    CSprite detached(&original, false);
    EXPECT_EQ(detached.GetRenderer(), nullptr);

    CSprite own;
    own.Set(0, 0, desc, false);
    // Copying a sprite that owns its batch gives the copy a batch of its own over the same
    // texture.
    CSprite clone(&own, true);
    EXPECT_TRUE(clone.OwnsRenderer());
    EXPECT_NE(clone.GetRenderer(), own.GetRenderer());
    EXPECT_EQ(clone.GetRenderer()->GetTexture(), own.GetRenderer()->GetTexture());

    LogWatch log;
    // A null source is caught by the verify, and the copy keeps its batch.
    clone.CopyFrom(nullptr, true);
    EXPECT_EQ(log.Count("Verify {&obj} failed"), 1);
    EXPECT_TRUE(clone.OwnsRenderer());
}
