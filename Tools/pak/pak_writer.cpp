/*
 * Lays out a package as a little-endian header (a 16-bit version and a 32-bit entry count), then a
 * table giving each entry's name length, name, offset and size, then every entry's bytes back to
 * back. In the table, name bytes are XORed with 0x3B and offsets and sizes with 0x3B3B3B3B.
 * Offsets count from the package's first byte.
 */
#include "pak/pak_writer.h"

#include <cctype>
#include <cstdint>

namespace
{

// Little-endian; only the low 16 bits of v are written.
void PutU16(std::vector<char>& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::vector<char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Upper-cases each byte and turns slashes into backslashes, dropping a separator that follows
// another, so a//b becomes A\B.
std::string PackageName(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        char d = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (d == '\\' && !out.empty() && out.back() == '\\')
            continue;
        out += d;
    }
    return out;
}

} // namespace

bool BuildPackage(const std::vector<PakEntry>& entries, std::vector<char>& package, std::string& error)
{
    // The header's 6 bytes, plus 2 + name + 8 per entry. One entry a/b of 100 bytes gives 19, so
    // its data starts at 19 and the package holds 119 bytes.
    std::uint64_t tableSize = 6;
    std::vector<std::string> names;
    for (const PakEntry& e : entries)
    {
        names.push_back(PackageName(e.name));
        // The limit applies to the converted name.
        if (names.back().size() > 259)
        {
            error = "name too long: " + e.name;
            return false;
        }
        tableSize += 2 + names.back().size() + 8;
    }
    std::uint64_t offset = tableSize;
    package.clear();
    PutU16(package, 1);
    PutU32(package, static_cast<std::uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Checked before each entry is written, against that entry's end offset.
        if (offset + entries[i].data.size() > 0xFFFFFFFFull)
        {
            error = "package larger than 4 GiB";
            return false;
        }
        PutU16(package, static_cast<std::uint32_t>(names[i].size()));
        for (char c : names[i])
            package.push_back(static_cast<char>(c ^ 0x3B));
        PutU32(package, static_cast<std::uint32_t>(offset) ^ 0x3B3B3B3Bu);
        PutU32(package, static_cast<std::uint32_t>(entries[i].data.size()) ^ 0x3B3B3B3Bu);
        offset += entries[i].data.size();
    }
    for (const PakEntry& e : entries)
        package.insert(package.end(), e.data.begin(), e.data.end());
    return true;
}
