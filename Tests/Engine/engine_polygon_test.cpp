/*
 * Checks the angle helpers and CPolygon. NormalizeAngle must bring any float into 0..360, with
 * infinities and NaN giving 0. Whole positive turns end on 360 and negative ones on 0. CPolygon is
 * built from a rectangle centred on the origin or from a vertex list, and is closed by repeating
 * its first point. Its inside test counts octant winding, and Transform turns it about its origin,
 * then moves it.
 */
#include "Engine/engine_polygon.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(Angles, NormalizeAngleEndsInRangeForEveryInput)
{
    struct Case
    {
        float in;
        float out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 360 and 720 stay at 360 while -360 gives 0, so the range keeps its top end only for positive
    // input.
    const Case exact[] = {{725, 5},  {-30, 330},       {360, 360}, {0, 0},    {720, 360},
                          {-360, 0}, {359.5f, 359.5f}, {inf, 0},   {-inf, 0}, {nan, 0}};
    for (const Case& c : exact)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NormalizeAngle(c.in), c.out);
    }
    // Magnitudes where a step of 360 no longer changes the float must still end, inside the range.
    for (float huge : {1e8f, -1e8f, 3.4e38f, -3.4e38f, 123456.7f})
    {
        SCOPED_TRACE(huge);
        float a = NormalizeAngle(huge);
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 360.0f);
    }
    // 360045 is a thousand turns plus 45 and must come to 45 within 0.01.
    EXPECT_NEAR(NormalizeAngle(360.0f * 1000 + 45), 45.0f, 0.01f);
    // Angle stores its degrees normalised: -90 becomes 270.
    EXPECT_EQ(Angle(-90).Degrees(), 270.0f);
}

TEST(Angles, DirectionsRotationsAndDifferences)
{
    FloatPoint v(1, 0);
    // A positive angle turns the x axis toward the y axis: (1, 0) becomes (0, 1).
    RotateVector(v, 90);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    FloatPoint w(3, 4);
    RotateVector(w, 33);
    // Rotation keeps the length: (3, 4) stays 5 long at any angle.
    EXPECT_NEAR(w.Length(), 5.0f, 1e-5f);

    struct Dir
    {
        float x, y, degrees;
    };
    for (const Dir& d :
         {Dir{0, 1, 90}, Dir{0, -1, 270}, Dir{-1, 0, 180}, Dir{1, 0, 0}, Dir{0, 0, 0}, Dir{1, 1, 45}})
    {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y);
        // Degrees run from the positive x axis toward positive y, and the zero vector gives 0.
        EXPECT_NEAR(VectorAngle(FloatPoint(d.x, d.y)), d.degrees, 1e-3f);
    }
    // The difference goes the short way across 0 and is signed from the first angle to the second:
    // 350 to 10 is +20 and 10 to 350 is -20.
    EXPECT_EQ(AngleDiff(350, 10), 20.0f);
    EXPECT_EQ(AngleDiff(10, 350), -20.0f);
    EXPECT_EQ(Angle(350).Diff(Angle(10)), 20.0f);
    // The zero vector normalises to itself and does not divide by zero.
    EXPECT_EQ(NormalizeVector(FloatPoint(0, 0)), FloatPoint(0, 0));
    EXPECT_EQ(Sign(-2.0f), -1);
    EXPECT_EQ(Sign(0.0), 0);
}

TEST(Angles, OctantsGoRoundTheOrigin)
{
    struct Case
    {
        float x, y;
        int octant;
    };
    // Octants run 1 to 8 round from the positive x axis, each axis or diagonal opening the next
    // one; the origin gives 0.
    const Case cases[] = {{1, 0, 1},   {1, 1, 2},  {0, 1, 3},  {-1, 1, 4}, {-1, 0, 5},
                          {-1, -1, 6}, {0, -1, 7}, {1, -1, 8}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetOctant(c.x, c.y), c.octant) << c.x << "," << c.y;
}

TEST(Polygon, InsideTestByOctantWinding)
{
    CPolygon square;
    // Four corners plus the repeated first point make 5 vertices.
    square.FromRect(FloatRect(0, 0, 10, 10));
    ASSERT_EQ(square.GetVertexCount(), 5);
    // An L: the square (0..10) without its top-right quarter; the notch is outside.
    CPolygon ell;
    ell.SetVertices({{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}});
    ASSERT_EQ(ell.GetVertexCount(), 7); // closed by repeating the first point

    struct Case
    {
        const CPolygon* polygon;
        float x, y;
        bool inside;
    };
    // FromRect centres the 10 by 10 square on the origin, so it covers -5..5: (0,-5) and (5,5) on
    // its border count inside, and (6,0) and (-5.1,0) do not. The L keeps its given coordinates,
    // so (8,2) lies in the notch.
    const Case cases[] = {
        {&square, 0, 0, true},      {&square, 4.9f, 4.9f, true}, {&square, 5, 5, true},
        {&square, 5, 0, true},      {&square, 0, -5, true},      {&square, 6, 0, false},
        {&square, -5.1f, 0, false}, {&square, 0, 100, false},    {&ell, 2, 2, true},
        {&ell, 8, 8, true},         {&ell, 8, 2, false},         {&ell, 5, 2, true},
        {&ell, 11, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.polygon->IsInside(c.x, c.y), c.inside)
            << (c.polygon == &square ? "square " : "L ") << c.x << "," << c.y;
    CPolygon empty;
    // An empty polygon has nothing inside and no bounds.
    EXPECT_FALSE(empty.IsInside(0, 0));
    FloatRect bounds;
    EXPECT_FALSE(empty.GetBounds(bounds));
}

TEST(Polygon, OverlapNeedsAVertexInsideTheOther)
{
    auto rectAt = [](float l, float t, float r, float b)
    {
        CPolygon p;
        p.FromRect(FloatRect(l, t, r, b));
        // FromRect centres the outline on the origin; moving it by the centre of l..r and t..b
        // puts it back on the given rectangle.
        p.Transform(Matrix4::Identity(), Matrix4::Translation((l + r) / 2, (t + b) / 2, 0));
        return p;
    };
    CPolygon a = rectAt(0, 0, 10, 10);
    struct Case
    {
        const char* name;
        CPolygon other;
        bool overlaps;
    };
    const Case cases[] = {
        {"shared edge", rectAt(10, 0, 20, 10), true},
        {"corner inside", rectAt(8, 8, 20, 20), true},
        {"inside", rectAt(2, 2, 4, 4), true},
        {"apart", rectAt(11, 0, 20, 10), false},
        // Two bars crossing like a plus: no vertex of either lies inside the other.
        {"crossing bars", rectAt(-5, 4, 15, 6), false},
        {"empty", CPolygon(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both directions are checked, since each side's vertices are tested against the other.
        EXPECT_EQ(a.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(c.other.Overlaps(a), c.overlaps);
    }
}

TEST(Polygon, TransformPlacesTheOutlineAroundItsOwnerAndMatricesScaleIt)
{
    CPolygon p;
    p.FromRect(FloatRect(0, 0, 10, 20));
    p.ApplyMatrix(Matrix4::Scaling(2, 1, 1)); // 20 x 20
    p.SetOrigin(5, 0);                        // turn about a point right of the centre
    p.Transform(Matrix4::RotationZ(90 * kDegToRad), Matrix4::Translation(100, 50, 0));
    FloatRect b;
    ASSERT_TRUE(p.GetBounds(b));
    // The outline spans x -15..5 around the pivot; turned a quarter it spans y -15..5, then moved.
    EXPECT_NEAR(b.left, 90, 1e-4f);
    EXPECT_NEAR(b.right, 110, 1e-4f);
    EXPECT_NEAR(b.top, 35, 1e-4f);
    EXPECT_NEAR(b.bottom, 55, 1e-4f);
    EXPECT_TRUE(p.IsInside(100, 40));
    EXPECT_FALSE(p.IsInside(100, 60));
    // An index past the end answers the last vertex, the closing copy of the first.
    EXPECT_EQ(p.GetVertex(99), p.GetVertex(p.GetVertexCount() - 1));
    // Rectangles that touch only at a corner still intersect; a gap of 0.5 keeps them apart.
    EXPECT_TRUE(FloatRect(0, 0, 1, 1).Intersects(FloatRect(1, 1, 2, 2)));
    EXPECT_FALSE(FloatRect(0, 0, 1, 1).Intersects(FloatRect(1.5f, 0, 2, 1)));
}
