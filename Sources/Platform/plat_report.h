#pragma once

#include <cstddef>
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
// is a display to show one on. The box waits for the player's OK in a process of its own: a request to end
// the game (SIGTERM, SIGINT, SIGHUP unless the game was started to ignore it) closes the box and returns at
// once, and a game that ends any other way takes its box with it. On X11 a box that the desktop does not show
// within the bound the game's window has is given up, which standard error tells too.
void ShowStopMessage(const std::string& title, const std::string& text);

// Whether a message box could be shown: a display is named (DISPLAY or WAYLAND_DISPLAY) and the video driver
// asked for is not one that draws nowhere.
bool HasDisplayForMessages();

// The video drivers that show the player nothing ("dummy", "offscreen" and the like).
bool DrawsNowhere(const std::string& videoDriver);

// The box's text as it fits a small screen: paths under the home folder written from "~", and every line
// longer than `columns` broken after a space or a slash (inside a word only where it has neither).
std::string FitStopBoxText(const std::string& text, std::size_t columns);

// What the tests' build shows in the box's process in place of the desktop's box, display or not; an empty
// one gives the desktop's box back.
using StopBox = std::function<void(const std::string& title, const std::string& text)>;
void SetStopBoxStandIn(StopBox standIn);

} // namespace plat
