#include "Main/main_win_main.h"

#include <exception>
#include <iterator>
#include <memory>

#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Gui/gui_scene.h"
#include "Main/main_startup.h"
#include "Platform/plat_fault.h"

namespace
{

// The particle definitions; the library reads them from the disk itself.
const char* const kParticleFile = "Settings\\Particles.xml";

// Until the game's own scenes exist: a plain screen that runs until the window is closed. A click starts
// the next particle effect where the mouse is.
class CPlainScene : public AScene
{
public:
    CPlainScene() : AScene("Plain") {}
    bool Init() override
    {
        _effects = std::make_shared<CPyro2>();
        return true;
    }
    void Destroy() override { _effects.reset(); }
    void ClearScreen() override { g_Engine->Clear(0xFF203048); }
    void OnFrame() override
    {
        static const char* const kEffects[] = {"Ball_Explosion", "Salut", "Sparkle", "Lock_Break", "Dust"};
        if (g_Mouse && g_Mouse->IsPressed(mbLeft))
        {
            _effects->AddEmitter(kEffects[_next], g_Mouse->GetX(), g_Mouse->GetY());
            _next = (_next + 1) % static_cast<int>(std::size(kEffects));
        }
        _effects->Render();
    }

private:
    std::shared_ptr<CPyro2> _effects;
    int _next = 0;
};

// Runs one stage of the program; an exception ends the program with the stage's number.
template <typename Step> bool RunStage(int stage, int& exitCode, Step step)
{
    plat::SetFaultStage(stage); // a fault ends the program with this number too
    try
    {
        if (step())
            return true;
        exitCode = stage;
    }
    catch (const std::exception& e)
    {
        GetLog().Error("Error: stage %d failed: %s", stage, e.what());
        exitCode = stage;
    }
    catch (...)
    {
        GetLog().Error("Error: stage %d failed with an unknown exception", stage);
        exitCode = stage;
    }
    return false;
}

} // namespace

int KelMain(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    InstallSETranslator();
    GetLog().Info("Running application...");

    int exitCode = 0;
    std::unique_ptr<CGlobalObjects> globals;
    std::unique_ptr<CPlainScene> scene;

    bool ok = RunStage(1, exitCode,
                       [&]
                       {
                           globals = std::make_unique<CGlobalObjects>();
                           GetLog().LogSystemInfo();
                           return true;
                       });
    ok = ok && RunStage(2, exitCode,
                        [&]
                        {
                            GetLog().Info("Initialize engine...");
                            if (!g_Engine->Init("Kelmirane", "Kelmirane", true))
                            {
                                GetLog().Error("Error: the engine could not start; see the lines above.");
                                return false;
                            }
                            InitParticleLibrary(g_Engine->GetDevice(), kParticleFile);
                            GetLog().Info("Engine initialized.");
                            return true;
                        });
    ok = ok && RunStage(3, exitCode,
                        [&]
                        {
                            scene = std::make_unique<CPlainScene>();
                            return scene->Init();
                        });
    ok = ok && RunStage(4, exitCode,
                        [&]
                        {
                            scene->Run();
                            return true;
                        });
    RunStage(6, exitCode,
             [&]
             {
                 if (scene)
                     scene->Destroy();
                 scene.reset();
                 return true;
             });
    RunStage(7, exitCode,
             [&]
             {
                 ShutdownParticleLibrary();
                 globals.reset();
                 GetLog().Info("Application finished.");
                 return true;
             });
    return exitCode;
}
