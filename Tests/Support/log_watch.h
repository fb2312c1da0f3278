#pragma once

#include <string>

#include "Engine/engine_log.h"
#include "Support/temp_dir.h"

// What the game's log received since the watch was made.
class LogWatch
{
public:
    LogWatch() : _start(ReadFileText(GetLog().GetPath()).size()) {}

    std::string Text() const
    {
        std::string all = ReadFileText(GetLog().GetPath());
        return all.size() > _start ? all.substr(_start) : std::string();
    }
    bool Has(const std::string& part) const { return Text().find(part) != std::string::npos; }
    // Lines the content must never cause.
    bool HasComplaints() const { return Has(">Error: ") || Has(">Warning: ") || Has("Verify {"); }

private:
    size_t _start;
};
