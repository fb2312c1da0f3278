#include "Support/test_display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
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
