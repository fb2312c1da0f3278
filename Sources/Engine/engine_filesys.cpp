#include "Engine/engine_filesys.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "Engine/engine_log.h"
#include "Platform/plat_system.h"

CFileSystem* g_FileSystem = nullptr;

namespace
{

bool ReadU16(std::FILE* f, std::uint16_t& value)
{
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) != 2)
        return false;
    value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(std::FILE* f, std::uint32_t& value)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

} // namespace

CFileSystem::CFileSystem(const std::string& packagePath) : _pk_path(packagePath)
{
    GetLog();
    plat::FileFault fault = plat::FileFault::kNone;
    _pk_file = plat::OpenFileToRead(_pk_path, &fault);
    if (!_pk_file)
    {
        // No package: everything comes from the disk. A pipe or a device in its place is never waited on.
        if (fault != plat::FileFault::kCannotOpen)
            GetLog().Error("Error: reading package %s: it %s; the package is ignored.", _pk_path.c_str(),
                           plat::DescribeFileFault(fault));
        return;
    }
    _files_packed = LoadPackageTable();
    if (!_files_packed)
        _fat.clear(); // a table read only in part is not used at all
}

CFileSystem::~CFileSystem()
{
    GetLog();
    if (_pk_file)
        std::fclose(_pk_file);
    _fat.clear();
}

CFileSystem& CFileSystem::Instance()
{
    if (!g_FileSystem)
        throw std::logic_error("the file system is not running");
    return *g_FileSystem;
}

bool CFileSystem::LoadPackageTable()
{
    VERIFY(_fat.empty());
    std::FILE* f = _pk_file;
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    long end = std::ftell(f);
    std::rewind(f);
    const std::uint64_t fileSize = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    auto damaged = [this](const char* what)
    {
        GetLog().Error("Error: reading package %s: %s; the package is ignored.", _pk_path.c_str(), what);
        return false;
    };

    std::uint16_t version = 0;
    if (!ReadU16(f, version))
        return damaged("no header");
    if (version != kPackageVersion)
    {
        GetLog().Error("Error: invalid file package version %X. Current version is %X", version,
                       kPackageVersion);
        return false;
    }
    std::uint32_t count = 0;
    if (!ReadU32(f, count))
        return damaged("no entry count");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint16_t length = 0;
        if (!ReadU16(f, length))
            return damaged("the table ends before its last entry");
        if (length > kMaxNameLength)
        {
            GetLog().Error("Error: reading package: file name %d is too long.", static_cast<int>(i));
            return false;
        }
        std::string name(length, '\0');
        if (length > 0 && std::fread(name.data(), 1, length, f) != length)
            return damaged("a file name runs past the end");
        Scramble(name.data(), name.size());
        PackedFileInfo info;
        if (!ReadU32(f, info.offset) || !ReadU32(f, info.size))
            return damaged("the table ends before its last entry");
        info.offset ^= 0x3B3B3B3Bu;
        info.size ^= 0x3B3B3B3Bu;
        if (static_cast<std::uint64_t>(info.offset) + info.size > fileSize)
            return damaged("a file lies past the end");
        _fat.emplace(name, info); // the first of two equal names counts
    }
    return true;
}

std::vector<std::string> CFileSystem::GetPackedNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, info] : _fat)
        names.push_back(name);
    return names;
}

bool CFileSystem::ReadFile(const std::string& path, std::vector<char>& data)
{
    if (_files_packed && ReadFromPackage(path, data))
        return true;
    if (ReadFromDisk(path, data))
        return true;
    data.clear(); // a failed read leaves nothing behind
    return false;
}

bool CFileSystem::ReadFromPackage(const std::string& path, std::vector<char>& data)
{
    VERIFY(_files_packed);
    VERIFY(_pk_file);
    if (!_pk_file)
        return false;
    std::string key = path;
    NormalizePath(key);
    auto it = _fat.find(key);
    if (it == _fat.end() || it->second.size == 0)
        return false;
    if (std::fseek(_pk_file, static_cast<long>(it->second.offset), SEEK_SET) != 0)
        return false;
    data.resize(it->second.size);
    return std::fread(data.data(), 1, data.size(), _pk_file) == data.size();
}

bool CFileSystem::ReadFromDisk(const std::string& path, std::vector<char>& data)
{
    if (path.empty())
        return false;
    // Only a regular file is read, and only up to the bound: a folder, a device or a pipe in a file's place
    // is a file that cannot be read, never a wait for a writer nor a buffer of whatever size it claims.
    plat::FileFault fault = plat::FileFault::kNone;
    const bool read = plat::ReadWholeFile(plat::ResolveDataPath(path), data, &fault);
    if (read && !data.empty())
        return true;
    if (fault == plat::FileFault::kCannotOpen)
        return false; // not there: the caller knows what a missing file means
    GetLog().Error("Error: failed to read file %s! It %s.", path.c_str(),
                   read ? "is empty" : plat::DescribeFileFault(fault));
    return false;
}

bool CFileSystem::WriteFile(const std::string& path, const std::vector<char>& data)
{
    if (path.empty())
        return false;
    return WriteDiskFile(path, data.data(), data.size());
}

std::size_t CFileSystem::Scramble(char* buffer, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(buffer[i] ^ 0x3B);
    return length;
}

bool FileExists(const std::string& path)
{
    return !path.empty() && plat::FileExists(plat::ResolveDataPath(path));
}

bool PathExists(const std::string& path)
{
    return !path.empty() && plat::PathExists(plat::ResolveDataPath(path));
}

bool ReadDiskFile(const std::string& path, std::vector<char>& data, plat::FileFault* fault)
{
    data.clear();
    if (fault)
        *fault = plat::FileFault::kCannotOpen;
    return !path.empty() && plat::ReadWholeFile(plat::ResolveDataPath(path), data, fault);
}

bool WriteDiskFile(const std::string& path, const char* data, std::size_t size)
{
    if (path.empty())
        return false;
    const std::string target = plat::ResolveDataPath(path);
    // A file the next start would refuse as too large is no save at all: it would cost the player the
    // whole file then, so the one on the disk is kept and the player is told now.
    const bool fits = size <= plat::kMaxWholeFileBytes;
    if (!fits)
        errno = EOVERFLOW;
    int unsynced = 0;
    const bool saved = fits && plat::WriteFileAtomic(target, data, size, &unsynced);
    const int error = errno;
    // The file is in place and the next start reads it: only a power loss before the disk catches up could
    // bring back the old one.
    if (saved && unsynced != 0)
        GetLog().Warning(
            "Warning: the folder of \"%s\" cannot be synced (%s); the save is in place, but a power "
            "loss now could undo it.",
            target.c_str(), std::strerror(unsynced));
    NoteSaveResult(target, saved, error);
    errno = error;
    return saved;
}

ESaveFailure SaveFailureFromError(int error)
{
    switch (error)
    {
    case EROFS:
    case EACCES:
    case EPERM:
        return sfReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return sfFull;
    case EOVERFLOW:
        return sfTooLarge;
    default:
        return sfOther;
    }
}

namespace
{

struct SaveWatch
{
    // The files whose last save failed, by the cause: a file is told of once per cause, and again only
    // after it has saved.
    std::map<std::string, ESaveFailure> failing;
    // The notices left since the last save that worked: files that start failing together in one folder for
    // one cause (a read-only folder fails every save) share the one notice.
    std::vector<SaveNotice> told;
    std::deque<SaveNotice> waiting;
};

SaveWatch& Watch()
{
    static SaveWatch watch;
    return watch;
}

// What the player is told of a file that failed for that cause: the folder that holds it, or the file where
// only the file is at fault.
SaveNotice NoticeFor(const std::string& path, ESaveFailure cause)
{
    const std::size_t slash = path.find_last_of('/');
    SaveNotice notice;
    notice.folder = slash == std::string::npos ? plat::GetWorkingDir() + "/" : path.substr(0, slash + 1);
    if (cause == sfFileLocked)
        notice.folder += path.substr(slash == std::string::npos ? 0 : slash + 1);
    notice.cause = cause;
    return notice;
}

// A refusal in a folder the game may write is the file's own: made immutable, or another user's in a shared
// folder.
ESaveFailure SaveFailureOf(const std::string& path, int error)
{
    const ESaveFailure cause = SaveFailureFromError(error);
    return cause == sfReadOnly && plat::CanWriteFolderOf(path) ? sfFileLocked : cause;
}

} // namespace

void NoteSaveResult(const std::string& path, bool saved, int error)
{
    SaveWatch& watch = Watch();
    if (saved)
    {
        watch.failing.erase(path);
        watch.told.clear();
        return;
    }
    const ESaveFailure cause = SaveFailureOf(path, error);
    const auto known = watch.failing.find(path);
    if (known != watch.failing.end() && known->second == cause)
        return;
    watch.failing[path] = cause;
    const SaveNotice notice = NoticeFor(path, cause);
    const auto same = [&notice](const SaveNotice& other)
    { return other.folder == notice.folder && other.cause == notice.cause; };
    if (std::find_if(watch.told.begin(), watch.told.end(), same) != watch.told.end())
        return;
    watch.told.push_back(notice);
    watch.waiting.push_back(notice);
}

void NoteSaveBlocked(const std::string& path, int error)
{
    if (!path.empty())
        NoteSaveResult(plat::ResolveDataPath(path), false, error);
}

bool LastSaveFailed(const std::string& path, SaveNotice& failure)
{
    if (path.empty())
        return false;
    const std::string target = plat::ResolveDataPath(path);
    const SaveWatch& watch = Watch();
    const auto known = watch.failing.find(target);
    if (known == watch.failing.end())
        return false;
    failure = NoticeFor(target, known->second);
    return true;
}

bool TakeSaveNotice(SaveNotice& notice)
{
    SaveWatch& watch = Watch();
    if (watch.waiting.empty())
        return false;
    notice = watch.waiting.front();
    watch.waiting.pop_front();
    return true;
}

void ResetSaveWatch()
{
    Watch() = SaveWatch();
}

std::string MoveFileAside(const std::string& path)
{
    if (path.empty())
    {
        errno = EINVAL;
        return std::string();
    }
    return plat::MoveAside(plat::ResolveDataPath(path));
}

std::string CopyFileAside(const std::string& path, const char* data, std::size_t size, bool* already)
{
    if (already)
        *already = false;
    if (path.empty())
    {
        errno = EINVAL;
        return std::string();
    }
    const std::string target = plat::ResolveDataPath(path);
    // A file the game could not write over stays as it was, and the next start would copy it again: the copy
    // made then, or any other of the same bytes, keeps them already.
    const std::string kept = plat::FindCopyAside(target, data, size);
    if (!kept.empty())
    {
        if (already)
            *already = true;
        return kept;
    }
    return plat::WriteFileAside(target, data, size);
}

void NormalizePath(std::string& path)
{
    for (char& c : path)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string::size_type pos;
    while ((pos = path.find("\\\\")) != std::string::npos)
        path.erase(pos, 1);
}
