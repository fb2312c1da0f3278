#pragma once

#include <cstddef>
#include <string>

// What the running game holds at one moment: the process's resident memory and the live counts of the
// things scenes load and should give back (textures, sounds, particle emitters). Read by tests that play
// the game through, at the same point of the flow in each round, to see that nothing piles up.
struct ResourceCounts
{
    long rss_kb = -1;                // resident set of the process (VmRSS), -1 when unreadable
    long heap_kb = -1;               // memory the program holds through malloc, -1 when unknown
    std::size_t cached_textures = 0; // entries of the texture cache
    std::size_t device_textures = 0; // textures alive on the graphics device
    std::size_t samples = 0;         // samples loaded into the sound output
    std::size_t sample_kinds = 0;    // samples the game describes (each loaded once, on first use)
    std::size_t musics = 0;          // musics loaded into the sound output
    int emitters = 0;                // particle emitters alive
    int emitter_sets = 0;            // emitter sets (a scene's explosions, a rocket, ...)

    // Device textures beside those of the cache: labels, particle pictures and the like, which belong to
    // the scene that made them.
    long OwnTextures() const
    {
        return static_cast<long>(device_textures) - static_cast<long>(cached_textures);
    }

    // The counts of the game as it runs now; zeros for the parts that do not exist.
    static ResourceCounts Now();
    // One line for a test's output.
    std::string Describe() const;
};

// The process's resident set in kilobytes, -1 when /proc cannot say.
long ResidentKb();
// The memory allocated through malloc and not freed, in kilobytes; -1 when the allocator cannot say.
long HeapInUseKb();
