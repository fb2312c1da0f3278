#pragma once

#include <string>

#include <unistd.h>

// Runs the test in another working folder (the game reads its files relative to it) and goes back after.
class ScopedWorkingDir
{
public:
    explicit ScopedWorkingDir(const std::string& path)
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof(buffer)))
            _previous = buffer;
        _ok = chdir(path.c_str()) == 0;
    }
    ~ScopedWorkingDir()
    {
        if (!_previous.empty() && chdir(_previous.c_str()) != 0)
            _previous.clear();
    }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

    bool Ok() const { return _ok; }

private:
    std::string _previous;
    bool _ok = false;
};
