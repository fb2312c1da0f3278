/*
 * Checks the small value types: rectangles stored by their four edges, points, rounding helpers,
 * alpha bytes, and floating colours converted to packed ARGB.
 */
#include "Engine/engine_types.h"

#include <gtest/gtest.h>

TEST(ValueTypes, RectanglesByTheirEdges)
{
    FloatRect r(10, 20, 5, 30);
    // Width is right minus left: 5 - 10 = -5.
    EXPECT_EQ(r.Width(), -5.0f) << "no normalisation";
    r.Set(0, 0, 10, 4);
    // The amounts are split between both sides: 2 across moves each side edge by 1, and 4 down
    // moves top and bottom by 2.
    r.Inflate(2, 4);
    EXPECT_EQ(r, FloatRect(-1, -2, 11, 6));
    // Points on the edges count as inside.
    EXPECT_TRUE(r.Contains(11, 6));
    EXPECT_FALSE(r.Contains(11.01f, 6));
    EXPECT_EQ(r.Offsetted(1, 1), FloatRect(0, -1, 12, 7));
    EXPECT_EQ(FloatRect(0, 0, 10, 4).Centered(1, 2), FloatRect(-6, -4, 4, 0));
    EXPECT_EQ(FloatRect(IntRect{1, 2, 3, 4}), FloatRect(1, 2, 3, 4));
}

TEST(ValueTypes, PointsAndRounding)
{
    FloatPoint zero;
    zero.Normalize();
    EXPECT_EQ(zero, FloatPoint());
    FloatPoint p(3, 4);
    EXPECT_EQ(p.Length(), 5.0f);
    p.Normalize();
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToFloat(-1.5f), -2.0f);
    EXPECT_EQ(SetAlpha(0x12345678, 0xAB), 0xAB345678u);
    EXPECT_EQ(GetAlpha(0x80FFFFFF), 0x80u);
}

TEST(ValueTypes, ColoursTruncateAndCarry)
{
    EXPECT_EQ(FloatColor::FromARGB(0xFFFFFFFF).ToARGB(), 0xFFFFFFFFu);
    // Parts are truncated: 0.999 x 255 = 254.7 gives 0xFE.
    EXPECT_EQ(FloatColor(0.999f, 0, 0, 1).ToARGB(), 0xFFFE0000u);
    EXPECT_EQ(FloatColor(0, 0, 1.5f, 0).ToARGB(), 0x17Eu) << "parts are added, so 382 spills over";
    FloatColor c(1.5f, -0.5f, 0.5f, 2);
    c.Clamp();
    EXPECT_EQ(c, FloatColor(1, 0, 0.5f, 1));
    // A fade in four steps from black to white.
    FloatColor from = FloatColor::FromARGB(0xFF000000);
    FloatColor step = (FloatColor::FromARGB(0xFFFFFFFF) - from) / 4.0f;
    for (int i = 0; i < 4; ++i)
        from += step;
    from.Clamp();
    // Four quarter steps may sum to a little under 1, so 0xFE is accepted.
    EXPECT_GE(from.ToARGB() & 0xFF, 0xFEu);
    EXPECT_EQ(2.0f - FloatColor(1, 1, 1, 1), FloatColor(1, 1, 1, 1));
    EXPECT_EQ(-FloatColor(1, 0, 0, 0), FloatColor(-1, 0, 0, 0));
}
