#include "Main/main_test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_log.h"
#include "Engine/engine_texture.h"
#include "Project/Config/Settings.h"
#include "Main/main_win_main.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Platform/plat_report.h"
#include "Platform/plat_system.h"
#include "Platform/plat_window.h"

namespace
{

const char* const kSaverName = "Saver";

// One saver's life: the files as the loaders see them, then rounds of saves until the kill.
[[noreturn]] void RunSaver()
{
    try
    {
        VERIFY_THROW(g_Profiles != nullptr && g_Hiscores != nullptr);
        g_Profiles->Load();
        g_Hiscores->Load();
        CSettings& settings = CSettings::Get();
        settings.Load();
        if (!g_Profiles->HasProfile(kSaverName))
            g_Profiles->AddProfile(kSaverName);
        g_Profiles->SetActive(kSaverName);
        ProfileData& data = g_Profiles->GetProfile(kSaverName).GetData();
        std::printf("saving %d\n", static_cast<int>(getpid()));
        std::fflush(stdout);
        // A kill may have cut the last round short after the profiles: that round is finished first.
        for (int round = std::max(data.w_param_3, 1);; ++round)
        {
            data.w_param_3 = round;
            if (!g_Profiles->Save())
                _exit(3);
            HiscoreResult best;
            if (!g_Hiscores->GetBestChampion(hkScore, best) || best.value < round)
                g_Hiscores->AddChampion(hkScore, HiscoreResult{kSaverName, round});
            if (!g_Hiscores->Save())
                _exit(4);
            settings.gamma = round;
            if (!settings.SaveOptions())
                _exit(5);
        }
    }
    catch (...)
    {
        ReportCrash("RunSaver", 0);
    }
    _exit(2);
}

// What the test has sent on standard input and not yet used, a request a line.
std::string g_pendingInput;

// True when a line `request` has come on standard input; it is used up. Never waits: only what is already
// there is read. Lines no hook asks for are dropped.
bool TakeInputRequest(const char* request)
{
    pollfd input{0, POLLIN, 0};
    char chunk[256];
    while (poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0)
    {
        const ssize_t n = read(0, chunk, sizeof(chunk));
        if (n <= 0)
            break;
        g_pendingInput.append(chunk, static_cast<std::size_t>(n));
    }
    for (std::size_t end; (end = g_pendingInput.find('\n')) != std::string::npos;)
    {
        const bool asked = g_pendingInput.compare(0, end, request) == 0;
        g_pendingInput.erase(0, end + 1);
        if (asked)
            return true;
    }
    return false;
}

// The scenes' message queue with a fault on request: a line "fault" on standard input makes the scene that
// takes its next message throw, as the reader of a damaged data file does.
class FaultOnRequestPump : public plat::MessagePump
{
public:
    bool Peek(plat::Message& msg) override
    {
        ThrowIfAsked();
        return plat::GetSdlMessagePump().Peek(msg);
    }
    plat::Message Wait() override
    {
        ThrowIfAsked();
        return plat::GetSdlMessagePump().Wait();
    }
    void WaitForMessage(std::uint32_t timeoutMs) override
    {
        ThrowIfAsked();
        plat::GetSdlMessagePump().WaitForMessage(timeoutMs);
    }
    void Post(const plat::Message& msg) override { plat::GetSdlMessagePump().Post(msg); }

private:
    static void ThrowIfAsked()
    {
        if (TakeInputRequest("fault"))
            throw std::runtime_error("XML parse error!");
    }
};

// The engine's own screenshot key.
bool (*g_screenshotKey)() = nullptr;

// The screenshot key as the engine asks for it each drawn frame: the player's key, or a line "print" that
// has come on standard input.
bool ScreenshotKeyOrInput()
{
    return (g_screenshotKey && g_screenshotKey()) || TakeInputRequest("print");
}

// The desktop that never shows the window: the whole bound passes, unless a request ends the game.
bool WaitForAWindowNeverShown(std::uint32_t boundMs)
{
    std::printf("unshown\n");
    std::fflush(stdout);
    timespec left{static_cast<time_t>(boundMs / 1000), static_cast<long>(boundMs % 1000) * 1000 * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        continue;
    return false;
}

// The damaged data file's exception, thrown where no handler takes it: the function lets none pass, so the
// runtime ends the program. The throw goes through a pointer, so the compiler sees no certain end.
void ThrowDataError()
{
    throw std::runtime_error("XML parse error!");
}
void (*volatile g_throwDataError)() = &ThrowDataError;

void ThrowPastEveryHandler() noexcept
{
    g_throwDataError();
}

// The game stands still at the start of the stage until a line comes on standard input.
void HoldUntilInput(int stage)
{
    std::printf("held %d\n", stage);
    std::fflush(stdout);
    char c = 0;
    while (read(0, &c, 1) == 1 && c != '\n')
        continue;
}

// A stage's number from a hook's text; 0 (no stage) for anything but 1 to 7.
int StageNumber(const std::string& text)
{
    const int stage = std::atoi(text.c_str());
    return stage >= 1 && stage <= 7 ? stage : 0;
}

} // namespace

TestHooks ParseTestHooks(const std::string& text)
{
    TestHooks hooks;
    const std::string faultStage = "fault-stage=";
    const std::string abortStage = "abort-stage=";
    const std::string uncaughtStage = "uncaught-stage=";
    const std::string memoryStage = "memory-stage=";
    const std::string textureList = "texture-list=";
    const std::string endStage = "end-stage=";
    const std::string hangUpStage = "hangup-stage=";
    const std::string holdStage = "hold-stage=";
    const std::string unshownWindow = "unshown-window=";
    const std::string showBound = "show-bound=";
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string hook = text.substr(start, end - start);
        if (hook == "save-loop")
            hooks.saveLoop = true;
        else if (hook == "scene-fault")
            hooks.sceneFault = true;
        else if (hook == "stop-box")
            hooks.stopBox = true;
        else if (hook == "print-on-input")
            hooks.printOnInput = true;
        else if (hook == "locks-refused")
            hooks.locksRefused = true;
        else if (hook.rfind(textureList, 0) == 0)
            hooks.textureList = hook.substr(textureList.size());
        else if (hook.rfind(faultStage, 0) == 0)
            hooks.faultStage = StageNumber(hook.substr(faultStage.size()));
        else if (hook.rfind(abortStage, 0) == 0)
            hooks.abortStage = StageNumber(hook.substr(abortStage.size()));
        else if (hook.rfind(uncaughtStage, 0) == 0)
            hooks.uncaughtStage = StageNumber(hook.substr(uncaughtStage.size()));
        else if (hook.rfind(endStage, 0) == 0)
            hooks.endStage = StageNumber(hook.substr(endStage.size()));
        else if (hook.rfind(hangUpStage, 0) == 0)
            hooks.hangUpStage = StageNumber(hook.substr(hangUpStage.size()));
        else if (hook.rfind(holdStage, 0) == 0)
            hooks.holdStage = StageNumber(hook.substr(holdStage.size()));
        else if (hook.rfind(unshownWindow, 0) == 0)
            hooks.unshownWindowMs = std::max(0, std::atoi(hook.c_str() + unshownWindow.size()));
        else if (hook.rfind(showBound, 0) == 0)
            hooks.showBoundMs = std::max(0, std::atoi(hook.c_str() + showBound.size()));
        else if (hook.rfind(memoryStage, 0) == 0)
            hooks.memoryStage = StageNumber(hook.substr(memoryStage.size()));
        start = end + 1;
    }
    return hooks;
}

TestHooks ReadTestHooks()
{
    const char* text = std::getenv("KELMIRANE_TEST_HOOK");
    return text ? ParseTestHooks(text) : TestHooks{};
}

void RaiseTestFault()
{
    std::raise(SIGSEGV);
}

StageHooks MakeStageHooks(const TestHooks& hooks)
{
    StageHooks steps;
    if (hooks.faultStage != 0 || hooks.abortStage != 0 || hooks.uncaughtStage != 0 || hooks.endStage != 0 ||
        hooks.hangUpStage != 0 || hooks.holdStage != 0 || hooks.memoryStage != 0 || hooks.sceneFault)
        steps.atStageStart = [fault = hooks.faultStage, abort = hooks.abortStage,
                              uncaught = hooks.uncaughtStage, end = hooks.endStage,
                              hangUp = hooks.hangUpStage, hold = hooks.holdStage, memory = hooks.memoryStage,
                              sceneFault = hooks.sceneFault](int current)
        {
            if (current == hold)
                HoldUntilInput(current);
            if (current == end)
                std::raise(SIGTERM);
            if (current == hangUp)
                std::raise(SIGHUP);
            if (current == fault)
                RaiseTestFault();
            if (current == abort)
                std::abort();
            if (current == uncaught)
                ThrowPastEveryHandler();
            if (current == memory)
                throw std::bad_alloc();
            // The scenes take their queue when they start to run, in stage 4.
            static FaultOnRequestPump faultPump;
            if (sceneFault && current == 4)
                plat::SetMessagePump(&faultPump);
        };
    if (hooks.stopBox)
        plat::SetStopBoxStandIn([](const std::string&, const std::string&) { RunStopBoxStandIn(); });
    if (hooks.locksRefused)
        plat::g_LockFile = [](int, int)
        {
            errno = ENOLCK;
            return -1;
        };
    if (hooks.unshownWindowMs >= 0)
        plat::SetWindowShowWait(static_cast<std::uint32_t>(hooks.unshownWindowMs), &WaitForAWindowNeverShown);
    else if (hooks.showBoundMs >= 0)
        plat::SetWindowShowWait(static_cast<std::uint32_t>(hooks.showBoundMs), nullptr);
    if (hooks.printOnInput)
    {
        TickInput input = GetTickInput();
        g_screenshotKey = input.screenshotPressed;
        input.screenshotPressed = &ScreenshotKeyOrInput;
        SetTickInput(input);
    }
    // The kill test drives the savers; the game itself does not start.
    if (hooks.saveLoop)
        steps.insteadOfGame = &RunSaveService;
    if (!hooks.textureList.empty())
        steps.afterGame = [file = hooks.textureList]
        {
            if (!g_TextureCacher)
                return;
            std::string names;
            for (const std::string& name : g_TextureCacher->GetFileNames())
                names += name + "\n";
            plat::WriteFileAtomic(file, names.data(), names.size());
        };
    return steps;
}

void RunSaveService()
{
    VERIFY_THROW(g_Profiles != nullptr && g_Hiscores != nullptr);
    GetLog().InfoBold("Save service: the player's files are saved by forked savers.");
    // The player's files are read here, in place of the game's own start.
    plat::SetEndAtOnce(false);
    g_Profiles->Load();
    g_Hiscores->Load();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string command;
    while (std::getline(std::cin, command))
    {
        if (command != "save")
            continue;
        std::fflush(nullptr);
        const pid_t saver = fork();
        if (saver < 0)
            ERROR_THROW("Save service: cannot fork a saver!");
        if (saver == 0)
            RunSaver();
        int status = 0;
        while (waitpid(saver, &status, 0) < 0 && errno == EINTR)
            continue;
        std::printf("ended %d\n", status);
        std::fflush(stdout);
    }
}

void RunStopBoxStandIn()
{
    const pid_t drawer = fork();
    if (drawer == 0)
    {
        for (;;)
            pause();
    }
    std::printf("box %d %d\n", static_cast<int>(getpid()), static_cast<int>(drawer));
    std::fflush(stdout);
    int status = 0;
    while (drawer > 0 && waitpid(drawer, &status, 0) < 0 && errno == EINTR)
        continue;
}
