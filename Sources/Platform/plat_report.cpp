#include "Platform/plat_report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/plat_system.h"
#include "Platform/plat_window.h"
#include "Platform/plat_window_x11.h"

namespace plat
{

namespace
{

FailureHandler& Handler()
{
    static FailureHandler handler;
    return handler;
}

// About as many characters as fit a line of the desktop's box on the smallest screen the game runs on
// (1024 pixels wide).
constexpr std::size_t kStopBoxColumns = 72;

// Where `letters` UTF-8 letters after `from` end, or `end` when the text ends first.
std::size_t AfterLetters(const std::string& text, std::size_t from, std::size_t end, std::size_t letters)
{
    std::size_t at = from;
    for (; at < end && letters > 0; --letters)
        do
            ++at;
        while (at < end && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
}

StopBox& BoxStandIn()
{
    static StopBox standIn;
    return standIn;
}

// A request to end the game that reached another thread while the box was up.
volatile std::sig_atomic_t g_boxEndRequested = 0;

void NoteBoxEndRequest(int)
{
    g_boxEndRequested = 1;
}

// In the box's process: a request to end it ends its whole process group, the box's process and whatever it
// started to draw the box (SDL draws it in a process of its own), and nothing else.
void EndBoxGroup(int)
{
    // Never the game's group, should the box have stayed in it.
    kill(getpgrp() == getpid() ? 0 : getpid(), SIGKILL);
}

// The box's process tells the game by this exit that the desktop did not show the box within the bound.
constexpr int kBoxNotShown = 3;

// The desktop's box, drawn in this process; a box that cannot be drawn is told on `told`.
void DrawStopBox(int told, const std::string& title, const std::string& text)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
        dprintf(told, "SDL_ShowSimpleMessageBox failed: %s\n", SDL_GetError());
}

// The box's process, in a process group of its own that the game ends as a whole. A game that ends before
// its box (a kill) sends it SIGTERM. On X11 the box is drawn in a process of its own, and this one watches
// it: a box the desktop does not show within the bound that the game's window has is given up, and the game
// hears of it by the exit code. A hang-up the game ignores (nohup) is ignored here too.
[[noreturn]] void RunStopBox(pid_t game, const sigset_t& mask, bool hangUpIgnored, const std::string& title,
                             const std::string& text)
{
    setpgid(0, 0);
    struct sigaction end
    {
    };
    end.sa_handler = &EndBoxGroup;
    sigemptyset(&end.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        if (signal != SIGHUP || !hangUpIgnored)
            sigaction(signal, &end, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != game)
        EndBoxGroup(0); // the game ended before the box could hear of it
    // The box's own lines go to the game's standard error; what the libraries under it write there (Xlib's
    // words on a display lost under the box) does not.
    const int told = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0)
    {
        dup2(quiet, STDERR_FILENO);
        close(quiet);
    }
    sigset_t open = mask;
    sigdelset(&open, SIGTERM);
    sigdelset(&open, SIGINT);
    sigdelset(&open, SIGHUP);
    sigprocmask(SIG_SETMASK, &open, nullptr);
    if (BoxStandIn())
    {
        BoxStandIn()(title, text);
        _exit(0);
    }
    X11ShowWatch watch(title);
    // What the drawing says of a box it could not draw comes here first.
    int words[2] = {-1, -1};
    const pid_t drawer = watch.Watching() && pipe2(words, O_CLOEXEC) == 0 ? fork() : -1;
    if (drawer <= 0)
    {
        if (drawer == 0)
        {
            watch.LeaveToWatcher();
            // Drawn where the watch sees it: on X11, not on a Wayland display beside it.
            unsetenv("WAYLAND_DISPLAY");
        }
        DrawStopBox(drawer == 0 ? words[1] : told, title, text);
        _exit(0);
    }
    close(words[1]);
    bool drawn = false;
    const bool shown = watch.ShownWithin(WindowShowBoundMs(),
                                         [&] { return drawn = waitpid(drawer, nullptr, WNOHANG) != 0; });
    // A box not shown is left to the game, which ends it with the box's group.
    if (!shown && !drawn)
        _exit(kBoxNotShown);
    // The player's OK.
    while (!drawn && waitpid(drawer, nullptr, 0) < 0 && errno == EINTR)
        continue;
    // A box that failed after it was shown went with its display: nothing the player needs to read.
    char said[512];
    const ssize_t length = shown ? 0 : read(words[0], said, sizeof(said));
    if (length > 0)
        dprintf(told, "%.*s", static_cast<int>(length), said);
    _exit(0);
}

// Shows the box in a process of its own and waits for the player's OK, for the box's process to give up a box
// the desktop does not show, or for a request to end the game: then the box goes at once, its whole process
// group killed and its process reaped.
void ShowStopBox(const std::string& title, const std::string& text)
{
    // A hang-up the game was started to ignore (nohup) is no request to end.
    struct sigaction hangUp
    {
    };
    const bool hangUpIgnored = sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN;
    const int requests[] = {SIGTERM, SIGINT, SIGHUP};
    const int heard = hangUpIgnored ? 2 : 3;
    sigset_t ends;
    sigemptyset(&ends);
    for (int i = 0; i < heard; ++i)
        sigaddset(&ends, requests[i]);
    // The box's end wakes the wait too.
    sigset_t wakes = ends;
    sigaddset(&wakes, SIGCHLD);
    // A request that reaches another thread is noted; one to this thread waits, blocked, to be taken below.
    g_boxEndRequested = 0;
    struct sigaction note
    {
    };
    note.sa_handler = &NoteBoxEndRequest;
    sigemptyset(&note.sa_mask);
    struct sigaction before[3]{};
    for (int i = 0; i < heard; ++i)
        sigaction(requests[i], &note, &before[i]);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &wakes, &mask);

    std::fflush(nullptr);
    const pid_t game = getpid();
    // A request to end that came before the box (taken by the handlers just replaced) is not kept waiting.
    const bool endAsked = EndWasRequested();
    const pid_t box = endAsked ? -1 : fork();
    if (box == 0)
        RunStopBox(game, mask, hangUpIgnored, title, text);
    if (box < 0 && !endAsked)
        std::fprintf(stderr, "The message box cannot be shown: %s\n", std::strerror(errno));
    else if (box > 0)
    {
        setpgid(box, box);
        bool closed = false;
        while (!closed && !g_boxEndRequested)
        {
            // The box's end is seen but left unreaped, so that its number still names its group below.
            siginfo_t ended{};
            const int seen = waitid(P_PID, static_cast<id_t>(box), &ended, WEXITED | WNOHANG | WNOWAIT);
            closed = (seen == 0 && ended.si_pid == box) || (seen < 0 && errno != EINTR);
            // A short wait, so that a request noted by another thread is not left waiting.
            const timespec wait{0, 250 * 1000 * 1000};
            siginfo_t info;
            const int woken = closed ? 0 : sigtimedwait(&wakes, &info, &wait);
            if (woken == SIGTERM || woken == SIGINT || woken == SIGHUP)
                g_boxEndRequested = 1;
        }
        // Whatever still draws the box goes with it.
        kill(-box, SIGKILL);
        kill(box, SIGKILL);
        int status = 0;
        while (waitpid(box, &status, 0) < 0 && errno == EINTR)
            continue;
        if (closed && WIFEXITED(status) && WEXITSTATUS(status) == kBoxNotShown)
            std::fprintf(stderr, "The message box was not shown: the desktop did not show it within %u ms.\n",
                         static_cast<unsigned>(WindowShowBoundMs()));
    }
    // Further requests are answered already: the game is ending.
    const timespec now{0, 0};
    siginfo_t info;
    while (sigtimedwait(&ends, &info, &now) > 0)
        continue;
    for (int i = 0; i < heard; ++i)
        sigaction(requests[i], &before[i], nullptr);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

} // namespace

FailureHandler SetFailureHandler(FailureHandler handler)
{
    FailureHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void ReportFailure(const char* call, const char* reason)
{
    const FailureHandler& handler = Handler();
    if (handler)
        handler(std::string(call) + " failed: " + (reason && *reason ? reason : "no reason given"));
}

bool FailureLatch::Passed(const char* call)
{
    if (_failing.empty())
        return true; // the usual case, on every draw: nothing to compare
    auto it = std::find(_failing.begin(), _failing.end(), call);
    if (it != _failing.end())
        _failing.erase(it);
    return true;
}

bool FailureLatch::Failed(const char* call, const char* reason)
{
    if (std::find(_failing.begin(), _failing.end(), call) != _failing.end())
        return false;
    _failing.emplace_back(call);
    ReportFailure(call, reason);
    return false;
}

bool DrawsNowhere(const std::string& videoDriver)
{
    return videoDriver == "dummy" || videoDriver == "offscreen";
}

bool HasDisplayForMessages()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && DrawsNowhere(driver))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::string FitStopBoxText(const std::string& text, std::size_t columns)
{
    const std::string shown = HomeAsTilde(text);
    std::string fitted;
    std::size_t start = 0;
    while (start < shown.size())
    {
        std::size_t end = shown.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = shown.size();
        // Columns are letters, not bytes: a break never falls inside a letter of a name (an umlaut).
        for (std::size_t limit; columns > 0 && (limit = AfterLetters(shown, start, end, columns)) < end;)
        {
            // The last space or slash that keeps the piece within the line, else a break inside the word.
            std::size_t cut = shown.find_last_of(" /", limit - 1);
            cut = cut == std::string::npos || cut < start ? limit : cut + 1;
            std::size_t piece = cut - start;
            while (piece > 0 && shown[start + piece - 1] == ' ')
                --piece;
            fitted += shown.substr(start, piece) + "\n";
            start = cut;
        }
        fitted += shown.substr(start, end - start);
        if (!lastLine)
            fitted += "\n";
        start = end + 1;
    }
    return fitted;
}

void SetStopBoxStandIn(StopBox standIn)
{
    BoxStandIn() = std::move(standIn);
}

void ShowStopMessage(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (BoxStandIn() || HasDisplayForMessages())
        ShowStopBox(title, FitStopBoxText(text, kStopBoxColumns));
}

} // namespace plat
