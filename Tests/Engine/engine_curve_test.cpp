/*
 * Tests for the curve and spline code: a CCurve holds control points and flips, and from them
 * builds a path of sampled points that GetPathPoint reads by position. CurveOf fills a curve point
 * by point and ExpectPath compares a built path point by point. BuildPath samples a spline through
 * the rounded control points at the given step in key index and always ends on the last control
 * point as it stands. BuildRelativePath instead adds each point to a running position from the
 * given origin, after the flips. Load replaces the points from XML and clears the flips first.
 */
#include "Engine/engine_curve.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/expect_throw.h"
#include "Support/temp_dir.h"

namespace
{

CCurve CurveOf(const std::vector<FloatPoint>& points)
{
    CCurve curve;
    for (const FloatPoint& p : points)
        curve.AddPoint(p);
    return curve;
}

void ExpectPath(const CCurve& curve, const std::vector<FloatPoint>& expected)
{
    const std::vector<FloatPoint>& path = curve.GetPathPoints();
    // A size mismatch stops the comparison, so the per-point loop never reads past either vector.
    ASSERT_EQ(path.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // A tolerance of 1e-4 absorbs float rounding in the spline evaluation.
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-4) << "point " << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-4) << "point " << i;
    }
}

} // namespace

TEST(Curve, BuildPathSamplesTheSplineAndEndsOnTheLastPoint)
{
    struct Case
    {
        const char* name;
        std::vector<FloatPoint> points;
        float step;
        std::vector<FloatPoint> path;
    };
    // With step 0.5 the key index runs 0, 0.5, 1, 1.5, 2; on three evenly spaced points that gives
    // x = 0, 5, 10, 15, 20.
    const Case cases[] = {
        {"straight line, half steps",
         {{0, 0}, {10, 0}, {20, 0}},
         0.5f,
         {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}},
        // The key is rounded (halves to even) but the final point is the control point as it stands.
        {"rounded keys, exact end", {{10.5f, 3.5f}}, 1.0f, {{10.5f, 3.5f}}},
        {"two points, whole step", {{10.5f, 3.5f}, {20, 4}}, 1.0f, {{10, 4}, {20, 4}}},
        // A bend: the middle key is passed through, and the first segment bulges by the Catmull-Rom tangents.
        {"bend",
         {{0, 0}, {10, 0}, {10, 10}},
         0.5f,
         {{0, 0}, {5.625f, -0.625f}, {10, 0}, {10.625f, 4.375f}, {10, 10}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCurve curve = CurveOf(c.points);
        // BuildPath returns true only when sampling reached the end normally.
        EXPECT_TRUE(curve.BuildPath(c.step));
        ExpectPath(curve, c.path);
    }
}

TEST(Curve, BuildPathWithAStepThatCannotMoveEnds)
{
    // Each of these sampled forever before: the follower now goes straight to the end point.
    for (float step :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(step);
        CCurve curve = CurveOf({{0, 0}, {100, 0}});
        EXPECT_FALSE(curve.BuildPath(step));
        ExpectPath(curve, {{100, 0}});
    }
    // A step below the precision of the key index stalls part way: the path is cut short, and still ends.
    CCurve curve = CurveOf({{0, 0}, {100, 0}, {200, 0}});
    // 1e-8 is below a float's spacing near 1.0 (about 1.2e-7), so adding it to the index changes
    // nothing and sampling stops at the point cap.
    EXPECT_FALSE(curve.BuildPath(1e-8f));
    ASSERT_GT(curve.GetPathPointCount(), 1);
    EXPECT_LE(curve.GetPathPointCount(), CCurve::kMaxPathPoints);
    // Even a stalled path is closed with the last control point.
    EXPECT_EQ(curve.GetPathPoints().back(), FloatPoint(200, 0));
    // No control points: nothing to follow.
    CCurve empty;
    EXPECT_FALSE(empty.BuildPath(0.5f));
    EXPECT_EQ(empty.GetPathPointCount(), 0);
}

TEST(Curve, GetPathPointMovesAlongSegmentsAndStopsAtTheEnds)
{
    CCurve curve = CurveOf({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    // Each point is a step from the one before it, from origin (0,0): 0, then 0+10, 10+20 and
    // 30+30.
    curve.BuildRelativePath(0, 0);
    ExpectPath(curve, {{0, 0}, {10, 0}, {30, 0}, {60, 0}});
    CCurve line = CurveOf({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    // Step 1 over four evenly spaced points gives one path point per key: x = 0, 10, 20, 30.
    line.BuildPath(1.0f);
    struct Case
    {
        float pos;
        float x, y;
    };
    // Position 2.5 lies halfway between path points 2 and 3, giving 25; positions past the last
    // point stay at 30.
    const Case cases[] = {{2.5f, 25, 0},
                          {7.0f, 30, 0},
                          {0.0f, 0, 0},
                          {1.000001f, 10, 0},
                          {3.0f, 30, 0},
                          // Before the start (or not a number) is the start, never a point before the path.
                          {-5.0f, 0, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0, 0},
                          {1e30f, 30, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pos);
        float x = -1;
        float y = -1;
        // Every case returns true, even when it was clamped, because the path has points.
        ASSERT_TRUE(line.GetPathPoint(c.pos, x, y));
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
    }
    // An empty path has no point: false, and the caller's values stay.
    CCurve empty;
    float x = 7;
    float y = 8;
    EXPECT_FALSE(empty.GetPathPoint(0.5f, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(Curve, RelativePathFollowsTheFlips)
{
    // The path starts at the origin given, not at the first point (5,5); then each later point is
    // added, negated on a flipped axis.
    CCurve curve = CurveOf({{5, 5}, {10, 0}, {0, 10}});
    curve.SetFlip(true, false);
    curve.BuildRelativePath(100, 100);
    // Flip X: 100-10 = 90, then 90+0 and 100+10.
    ExpectPath(curve, {{100, 100}, {90, 100}, {90, 110}});
    curve.SetFlip(false, true);
    curve.BuildRelativePath(100, 100);
    ExpectPath(curve, {{100, 100}, {110, 100}, {110, 90}});
}

TEST(Curve, SplineEvaluatesOnlyInsideItsKeys)
{
    CSpline spline;
    float x = -1;
    float y = -1;
    // No keys means no segment, so Evaluate fails.
    EXPECT_FALSE(spline.Evaluate(0.0f, x, y));
    spline.AddKey(0, 0);
    EXPECT_FALSE(spline.Evaluate(0.0f, x, y)) << "one key has no segment";
    spline.AddKey(10, 20);
    EXPECT_TRUE(spline.Evaluate(0.0f, x, y));
    EXPECT_EQ(x, 0);
    // Valid t runs from 0 up to but not including key count - 1, so t = 1 with two keys is out of
    // range.
    EXPECT_FALSE(spline.Evaluate(1.0f, x, y)) << "t equal to key count - 1";
    EXPECT_FALSE(spline.Evaluate(-0.1f, x, y));
    x = y = -1;
    EXPECT_FALSE(spline.Evaluate(std::numeric_limits<float>::quiet_NaN(), x, y));
    EXPECT_EQ(x, -1) << "nothing written on failure";
    // Full tension flattens the tangents of the inner keys only; other switch values change nothing.
    spline.SetTension(1);
    EXPECT_EQ(spline.GetTension(), 1.0f);
    // Only 0 and 1 are taken; 5 leaves the tension at 1.
    spline.SetTension(5);
    EXPECT_EQ(spline.GetTension(), 1.0f);
    spline.SetTension(0);
    EXPECT_EQ(spline.GetTension(), 0.0f);
}

TEST(Curve, PointEditing)
{
    CCurve curve = CurveOf({{1, 2}, {3, 4}, {1, 2}});
    // The first exact match wins: the duplicate at index 2 is not returned.
    EXPECT_EQ(curve.FindPoint(FloatPoint(1, 2)), 0);
    // Matching is exact, with no tolerance.
    EXPECT_EQ(curve.FindPoint(FloatPoint(3, 4.0001f)), -1);
    curve.Offset(10, 20);
    // Offset moves every point by (10,20), so (3,4) is found as (13,24).
    EXPECT_EQ(curve.FindPoint(FloatPoint(13, 24)), 1);
    // Index 3 is one past the last of three points.
    EXPECT_FALSE(curve.RemovePoint(3));
    EXPECT_FALSE(curve.RemovePoint(-1));
    EXPECT_TRUE(curve.RemovePoint(0));
    ASSERT_EQ(curve.GetPoints().size(), 2u);
    EXPECT_EQ(curve.GetPoints()[0], FloatPoint(13, 24));
    curve.SetFlip(true, true);
    curve.BuildPath(1.0f);
    // The copy keeps the points, the built path and both flips.
    CCurve copy = curve;
    EXPECT_EQ(copy.GetPoints().size(), 2u);
    EXPECT_EQ(copy.GetPathPointCount(), curve.GetPathPointCount());
    EXPECT_TRUE(copy.IsFlipX() && copy.IsFlipY());
}

TEST(Curve, LoadReadsThePointsAndKeepsThemWhenTheFileIsBad)
{
    TempDir dir;
    // A missing attribute reads as 0, so the second and third points become (0,7) and (3,0).
    WriteFileText(dir.File("arc.xml"),
                  "<Curve><Pts><Pt x=\"1.5\" y=\"2\"/><Pt y=\"7\"/><Pt x=\"3\"/></Pts></Curve>");
    WriteFileText(dir.File("broken.xml"), "<Curve><Pts><Pt x=\"1\"");
    WriteFileText(dir.File("none.xml"), "<Curve/>");
    CCurve curve;
    curve.SetFlip(true, true);
    ASSERT_TRUE(curve.Load(dir.File("arc.xml")));
    // Load cleared the flips set before it.
    EXPECT_FALSE(curve.IsFlipX() || curve.IsFlipY());
    ASSERT_EQ(curve.GetPoints().size(), 3u);
    EXPECT_EQ(curve.GetPoints()[0], FloatPoint(1.5f, 2));
    EXPECT_EQ(curve.GetPoints()[1], FloatPoint(0, 7));
    EXPECT_EQ(curve.GetPoints()[2], FloatPoint(3, 0));

    curve.SetFlip(true, false);
    EXPECT_THROW_TEXT(curve.Load(dir.File("nowhere.xml")), std::exception, "error opening xml!")
        << "a missing file throws";
    EXPECT_FALSE(curve.IsFlipX()) << "the flips are cleared before the file is read";
    EXPECT_EQ(curve.GetPoints().size(), 3u);
    // A file that fails to parse throws and leaves the previous points untouched.
    EXPECT_THROW(curve.Load(dir.File("broken.xml")), std::runtime_error);
    EXPECT_EQ(curve.GetPoints().size(), 3u);
    // A curve element with no points loads successfully and empties the curve.
    EXPECT_TRUE(curve.Load(dir.File("none.xml")));
    EXPECT_TRUE(curve.GetPoints().empty());
}
