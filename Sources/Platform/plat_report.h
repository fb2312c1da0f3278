#pragma once

#include <functional>
#include <string>
#include <vector>

// Failures of library calls that have no caller to hand a reason to (a draw, a display query, a cursor):
// the layers report them here with the library's own text, and the game routes them into its log. Reports
// come from the main thread only: the audio thread never reports.
namespace plat
{

using FailureHandler = std::function<void(const std::string&)>;

// Installs the handler that receives every report (an empty one drops them); returns the previous one.
FailureHandler SetFailureHandler(FailureHandler handler);

// Sends "<call> failed: <reason>" to the handler, if there is one.
void ReportFailure(const char* call, const char* reason);

// The calls of one device that are failing now. A call that fails every frame is reported the first time
// only, and again only after it has worked in between, so a broken draw leaves one row in the log rather
// than sixty a second. Calls are told apart by their names.
class FailureLatch
{
public:
    // The call worked: its next failure is news again. Returns true.
    bool Passed(const char* call);
    // The call failed: reported unless it was failing already. Returns false.
    bool Failed(const char* call, const char* reason);

private:
    std::vector<std::string> _failing;
};

// Tells the player why the game stopped when it cannot tell them in its own window (a start that failed):
// the title and the text (UTF-8) go to standard error, and into a message box of the desktop where there
// is a display to show one on. The box waits for the player's OK.
void ShowStopMessage(const std::string& title, const std::string& text);

// Whether a message box could be shown: false on the drivers that draw nowhere ("dummy", "offscreen").
bool HasDisplayForMessages();

} // namespace plat
