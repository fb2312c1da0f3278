#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// An X server of the test's own (Xvfb) on a display number it finds free itself; it ends with the object.
class TestDisplay
{
public:
    TestDisplay();
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    // The display's name for DISPLAY; empty when no server could be started.
    const std::string& Name() const { return _name; }
    // Ends the server as a log-out ends it.
    void End() const;
    // Ends the server and waits until it is gone, every connection to it closed (also from a process forked
    // from the one that started it).
    void EndAndWait();
    // A client connection of the test's own to the server (null when none can be made), and a round trip over
    // it, which finds the server gone as any client's call does.
    void* Connect() const;
    static void RoundTrip(void* connection);
    // The titles of the top-level windows on the display now.
    std::vector<std::string> WindowTitles() const;

private:
    pid_t _pid = -1;
    std::string _name;
};

// A window manager that takes over a display and never shows a window it is asked to show, as a hung one
// does; it ends with the object.
class WindowManagerThatShowsNothing
{
public:
    explicit WindowManagerThatShowsNothing(const std::string& display);
    ~WindowManagerThatShowsNothing();
    WindowManagerThatShowsNothing(const WindowManagerThatShowsNothing&) = delete;
    WindowManagerThatShowsNothing& operator=(const WindowManagerThatShowsNothing&) = delete;

    // Whether it took the display over.
    bool Running() const { return _running; }
    // The titles of the windows it was asked to show so far, one a line, in order.
    std::string Asked();

private:
    pid_t _pid = -1;
    int _asked = -1;
    bool _running = false;
    std::string _titles;
};
