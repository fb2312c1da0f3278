// Builds "Data.pak" from a list of files.
//
//   kelpak OUTPUT LISTFILE ROOT [ROOT...]
//
// Each line of LISTFILE is a file's name as the game asks for it (backslashes or slashes). The file is
// taken from the first ROOT folder that has it. Empty lines and lines starting with # are skipped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pak/pak_writer.h"

namespace
{

bool ReadWhole(const std::string& path, std::vector<char>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    data.assign(text.begin(), text.end());
    return true;
}

std::string ToDiskPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: kelpak OUTPUT LISTFILE ROOT [ROOT...]\n";
        return 2;
    }
    std::ifstream list(argv[2]);
    if (!list)
    {
        std::cerr << "kelpak: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::vector<PakEntry> entries;
    std::string line;
    while (std::getline(list, line))
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        PakEntry entry;
        entry.name = line;
        bool found = false;
        for (int r = 3; r < argc && !found; ++r)
            found = ReadWhole(std::string(argv[r]) + "/" + ToDiskPath(line), entry.data);
        if (!found)
        {
            std::cerr << "kelpak: " << line << " is in none of the folders\n";
            return 1;
        }
        entries.push_back(std::move(entry));
    }
    std::vector<char> package;
    std::string error;
    if (!BuildPackage(entries, package, error))
    {
        std::cerr << "kelpak: " << error << "\n";
        return 1;
    }
    std::string temp = std::string(argv[1]) + ".tmp";
    std::ofstream out(temp, std::ios::binary);
    out.write(package.data(), static_cast<std::streamsize>(package.size()));
    out.close();
    if (!out || std::rename(temp.c_str(), argv[1]) != 0)
    {
        std::cerr << "kelpak: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
