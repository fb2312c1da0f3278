#include "Main/main_win_main.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Main/main_appgame.h"
#include "Project/Config/Settings.h"
#include "Main/main_startup.h"
#include "Main/main_test_hooks.h"
#include "Platform/plat_clock.h"
#include "Platform/plat_fault.h"
#include "Platform/plat_system.h"

namespace
{

// The particle definitions; the library reads them from the disk itself.
const char* const kParticleFile = "Settings\\Particles.xml";

const char* const kLockFile = "Kelmirane.lock";

// The process tests' requests; none in a normal run.
TestHooks g_testHooks;

// Runs one stage of the program; an exception ends the program with the stage's number.
template <typename Step> bool RunStage(int stage, int& exitCode, Step step)
{
    plat::SetFaultStage(stage); // a fault ends the program with this number too
    try
    {
        if (g_testHooks.faultStage == stage)
            RaiseTestFault();
        step();
        return true;
    }
    catch (...)
    {
        exitCode = ReportCrash("WinMain", stage);
    }
    return false;
}

} // namespace

int ReportCrash(const char* where, int stage)
{
    try
    {
        throw;
    }
    catch (const access_violation& e)
    {
        GetLog().Error("Crush with exception raised: %s at %lX: Bad %s on %lX (%s)", e.what(),
                       static_cast<unsigned long>(e.where()), e.isWrite() ? "write" : "read",
                       static_cast<unsigned long>(e.badAddress()), where);
    }
    catch (const win32_exception& e)
    {
        GetLog().Error("Crush with exception raised: %s (code %X) at %lX (%s)", e.what(), e.code(),
                       static_cast<unsigned long>(e.where()), where);
    }
    catch (const std::exception& e)
    {
        GetLog().Error("Crush with exception raised: %s (%s)", e.what(), where);
    }
    catch (...)
    {
        GetLog().Error("Crush with unknown exception raised (%s)", where);
    }
    if (stage > 0)
        GetLog().ErrorBold("Application crushed on stage %d.", stage);
    return stage;
}

void ApplyCommandLine(const std::string& commandLine)
{
    if (!g_KeysEnabled || commandLine.empty())
        return;
    g_GameVariables->SetBool("test_mode", true);
    int values[2] = {g_GameVariables->GetInt("init_episode"), g_GameVariables->GetInt("init_level")};
    // Up to two numbers: the episode and the regular level, both from 0. Reading stops at the first word
    // that is not a number; a value not read keeps its own.
    std::istringstream words(commandLine);
    std::string word;
    for (int& value : values)
    {
        if (!(words >> word))
            break;
        char* end = nullptr;
        const long number = std::strtol(word.c_str(), &end, 10);
        if (end == word.c_str())
            break;
        value = static_cast<int>(number);
        if (*end != '\0')
            break;
    }
    g_GameVariables->SetInt("init_episode", values[0]);
    g_GameVariables->SetInt("init_level", values[1]);
    g_GameVariables->SetInt("init_bonus_level", 0);
}

int KelMain(int argc, char** argv)
{
    const std::uint64_t started = plat::GetPerfCounter();
    g_testHooks = ReadTestHooks();
    // The command-line text: the words after the program's name.
    std::string commandLine;
    for (int i = 1; i < argc && argv[i]; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);

    // One copy at a time. The lock comes before the log is opened, so a refused copy adds its lines to the
    // running copy's log rather than emptying it.
    plat::InstanceLock instance;
    const plat::InstanceLock::Result locked = instance.Acquire(GetUserDataDir().path + kLockFile);
    if (locked == plat::InstanceLock::kRefused)
        SetLogAppendMode(true);

    InstallSETranslator();
    plat::SetFaultPlace("WinMain", false);
    GetLog().InfoBold("Running application...");
    if (locked == plat::InstanceLock::kRefused)
    {
        GetLog().Error("Error: application has already run!");
        return 0;
    }
    if (locked == plat::InstanceLock::kUnavailable)
        GetLog().Warning("Warning: cannot open the lock file \"%s\"; a second copy of the game would not be "
                         "stopped.",
                         (GetUserDataDir().path + kLockFile).c_str());

    int exitCode = 0;
    std::unique_ptr<CGlobalObjects> globals;
    std::unique_ptr<CAppGame> app;

    bool ok = RunStage(1, exitCode,
                       [&]
                       {
                           // The long-lived objects, the game variables among them.
                           globals = std::make_unique<CGlobalObjects>();
                           g_KeysEnabled = CSettings::Get().keys;
                           ApplyCommandLine(commandLine);
                           GetLog().LogSystemInfo();
                       });
    ok = ok && RunStage(2, exitCode,
                        [&]
                        {
                            GetLog().Info("%s", "");
                            GetLog().InfoBold("Initialize engine...");
                            g_Engine->Init("Kelmirane", "Kelmirane", CSettings::Get().windowed);
                            g_Engine->SetCallback(ecModeChanged, &OnDisplayModeChanged);
                            InitParticleLibrary(g_Engine->GetDevice(), kParticleFile);
                            GetLog().InfoBold("Engine initialized.");
                            globals->Engine().SetStartCounter(started);
                        });
    if (ok)
        app = std::make_unique<CAppGame>();
    if (g_testHooks.saveLoop)
    {
        // The kill test drives the savers; the game itself does not start.
        ok = ok && RunStage(3, exitCode, [] {});
        ok = ok && RunStage(4, exitCode, [] { RunSaveService(); });
    }
    else
    {
        ok = ok && RunStage(3, exitCode, [&] { app->Init(); });
        ok = ok && RunStage(4, exitCode, [&] { app->Run(); });
    }
    ok = ok && RunStage(5, exitCode, [&] { app->Shutdown(); });
    ok = ok && RunStage(6, exitCode,
                        [&]
                        {
                            app->ReleaseScenes();
                            app.reset();
                        });
    // A failed stage still releases the application before the global objects go.
    app.reset();
    ok = ok && RunStage(7, exitCode,
                        [&]
                        {
                            ShutdownParticleLibrary();
                            instance.Release();
                            GetLog().Info("%s", "");
                            GetLog().InfoBold("Application finished.");
                        });
    globals.reset();
    return ok ? 0 : exitCode;
}
