#include "Support/resource_counts.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

#include "Engine/engine_core.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Platform/plat_audio.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_particles.h"

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long HeapInUseKb()
{
    // A sanitizer's allocator answers with zeros: unknown then.
    const struct mallinfo2 info = mallinfo2();
    const std::size_t bytes = info.uordblks + info.hblkhd;
    return bytes == 0 ? -1 : static_cast<long>(bytes / 1024);
}

ResourceCounts ResourceCounts::Now()
{
    ResourceCounts counts;
    counts.rss_kb = ResidentKb();
    counts.heap_kb = HeapInUseKb();
    if (g_TextureCacher)
        counts.cached_textures = g_TextureCacher->GetCount();
    if (g_Engine && g_Engine->GetDevice())
        counts.device_textures = g_Engine->GetDevice()->TextureCount();
    if (auto* keeper = dynamic_cast<CSoundKeeper*>(g_SoundKeeper))
    {
        counts.samples = keeper->GetAudio().SampleCount();
        counts.sample_kinds = keeper->GetSampleKinds();
        counts.musics = keeper->GetAudio().MusicCount();
    }
    counts.emitters = plat::ParticleEmitter::GetLiveCount();
    counts.emitter_sets = CPyro2::chain_size();
    return counts;
}

std::string ResourceCounts::Describe() const
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "resident %ld kB, heap %ld kB, textures %zu cached %zu on the device, samples %zu of %zu, "
                  "musics %zu, "
                  "emitters %d in %d sets",
                  rss_kb, heap_kb, cached_textures, device_textures, samples, sample_kinds, musics, emitters,
                  emitter_sets);
    return text;
}
