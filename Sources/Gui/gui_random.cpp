#include "Gui/gui_random.h"

#include <bit>

#include "Platform/plat_clock.h"

namespace
{

std::uint32_t g_seed = 0;

std::uint32_t Advance()
{
    g_seed = g_seed * 214013u + 2531011u;
    return g_seed;
}

} // namespace

std::uint32_t SeedRandom(std::uint32_t seed)
{
    g_seed = seed != 0 ? seed : plat::GetClock().Now();
    return g_seed;
}

int RandomInt(int a, int b)
{
    std::uint32_t s = Advance();
    if (b < a)
        return a;
    std::uint32_t r = s ^ (s >> 15);
    // The whole int range has 2^32 values: no reduction then.
    std::uint32_t size = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
    std::uint32_t offset = size != 0 ? r % size : r;
    return static_cast<int>(static_cast<std::uint32_t>(a) + offset);
}

float RandomFloat(float a, float b)
{
    // The float nearest to 1/65535, so the top of the range is reached exactly.
    static const float k = std::bit_cast<float>(0x37800080u);
    std::uint32_t h = Advance() >> 16;
    return a + (b - a) * static_cast<float>(h) * k;
}
