/*
 * Tests reading the city's auto-scroll settings from a Shop node's Scroll element, and the
 * per-frame scroll they drive. StartAutoScroll primes a CityAutoScroll with a signed distance.
 * Each StepAutoScroll call returns that frame's step until active turns false. Steps collects
 * those returns and Sum adds them, so a scroll must land exactly on its distance.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Menu/menu_city.h"

namespace
{

// The text must parse. The parameters are read from the first Shop element, so a missing Scroll
// child yields the defaults.
CityScrollParams ParamsOf(const char* text)
{
    CXMLFile file;
    EXPECT_TRUE(file.LoadXML(text, std::strlen(text)));
    return ReadScrollParams(file.SelectNode("//Shop"));
}

// Every step of a scroll over the distance, until it stops.
std::vector<float> Steps(float distance, const CityScrollParams& params = {})
{
    CityAutoScroll scroll;
    StartAutoScroll(scroll, params, distance);
    std::vector<float> steps;
    // The 10000-step cap keeps a scroll that never stops from hanging the test; the sum check then
    // fails instead.
    while (scroll.active && steps.size() < 10000)
        steps.push_back(StepAutoScroll(scroll, params));
    return steps;
}

float Sum(const std::vector<float>& steps)
{
    float sum = 0.0f;
    for (float step : steps)
        sum += step;
    return sum;
}

TEST(CityScrollParamsTest, MissingValuesTakeTheirDefaultsAndEachIsClamped)
{
    struct Case
    {
        const char* xml;
        float min, inc, dec, max, brake;
    };
    // Defaults are min 1, inc 1, dec 1, max 50 and brake 10. brake_at_percent is held to 0..50 (80
    // gives 50, -5 gives 0), and max never falls below min (min 4, max 0 gives 4). inc and dec
    // stay within 0.1..100, and a non-number inc keeps its default.
    const Case cases[] = {
        {"<Shop/>", 1, 1, 1, 50, 10},
        {"<Shop><Scroll min_speed='3' inc_speed='0.5' dec_speed='2' max_speed='20' "
         "brake_at_percent='30'/></Shop>",
         3, 0.5f, 2, 20, 30},
        {"<Shop><Scroll brake_at_percent='80'/></Shop>", 1, 1, 1, 50, 50},
        {"<Shop><Scroll brake_at_percent='-5'/></Shop>", 1, 1, 1, 50, 0},
        {"<Shop><Scroll min_speed='4' max_speed='0'/></Shop>", 4, 1, 1, 4, 10},
        {"<Shop><Scroll min_speed='0' inc_speed='0' dec_speed='0.01'/></Shop>", 1, 0.1f, 0.1f, 50, 10},
        // Changes too large to count down pixel by pixel, or not numbers at all.
        {"<Shop><Scroll inc_speed='3e9' dec_speed='1e30'/></Shop>", 1, 100, 100, 50, 10},
        {"<Shop><Scroll inc_speed='nan' dec_speed='inf'/></Shop>", 1, 1, 100, 50, 10},
        {"<Shop><Scroll inc_speed='-inf' dec_speed='-1e30'/></Shop>", 1, 0.1f, 0.1f, 50, 10},
    };
    for (const Case& c : cases)
    {
        const CityScrollParams params = ParamsOf(c.xml);
        EXPECT_FLOAT_EQ(params.min_speed, c.min) << c.xml;
        EXPECT_FLOAT_EQ(params.inc_speed, c.inc) << c.xml;
        EXPECT_FLOAT_EQ(params.dec_speed, c.dec) << c.xml;
        EXPECT_FLOAT_EQ(params.max_speed, c.max) << c.xml;
        EXPECT_FLOAT_EQ(params.brake_at_percent, c.brake) << c.xml;
    }
}

TEST(CityAutoScrollTest, ALongScrollSpeedsUpToTheLimitBrakesAndLandsExactly)
{
    // The distances cover both directions, a fractional length, and one shorter than a full
    // speed-up.
    for (const float distance : {2000.0f, -2000.0f, 333.5f, -47.0f})
    {
        const std::vector<float> steps = Steps(distance);
        ASSERT_FALSE(steps.empty());
        EXPECT_FLOAT_EQ(Sum(steps), distance) << distance;
        for (float step : steps)
        {
            EXPECT_LE(std::abs(step), 50.0f) << distance;
            // A step whose sign differs from the distance, or a zero step, makes the product
            // non-positive.
            EXPECT_GT(step * distance, 0.0f) << distance; // never back, never still
        }
    }
    const std::vector<float> forward = Steps(2000.0f);
    // The opening steps differ between the two directions, so both sequences are pinned
    // separately.
    EXPECT_EQ((std::vector<float>(forward.begin(), forward.begin() + 5)),
              (std::vector<float>{1, 1, 2, 3, 4}));
    const std::vector<float> back = Steps(-2000.0f);
    EXPECT_EQ((std::vector<float>(back.begin(), back.begin() + 4)), (std::vector<float>{-1, -3, -4, -5}));
    // Full speed in the middle; within the last tenth the step drops by one a frame until the rest of the
    // way is shorter than the step.
    EXPECT_FLOAT_EQ(forward[60], 50.0f);
    // The final 30 (or -33) is simply what remained, smaller than the next braking step would have
    // been.
    EXPECT_EQ((std::vector<float>(forward.end() - 5, forward.end())),
              (std::vector<float>{50, 49, 48, 47, 30}));
    EXPECT_EQ((std::vector<float>(back.end() - 4, back.end())), (std::vector<float>{-49, -48, -47, -33}));
}

TEST(CityAutoScrollTest, TheLargestSpeedChangesStillLandInAFewFrames)
{
    // Both speed changes clamp to 100 and max_speed is huge, so the scroll reaches full speed
    // almost at once yet must still brake and land exactly.
    const CityScrollParams params =
        ParamsOf("<Shop><Scroll inc_speed='1e30' dec_speed='1e30' max_speed='2000000000'/></Shop>");
    for (const float distance : {2000.0f, -2000.0f})
    {
        const std::vector<float> steps = Steps(distance, params);
        EXPECT_LT(steps.size(), 100u) << distance;
        EXPECT_FLOAT_EQ(Sum(steps), distance) << distance;
    }
}

TEST(CityAutoScrollTest, AStartSpeedAboveTheDistanceLandsInOneStep)
{
    // The second value is far beyond int range; it must still parse and act as a start speed above
    // every distance tested.
    for (const char* min_speed : {"100", "99999999999"})
    {
        const CityScrollParams params = ParamsOf(
            (std::string("<Shop><Scroll min_speed='") + min_speed + "' brake_at_percent='2'/></Shop>")
                .c_str());
        // With the start speed at least the whole distance, the single step equals the distance,
        // sign included.
        for (const float distance : {1.0f, -1.0f, 40.5f, -99.0f})
            EXPECT_EQ(Steps(distance, params), std::vector<float>{distance}) << min_speed << " " << distance;
    }
}

TEST(CityAutoScrollTest, NoDistanceStartsNothingAndANewStartReplacesTheRunningOne)
{
    CityAutoScroll scroll;
    const CityScrollParams params;
    // A zero distance leaves the scroll inactive, so a Steps loop would return nothing.
    StartAutoScroll(scroll, params, 0.0f);
    EXPECT_FALSE(scroll.active);
    StartAutoScroll(scroll, params, 500.0f);
    for (int i = 0; i < 10; ++i)
        StepAutoScroll(scroll, params);
    // Restarting mid-run discards the old speed and remaining distance: speed becomes min speed
    // signed by the new direction, -1, and remaining becomes -30.
    StartAutoScroll(scroll, params, -30.0f);
    EXPECT_FLOAT_EQ(scroll.speed, -1.0f);
    EXPECT_FLOAT_EQ(scroll.remaining, -30.0f);
    float sum = 0.0f;
    while (scroll.active)
        sum += StepAutoScroll(scroll, params);
    // Only the new distance is covered; nothing of the interrupted 500 carries over.
    EXPECT_FLOAT_EQ(sum, -30.0f);
}

} // namespace
