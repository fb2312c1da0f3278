#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/plat_report.h"

// The game window and the message queue of the frame loop.
namespace plat
{

enum class MsgType
{
    Quit,     // the window was closed: the frame loop ends
    Activate, // wparam 1: the game has the focus again; 0: it lost the focus or was minimised
    KeyDown,  // wparam: virtual-key number of a key pressed without Alt (held keys repeat)
    Custom    // posted by the game itself
};

struct Message
{
    MsgType type = MsgType::Custom;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
};

// The queue the frame loop takes its messages from. Window events become messages; input events update the
// input tables on the way and are not messages of their own.
class MessagePump
{
public:
    virtual ~MessagePump() = default;
    // Takes one message if there is one; never waits.
    virtual bool Peek(Message& msg) = 0;
    // Waits as long as it takes for a message and takes it.
    virtual Message Wait() = 0;
    // Waits until something may be pending or the time is up, taking nothing.
    virtual void WaitForMessage(std::uint32_t timeoutMs) = 0;
    // Queues a message of the game's own; it comes before the window's events.
    virtual void Post(const Message& msg) = 0;
};

// The queue over SDL's events. Without SDL's event system it only hands out posted messages.
class SdlMessagePump : public MessagePump
{
public:
    bool Peek(Message& msg) override;
    Message Wait() override;
    void WaitForMessage(std::uint32_t timeoutMs) override;
    void Post(const Message& msg) override;

    // Called when the renderer reports that its textures are gone.
    void SetRenderResetHandler(std::function<void()> handler) { _onRenderReset = std::move(handler); }

private:
    bool Translate(const void* sdlEvent, Message& msg);

    std::deque<Message> _posted;
    std::function<void()> _onRenderReset;
    FailureLatch _failures;
};

// From the start of the program until the window's events run, a request to end (SIGTERM at log-out, SIGINT)
// is only noted, so no stage of the start is cut off half way; the window's events then take the signals
// over and end the game at its first frame, as a closed window does.
void HoldEndRequestsUntilTheWindow();
// Until the player's files are read there is nothing to save: a request to end then ends the game at once
// (exit code 0), also from a wait of the start that never returns, whoever holds the signals. Off, requests
// are held or taken by SDL's events as above.
void SetEndAtOnce(bool atOnce);
// Whether a request to end the game came during this run, held or passed on to SDL's events (which may
// have stopped before a frame took it).
bool EndWasRequested();
// Starts parts of SDL (SDL_INIT_VIDEO, SDL_INIT_AUDIO) so that SDL's events take the held signals over once
// they run, a request that came meanwhile among them; true when SDL started them.
bool InitSdlSubsystem(std::uint32_t flags);
// Gives them back; once SDL's events stop, the signals they took are held again.
void QuitSdlSubsystem(std::uint32_t flags);
// The game is over: a request to end has its default action again (SDL's, while its events run).
void StopHoldingEndRequests();

MessagePump& GetMessagePump();
// Installs a queue (nullptr puts SDL's back); returns the previous one.
MessagePump* SetMessagePump(MessagePump* pump);
SdlMessagePump& GetSdlMessagePump();

struct DisplayMode
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    std::string format;
    int bitsPerPixel = 0;
};

// How long the start waits for the desktop to show the new window before it stops as one without a display
// (15 s unless set); `standIn`, where the tests' build gives one, waits in place of the desktop and tells
// whether the window was shown.
using WindowShowWait = std::function<bool(std::uint32_t boundMs)>;
void SetWindowShowWait(std::uint32_t boundMs, WindowShowWait standIn);
// The bound of that wait, which the stop message's box keeps too.
std::uint32_t WindowShowBoundMs();
// Whether the last window made was given up only because the desktop did not show it: a display was found.
bool WindowWasNotShown();

// The one game window: a client area of the game's size, centred, windowed or covering the desktop. In
// full screen the picture is scaled to the desktop, and mouse events still arrive in game coordinates.
class Window
{
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video and opens the window; nullptr with the reason on failure, a start on a driver that
    // draws nowhere among them unless SDL_VIDEODRIVER asked for it.
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, bool fullscreen,
                                          std::string& error);

    bool SetFullscreen(bool fullscreen, std::string& error);
    bool IsFullscreen() const { return _fullscreen; }
    int Width() const { return _width; }
    int Height() const { return _height; }

    std::string VideoDriver() const;
    std::string DisplayName() const;
    DisplayMode DesktopMode() const;
    std::vector<DisplayMode> DisplayModes() const;

    // The SDL window, for the graphics layer only.
    void* Native() const { return _window; }

private:
    Window() = default;

    void* _window = nullptr;
    int _width = 0;
    int _height = 0;
    bool _fullscreen = false;
};

} // namespace plat

namespace plat
{

// The desktop's own pointer over the game window.
enum class SystemCursor
{
    None, // hidden: the game draws its own
    Arrow,
    Cross,
    Hand,
    No,
    Help,
    SizeAll,
    Wait
};

// The pointer's changes (its shape, hidden or shown, a move to a point of the SDL window) are held and reach
// the display together at the end of the frame that asked for them (ApplyPointerChanges, as the frame is
// shown), the last of each kind standing. A display lost under the game is then found between frames, never
// half way through the changes a frame makes to the game.
void SetSystemCursor(SystemCursor cursor);
void WarpPointerInWindow(void* sdlWindow, int x, int y);
void ApplyPointerChanges();

} // namespace plat
