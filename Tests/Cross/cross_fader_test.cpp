/*
 * Checks the screen fader. Each fade started after Init must reach its target alpha in a set
 * number of rendered frames. The dark square must cover the screen until it is clear, and a fader
 * never given its square must reject fades. FramesToIdle only calls Render, so the frame counts
 * assume each Render advances the fade one step. Every case re-runs Init on the same fader.
 */
#include "Cross/cross_fader.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_sprite.h"
#include "Support/expect_throw.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"

namespace
{

class FaderTest : public HeadlessEngineTest
{
protected:
    // Renders until the fade ends: the frames it took, or -1 past the limit.
    int FramesToIdle(int limit = 300)
    {
        // Counting from 1 means a fade that ends on its first Render reports 1, as the 255-to-255
        // and snapping cases expect.
        for (int frame = 1; frame <= limit; ++frame)
        {
            fader.Render();
            if (fader.IsIdle())
                return frame;
        }
        return -1;
    }

    InGameFolder folder;
    CCrossFader fader;
};

TEST_F(FaderTest, FadesReachTheirTargetInTheRightNumberOfFrames)
{
    struct Case
    {
        const char* name;
        int speed;
        std::function<void(CCrossFader&)> start;
        int frames;
        int alpha;
        bool visible;
    };
    // Frame counts are the alpha distance over the speed's size, rounded up: 255/4 = 63.75 gives
    // 64, 164/4 gives 41 and 255/8 = 31.875 gives 32. Speed -8 still gives 32 toward 255, and a
    // start past its target snaps in one frame.
    const Case cases[] = {
        {"clearing from black after Init", 4, [](CCrossFader& f) { f.FadeInTo(0); }, 64, 0, false},
        {"dimming a clear screen", 4,
         [](CCrossFader& f)
         {
             f.FadeIn(0, 0);
             // One Update settles the 0-to-0 fade, so FadeOutTo climbs from alpha 0 and needs
             // 164/4 = 41 frames.
             f.Update();
             f.FadeOutTo(164);
         },
         41, 164, true},
        {"255 to 255 ends at the first step", 4, [](CCrossFader& f) { f.FadeOut(255, 255); }, 1, 255, true},
        {"a black-out at speed 8", 8, [](CCrossFader& f) { f.FadeOut(0, 255); }, 32, 255, true},
        {"a negative speed still darkens", -8, [](CCrossFader& f) { f.FadeOut(0, 255); }, 32, 255, true},
        {"a start beyond the target snaps", 4, [](CCrossFader& f) { f.FadeOut(200, 100); }, 1, 100, true},
        {"clearing from halfway through a black-out", 4,
         [](CCrossFader& f)
         {
             f.FadeOut(0, 255);
             // 32 Updates at speed 4 leave alpha at 128, so clearing back to 0 takes 128/4 = 32
             // frames.
             for (int i = 0; i < 32; ++i)
                 f.Update();
             f.FadeInTo(0);
         },
         32, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fader.Init(c.speed);
        EXPECT_TRUE(fader.IsIdle());
        EXPECT_FALSE(fader.IsVisible());
        // Init must undo whatever the previous case left, so each case starts idle, hidden and at
        // 255.
        EXPECT_EQ(fader.GetAlpha(), 255);
        c.start(fader);
        EXPECT_FALSE(fader.IsIdle());
        EXPECT_EQ(FramesToIdle(), c.frames);
        EXPECT_EQ(fader.GetAlpha(), c.alpha);
        EXPECT_EQ(fader.IsVisible(), c.visible);
    }
}

TEST_F(FaderTest, RenderDrawsTheDarkSquareUntilTheScreenIsClear)
{
    fader.Init(4);
    // Only the colour's low 24 bits are compared, leaving its alpha byte to the fade; the square
    // spans the full screen width.
    EXPECT_EQ(fader.GetSquare()->GetColor() & 0xFFFFFF, 0x010101u);
    EXPECT_EQ(fader.GetSquare()->GetWidth(), static_cast<float>(engine.GetScreenWidth()));
    fader.FadeOut(255, 255);
    ASSERT_TRUE(engine.BeginScene());
    // A white clear makes the dark square measurable: at alpha 255 the centre pixel must come out
    // near 1,1,1.
    engine.Clear(0xFFFFFFFF);
    fader.Render();
    ASSERT_TRUE(engine.EndScene());
    ExpectRgbNear(Pixel(400, 300), 1, 1, 1);

    fader.FadeInTo(0);
    // 255/4 rounded up is 64 frames.
    ASSERT_EQ(FramesToIdle(), 64);
    std::uint64_t before = DrawCalls();
    fader.Render();
    EXPECT_EQ(DrawCalls(), before) << "a clear fader draws nothing";
}

TEST_F(FaderTest, AFaderWithoutItsSquareRefusesFadesAndIgnoresFrames)
{
    LogWatch log;
    // Without Init the fader has no square, so both kinds of fade fail the check; the log holds
    // the message with a capital V, the exception a lower-case one.
    EXPECT_THROW_TEXT(fader.FadeOut(0, 255), std::runtime_error, "verify {_shader != NULL} failed");
    EXPECT_THROW_TEXT(fader.FadeInTo(0), std::runtime_error, "verify {_shader != NULL} failed");
    EXPECT_TRUE(log.Saw("Verify {_shader != NULL} failed"));
    fader.Update();
    fader.Render();
    EXPECT_TRUE(fader.IsIdle());
    EXPECT_EQ(fader.GetAlpha(), 255);
}

} // namespace
