#pragma once

#include <cstdint>

// The game's one shared random generator: ball types, refills, bonus targets, hints, explosions and
// fireworks all draw from it, so one seed replays a whole level. A linear congruential generator with
// its own output mix; the seed is 0 when the program starts.

// Sets the seed; 0 takes the clock instead. Returns the seed in force.
std::uint32_t SeedRandom(std::uint32_t seed);

// An int in [a, b], both ends included; a range with b below a gives a.
int RandomInt(int a, int b);

// A float in [a, b], both ends included.
float RandomFloat(float a, float b);
