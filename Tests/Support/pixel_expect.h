#pragma once

#include <cstdint>

#include <gtest/gtest.h>

inline int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

// A pixel's red, green and blue within a small tolerance (filtering and blending round differently on
// different renderers).
inline void ExpectRgbNear(std::uint32_t actual, int r, int g, int b, int tolerance = 6)
{
    EXPECT_NEAR(Channel(actual, 16), r, tolerance) << std::hex << actual;
    EXPECT_NEAR(Channel(actual, 8), g, tolerance) << std::hex << actual;
    EXPECT_NEAR(Channel(actual, 0), b, tolerance) << std::hex << actual;
}
