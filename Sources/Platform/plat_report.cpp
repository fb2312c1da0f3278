#include "Platform/plat_report.h"

#include <algorithm>
#include <utility>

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

} // namespace plat
