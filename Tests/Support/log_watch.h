#pragma once

#include <string>

#include "Engine/engine_log.h"
#include "Support/temp_dir.h"

// Watches the game's log from the moment it is made: what was written since, and how often a text appears
// in it.
class LogWatch
{
public:
    LogWatch() : _start(ReadFileText(GetLog().GetPath()).size()) {}

    std::string Since() const
    {
        std::string log = ReadFileText(GetLog().GetPath());
        return log.size() > _start ? log.substr(_start) : std::string();
    }

    int Count(const std::string& text) const
    {
        std::string log = Since();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++n;
        return n;
    }

private:
    std::size_t _start;
};
