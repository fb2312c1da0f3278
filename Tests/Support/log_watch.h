#pragma once

#include <string>
#include <vector>

// Watches the game's log from the moment it is made: which rows were written since, and which of them
// are errors or warnings.
class LogWatch
{
public:
    LogWatch();

    // The message texts of the rows written since the watch began.
    std::vector<std::string> NewRows() const;
    // Those of them that are errors or warnings (red or magenta rows).
    std::vector<std::string> Problems() const;
    // Whether some new row contains the text.
    bool Saw(const std::string& text) const;
    // How many new rows contain the text.
    int Count(const std::string& text) const;

private:
    std::size_t _start;
};
