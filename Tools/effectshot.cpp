// Draws every particle effect of the game folder headless, as the player would see it some time after it
// started, and saves the picture: a way to look at effects without a display.
//
//   effectshot OUT.tga [SECONDS [NAME]]
//
// Run it from the game's working folder. The effects of "Settings\Particles.xml" (or only the one named)
// stand in a grid in the order of the file, each started at the same moment; the picture is the frame
// SECONDS (default 0.3) later.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: effectshot OUT.tga [SECONDS]\n");
        return 2;
    }
    const float seconds = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 0.3f;
    const char* const file = "Settings\\Particles.xml";
    CEngineCore engine;
    g_Engine = &engine;
    int rc = 1;
    try
    {
        ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system");
        ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
        if (!engine.InitHeadless())
            return 1;
        InitParticleLibrary(engine.GetDevice(), file);
        std::vector<std::string> names;
        CXMLNodeList effects = CXMLFile(file).SelectNodes("//Particles/Emitter");
        for (int i = 0; i < effects.GetCount(); ++i)
            names.push_back(effects[i].GetAttribute("name", ""));
        if (argc > 3)
            names.assign(1, argv[3]);
        {
            CPyro2 set;
            const int columns = 3;
            const int rows = static_cast<int>(names.size() + columns - 1) / columns;
            for (size_t i = 0; i < names.size(); ++i)
            {
                int x = 800 * (static_cast<int>(i) % columns * 2 + 1) / (columns * 2);
                int y = 600 * (static_cast<int>(i) / columns * 2 + 1) / (rows * 2);
                set.AddEmitter(names[i], x, y);
            }
            const float dt = 1.0f / 60.0f;
            engine.SetFrameTime(dt);
            for (float t = 0.0f; t <= seconds; t += dt)
            {
                engine.Clear(0xFF203048);
                set.Render();
            }
            std::vector<std::uint32_t> pixels;
            engine.GetDevice()->ReadPixels(pixels);
            for (std::uint32_t& p : pixels)
                p |= 0xFF000000;
            rc = WriteTga32(argv[1], 800, 600, pixels) ? 0 : 1;
        }
        ShutdownParticleLibrary();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "effectshot: %s\n", e.what());
    }
    g_Engine = nullptr;
    return rc;
}
