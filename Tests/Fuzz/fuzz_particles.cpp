// Feeds arbitrary bytes to the particle library as the game's effects file, starts it on the headless
// engine the way the start-up does, and plays every effect the file names (and one it does not) for a
// second of frames, moved about as the city moves its smoke. A file the library refuses ends there; once
// one started, nothing may crash or upset a sanitizer.
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>

#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "fuzz_world.h"

namespace
{
fuzz::World* g_World = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static fuzz::World world("particles");
    g_World = &world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WriteDataFile(fuzz::kParticleFile, data, size))
        return 0;
    try
    {
        InitParticleLibrary(g_World->game.Engine().GetDevice(), fuzz::kParticleFile);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    // The effects' names as the game would start them; a file that does not parse as XML was refused.
    std::set<std::string> names{"NoSuchEffect"};
    try
    {
        CXMLFile file(fuzz::kParticleFile);
        CXMLNodeList emitters = file.SelectNodes("//Emitter");
        for (int i = 0; i < emitters.GetCount() && names.size() < 24; ++i)
            names.insert(emitters[i].GetAttribute("name", ""));
    }
    catch (const std::exception&)
    {
    }
    {
        auto set = std::make_shared<CPyro2>();
        std::vector<int> ids;
        int x = 100;
        for (const std::string& name : names)
            ids.push_back(set->AddEmitter(name, x += 20, 300));
        for (int frame = 0; frame < 30; ++frame)
        {
            if (frame == 10)
                set->OffsetAll(-40.0f, 15.0f);
            if (frame == 15)
                set->ShiftEmitters(5.0f, -5.0f);
            if (frame == 20 && !ids.empty())
                set->KillEmitter(ids.front());
            g_World->Frame([&] { set->Render(); });
        }
    }
    ShutdownParticleLibrary();
    return 0;
}
