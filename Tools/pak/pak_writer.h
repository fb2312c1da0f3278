#pragma once

#include <string>
#include <vector>

// Writes the game's package "Data.pak": version 1, the scrambled table of names, offsets and sizes, then
// every file's bytes plainly. Entries are written in the order given; names are stored in the package's
// look-up form (upper case, backslashes). The same input always gives the same bytes.
struct PakEntry
{
    std::string name;       // as the game names it, e.g. "Settings\\GameCFG.xml"
    std::vector<char> data; // the file's bytes
};

// The package as bytes; false (with the reason) when a name is too long or the package would pass 4 GiB.
bool BuildPackage(const std::vector<PakEntry>& entries, std::vector<char>& package, std::string& error);
