#include "Platform/plat_window.h"

#include <csignal>
#include <cstdlib>
#include <iterator>

#include <pthread.h>
#include <unistd.h>

#include <SDL.h>

#include "Platform/plat_fault.h"
#include "Platform/plat_input.h"
#include "Platform/plat_report.h"
#include "Platform/plat_window_x11.h"

namespace plat
{

namespace
{
MessagePump* g_pump = nullptr;

// The pointer's changes asked for since the last frame was shown.
struct HeldPointer
{
    bool cursorAsked = false;
    SystemCursor cursor = SystemCursor::Arrow;
    void* warpWindow = nullptr;
    int warpX = 0;
    int warpY = 0;
} g_heldPointer;

bool EventsRunning()
{
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

// A request to end the game came (SIGTERM, SIGINT), whoever else heard of it.
volatile std::sig_atomic_t g_endRequested = 0;
// Set until the player's files are read: a request then ends the game on the spot.
volatile std::sig_atomic_t g_endAtOnce = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGINT};

// Once SDL's events run, our handlers stand over theirs and pass each request on, so that a request is
// remembered after SDL's events let it go (a start that stops before its first frame) and can still end the
// start at once.
struct sigaction g_sdlHandlers[2]{};
volatile std::sig_atomic_t g_overSdl = 0;
// Whether the held signals went to SDL's events, to be held again once those stop.
bool g_handedToSdl = false;

void InstallNote(int signal, struct sigaction* previous);

void NoteEndRequest(int signal)
{
    if (g_endAtOnce)
        _exit(0);
    g_endRequested = 1;
    const std::size_t i = signal == kEndSignals[0] ? 0 : 1;
    if (!g_overSdl || g_sdlHandlers[i].sa_handler == SIG_IGN)
        return;
    if (g_sdlHandlers[i].sa_handler == SIG_DFL)
    {
        // SDL left the signal as it was: it ends the game as it would have.
        sigaction(signal, &g_sdlHandlers[i], nullptr);
        raise(signal);
        return;
    }
    g_sdlHandlers[i].sa_handler(signal);
    // SDL's handler puts itself back in its place.
    InstallNote(signal, nullptr);
}

bool NotesEndRequests(int signal)
{
    struct sigaction current
    {
    };
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == &NoteEndRequest;
}

// Our handler for one end signal; what stood there before goes to `previous` when given.
void InstallNote(int signal, struct sigaction* previous)
{
    struct sigaction note
    {
    };
    note.sa_handler = &NoteEndRequest;
    // No SA_RESTART: a request cuts short any wait of the start (a pipe in a file's place) rather than being
    // noted behind it for ever.
    note.sa_flags = 0;
    sigemptyset(&note.sa_mask);
    sigaction(signal, &note, previous);
}

// SDL takes a signal over only from its default action: the held ones are given back (or SDL's own
// handlers, where ours stood over them).
void ReleaseEndRequests()
{
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    {
        if (!NotesEndRequests(kEndSignals[i]))
            continue;
        if (g_overSdl)
            sigaction(kEndSignals[i], &g_sdlHandlers[i], nullptr);
        else
            std::signal(kEndSignals[i], SIG_DFL);
    }
    g_overSdl = 0;
}

void StandOverSdl()
{
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
        InstallNote(kEndSignals[i], &g_sdlHandlers[i]);
    g_overSdl = 1;
}

// Focus and minimising become the game's activation; the mouse learns whether it is over the window.
bool TranslateWindowEvent(std::uint8_t event, Message& msg)
{
    switch (event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        msg = Message{MsgType::Activate, 1, 0};
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        // Keyboard and mouse belong to another window now: nothing stays held.
        Keys().ReleaseAll();
        Mouse().ReleaseAll();
        msg = Message{MsgType::Activate, 0, 0};
        return true;
    case SDL_WINDOWEVENT_ENTER:
        Mouse().OnInside(true);
        return false;
    case SDL_WINDOWEVENT_LEAVE:
        Mouse().OnInside(false);
        return false;
    default:
        return false;
    }
}

// A key goes down in the key state and, for the keys that type control characters as a layout would give
// them, in the typed text; the game hears of it unless Alt makes it a system key.
bool TranslateKeyDown(const SDL_KeyboardEvent& key_event, Message& msg)
{
    const int key = ScancodeToKey(key_event.keysym.scancode);
    if (!key_event.repeat)
        Keys().OnKey(key, true);
    switch (key_event.keysym.scancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        Text().OnControl('\b');
        break;
    case SDL_SCANCODE_TAB:
        Text().OnControl('\t');
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        Text().OnControl('\r');
        break;
    case SDL_SCANCODE_ESCAPE:
        Text().OnControl('\x1b');
        break;
    default:
        break;
    }
    // With Alt held a key is a system key (Alt+Enter and the like) and not the game's key-down.
    if (key_event.keysym.mod & KMOD_ALT)
        return false;
    const int vk = KeyToVirtualKey(key);
    if (vk == 0)
        return false;
    msg = Message{MsgType::KeyDown, static_cast<std::uint32_t>(vk), 0};
    return true;
}
} // namespace

SdlMessagePump& GetSdlMessagePump()
{
    static SdlMessagePump pump;
    return pump;
}

void HoldEndRequestsUntilTheWindow()
{
    for (int signal : kEndSignals)
        InstallNote(signal, nullptr);
}

void SetEndAtOnce(bool atOnce)
{
    g_endAtOnce = atOnce ? 1 : 0;
}

bool EndWasRequested()
{
    return g_endRequested != 0;
}

bool InitSdlSubsystem(std::uint32_t flags)
{
    if (EventsRunning() || !NotesEndRequests(SIGTERM))
        return SDL_InitSubSystem(flags) == 0;
    // The held signals go to SDL's events as these start, and ours then stand over SDL's handlers. No
    // request may arrive while they change hands: it would end the game outright, or reach SDL alone.
    sigset_t ends;
    sigset_t before;
    sigemptyset(&ends);
    for (int signal : kEndSignals)
        sigaddset(&ends, signal);
    pthread_sigmask(SIG_BLOCK, &ends, &before);
    ReleaseEndRequests();
    const bool events = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (events)
    {
        g_handedToSdl = true;
        StandOverSdl();
    }
    else
        HoldEndRequestsUntilTheWindow();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // A request SDL's events did not hear of becomes their quit.
    if (events && g_endRequested)
    {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    const bool started = SDL_InitSubSystem(flags) == 0;
    // The events live as long as the part that needs them.
    if (events)
        QuitSdlSubsystem(SDL_INIT_EVENTS);
    return started;
}

void QuitSdlSubsystem(std::uint32_t flags)
{
    SDL_QuitSubSystem(flags);
    if (EventsRunning() || !g_handedToSdl)
        return;
    // SDL's events are gone: requests are held again, so one still ends the game as it should (a stop
    // message does not wait for it).
    g_handedToSdl = false;
    g_overSdl = 0;
    HoldEndRequestsUntilTheWindow();
}

void StopHoldingEndRequests()
{
    g_endAtOnce = 0;
    ReleaseEndRequests();
    g_handedToSdl = false;
    g_endRequested = 0;
}

MessagePump& GetMessagePump()
{
    return g_pump ? *g_pump : GetSdlMessagePump();
}

MessagePump* SetMessagePump(MessagePump* pump)
{
    MessagePump* previous = g_pump;
    g_pump = pump;
    return previous;
}

bool SdlMessagePump::Translate(const void* sdlEvent, Message& msg)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type)
    {
    case SDL_QUIT:
        msg = Message{MsgType::Quit, 0, 0};
        return true;
    case SDL_WINDOWEVENT:
        return TranslateWindowEvent(e.window.event, msg);
    case SDL_KEYDOWN:
        return TranslateKeyDown(e.key, msg);
    case SDL_KEYUP:
        Keys().OnKey(ScancodeToKey(e.key.keysym.scancode), false);
        return false;
    case SDL_TEXTINPUT:
        Text().OnText(e.text.text);
        return false;
    case SDL_MOUSEMOTION:
        // With the renderer's game-size picture, SDL delivers positions in game coordinates.
        Mouse().OnMove(e.motion.x, e.motion.y);
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT ||
            e.button.button == SDL_BUTTON_MIDDLE)
        {
            const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                               : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                     : 2;
            Mouse().OnMove(e.button.x, e.button.y);
            Mouse().OnButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        }
        return false;
    case SDL_MOUSEWHEEL:
        Mouse().OnWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        return false;
    case SDL_RENDER_DEVICE_RESET:
        if (_onRenderReset)
            _onRenderReset();
        return false;
    default:
        return false;
    }
}

bool SdlMessagePump::Peek(Message& msg)
{
    if (!_posted.empty())
    {
        msg = _posted.front();
        _posted.pop_front();
        return true;
    }
    if (!EventsRunning())
        return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (Translate(&e, msg))
            return true;
    }
    return false;
}

Message SdlMessagePump::Wait()
{
    for (;;)
    {
        Message msg;
        if (Peek(msg))
            return msg;
        if (!EventsRunning())
            return Message{MsgType::Quit, 0, 0}; // nothing can ever arrive
        SDL_Event e;
        if (!SDL_WaitEvent(&e))
            _failures.Failed("SDL_WaitEvent", SDL_GetError());
        else if (_failures.Passed("SDL_WaitEvent") && Translate(&e, msg))
            return msg;
    }
}

void SdlMessagePump::WaitForMessage(std::uint32_t timeoutMs)
{
    if (!_posted.empty())
        return;
    if (!EventsRunning())
    {
        SDL_Delay(timeoutMs);
        return;
    }
    // Its 0 means a timeout as often as a fault, so the result tells nothing worth reporting.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

void SdlMessagePump::Post(const Message& msg)
{
    _posted.push_back(msg);
}

namespace
{

std::uint32_t g_showBoundMs = 15000;
bool g_notShown = false;

WindowShowWait& ShowStandIn()
{
    static WindowShowWait standIn;
    return standIn;
}

bool ShowWithinBound(SDL_Window* w, std::string& error)
{
    const bool shown = ShowStandIn() ? ShowStandIn()(g_showBoundMs)
                                     : MapX11WindowWithin(w, g_showBoundMs) != X11Map::NotShown;
    g_notShown = !shown;
    if (!shown)
    {
        error = "the desktop did not show the window within " + std::to_string(g_showBoundMs) + " ms";
        return false;
    }
    // Mapped already where the wait was ours: SDL only takes note of it.
    SDL_ShowWindow(w);
    return true;
}

} // namespace

void SetWindowShowWait(std::uint32_t boundMs, WindowShowWait standIn)
{
    g_showBoundMs = boundMs;
    ShowStandIn() = std::move(standIn);
}

std::uint32_t WindowShowBoundMs()
{
    return g_showBoundMs;
}

bool WindowWasNotShown()
{
    return g_notShown;
}

Window::~Window()
{
    if (_window)
    {
        // A move asked for this window goes with it.
        if (g_heldPointer.warpWindow == _window)
            g_heldPointer.warpWindow = nullptr;
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    }
    QuitSdlSubsystem(SDL_INIT_VIDEO);
    // The connection is closed: its number may be another file's from now on.
    SetFaultDisplayConnection(-1);
}

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, bool fullscreen,
                                       std::string& error)
{
    g_notShown = false;
    if (!InitSdlSubsystem(SDL_INIT_VIDEO))
    {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    // Without a display SDL falls back on a driver that draws nowhere, and the game would run unseen: that
    // is a start without a display, unless the player asked for such a driver.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!(asked && *asked) && driver && DrawsNowhere(driver))
    {
        error = std::string("no display was found; the \"") + driver + "\" driver shows nothing";
        return nullptr; // the destructor gives the video system back
    }
    // Made hidden and shown by us, so that a desktop that never shows it cannot hold the start for ever.
    Uint32 flags = SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* w =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w)
    {
        error = SDL_GetError();
        return nullptr; // the destructor gives the video system back
    }
    window->_window = w;
    // A fault from here on, the renderer's making among it, may come of the display's loss.
    SetFaultDisplayConnection(X11ConnectionOf(w));
    window->_width = width;
    window->_height = height;
    window->_fullscreen = fullscreen;
    if (!ShowWithinBound(w, error))
        return nullptr;
    return window;
}

bool Window::SetFullscreen(bool fullscreen, std::string& error)
{
    SDL_Window* w = static_cast<SDL_Window*>(_window);
    if (SDL_SetWindowFullscreen(w, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    if (!fullscreen)
    {
        SDL_SetWindowSize(w, _width, _height);
        SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    _fullscreen = fullscreen;
    return true;
}

std::string Window::VideoDriver() const
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

namespace
{

// The display the window is on; the first one when SDL cannot tell.
int DisplayOf(void* window)
{
    int index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window));
    if (index >= 0)
        return index;
    ReportFailure("SDL_GetWindowDisplayIndex", SDL_GetError());
    return 0;
}

DisplayMode ToDisplayMode(const SDL_DisplayMode& m)
{
    DisplayMode mode;
    mode.width = m.w;
    mode.height = m.h;
    mode.refreshRate = m.refresh_rate;
    mode.format = SDL_GetPixelFormatName(m.format);
    mode.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(m.format));
    return mode;
}

} // namespace

std::string Window::DisplayName() const
{
    const char* name = SDL_GetDisplayName(DisplayOf(_window));
    if (!name)
    {
        ReportFailure("SDL_GetDisplayName", SDL_GetError());
        return "";
    }
    return name;
}

DisplayMode Window::DesktopMode() const
{
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(DisplayOf(_window), &m) != 0)
    {
        ReportFailure("SDL_GetDesktopDisplayMode", SDL_GetError());
        return DisplayMode{};
    }
    return ToDisplayMode(m);
}

std::vector<DisplayMode> Window::DisplayModes() const
{
    std::vector<DisplayMode> modes;
    int index = DisplayOf(_window);
    int count = SDL_GetNumDisplayModes(index);
    if (count < 0)
        ReportFailure("SDL_GetNumDisplayModes", SDL_GetError());
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(index, i, &m) == 0)
            modes.push_back(ToDisplayMode(m));
        else
            ReportFailure("SDL_GetDisplayMode", SDL_GetError());
    }
    return modes;
}

namespace
{

void ShowSystemCursor(SystemCursor cursor)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // The pointer changes often as it crosses the window's edge: one row per kind of fault is enough.
    static FailureLatch failures;
    auto shown = [](int rc, const char* call)
    { return rc >= 0 ? failures.Passed(call) : failures.Failed(call, SDL_GetError()); };
    if (cursor == SystemCursor::None)
    {
        shown(SDL_ShowCursor(SDL_DISABLE), "SDL_ShowCursor (hide)");
        return;
    }
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursor)
    {
    case SystemCursor::Cross:
        id = SDL_SYSTEM_CURSOR_CROSSHAIR;
        break;
    case SystemCursor::Hand:
        id = SDL_SYSTEM_CURSOR_HAND;
        break;
    case SystemCursor::No:
        id = SDL_SYSTEM_CURSOR_NO;
        break;
    case SystemCursor::SizeAll:
        id = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
    case SystemCursor::Wait:
        id = SDL_SYSTEM_CURSOR_WAIT;
        break;
    default:
        break; // the arrow, also for help, which has no cursor of its own here
    }
    // System cursors are made once and kept for the whole run.
    static SDL_Cursor* made[SDL_NUM_SYSTEM_CURSORS] = {};
    if (!made[id])
    {
        made[id] = SDL_CreateSystemCursor(id);
        if (made[id])
            failures.Passed("SDL_CreateSystemCursor");
        else
            failures.Failed("SDL_CreateSystemCursor", SDL_GetError());
    }
    if (made[id])
        SDL_SetCursor(made[id]);
    shown(SDL_ShowCursor(SDL_ENABLE), "SDL_ShowCursor (show)");
}

} // namespace

void SetSystemCursor(SystemCursor cursor)
{
    g_heldPointer.cursorAsked = true;
    g_heldPointer.cursor = cursor;
}

void WarpPointerInWindow(void* sdlWindow, int x, int y)
{
    g_heldPointer.warpWindow = sdlWindow;
    g_heldPointer.warpX = x;
    g_heldPointer.warpY = y;
}

void ApplyPointerChanges()
{
    const HeldPointer held = g_heldPointer;
    g_heldPointer = HeldPointer();
    if (held.cursorAsked)
        ShowSystemCursor(held.cursor);
    if (held.warpWindow && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_WarpMouseInWindow(static_cast<SDL_Window*>(held.warpWindow), held.warpX, held.warpY);
}

} // namespace plat
