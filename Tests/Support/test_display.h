#pragma once

#include <string>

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

private:
    pid_t _pid = -1;
    std::string _name;
};
