#include "Platform/plat_session.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>

#include <X11/Xlib.h>
#include <pthread.h>
#include <unistd.h>

#include "Platform/plat_fault.h"

namespace plat
{

namespace
{

void OnHangUp(int)
{
    // Raising a signal is async-signal-safe, and SIGTERM already has its answer in every phase of the run.
    const int saved = errno;
    std::raise(SIGTERM);
    errno = saved;
}

DisplayLostHandler& LostHandler()
{
    static DisplayLostHandler handler;
    return handler;
}

// The process whose handler it is; a forked copy has its own number.
pid_t g_handlerOwner = 0;

// Xlib's answer to a broken connection: it must never return, or Xlib ends the process itself.
int OnDisplayLost(Display*)
{
    static std::atomic<bool> lost{false};
    // The thread answering the loss; none (0) until it is known.
    static std::atomic<pthread_t> answering{};
    if (getpid() != g_handlerOwner || !LostHandler())
    {
        std::fflush(nullptr);
        _exit(1);
    }
    if (!lost.exchange(true))
    {
        answering = pthread_self();
        const int code = LostHandler()();
        std::fflush(nullptr);
        _exit(code);
    }
    // The loss found again while the game answers the first: another thread waits, since the answer saves
    // the player's files and then ends the process, and nothing may cut that short. Only a call the answer
    // itself made can come back here on its thread; it ends with the running stage's code.
    if (!pthread_equal(answering.load(), pthread_self()))
        for (;;)
            pause();
    std::fflush(nullptr);
    _exit(std::max(GetFaultStage(), 1));
}

} // namespace

void EndOnHangUp()
{
    // A game started to outlive its terminal (nohup) keeps ignoring the hang-up.
    struct sigaction current
    {
    };
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    struct sigaction hangUp
    {
    };
    hangUp.sa_handler = &OnHangUp;
    // As the other requests to end: no SA_RESTART, so the request also cuts short a wait of the start.
    hangUp.sa_flags = 0;
    sigemptyset(&hangUp.sa_mask);
    sigaction(SIGHUP, &hangUp, nullptr);
}

void IgnoreClosedPipes()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void SetDisplayLostHandler(DisplayLostHandler handler)
{
    LostHandler() = std::move(handler);
    g_handlerOwner = getpid();
    // The handler serves every display connection of the process, those opened later among them.
    XSetIOErrorHandler(LostHandler() ? &OnDisplayLost : nullptr);
}

} // namespace plat
