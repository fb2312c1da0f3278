#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Engine/ulk.h"
#include "Platform/plat_system.h"

// Where a packed file's bytes lie in the package.
struct PackedFileInfo
{
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// Reads whole read-only files from the package "Data.pak" when it lists them, from the disk otherwise;
// writes whole files to the disk; scrambles the player's files. Nothing is ever written into the package.
// The game's one instance is built by the start-up sequence before anything reads a file and published
// through g_FileSystem until shut-down; tests point g_FileSystem at one of their own.
class CFileSystem : ulk::noncopyable
{
public:
    // Opens the package and reads its table. A missing package is normal; a damaged one is logged and
    // ignored whole.
    explicit CFileSystem(const std::string& packagePath = "Data.pak");
    ~CFileSystem();

    // The running file system. Throws std::logic_error when none runs (a read before start-up).
    static CFileSystem& Instance();

    bool ReadFile(const std::string& path, std::vector<char>& data);
    bool WriteFile(const std::string& path, const std::vector<char>& data);
    // XORs every byte with 0x3B in place; the same call scrambles and unscrambles. Returns the length.
    static std::size_t Scramble(char* buffer, std::size_t length);

    bool IsPacked() const { return _files_packed; }
    std::size_t GetPackedCount() const { return _fat.size(); }
    // The names the package lists, in their look-up form.
    std::vector<std::string> GetPackedNames() const;

    static constexpr std::uint16_t kPackageVersion = 1;
    static constexpr std::size_t kMaxNameLength = 259;

private:
    bool LoadPackageTable();
    bool ReadFromPackage(const std::string& path, std::vector<char>& data);
    bool ReadFromDisk(const std::string& path, std::vector<char>& data);

    std::string _pk_path;
    std::FILE* _pk_file = nullptr;
    bool _files_packed = false;
    std::map<std::string, PackedFileInfo> _fat;
};

extern CFileSystem* g_FileSystem;

// Whether the file exists on the disk (the package is not asked).
bool FileExists(const std::string& path);
// Whether anything is in the path's place on the disk: a file, a folder, a link (even a broken one).
bool PathExists(const std::string& path);
// Reads a whole file from the disk only, never the package: the player's own files. An empty file reads
// as no bytes; false, with the fault told, when it is not a regular file, is too large, or cannot be opened
// or read.
bool ReadDiskFile(const std::string& path, std::vector<char>& data, plat::FileFault* fault = nullptr);
// Writes a player's own file to the disk only, never the package, whole or not at all, and tells the save
// watch (below) how it went. On failure errno holds the cause. A file larger than the game reads back
// (plat::kMaxWholeFileBytes) is never written: the old file stays and errno is EOVERFLOW.
bool WriteDiskFile(const std::string& path, const char* data, std::size_t size);

// Why a player's file could not be written, in the terms the player is told.
enum ESaveFailure
{
    sfNone = 0,
    sfReadOnly = 1,   // the folder may not be written
    sfFull = 2,       // no room left on the disk or in the player's share of it
    sfOther = 3,      // anything else the disk answered
    sfTooLarge = 4,   // the file would be larger than the game reads back (EOVERFLOW)
    sfFileLocked = 5, // the folder may be written, the file itself not (made immutable, another's file)
};
// The cause as the error alone tells it: a refusal is taken for the folder's (sfReadOnly).
ESaveFailure SaveFailureFromError(int error);

// What the player is told of a save that failed: the folder that holds the file and why; where only the file
// cannot be written (sfFileLocked), the file itself.
struct SaveNotice
{
    std::string folder;
    ESaveFailure cause = sfNone;
};

// The save watch: every write of a player's file reports here. A file that fails leaves a notice for the
// screen, naming its folder and the cause; while that file keeps failing for that cause no further one is
// left, and after it has saved the next failure is news again. Files that start failing together in one
// folder for one cause, with no save working in between (a read-only folder fails them all), share the one
// notice, so a player on a read-only folder is told once rather than at every save, and one file that always
// fails is told once however often the others save. Main thread only.
void NoteSaveResult(const std::string& path, bool saved, int error);
// A player's file the game leaves alone for this run (damaged and it could not be moved aside, so writing it
// would lose it): told as a save that failed, `error` the cause.
void NoteSaveBlocked(const std::string& path, int error);
// Whether the last save of the player's file at `path` failed (a file left alone for the run counts as one),
// told or not; `failure` then names its folder and the cause.
bool LastSaveFailed(const std::string& path, SaveNotice& failure);
// The next notice waiting for the screen, each handed out once; false when there is none.
bool TakeSaveNotice(SaveNotice& notice);
// Forgets the saves seen so far and any notice waiting.
void ResetSaveWatch();

// Renames a file the game cannot use to "<path>.bad-YYYYMMDD-HHMMSS" (local time), adding "-2", "-3", ...
// when that name is taken by anything, so nothing is ever replaced. Returns the new name, empty on failure
// with errno holding the cause.
std::string MoveFileAside(const std::string& path);
// Keeps a whole copy of a player's file the game is about to write over: `data`, the file's bytes as they
// were read, goes through the safe write to a new file under the name MoveFileAside would give, and the file
// itself stays where it is. A copy of those very bytes already aside is kept in their stead and no new one
// made (`already` then says so). Returns the copy's name, empty on failure with errno holding the cause.
std::string CopyFileAside(const std::string& path, const char* data, std::size_t size,
                          bool* already = nullptr);
// The package's form of a path: upper case, doubled backslashes collapsed.
void NormalizePath(std::string& path);
