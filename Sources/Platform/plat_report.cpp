#include "Platform/plat_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <SDL.h>

namespace plat
{

namespace
{

FailureHandler& Handler()
{
    static FailureHandler handler;
    return handler;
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

bool HasDisplayForMessages()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !(driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
}

void ShowStopMessage(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (HasDisplayForMessages())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

} // namespace plat
