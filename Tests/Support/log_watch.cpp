#include "Support/log_watch.h"

#include "Engine/engine_log.h"
#include "Support/temp_dir.h"

namespace
{
const std::string kTextStart = " Face = Verdana>";
const std::string kRowEnd = "</Font></td></tr></Table>";
} // namespace

LogWatch::LogWatch() : _start(ReadFileText(GetLog().GetPath()).size()) {}

std::vector<std::string> LogWatch::NewRows() const
{
    std::string log = ReadFileText(GetLog().GetPath());
    std::vector<std::string> rows;
    size_t pos = _start;
    while ((pos = log.find("<Table", pos)) != std::string::npos)
    {
        size_t end = log.find(kRowEnd, pos);
        if (end == std::string::npos)
            break;
        std::string row = log.substr(pos, end - pos);
        size_t text = row.find(kTextStart);
        if (text != std::string::npos)
        {
            size_t colour = row.rfind("Color = ", text);
            std::string c = row.substr(colour + 8, text - colour - 8);
            rows.push_back(c + "|" + row.substr(text + kTextStart.size()));
        }
        pos = end;
    }
    return rows;
}

std::vector<std::string> LogWatch::Problems() const
{
    std::vector<std::string> problems;
    for (const std::string& row : NewRows())
        if (row.rfind("RED|", 0) == 0 || row.rfind("#FF00FF|", 0) == 0)
            problems.push_back(row.substr(row.find('|') + 1));
    return problems;
}

bool LogWatch::Saw(const std::string& text) const
{
    for (const std::string& row : NewRows())
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

int LogWatch::Count(const std::string& text) const
{
    int n = 0;
    for (const std::string& row : NewRows())
        if (row.find(text) != std::string::npos)
            ++n;
    return n;
}
