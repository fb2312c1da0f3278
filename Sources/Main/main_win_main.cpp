#include "Main/main_win_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_texture.h"
#include "Gui/gui_notice.h"
#include "Main/main_appgame.h"
#include "Project/Config/Settings.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Main/main_startup.h"
#include "Platform/plat_clock.h"
#include "Platform/plat_fault.h"
#include "Platform/plat_input.h"
#include "Platform/plat_report.h"
#include "Platform/plat_session.h"
#include "Platform/plat_system.h"
#include "Platform/plat_window.h"

namespace
{

// The particle definitions; the library reads them from the disk itself.
const char* const kParticleFile = "Settings\\Particles.xml";

const char* const kLockFile = "Kelmirane.lock";

// The exit of a second copy the lock turned away: it did not run, as a start that failed did not.
constexpr int kAlreadyRunningExit = 1;

// The stage that runs the game's scenes.
constexpr int kGameStage = 4;
// The stage that saves the player's files once the scenes have ended.
constexpr int kSaveStage = 5;

// The player's files in the user folder, each saved through a temporary beside it.
const char* const kSavedFiles[] = {"Config.xml", kProfilesFileName, "Hiscores.xml"};

// The process tests' steps; none in the game.
StageHooks g_stageHooks;

// What stopped the game before its end, as the player is told.
enum class EStopCause
{
    kData,
    kMemory,
    kDisplay,
    kNotShown,
    kFault,
    kDisplayLost,
};

const char* const kStopTitle = "Kelmirane stopped";
const char* const kStopMemory = "There is not enough memory to run the game.";

// The player's message, made where the stage failed (while the texts of the chosen language may still be
// there) and shown once everything is released, so no full-screen window hides it.
struct StopMessage
{
    bool stopped = false;
    std::string title;
    std::string text;
} g_stop;

// A label of the selected language where the text keeper runs, the English text where it does not.
std::string StopLabel(const char* alias, const char* english)
{
    const LabelDesc* label = g_TextKeeper ? g_TextKeeper->FindLabel(alias) : nullptr;
    if (label && !label->text.empty())
        return plat::Cp1252ToUtf8(label->text);
    return english;
}

// What stopped the game, in the player's words: the label and its English text.
struct StopWords
{
    const char* alias;
    const char* english;
};

StopWords WhatStopped(EStopCause cause)
{
    switch (cause)
    {
    case EStopCause::kData:
        break;
    case EStopCause::kMemory:
        return {"sStartFailMemory", kStopMemory};
    case EStopCause::kDisplay:
        return {"sStartFailDisplay", "The game cannot open its window: no display was found."};
    case EStopCause::kNotShown:
        return {"sStartFailShown", "The game cannot open its window: the desktop did not show the window."};
    case EStopCause::kFault:
        return {"sStartFailFault", "A fault in the program stopped the game."};
    case EStopCause::kDisplayLost:
        return {"sStopDisplayLost", "The game lost its display and stopped."};
    }
    return {"sStartFailData", "The game's data is damaged or missing."};
}

// What failed and where the log with the details is.
std::string DescribeStop(EStopCause cause)
{
    const StopWords words = WhatStopped(cause);
    const std::string what = StopLabel(words.alias, words.english);
    CLog& log = GetLog();
    if (log.IsDisabled() || log.IsOnStderr() || log.GetPath().empty())
        return what + "\n" + StopLabel("sStartFailNoLog", "The details were written to standard error.");
    std::string where = StopLabel("sStartFailLog", "The details are in the log: %s");
    const std::size_t at = where.find("%s");
    if (at != std::string::npos)
        where.replace(at, 2, log.GetPath());
    return what + "\n" + where;
}

// Inside a handler: what the exception being handled says of the failure.
EStopCause CurrentStopCause(int stage)
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return EStopCause::kMemory;
    }
    catch (const win32_exception&)
    {
        return EStopCause::kFault;
    }
    catch (...)
    {
    }
    // The window comes first in stage 2: without a device there was nothing to show the game on.
    if (stage == 2 && g_Engine && !g_Engine->GetDevice())
        return EStopCause::kDisplay;
    return EStopCause::kData;
}

// The player's message for a game that stopped: made now, shown once everything is released.
void NoteStop(EStopCause cause)
{
    g_stop.stopped = true;
    // The player is told, with the stage's exit code; a request to end then only keeps the box from waiting.
    plat::SetEndAtOnce(false);
    try
    {
        g_stop.title = StopLabel("sStartFailTitle", kStopTitle);
        g_stop.text = DescribeStop(cause);
    }
    catch (...)
    {
        // Too little memory even for the message: the plain English one once everything is released.
        g_stop.title.clear();
        g_stop.text.clear();
    }
}

// What the last exception the scene loop caught said of the failure.
EStopCause g_loopCrashCause = EStopCause::kData;

// A start that cannot go on for a reason the game knows and tells (no display to show it on): no fault of
// the program, so it is logged as the stop it is rather than as a crash.
class StartStopped : public std::runtime_error
{
public:
    explicit StartStopped(EStopCause cause) : std::runtime_error(WhatStopped(cause).english), _cause(cause) {}
    EStopCause Cause() const { return _cause; }

private:
    EStopCause _cause;
};

// Runs one stage of the program; an exception ends the program with the stage's number.
template <typename Step> bool RunStage(int stage, int& exitCode, Step step)
{
    plat::SetFaultStage(stage); // a fault ends the program with this number too
    try
    {
        // A fault cannot run the game's code any more: its messages are ready before the stage runs, one for
        // a fault of the program and one for a fault that came of the display's loss.
        const auto told = [](EStopCause cause)
        {
            std::string line = StopLabel("sStartFailTitle", kStopTitle) + ": " + DescribeStop(cause);
            std::replace(line.begin(), line.end(), '\n', ' ');
            return line;
        };
        plat::SetFaultReport(told(EStopCause::kFault));
        plat::SetFaultDisplayLostReport(told(EStopCause::kDisplayLost));
        // The fault's rows go where the message says the details are.
        plat::SetFaultRowsToStderr(GetLog().IsOnStderr());
        if (g_stageHooks.atStageStart)
            g_stageHooks.atStageStart(stage);
        step();
        return true;
    }
    catch (const StartStopped& stop)
    {
        exitCode = stage;
        GetLog().ErrorBold("Application stopped on stage %d: %s", stage, stop.what());
        NoteStop(stop.Cause());
    }
    catch (...)
    {
        exitCode = ReportCrash("WinMain", stage);
        NoteStop(CurrentStopCause(stage));
    }
    return false;
}

// The message of a stopped game, once the game has let go of its window and its memory.
void ShowStopMessage()
{
    if (!g_stop.stopped)
        return;
    if (g_stop.text.empty())
        plat::ShowStopMessage(kStopTitle, kStopMemory);
    else
        plat::ShowStopMessage(g_stop.title, g_stop.text);
    g_stop = StopMessage();
}

// Every data file is read by a name relative to the working folder, so the game starts in the folder that
// holds them. The player's files stay where they were found: in the user folder, or in the folder the game
// was started in when the system names none. Returns the data folder, empty when the game stays where it
// was started; `entered` is false when the folder could not be entered.
std::string EnterDataFolder(bool& entered)
{
    entered = true;
    const std::string folder = FindDataFolder(plat::GetProgramDir());
    if (folder.empty())
        return folder;
    UserDataDir& user = GetUserDataDir();
    if (user.path.empty())
    {
        const std::string started = plat::GetWorkingDir();
        if (!started.empty())
            user.path = started + "/";
    }
    entered = plat::SetWorkingDir(folder);
    return folder;
}

} // namespace

// The build names the folder from the install's layout.
const char* const kInstalledDataFolder = KEL_INSTALLED_DATA_FOLDER;

std::string FindDataFolder(const std::string& programDir)
{
    if (programDir.empty())
        return std::string();
    const std::filesystem::path program(programDir);
    for (const std::filesystem::path& folder : {program, program / kInstalledDataFolder})
        if (plat::FileExists((folder / "Data.pak").string()))
            return folder.lexically_normal().string();
    return std::string();
}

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
    else
        g_loopCrashCause = CurrentStopCause(stage);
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

namespace
{

// One copy at a time. The lock comes before the log is opened, so a refused copy adds its lines to the
// running copy's log rather than emptying it. A second copy (kRefused) stops at once; without a lock
// (kUnavailable) the game runs, unguarded. The data folder entered before is logged here, once the log is
// open.
plat::InstanceLock::Result StartSingleInstance(plat::InstanceLock& instance, const std::string& dataFolder,
                                               bool enteredData)
{
    const std::string lockPath = GetUserDataDir().path + kLockFile;
    const plat::InstanceLock::Result locked = instance.Acquire(lockPath);
    if (locked == plat::InstanceLock::kRefused)
        SetLogAppendMode(true);

    InstallSETranslator();
    plat::SetFaultPlace("WinMain", false);
    GetLog().InfoBold("Running application...");
    if (locked == plat::InstanceLock::kRefused)
    {
        GetLog().Error("Error: application has already run!");
        std::fprintf(stderr, "Kelmirane is already running; a second copy does not start.\n");
        return locked;
    }
    if (!enteredData)
        GetLog().Error("Error: cannot enter the data folder \"%s\"; the game reads from \"%s\".",
                       dataFolder.c_str(), plat::GetWorkingDir().c_str());
    else if (!dataFolder.empty())
        GetLog().Info("Data folder: %s", dataFolder.c_str());
    if (!instance.GetMovedAside().empty())
        GetLog().Warning("Warning: the lock file \"%s\" is not a regular file; it was moved aside to \"%s\".",
                         lockPath.c_str(), instance.GetMovedAside().c_str());
    if (locked == plat::InstanceLock::kUnavailable)
    {
        // Another copy may be running and saving: what looks like the leftovers of its saves stays.
        const std::string told =
            "Warning: cannot lock \"" + lockPath + "\" (" + std::strerror(instance.GetError()) +
            "); a second copy of the game would not be stopped, and temporary files that "
            "saves cut short left are kept.";
        GetLog().Warning("%s", told.c_str());
        if (!GetLog().IsOnStderr())
            std::fprintf(stderr, "%s\n", told.c_str());
    }
    return locked;
}

// A save cut short (a kill, a power loss) leaves its temporary beside the player's file, and the next save
// may not reuse the name (a unique one is made when a folder holds it). Only once this copy holds the lock is
// no other copy saving, so whatever temporaries of the player's files are there now are stale.
void ClearSaveLeftovers()
{
    const std::string& folder = GetUserDataDir().path;
    if (folder.empty())
        return;
    const int removed = plat::ClearStaleTemporaries(
        folder, std::vector<std::string>(std::begin(kSavedFiles), std::end(kSavedFiles)));
    if (removed > 0)
        GetLog().Info("Removed %d temporary files that saves cut short left in %s.", removed, folder.c_str());
}

// What one run of the game holds from its first stage to its last, and how it stands.
struct GameRun
{
    int exitCode = 0;
    bool ok = true;
    // A player's file the shut-down could not save.
    bool unsaved = false;
    std::unique_ptr<CGlobalObjects> globals;
    std::unique_ptr<CAppGame> app;
};

// The command-line text: the words after the program's name.
std::string JoinCommandLine(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc && argv[i]; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
    return commandLine;
}

// Stages 1 and 2: the long-lived objects, then the engine with its window and the particle library.
void StartUp(GameRun& run, const std::string& commandLine, std::uint64_t started)
{
    run.ok = RunStage(1, run.exitCode,
                      [&]
                      {
                          // The long-lived objects, the game variables among them.
                          run.globals = std::make_unique<CGlobalObjects>();
                          g_KeysEnabled = CSettings::Get().keys;
                          ApplyCommandLine(commandLine);
                          GetLog().LogSystemInfo();
                      });
    run.ok = run.ok && RunStage(2, run.exitCode,
                                [&]
                                {
                                    GetLog().Info("%s", "");
                                    GetLog().InfoBold("Initialize engine...");
                                    if (!g_Engine->Init("Kelmirane", "Kelmirane", CSettings::Get().windowed))
                                        throw StartStopped(plat::WindowWasNotShown() ? EStopCause::kNotShown
                                                                                     : EStopCause::kDisplay);
                                    g_Engine->SetCallback(ecModeChanged, &OnDisplayModeChanged);
                                    InitParticleLibrary(g_Engine->GetDevice(), kParticleFile);
                                    GetLog().InfoBold("Engine initialized.");
                                    run.globals->Engine().SetStartCounter(started);
                                });
    if (run.ok)
        run.app = std::make_unique<CAppGame>();
}

// Stages 3 and 4: the scenes are made and played until the player leaves.
void Play(GameRun& run)
{
    if (g_stageHooks.insteadOfGame)
    {
        run.ok = run.ok && RunStage(3, run.exitCode, [] {});
        run.ok = run.ok && RunStage(kGameStage, run.exitCode, [] { g_stageHooks.insteadOfGame(); });
    }
    else
    {
        run.ok = run.ok && RunStage(3, run.exitCode, [&] { run.app->Init(); });
        run.ok = run.ok && RunStage(kGameStage, run.exitCode, [&] { run.app->Run(); });
    }
    // A scene loop that failed or crashed stopped the game as a failed stage does, though the shut-down still
    // runs: the player is told once everything is released, and the exit is the game stage's.
    const EAppExitCode loopExit = run.app ? run.app->GetExitCode() : aecStrange;
    if (run.ok && (loopExit == aecFailed || loopExit == aecCrashed))
    {
        run.exitCode = kGameStage;
        NoteStop(loopExit == aecCrashed ? g_loopCrashCause : EStopCause::kData);
    }
    if (g_stageHooks.afterGame)
        g_stageHooks.afterGame();
}

// The player's files the shut-down could not save: each in the log, and on standard error, since no notice
// can show on the screen any more, the folder and the cause as the notice would name them, once for each.
void TellUnsavedFiles()
{
    std::vector<SaveNotice> told;
    for (const std::string* path :
         {g_Profiles ? &g_Profiles->GetPath() : nullptr, g_Hiscores ? &g_Hiscores->GetPath() : nullptr})
    {
        SaveNotice failure;
        if (!path || !LastSaveFailed(*path, failure))
            continue;
        GetLog().ErrorBold("Exit game: %s was not saved.", path->c_str());
        const auto same = [&failure](const SaveNotice& other)
        { return other.folder == failure.folder && other.cause == failure.cause; };
        if (std::find_if(told.begin(), told.end(), same) == told.end())
            told.push_back(failure);
    }
    if (told.empty())
    {
        GetLog().ErrorBold("Exit game: the player's files were not saved.");
        told.push_back(SaveNotice{GetUserDataDir().path, sfOther});
    }
    const std::string title = StopLabel("sSaveFailTitle", "Progress not saved");
    for (const SaveNotice& failure : told)
        std::fprintf(
            stderr, "%s: %s %s\n", title.c_str(),
            StopLabel(SaveFailureLabel(failure.cause), "The game cannot save into this folder:").c_str(),
            failure.folder.c_str());
}

// Stages 5 to 7: the player's files are saved, the scenes released, the lock given back.
void ShutDown(GameRun& run, plat::InstanceLock& instance)
{
    run.ok = run.ok && RunStage(kSaveStage, run.exitCode,
                                [&]
                                {
                                    run.unsaved = !run.app->Shutdown();
                                    if (run.unsaved)
                                        TellUnsavedFiles();
                                });
    run.ok = run.ok && RunStage(6, run.exitCode,
                                [&]
                                {
                                    run.app->ReleaseScenes();
                                    run.app.reset();
                                });
    // A failed stage still releases the application before the global objects go.
    run.app.reset();
    run.ok = run.ok && RunStage(7, run.exitCode,
                                [&]
                                {
                                    ShutdownParticleLibrary();
                                    instance.Release();
                                    GetLog().Info("%s", "");
                                    GetLog().InfoBold("Application finished.");
                                });
    run.globals.reset();
}

// The display went away under the game (its X server ended at a log-out), inside whatever call of the window
// found it. Nothing can be shown any more, but the player's files need no display: while the scenes run the
// player's game is saved as a log-out saves it. The player reads on standard error that the display was lost;
// the exit code is the running stage's, as for a stage that stopped. A log-out asks the game to end before it
// ends the display: where that request came first and the player's files are saved, the run ends as the
// request would have ended it, with 0 and nothing told.
int EndOnDisplayLoss(GameRun& run)
{
    const int stage = std::max(plat::GetFaultStage(), 1);
    try
    {
        const bool asked = plat::EndWasRequested();
        GetLog().Message(asked ? llInfo : llError, "%sthe display was lost in stage %d; the game ends.",
                         asked ? "After the request to end, " : "Error: ", stage);
        // The shut-down's save is behind the game from the stage after it on.
        bool saved = stage > kSaveStage && !run.unsaved;
        if (stage == kGameStage && run.ok && run.app)
        {
            saved = run.app->KeepGameAfterDisplayLoss();
            if (!saved)
                TellUnsavedFiles();
        }
        if (asked && saved && run.ok && !g_stop.stopped)
            return 0;
        const std::string told =
            StopLabel("sStartFailTitle", kStopTitle) + ": " + DescribeStop(EStopCause::kDisplayLost);
        std::fprintf(stderr, "%s\n", told.c_str());
    }
    catch (...)
    {
        ReportCrash("WinMain", stage);
    }
    return stage;
}

} // namespace

int KelMain(int argc, char** argv, const StageHooks& hooks)
{
    const std::uint64_t started = plat::GetPerfCounter();
    // Standard error, where the log goes when its file cannot be written, may be a pipe nobody reads any
    // more: its lines are then lost, and the game goes on.
    plat::IgnoreClosedPipes();
    // A log-out while the game starts ends it at once while the player's files are unread, and from then on
    // cleanly at its first frame.
    plat::HoldEndRequestsUntilTheWindow();
    // A hang-up (the terminal the game was started from closed) is a log-out too.
    plat::EndOnHangUp();
    plat::SetEndAtOnce(true);
    g_stageHooks = hooks;
    // A run tells the player of its own failed saves only.
    ResetSaveWatch();
    const std::string commandLine = JoinCommandLine(argc, argv);

    bool enteredData = true;
    const std::string dataFolder = EnterDataFolder(enteredData);

    plat::InstanceLock instance;
    const plat::InstanceLock::Result locked = StartSingleInstance(instance, dataFolder, enteredData);
    if (locked == plat::InstanceLock::kRefused)
    {
        plat::StopHoldingEndRequests();
        return kAlreadyRunningExit;
    }
    if (locked == plat::InstanceLock::kAcquired)
        ClearSaveLeftovers();

    GameRun run;
    plat::SetDisplayLostHandler([&run] { return EndOnDisplayLoss(run); });
    StartUp(run, commandLine, started);
    Play(run);
    ShutDown(run, instance);
    plat::SetDisplayLostHandler(nullptr);
    const bool stopped = g_stop.stopped;
    ShowStopMessage();
    plat::StopHoldingEndRequests();
    if (stopped)
        return run.exitCode;
    // A game whose files could not be saved at the end is no success either.
    return run.unsaved ? kSaveStage : 0;
}
