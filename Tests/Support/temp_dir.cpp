/*
 * Creates a unique folder under the system temporary folder and removes it, with its contents,
 * when the object dies. The file helpers open in binary mode, so bytes pass through unchanged.
 */
#include "Support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmirane-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the new folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    _path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner rights are added first so remove_all can clear a folder a test made read-only. The
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(_path, ec);
}

std::string ReadFileText(const std::string& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
