#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Operating-system services the game needs: folders, files, local time and the machine survey the log prints.
namespace plat
{

struct LocalTime
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime GetLocalTime();

// The base folder for per-user data: $XDG_DATA_HOME when set to an absolute path, else $HOME/.local/share;
// empty when neither can be had. Never ends with a slash.
std::string GetDataHome();

// The text with every path in it that lies under the player's home folder written from "~", as the player
// knows such a path and shorter ("~/.local/share/..."); a path is where the text or one of its words starts.
// Without a home folder the text is unchanged.
std::string HomeAsTilde(const std::string& text);

// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeDirectory(const std::string& path);

// The folder that holds the running program's file, links resolved, without a trailing slash; empty when
// the system does not tell.
std::string GetProgramDir();
// The absolute path of the working folder; empty when it cannot be had (removed while the game ran).
std::string GetWorkingDir();
// Makes the folder the working folder; false when it cannot be entered.
bool SetWorkingDir(const std::string& path);

bool FileExists(const std::string& path);
// Whether anything (a file, a folder, a link, even a broken one) is at the path.
bool PathExists(const std::string& path);

// No file the game reads comes near this; one that claims more is damaged.
constexpr std::uint64_t kMaxWholeFileBytes = 64u << 20;

// Why a whole file could not be read.
enum class FileFault
{
    kNone,
    kCannotOpen, // missing, or not ours to read
    kNotAFile,   // a folder, a device, a pipe: read, it would never end or never begin
    kTooLarge,   // above kMaxWholeFileBytes
    kReadFailed  // a read failed on the way (a bad disk)
};

// What a player's file that could not be read is said to be, to follow "the file": "is not a regular file".
const char* DescribeFileFault(FileFault fault);

// Reads a whole regular file from the disk, up to kMaxWholeFileBytes; false, with no bytes and the fault
// told, for anything else. Never blocks on what is in the file's place and never throws.
bool ReadWholeFile(const std::string& path, std::vector<char>& bytes, FileFault* fault = nullptr);

// Opens a regular file on the disk to read as a stream (the game's package); null, with the fault told, for
// anything else. Never waits on what is in the file's place.
std::FILE* OpenFileToRead(const std::string& path, FileFault* fault = nullptr);

// How a file the game writes is opened.
enum class WriteOpen
{
    kReplace, // emptied, or made when missing
    kAppend,  // written at its end, or made when missing
    kNew      // always made new: anything at the name, even a link to nowhere, fails the open with EEXIST
};

// The one way the game opens a file in the user folder to write (its saves, the log, the screenshots, a new
// lock file; a lock file already there is never opened this way, see InstanceLock). Whatever is at the name,
// the open never waits and never writes anything but a file of the folder's own: a link there (a symbolic
// one, or a second name of a file that lives elsewhere) is removed and a new file made in its place, never
// its target written; a pipe, a device, a socket or a folder is refused with kNotAFile. A file it makes gets
// the rights the user's umask leaves of read and write for all. Returns the descriptor, or -1 with errno and
// the fault set. Only system calls that a signal handler may make.
int OpenToWrite(const char* path, WriteOpen how, FileFault* fault = nullptr);

// The same as a stream for fputs and fwrite; null when the file cannot be opened.
std::FILE* OpenFileToWrite(const std::string& path, WriteOpen how, FileFault* fault = nullptr);

// The name a damaged file at the path goes aside to: "<path>.bad-YYYYMMDD-HHMMSS" (local time), with "-2",
// "-3", ... added when that name is taken by anything, so nothing is ever replaced.
std::string AsideName(const std::string& path);

// Renames what is at the path (a file, a folder, a pipe, a link itself) to its aside name, never over
// anything another process puts at that name meanwhile. Returns the new name, empty on failure with errno
// holding the cause.
std::string MoveAside(const std::string& path);

// Whether the folder that holds the path may be written by this process as it now stands (its rights, its
// file system): a save that fails there is the folder's fault, not the file's.
bool CanWriteFolderOf(const std::string& path);

// Null in the game, where the system's renameat2 renames without replacing what is at the new name. A test
// sets it to stand for a file system that takes no flags on a rename (NFS).
extern int (*g_RenameNoReplace)(const char* from, const char* to);

// Names (not paths) of the regular files in a folder whose names end with the suffix, compared without
// letter case, in byte order. An empty folder name lists the working folder.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix);

struct SystemInfo
{
    std::string osName;    // distribution and kernel
    std::string cpuVendor; // the processor's vendor identification
    int cpuMhz = 0;        // 0 when unknown
    std::uint64_t physFree = 0;
    std::uint64_t physTotal = 0;
    std::uint64_t swapFree = 0;
    std::uint64_t swapTotal = 0;
};

SystemInfo GetSystemInfo();

// Memory figures only: cheaper than the whole survey.
void GetMemoryInfo(SystemInfo& info);

} // namespace plat

namespace plat
{

// The disk path of a path written in the game's data: backslashes become slashes, and when the path does
// not exist as written each component is matched without letter case. Returns the translated path when
// nothing matches.
std::string ResolveDataPath(const std::string& path);

} // namespace plat

namespace plat
{

// Writes a whole file so that a crash or a full disk never leaves it half written: the bytes go to a
// temporary file in the same folder, which then replaces the old file. The temporary is always a new file:
// nothing left at its name (a link, a folder) is written through or stops the save. True when the new file
// is in place; on failure errno holds the cause (EROFS, ENOSPC, ...), so the player can be told why. The
// folder is then synced, so a power loss after the save keeps it: when that sync fails the save still stands
// (the file is in place and read back by the next start), and `syncError`, when given, holds its cause (0
// when the folder was synced).
bool WriteFileAtomic(const std::string& path, const char* data, std::size_t size, int* syncError = nullptr);

// Writes the bytes to a new file under the path's aside name and leaves the file at the path as it is: a
// whole copy kept before the game writes over that file. The bytes go through a temporary of the path's own,
// as a save's do, so a kill at any moment leaves only what the start's cleaner removes, and the finished copy
// takes its name without ever replacing what holds it. Returns the copy's name, empty on failure with errno
// holding the cause.
std::string WriteFileAside(const std::string& path, const char* data, std::size_t size);

// The copy already aside that holds exactly these bytes: a regular file beside the path under one of its
// aside names ("<path>.bad-YYYYMMDD-HHMMSS", "...-2"), the oldest first. Empty when there is none.
std::string FindCopyAside(const std::string& path, const char* data, std::size_t size);

// Removes what saves killed half way left beside the named files of a folder: "<name>.tmp" and the unique
// "<name>.~kelsave~XXXXXX.tmp" a save makes when the usual name is taken; the mark is one no person gives a
// file, so a player's "<name>.backup.tmp" stays. Only regular files and links with exactly those names go (a
// link alone, never its target); folders and everything else stay. Run only by the copy that holds the
// instance lock, before any save of the run: another copy may be saving; returns how many went.
int ClearStaleTemporaries(const std::string& folder, const std::vector<std::string>& names);

// Null in the game. A test sets it to stop a writer at the one moment a crash can fall between: the
// temporary file (its path given) is written and synced, not yet renamed into place.
extern void (*g_BeforeAtomicRename)(const std::string& temp);

// Null in the game, where the system's fsync syncs a folder after a save's rename. A test sets it to stand
// for a disk that fails the sync.
extern int (*g_SyncFolder)(int fd);

} // namespace plat

namespace plat
{

// Keeps a second copy of the game from running: an exclusive advisory lock on a file in the user folder,
// held until Release or the end of the process. The file holds no data and another copy may hold it, so a
// regular file at the name is only ever opened as it is, never emptied, removed or replaced, whatever other
// names it has; a crashed copy never blocks the next start, for the system drops the lock with the process.
// A symbolic link at the name is followed to the file it names, opened as it is: every copy follows the
// same link to the same file, so a copy that took the lock there keeps it. Anything else at the name (a
// folder, a pipe, a device, a socket, a link to one of them or to nowhere) can hold no lock: it is moved
// aside as a damaged player file is, and a new lock file made. Two copies starting at the same moment meet
// on one lock file whatever was at the name: a regular file is never moved aside, and what went aside is
// never replaced.
class InstanceLock
{
public:
    enum Result
    {
        kAcquired,
        kRefused,    // another copy holds the lock
        kUnavailable // no lock could be taken (GetError tells why); the game runs without the guard
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }

    Result Acquire(const std::string& path);
    void Release();

    // Why the last Acquire found no lock (errno's value), 0 otherwise.
    int GetError() const { return _error; }
    // The name the last Acquire moved what was at the lock's name to; empty when nothing was moved.
    const std::string& GetMovedAside() const { return _movedAside; }

private:
    int _fd = -1;
    int _error = 0;
    std::string _movedAside;
};

// Null in the game, where the system's flock takes the instance lock. A test sets it to stand for a file
// system that refuses locks, or one whose exclusive lock needs the right to write.
extern int (*g_LockFile)(int fd, int operation);

// The moments of Acquire where another copy starting at the same time can change the lock's name: after a
// look found no regular file at the name, and between the choice of the aside name and the move there.
enum class LockRaceWindow
{
    kAfterLook,
    kBeforeMove
};

// Null in the game. A test sets it to hold a copy in one of those moments while another copy starts.
extern void (*g_LockRaceWindow)(LockRaceWindow window);

} // namespace plat
