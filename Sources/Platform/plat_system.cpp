#include "Platform/plat_system.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat
{

LocalTime GetLocalTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}

std::string GetDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
    {
        std::string path = xdg;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
    {
        std::string path = home;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path == "/")
            path.clear();
        return path + "/.local/share";
    }
    return std::string();
}

std::string HomeAsTilde(const std::string& text)
{
    const char* home = std::getenv("HOME");
    std::string folder = home ? home : "";
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    // The root as home would make every path a "~" one.
    if (folder.empty())
        return text;
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1))
    {
        const std::size_t end = at + folder.size();
        const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1]));
        const bool whole =
            end == text.size() || text[end] == '/' || std::isspace(static_cast<unsigned char>(text[end]));
        if (at < from || !starts || !whole)
            continue;
        shown += text.substr(from, at - from) + "~";
        from = end;
    }
    return shown + text.substr(from);
}

bool MakeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        MakeDirectory(path.substr(0, slash));
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetProgramDir()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return std::string();
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string GetWorkingDir()
{
    std::string path(4096, '\0');
    if (!getcwd(path.data(), path.size()))
        return std::string();
    path.resize(std::strlen(path.c_str()));
    return path;
}

bool SetWorkingDir(const std::string& path)
{
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool FileExists(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path)
{
    struct stat st
    {
    };
    return lstat(path.c_str(), &st) == 0;
}

const char* DescribeFileFault(FileFault fault)
{
    switch (fault)
    {
    case FileFault::kNone:
        return "was read";
    case FileFault::kCannotOpen:
        return "cannot be opened";
    case FileFault::kNotAFile:
        return "is not a regular file";
    case FileFault::kTooLarge:
        return "is larger than 64 MB";
    case FileFault::kReadFailed:
        break;
    }
    return "cannot be read";
}

// Opens a regular file to read, with what fstat tells of it; -1 and the fault for anything else. Only a
// regular file is ever opened: a device never ends, and a pipe would hold the open until a writer came. The
// open itself never waits either, for the place can change between the look and the open.
static int OpenRegularToRead(const std::string& path, struct stat& st, FileFault& fault)
{
    fault = FileFault::kNone;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fault = FileFault::kNotAFile, -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fault = FileFault::kCannotOpen, -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return fault = FileFault::kNotAFile, -1;
    }
    return fd;
}

std::FILE* OpenFileToRead(const std::string& path, FileFault* fault)
{
    struct stat st
    {
    };
    FileFault opened = FileFault::kNone;
    const int fd = OpenRegularToRead(path, st, opened);
    std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (fd >= 0 && !f)
    {
        close(fd);
        opened = FileFault::kCannotOpen;
    }
    if (fault)
        *fault = opened;
    return f;
}

bool ReadWholeFile(const std::string& path, std::vector<char>& bytes, FileFault* fault)
{
    bytes.clear();
    const auto fail = [&](FileFault why, int fd)
    {
        if (fd >= 0)
            close(fd);
        bytes.clear();
        if (fault)
            *fault = why;
        return false;
    };
    struct stat st
    {
    };
    FileFault opened = FileFault::kNone;
    const int fd = OpenRegularToRead(path, st, opened);
    if (fd < 0)
        return fail(opened, -1);
    // A player file is large enough that growing the buffer byte by byte costs a frame, so the size the
    // system tells is taken at once; a file that tells none (or is still growing) is read to its end all
    // the same, but never past the bound, so a file claiming a huge size costs no memory. A read that fails
    // part-way (a bad disk) fails the whole file.
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxWholeFileBytes)
        return fail(FileFault::kTooLarge, fd);
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    bytes.resize(std::min<std::size_t>(std::max<std::size_t>(size + 1, 4096), kMaxWholeFileBytes + 1));
    std::size_t filled = 0;
    for (;;)
    {
        if (filled == bytes.size())
        {
            if (filled > kMaxWholeFileBytes)
                return fail(FileFault::kTooLarge, fd);
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxWholeFileBytes + 1));
        }
        const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(FileFault::kReadFailed, fd);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(filled);
    if (fault)
        *fault = FileFault::kNone;
    return true;
}

int OpenToWrite(const char* path, WriteOpen how, FileFault* fault)
{
    const auto fail = [fault](FileFault why, int fd, int error)
    {
        if (fd >= 0)
            close(fd);
        if (fault)
            *fault = why;
        errno = error;
        return -1;
    };
    if (!path || !path[0])
        return fail(FileFault::kCannotOpen, -1, ENOENT);
    struct stat st
    {
    };
    // A link is never the game's own file: whoever placed it chose where the writes would land. The name
    // goes, and the open below makes a file of the folder's own in its place. Anything else that is not a
    // file (a pipe, a device, a folder) is refused without being opened.
    if (how != WriteOpen::kNew && lstat(path, &st) == 0)
    {
        if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1))
            unlink(path);
        else if (!S_ISREG(st.st_mode))
            return fail(FileFault::kNotAFile, -1, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // Never a wait, should the place change between the look and the open: a pipe with no reader fails at
    // once, any other is refused below before a byte reaches it, and a link fails the open. The umask takes
    // its rights from 0666.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (how == WriteOpen::kNew)
        flags |= O_EXCL;
    else if (how == WriteOpen::kAppend)
        flags |= O_APPEND;
    const int fd = open(path, flags, 0666);
    if (fd < 0)
    {
        const int error = errno;
        const bool taken = how != WriteOpen::kNew && lstat(path, &st) == 0 && !S_ISREG(st.st_mode);
        return fail(taken ? FileFault::kNotAFile : FileFault::kCannotOpen, -1, error);
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(FileFault::kNotAFile, fd, EINVAL);
    if (st.st_nlink > 1)
        return fail(FileFault::kNotAFile, fd, EMLINK);
    // The file is a file: writes to it may take the disk's time as any write does.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return fail(FileFault::kCannotOpen, fd, errno);
    if (how == WriteOpen::kReplace && ftruncate(fd, 0) != 0)
        return fail(FileFault::kCannotOpen, fd, errno);
    if (fault)
        *fault = FileFault::kNone;
    return fd;
}

std::FILE* OpenFileToWrite(const std::string& path, WriteOpen how, FileFault* fault)
{
    const int fd = OpenToWrite(path.c_str(), how, fault);
    if (fd < 0)
        return nullptr;
    std::FILE* f = fdopen(fd, how == WriteOpen::kAppend ? "a" : "w");
    if (!f)
    {
        const int error = errno;
        close(fd);
        if (fault)
            *fault = FileFault::kCannotOpen;
        errno = error;
    }
    return f;
}

static bool EndsWithNoCase(const std::string& name, const std::string& suffix)
{
    if (name.size() < suffix.size())
        return false;
    return std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    std::string dirPath = folder.empty() ? std::string(".") : folder;
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !EndsWithNoCase(name, suffix))
            continue;
        std::string full = dirPath + "/" + name;
        if (FileExists(full))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string AsideName(const std::string& path)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".bad-" + stamp;
    std::string to = base;
    for (int n = 2; PathExists(to); ++n)
        to = base + "-" + std::to_string(n);
    return to;
}

int (*g_RenameNoReplace)(const char* from, const char* to) = nullptr;

// A rename that never replaces what is at the new name: it fails with EEXIST instead, whatever another
// process does at the same moment. A file system that takes no flags on a rename (NFS) gets the same promise
// from a second hard name and the old one's removal; a folder, which takes no second name, is renamed there
// only when the new name is free the moment before.
static int RenameWithoutReplacing(const char* from, const char* to)
{
    const int renamed = g_RenameNoReplace ? g_RenameNoReplace(from, to)
                                          : renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (renamed == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (link(from, to) == 0)
    {
        unlink(from);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return -1;
    struct stat st
    {
    };
    if (lstat(to, &st) == 0)
    {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
}

// Moves `from` to an aside name of `path`. Another process may take the chosen name between the choice and
// the move: the move then fails rather than replace it, and the next free name is chosen.
static std::string MoveToAsideName(const std::string& from, const std::string& path, void (*beforeMove)())
{
    if (path.empty())
    {
        errno = EINVAL;
        return std::string();
    }
    for (;;)
    {
        const std::string to = AsideName(path);
        if (beforeMove)
            beforeMove();
        if (RenameWithoutReplacing(from.c_str(), to.c_str()) == 0)
            return to;
        if (errno != EEXIST)
            return std::string();
    }
}

std::string MoveAside(const std::string& path)
{
    return MoveToAsideName(path, path, nullptr);
}

// The folder that holds the path: "." for a bare name.
static std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool CanWriteFolderOf(const std::string& path)
{
    // Asked with the rights the process writes with, not those it was started with.
    return faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK, AT_EACCESS) == 0;
}

static std::string ReadOsRelease()
{
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("PRETTY_NAME=", 0) == 0)
        {
            std::string value = line.substr(12);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return "Linux";
}

static void ReadCpuInfo(SystemInfo& info)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    double mhz = 0.0;
    while (std::getline(in, line))
    {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())))
            key.pop_back();
        std::string value = line.substr(colon + 1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.erase(value.begin());
        if (key == "vendor_id" && info.cpuVendor.empty())
            info.cpuVendor = value;
        else if (key == "cpu MHz" && mhz == 0.0)
            mhz = std::atof(value.c_str());
    }
    info.cpuMhz = static_cast<int>(mhz + 0.5);
}

void GetMemoryInfo(SystemInfo& info)
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (in >> key >> value >> unit)
    {
        std::uint64_t bytes = value * 1024;
        if (key == "MemTotal:")
            info.physTotal = bytes;
        else if (key == "MemAvailable:")
            info.physFree = bytes;
        else if (key == "SwapTotal:")
            info.swapTotal = bytes;
        else if (key == "SwapFree:")
            info.swapFree = bytes;
    }
}

SystemInfo GetSystemInfo()
{
    SystemInfo info;
    utsname uts{};
    std::ostringstream os;
    os << ReadOsRelease();
    if (uname(&uts) == 0)
        os << " " << uts.sysname << " " << uts.release << " " << uts.machine;
    info.osName = os.str();
    ReadCpuInfo(info);
    GetMemoryInfo(info);
    return info;
}

static bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0;
}

// The entry of a folder whose name equals `name` without letter case; empty when there is none.
static std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    while (dirent* entry = readdir(dir))
    {
        std::string candidate = entry->d_name;
        if (candidate.size() == name.size() && EndsWithNoCase(candidate, name))
        {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string ResolveDataPath(const std::string& path)
{
    std::string translated = path;
    std::replace(translated.begin(), translated.end(), '\\', '/');
    if (translated.empty() || Exists(translated))
        return translated;
    std::string resolved;
    std::string folder;
    size_t pos = 0;
    if (translated[0] == '/')
    {
        resolved = "/";
        folder = "/";
        pos = 1;
    }
    while (pos <= translated.size())
    {
        size_t slash = translated.find('/', pos);
        if (slash == std::string::npos)
            slash = translated.size();
        std::string part = translated.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty())
            continue;
        std::string next = resolved + part;
        if (part != "." && part != ".." && !Exists(next))
        {
            std::string match = FindNoCase(folder, part);
            if (match.empty())
                return translated;
            next = resolved + match;
        }
        resolved = next;
        if (pos <= translated.size())
            resolved += "/";
        folder = resolved;
    }
    return resolved;
}

void (*g_BeforeAtomicRename)(const std::string& temp) = nullptr;
int (*g_SyncFolder)(int fd) = nullptr;

// What sets the game's own unique temporaries apart from any file a person names: only a name with it is
// ever taken for a save's leftover.
const char* const kUniqueTemporaryMark = ".~kelsave~";
const std::size_t kUniqueTemporaryDraws = 6;

// The unique name a save writes to when the usual temporary's name is taken: "<file>.~kelsave~XXXXXX.tmp",
// the six letters and digits drawn anew for each try.
static std::string UniqueTemporaryName(const std::string& path)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> drawn{0};
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::uint64_t seed = static_cast<std::uint64_t>(ts.tv_nsec) ^
                         (static_cast<std::uint64_t>(ts.tv_sec) << 30) ^
                         (static_cast<std::uint64_t>(getpid()) << 16) ^ (++drawn * 0x9E3779B97F4A7C15ull);
    std::string name = path + kUniqueTemporaryMark;
    for (std::size_t i = 0; i < kUniqueTemporaryDraws; ++i)
    {
        seed ^= seed >> 33;
        seed *= 0xFF51AFD7ED558CCDull;
        seed ^= seed >> 29;
        name += kLetters[seed % (sizeof(kLetters) - 1)];
    }
    return name + ".tmp";
}

// Whether a name is one of a save's temporaries of the named file: "<file>.tmp" or the marked unique one.
// Earlier unique temporaries ("<file>.XXXXXX.tmp") look like a player's own names and are left alone.
static bool IsTemporaryOf(const std::string& name, const std::string& file)
{
    const std::string tail = ".tmp";
    if (name == file + tail)
        return true;
    const std::string head = file + kUniqueTemporaryMark;
    if (name.size() != head.size() + kUniqueTemporaryDraws + tail.size() ||
        name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()),
                       name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The temporary a save writes, always a file of its own made new beside the player's file and never anything
// found there. Whatever holds the usual name stays as it is and a unique name is made instead: it may be
// another copy's save half way (a copy that could not take the lock), which removing would cut short; the
// leftovers of saves killed half way go at the next start that holds the lock.
static int CreateTemporary(const std::string& path, std::string& temp)
{
    temp = path + ".tmp";
    int fd = OpenToWrite(temp.c_str(), WriteOpen::kNew);
    for (int tries = 0; fd < 0 && errno == EEXIST && tries < 100; ++tries)
    {
        temp = UniqueTemporaryName(path);
        fd = OpenToWrite(temp.c_str(), WriteOpen::kNew);
    }
    return fd;
}

int ClearStaleTemporaries(const std::string& folder, const std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    // Each name is looked at and removed relative to the folder once opened, so no link on the way to it is
    // ever followed.
    const int at = dirfd(dir);
    int removed = 0;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& file) { return IsTemporaryOf(name, file); }))
            continue;
        struct stat st
        {
        };
        if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (unlinkat(at, name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

// Makes a rename in a folder last: until the folder itself is synced, a power loss can bring back the old
// name. A file system that cannot sync a folder (EINVAL) has nothing more to give, and a folder the game may
// write but not read cannot be opened to sync: the save stands on the rename alone. Returns the sync's
// error, 0 when it was synced.
static int SyncFolderOf(const std::string& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int synced = g_SyncFolder ? g_SyncFolder(fd) : fsync(fd);
    const int error = synced == 0 || errno == EINVAL ? 0 : errno != 0 ? errno : EIO;
    close(fd);
    return error;
}

static bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes to a new temporary of the file at the path and syncs it: true with its name in `temp`,
// false with errno holding the cause and nothing left behind.
static bool WriteTemporaryOf(const std::string& path, const char* data, std::size_t size, std::string& temp)
{
    const int fd = CreateTemporary(path, temp);
    if (fd < 0)
        return false;
    // The first step that fails names the cause; the steps after it and the clean-up keep it.
    int cause = 0;
    const auto step = [&cause](bool done)
    {
        if (!done && cause == 0)
            cause = errno != 0 ? errno : EIO;
        return done;
    };
    errno = 0;
    bool ok = step(WriteAll(fd, data, size));
    ok = step(fsync(fd) == 0) && ok;
    ok = step(close(fd) == 0) && ok;
    if (!ok)
    {
        unlink(temp.c_str());
        errno = cause;
    }
    return ok;
}

// Gives up a temporary after its last step failed, keeping that step's cause in errno.
static void DropTemporary(const std::string& temp)
{
    const int cause = errno != 0 ? errno : EIO;
    unlink(temp.c_str());
    errno = cause;
}

bool WriteFileAtomic(const std::string& path, const char* data, std::size_t size, int* syncError)
{
    if (syncError)
        *syncError = 0;
    if (path.empty())
    {
        errno = EINVAL;
        return false;
    }
    std::string temp;
    if (!WriteTemporaryOf(path, data, size, temp))
        return false;
    if (g_BeforeAtomicRename)
        g_BeforeAtomicRename(temp);
    errno = 0;
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        DropTemporary(temp);
        return false;
    }
    // The new file holds the name now and is what the next start reads: a folder that cannot be synced only
    // leaves it open to a power loss, which the caller tells as a warning.
    const int unsynced = SyncFolderOf(path);
    if (syncError)
        *syncError = unsynced;
    return true;
}

std::string WriteFileAside(const std::string& path, const char* data, std::size_t size)
{
    if (path.empty())
    {
        errno = EINVAL;
        return std::string();
    }
    std::string temp;
    if (!WriteTemporaryOf(path, data, size, temp))
        return std::string();
    if (g_BeforeAtomicRename)
        g_BeforeAtomicRename(temp);
    errno = 0;
    const std::string to = MoveToAsideName(temp, path, nullptr);
    if (to.empty())
    {
        DropTemporary(temp);
        return std::string();
    }
    SyncFolderOf(path);
    return to;
}

// Whether a name is one the file's aside names take: "<file>.bad-YYYYMMDD-HHMMSS", maybe with "-<n>" after.
static bool IsAsideNameOf(const std::string& name, const std::string& file)
{
    const std::string head = file + ".bad-";
    if (name.compare(0, head.size(), head) != 0)
        return false;
    const std::string stamp = name.substr(head.size());
    const auto digits = [&stamp](std::size_t from, std::size_t count)
    {
        return from + count <= stamp.size() &&
               std::all_of(stamp.begin() + static_cast<std::ptrdiff_t>(from),
                           stamp.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    };
    if (!digits(0, 8) || stamp.size() < 15 || stamp[8] != '-' || !digits(9, 6))
        return false;
    return stamp.size() == 15 || (stamp[15] == '-' && digits(16, stamp.size() - 16) && stamp.size() > 16);
}

// Whether the regular file of that name in the opened folder holds exactly the bytes; a link is never
// followed and nothing but a regular file is opened.
static bool HoldsTheBytes(int at, const std::string& name, const char* data, std::size_t size)
{
    struct stat st
    {
    };
    if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != size)
        return false;
    const int fd = openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    std::size_t done = 0;
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (same)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            same = n == 0 && done == size;
            break;
        }
        const std::size_t got = static_cast<std::size_t>(n);
        same = got <= size - done && std::memcmp(buffer, data + done, got) == 0;
        done += got;
    }
    close(fd);
    return same;
}

std::string FindCopyAside(const std::string& path, const char* data, std::size_t size)
{
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(FolderOf(path).c_str());
    if (!dir)
        return std::string();
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (IsAsideNameOf(entry->d_name, file))
            names.push_back(entry->d_name);
    // The stamps sort by their time.
    std::sort(names.begin(), names.end());
    std::string found;
    for (const std::string& name : names)
        if (HoldsTheBytes(dirfd(dir), name, data, size))
        {
            found = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + name;
            break;
        }
    closedir(dir);
    return found;
}

} // namespace plat

namespace plat
{

int (*g_LockFile)(int fd, int operation) = nullptr;
void (*g_LockRaceWindow)(LockRaceWindow window) = nullptr;

// A lock file already there, opened as it is. Reading and writing: an exclusive lock on a network home
// (NFS, CIFS) is a byte-range lock, which needs the right to write. Where writing is refused (a read-only
// disk, a file without the right) reading alone holds the lock on a local disk, and where reading is refused
// writing alone. Nothing is ever written.
static int OpenLockFile(const char* path)
{
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path, O_RDWR | kFlags);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = open(path, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES)
        fd = open(path, O_WRONLY | kFlags);
    return fd;
}

// What cannot hold a lock is moved aside, but another copy starting at the same moment may have moved it
// first and made its lock file at the name: then that lock file is what went. A regular file is never what
// was meant to go (a copy only moves what it saw was not one), so it goes back to its name at once, and a
// lock file is never taken from a copy that holds it. True when what went stays aside.
static bool KeepAside(const std::string& moved, const std::string& path)
{
    struct stat st
    {
    };
    if (lstat(moved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    RenameWithoutReplacing(moved.c_str(), path.c_str());
    return false;
}

static void HoldBeforeLockMove()
{
    if (g_LockRaceWindow)
        g_LockRaceWindow(LockRaceWindow::kBeforeMove);
}

InstanceLock::Result InstanceLock::Acquire(const std::string& path)
{
    Release();
    _error = 0;
    _movedAside.clear();
    const auto unavailable = [this](int fd, int error)
    {
        if (fd >= 0)
            close(fd);
        _error = error != 0 ? error : EIO;
        return kUnavailable;
    };
    // A few rounds at most: the name changes between a look and what follows only when another copy starts
    // at the same moment, and then one of the rounds meets its lock file.
    int fd = -1;
    for (int round = 0; fd < 0; ++round)
    {
        if (round == 8)
            return unavailable(-1, EAGAIN);
        struct stat st
        {
        };
        const bool there = stat(path.c_str(), &st) == 0;
        if (there && S_ISREG(st.st_mode))
        {
            // Never made, never emptied: a name that went in between is looked at again.
            fd = OpenLockFile(path.c_str());
            if (fd < 0 && errno != ENOENT && errno != EISDIR)
                return unavailable(-1, errno);
            if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))
            {
                close(fd);
                fd = -1;
            }
            continue;
        }
        if (!there && errno != ENOENT && errno != ELOOP)
            return unavailable(-1, errno);
        if (g_LockRaceWindow)
            g_LockRaceWindow(LockRaceWindow::kAfterLook);
        if (lstat(path.c_str(), &st) == 0)
        {
            // A regular file here now is another copy's lock file, made since the look.
            if (S_ISREG(st.st_mode))
                continue;
            // Whatever else is there can hold no lock: it is moved aside whole, as a damaged player file is.
            // Another copy moving it first sends this one round again.
            const std::string moved = MoveToAsideName(path, path, &HoldBeforeLockMove);
            if (moved.empty() && errno != ENOENT)
                return unavailable(-1, errno);
            if (!moved.empty() && KeepAside(moved, path))
                _movedAside = moved;
            continue;
        }
        // Nothing at the name: a new file of the folder's own. Another copy making it first sends this one
        // round again, to its file.
        fd = OpenToWrite(path.c_str(), WriteOpen::kNew);
        if (fd < 0 && errno != EEXIST)
            return unavailable(-1, errno);
    }
    for (;;)
    {
        const int locked = g_LockFile ? g_LockFile(fd, LOCK_EX | LOCK_NB) : flock(fd, LOCK_EX | LOCK_NB);
        if (locked == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return unavailable(fd, errno);
        close(fd);
        return kRefused;
    }
    _fd = fd;
    return kAcquired;
}

void InstanceLock::Release()
{
    if (_fd >= 0)
        close(_fd);
    _fd = -1;
}

} // namespace plat
