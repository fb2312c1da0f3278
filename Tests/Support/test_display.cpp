/*
 * Runs a private Xvfb server and a do-nothing window manager as forked children. TestDisplay
 * learns its display number over a pipe through -displayfd and kills the server in its destructor
 * or EndAndWait. WindowManagerThatShowsNothing takes substructure redirect on the root window, so
 * map requests go to it and are never carried out. It writes each requested window's title into a
 * pipe, and Asked drains that pipe without blocking.
 */
#include "Support/test_display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A window's title as the desktop shows it: its UTF-8 name, else its plain one.
std::string TitleOf(Display* display, ::Window window)
{
    // Tries _NET_WM_NAME first, then WM_NAME. The length argument counts 32-bit units, and an
    // empty string comes back when neither property is readable.
    for (const Atom name : {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME})
    {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format,
                               &length, &after, &value) != Success ||
            !value)
            continue;
        const std::string title(reinterpret_cast<const char*>(value), length);
        XFree(value);
        return title;
    }
    return "";
}

// A window gone before it was looked at is no fault of the test.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

bool g_refused = false;

int NoteRefusal(Display*, XErrorEvent*)
{
    g_refused = true;
    return 0;
}

// The window manager's process: every request to show a window is written to `asked` and left unanswered.
[[noreturn]] void ShowNothing(const std::string& name, int asked)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        _exit(1);
    // Only one client may take the requests: another window manager refuses this one.
    XSetErrorHandler(&NoteRefusal);
    // Selecting substructure redirect fails while another client holds it. XSync waits for the
    // answer, so g_refused is settled before it is checked.
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
    if (g_refused)
        _exit(1);
    XSetErrorHandler(&IgnoreError);
    // The single newline tells the constructor the display is taken; it blocks until this byte
    // arrives.
    if (write(asked, "\n", 1) != 1)
        _exit(1);
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        // Map requests are only reported, never answered with a map, so the windows stay unshown.
        if (event.type != MapRequest)
            continue;
        const std::string line = TitleOf(display, event.xmaprequest.window) + "\n";
        if (write(asked, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            _exit(1);
    }
}

} // namespace

TestDisplay::TestDisplay()
{
    int number[2];
    if (pipe(number) != 0)
        return;
    _pid = fork();
    if (_pid == 0)
    {
        close(number[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        const std::string fd = std::to_string(number[1]);
        // -displayfd makes Xvfb pick a free display number and write it, ending in a newline, to
        // that descriptor. Exit code 127 marks a failed exec.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the write end closed here, read returns end-of-file if the server dies without writing;
    // _name then stays empty.
    close(number[1]);
    // The server writes its number once it takes connections.
    std::string digits;
    char c = 0;
    while (_pid > 0 && read(number[0], &c, 1) == 1 && c != '\n')
        digits += c;
    close(number[0]);
    if (!digits.empty())
        _name = ":" + digits;
}

TestDisplay::~TestDisplay()
{
    if (_pid <= 0)
        return;
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
}

void TestDisplay::End() const
{
    kill(_pid, SIGTERM);
}

void TestDisplay::EndAndWait()
{
    if (_pid <= 0)
        return;
    kill(_pid, SIGKILL);
    // waitpid succeeds only for this process's own child. From a forked process it fails, and the
    // server's state is polled in /proc instead.
    if (waitpid(_pid, nullptr, 0) == _pid)
    {
        _pid = -1;
        return;
    }
    // Another process's child: it has closed its connections once it is a zombie (or gone).
    const std::string stat = "/proc/" + std::to_string(_pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::ifstream file(stat);
        std::string pid;
        std::string name;
        std::string state;
        // The third field is the state. An unreadable file (process gone) or "Z" ends the wait;
        // after 10 seconds it gives up silently.
        if (!(file >> pid >> name >> state) || state == "Z")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void* TestDisplay::Connect() const
{
    return _name.empty() ? nullptr : XOpenDisplay(_name.c_str());
}

void TestDisplay::RoundTrip(void* connection)
{
    if (connection)
        XSync(static_cast<Display*>(connection), False);
}

std::vector<std::string> TestDisplay::WindowTitles() const
{
    std::vector<std::string> titles;
    Display* display = _name.empty() ? nullptr : XOpenDisplay(_name.c_str());
    if (!display)
        return titles;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // The root's direct children are the top-level windows.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            titles.push_back(TitleOf(display, children[i]));
        XFree(children);
    }
    XCloseDisplay(display);
    return titles;
}

WindowManagerThatShowsNothing::WindowManagerThatShowsNothing(const std::string& display)
{
    int asked[2];
    if (pipe(asked) != 0)
        return;
    // Flushing before the fork keeps buffered output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    _pid = fork();
    if (_pid == 0)
    {
        close(asked[0]);
        ShowNothing(display, asked[1]);
    }
    close(asked[1]);
    _asked = asked[0];
    // It writes an empty line once it has taken the display over.
    char c = 0;
    // A child that was refused exits without writing, so read returns 0 and _running stays false.
    _running = _pid > 0 && read(_asked, &c, 1) == 1;
}

WindowManagerThatShowsNothing::~WindowManagerThatShowsNothing()
{
    if (_asked >= 0)
        close(_asked);
    if (_pid <= 0)
        return;
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
}

std::string WindowManagerThatShowsNothing::Asked()
{
    // A zero timeout means Asked never blocks: it reads only what is ready and adds it to the
    // titles collected in earlier calls.
    pollfd p{_asked, POLLIN, 0};
    char chunk[256];
    for (ssize_t n; _asked >= 0 && poll(&p, 1, 0) > 0 && (n = read(_asked, chunk, sizeof(chunk))) > 0;)
        _titles.append(chunk, static_cast<std::size_t>(n));
    return _titles;
}
