#include "Engine/engine_filesys.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Engine/engine_log.h"
#include "Platform/plat_system.h"
#include "Support/log_watch.h"
#include "Support/read_only_folder.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"
#include "pak/pak_writer.h"

namespace
{

std::vector<char> Bytes(const std::string& s)
{
    return std::vector<char>(s.begin(), s.end());
}

std::string Text(const std::vector<char>& v)
{
    return std::string(v.begin(), v.end());
}

// A folder with a package built by the game's own builder.
class PackageTest : public testing::Test
{
protected:
    std::string MakePackage(const std::vector<PakEntry>& entries)
    {
        std::vector<char> package;
        std::string error;
        EXPECT_TRUE(BuildPackage(entries, package, error)) << error;
        WriteFileText(dir.File("Data.pak"), Text(package));
        return dir.File("Data.pak");
    }

    TempDir dir;
};

std::string LastLogLines()
{
    std::string log = ReadFileText(GetLog().GetPath());
    return log.substr(log.size() > 600 ? log.size() - 600 : 0);
}

} // namespace

TEST_F(PackageTest, RoundTripFindsNamesInAnyCaseAndDoubledBackslashes)
{
    CFileSystem fs(MakePackage({{"Settings\\GameCFG.xml", Bytes("<cfg/>")},
                                {"Textures/Balls.png", Bytes("png bytes")},
                                {"SETTINGS\\GAMECFG.XML", Bytes("second copy")}}));
    ASSERT_TRUE(fs.IsPacked());
    EXPECT_EQ(fs.GetPackedCount(), 2u);
    std::vector<char> data;
    for (const char* path : {"settings\\gamecfg.xml", "SETTINGS\\\\GAMECFG.XML", "Settings\\GameCFG.xml"})
    {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs.ReadFile(path, data));
        EXPECT_EQ(Text(data), "<cfg/>") << "the first of two equal names counts";
    }
    ASSERT_TRUE(fs.ReadFile("textures\\balls.png", data));
    EXPECT_EQ(Text(data), "png bytes");
    // Forward slashes are not the package's separator.
    EXPECT_FALSE(fs.ReadFile("settings/gamecfg.xml", data));
    // The package is no disk file.
    EXPECT_FALSE(FileExists("Settings\\GameCFG.xml"));
}

TEST_F(PackageTest, EmptyEntryAndUnlistedFilesComeFromTheDisk)
{
    CFileSystem fs(MakePackage({{dir.File("empty.txt"), {}}}));
    std::vector<char> data;
    EXPECT_FALSE(fs.ReadFile(dir.File("empty.txt"), data));
    WriteFileText(dir.File("empty.txt"), "on disk");
    ASSERT_TRUE(fs.ReadFile(dir.File("empty.txt"), data));
    EXPECT_EQ(Text(data), "on disk");
}

TEST_F(PackageTest, DamagedPackagesAreIgnoredWhole)
{
    std::vector<char> good;
    std::string error;
    ASSERT_TRUE(BuildPackage({{"A.TXT", Bytes("alpha")}, {"B.TXT", Bytes("beta")}}, good, error));
    WriteFileText(dir.File("A.TXT"), "disk alpha");

    struct Case
    {
        const char* what;
        std::vector<char> bytes;
        const char* logged;
    };
    std::vector<Case> cases;
    for (size_t cut : {0, 1, 2, 5, 6, 7, 9, 11, 15, 20, 25})
        cases.push_back({"truncated", std::vector<char>(good.begin(), good.begin() + cut), "ignored"});
    auto patch = [&](size_t at, std::vector<unsigned char> bytes)
    {
        std::vector<char> p = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            p[at + i] = static_cast<char>(bytes[i]);
        return p;
    };
    cases.push_back({"huge count", patch(2, {0xFF, 0xFF, 0xFF, 0x7F}), "ignored"});
    cases.push_back({"offset past the end", patch(13, {0x3B ^ 0xF0, 0x3B, 0x3B, 0x3B}), "past the end"});
    cases.push_back({"size past the end", patch(17, {0x3B, 0x3B ^ 0x10, 0x3B, 0x3B}), "past the end"});
    cases.push_back({"name too long", patch(6, {0x04, 0x01}), "file name 0 is too long"});
    cases.push_back({"version 2", patch(0, {2, 0}), "invalid file package version 2. Current version is 1"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFileText(dir.File("Data.pak"), Text(c.bytes));
        CFileSystem fs(dir.File("Data.pak"));
        EXPECT_FALSE(fs.IsPacked());
        EXPECT_EQ(fs.GetPackedCount(), 0u);
        std::vector<char> data;
        EXPECT_FALSE(fs.ReadFile("B.TXT", data));
        ASSERT_TRUE(fs.ReadFile(dir.File("A.TXT"), data));
        EXPECT_EQ(Text(data), "disk alpha");
        if (!c.bytes.empty())
        {
            EXPECT_NE(LastLogLines().find(c.logged), std::string::npos) << LastLogLines();
        }
    }
}

// A pipe in the package's place (a damaged or hostile install) is no package: the game's data comes from the
// disk and the log says why, at once. Should the open wait for a writer after all, one that comes and goes
// lets it on, so the test fails rather than hangs.
TEST_F(PackageTest, APipeInThePackagesPlaceIsIgnoredWithoutWaiting)
{
    const std::string pipe = dir.File("Data.pak");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    WriteFileText(dir.File("A.TXT"), "disk alpha");
    LogWatch log;
    auto made = std::async(std::launch::async, [&] { return std::make_unique<CFileSystem>(pipe); });
    const bool atOnce = made.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (made.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            close(fd);
    EXPECT_TRUE(atOnce) << "the package's open waited for a writer on a pipe";
    const std::unique_ptr<CFileSystem> fs = made.get();
    EXPECT_FALSE(fs->IsPacked());
    std::vector<char> data;
    ASSERT_TRUE(fs->ReadFile(dir.File("A.TXT"), data));
    EXPECT_EQ(Text(data), "disk alpha");
    EXPECT_TRUE(
        log.Saw("Error: reading package " + pipe + ": it is not a regular file; the package is ignored."));
}

TEST(FileSystem, DiskPathsTakeBackslashesAndAnyLetterCase)
{
    TempDir dir;
    std::string sub = dir.File("Settings");
    ASSERT_EQ(system(("mkdir -p " + sub + "/Bases").c_str()), 0);
    WriteFileText(sub + "/Bases/Balls.xml", "balls");
    CFileSystem fs("no-such-package.pak");
    std::vector<char> data;
    ASSERT_TRUE(fs.ReadFile(dir.Path() + "\\SETTINGS\\bases\\BALLS.XML", data));
    EXPECT_EQ(Text(data), "balls");
    EXPECT_TRUE(FileExists(dir.Path() + "/settings/bases/balls.xml"));
    EXPECT_FALSE(FileExists(dir.Path() + "/settings/bases/none.xml"));
    EXPECT_FALSE(FileExists(""));
}

TEST(FileSystem, EmptyOrMissingDiskFilesFail)
{
    TempDir dir;
    CFileSystem fs("no-such-package.pak");
    std::vector<char> data;
    WriteFileText(dir.File("empty.xml"), "");
    EXPECT_FALSE(fs.ReadFile(dir.File("empty.xml"), data));
    EXPECT_NE(LastLogLines().find("Error: failed to read file " + dir.File("empty.xml") + "!"),
              std::string::npos);
    data.assign(3, 'x');
    EXPECT_FALSE(fs.ReadFile(dir.File("missing.xml"), data));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(fs.ReadFile("", data));
}

TEST(FileSystem, WritesReplaceWholeFilesAndReportFailures)
{
    TempDir dir;
    CFileSystem fs("no-such-package.pak");
    WriteFileText(dir.File("profile.xml"), "old and longer content");
    ASSERT_TRUE(fs.WriteFile(dir.File("profile.xml"), Bytes("new")));
    EXPECT_EQ(ReadFileText(dir.File("profile.xml")), "new");
    EXPECT_FALSE(FileExists(dir.File("profile.xml.tmp")));
    ASSERT_TRUE(fs.WriteFile(dir.File("empty.xml"), {}));
    EXPECT_EQ(ReadFileText(dir.File("empty.xml")), "");
    EXPECT_FALSE(fs.WriteFile(dir.File("no/such/folder.xml"), Bytes("x")));
    EXPECT_FALSE(fs.WriteFile("", Bytes("x")));
}

// A file is written only when the next start reads it back: at the read bound it is, one byte past it the
// old file stays and the cause is the file's size, not the disk's.
TEST(FileSystem, NoFileIsWrittenLargerThanTheGameReadsBack)
{
    TempDir dir;
    const std::string path = dir.File("Profiles.xml");
    WriteFileText(path, "old");
    ResetSaveWatch();
    std::vector<char> bytes(plat::kMaxWholeFileBytes + 1, 'x');
    errno = 0;
    EXPECT_FALSE(WriteDiskFile(path, bytes.data(), bytes.size()));
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_TRUE(ReadFileText(path) == "old");
    SaveNotice notice;
    ASSERT_TRUE(TakeSaveNotice(notice));
    EXPECT_EQ(notice.cause, sfTooLarge);

    ASSERT_TRUE(WriteDiskFile(path, bytes.data(), plat::kMaxWholeFileBytes));
    std::vector<char> back;
    EXPECT_TRUE(ReadDiskFile(path, back));
    EXPECT_EQ(back.size(), plat::kMaxWholeFileBytes);
    ResetSaveWatch();
}

// A folder that cannot be synced after the rename leaves the save in place and done: the log warns, the
// player is not told of a failed save and the caller sees it saved.
TEST(FileSystem, AFolderThatCannotBeSyncedAfterTheRenameIsAWarningNotAFailedSave)
{
    TempDir dir;
    const std::string path = dir.File("Hiscores.xml");
    WriteFileText(path, "old");
    ResetSaveWatch();
    int (*failing)(int) = [](int)
    {
        errno = EIO;
        return -1;
    };
    ScopedValue<int (*)(int)> badDisk{plat::g_SyncFolder, failing};
    LogWatch log;
    EXPECT_TRUE(WriteDiskFile(path, "new", 3));
    EXPECT_EQ(ReadFileText(path), "new");
    SaveNotice notice;
    EXPECT_FALSE(TakeSaveNotice(notice));
    EXPECT_TRUE(log.Saw("cannot be synced")) << ::testing::PrintToString(log.NewRows());
    EXPECT_EQ(log.Problems().size(), 1u) << ::testing::PrintToString(log.Problems());
}

// A player whose saves fail is told once, naming the folder and the cause, and again only when a save has
// worked in between.
TEST(SaveWatch, AFailedSaveIsToldOnceAndAgainOnlyAfterASaveWorked)
{
    ResetSaveWatch();
    TempDir dir;
    SaveNotice notice;
    {
        ReadOnlyFolder readOnly(dir.Path());
        EXPECT_FALSE(WriteDiskFile(dir.File("Config.xml"), "x", 1));
        ASSERT_TRUE(TakeSaveNotice(notice));
        EXPECT_EQ(notice.folder, dir.Path() + "/");
        EXPECT_EQ(notice.cause, sfReadOnly);
        EXPECT_FALSE(TakeSaveNotice(notice)) << "a notice is handed out once";
        EXPECT_FALSE(WriteDiskFile(dir.File("Profiles.xml"), "x", 1));
        EXPECT_FALSE(TakeSaveNotice(notice)) << "the saves still fail: nothing new to tell";

        readOnly.Restore();
        EXPECT_TRUE(WriteDiskFile(dir.File("Profiles.xml"), "x", 1));
        EXPECT_FALSE(TakeSaveNotice(notice));
        readOnly.Apply();
        EXPECT_FALSE(WriteDiskFile(dir.File("Hiscores.xml"), "x", 1));
        ASSERT_TRUE(TakeSaveNotice(notice)) << "failing again after a save worked is news";
        EXPECT_EQ(notice.cause, sfReadOnly);
    }

    // The causes as the disk gives them, in the player's terms.
    const std::pair<int, ESaveFailure> causes[] = {
        {EROFS, sfReadOnly}, {EACCES, sfReadOnly}, {EPERM, sfReadOnly}, {ENOSPC, sfFull},
        {EDQUOT, sfFull},    {EFBIG, sfFull},      {EIO, sfOther},      {EISDIR, sfOther},
    };
    for (const auto& [error, cause] : causes)
    {
        SCOPED_TRACE(error);
        ResetSaveWatch();
        NoteSaveResult("/home/ann/.local/share/Vornel/Kelmirane/Profiles.xml", false, error);
        ASSERT_TRUE(TakeSaveNotice(notice));
        EXPECT_EQ(notice.cause, cause);
        EXPECT_EQ(notice.folder, "/home/ann/.local/share/Vornel/Kelmirane/");
    }
    ResetSaveWatch();
}

// A save refused in a folder the game may write is the file's own doing (a file made immutable, another
// user's file in a shared folder): the player is told that this file cannot be written, and which; in a
// folder that cannot be written, that the folder is read-only.
TEST(SaveWatch, AFileRefusedInAFolderThatCanBeWrittenIsToldAsTheFiles)
{
    TempDir dir;
    const std::string path = dir.File("Profiles.xml");
    SaveNotice notice;
    for (int error : {EPERM, EACCES})
    {
        SCOPED_TRACE(error);
        ResetSaveWatch();
        NoteSaveResult(path, false, error);
        ASSERT_TRUE(TakeSaveNotice(notice));
        EXPECT_EQ(notice.cause, sfFileLocked);
        EXPECT_EQ(notice.folder, path);
        ReadOnlyFolder readOnly(dir.Path());
        ResetSaveWatch();
        NoteSaveResult(path, false, error);
        ASSERT_TRUE(TakeSaveNotice(notice));
        EXPECT_EQ(notice.cause, sfReadOnly);
        EXPECT_EQ(notice.folder, dir.Path() + "/");
    }
    ResetSaveWatch();

    // A file made immutable for real, where the system lets the test do so; the guard lets it go again.
    class Immutable
    {
    public:
        explicit Immutable(const std::string& file) : _fd(open(file.c_str(), O_RDONLY | O_CLOEXEC))
        {
            _made = Flag(true);
        }
        ~Immutable()
        {
            if (_made)
                Flag(false);
            close(_fd);
        }
        bool Made() const { return _made; }

    private:
        bool Flag(bool on) const
        {
            int flags = 0;
            if (ioctl(_fd, FS_IOC_GETFLAGS, &flags) != 0)
                return false;
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            return ioctl(_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        int _fd;
        bool _made = false;
    };
    WriteFileText(path, "old");
    const Immutable immutable(path);
    if (!immutable.Made())
        GTEST_SKIP() << "no file can be made immutable here";
    EXPECT_FALSE(WriteDiskFile(path, "new", 3));
    ASSERT_TRUE(TakeSaveNotice(notice));
    EXPECT_EQ(notice.cause, sfFileLocked);
    EXPECT_EQ(notice.folder, path);
    ResetSaveWatch();
}

// Each file is watched on its own: one that always fails is told once however often the others save beside
// it, and again only after it has saved itself; a new cause is news.
TEST(SaveWatch, AFileThatAlwaysFailsIsToldOnceWhileTheOthersSave)
{
    ResetSaveWatch();
    TempDir dir;
    SaveNotice notice;
    // A folder in the profiles' place, with something in it: a file the game cannot replace.
    const std::string profiles = dir.File("Profiles.xml");
    ASSERT_EQ(system(("mkdir -p " + profiles + "/kept").c_str()), 0);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_FALSE(WriteDiskFile(profiles, "x", 1));
        EXPECT_EQ(TakeSaveNotice(notice), round == 0) << "told once, not after every good save beside it";
        EXPECT_TRUE(WriteDiskFile(dir.File("Config.xml"), "x", 1));
        EXPECT_FALSE(TakeSaveNotice(notice));
    }
    ASSERT_EQ(system(("rm -r " + profiles).c_str()), 0);
    EXPECT_TRUE(WriteDiskFile(profiles, "x", 1));
    ASSERT_EQ(system(("rm " + profiles + " && mkdir -p " + profiles + "/kept").c_str()), 0);
    EXPECT_FALSE(WriteDiskFile(profiles, "x", 1));
    EXPECT_TRUE(TakeSaveNotice(notice)) << "failing again after it saved is news";

    // Two causes at once are two notices, waiting in turn; a file failing for a new cause is news.
    ResetSaveWatch();
    const std::string folder = "/home/ann/.local/share/Vornel/Kelmirane/";
    NoteSaveResult(folder + "Profiles.xml", false, EACCES);
    NoteSaveResult(folder + "Hiscores.xml", false, ENOSPC);
    NoteSaveResult(folder + "Profiles.xml", false, EACCES);
    ASSERT_TRUE(TakeSaveNotice(notice));
    EXPECT_EQ(notice.cause, sfReadOnly);
    ASSERT_TRUE(TakeSaveNotice(notice));
    EXPECT_EQ(notice.cause, sfFull);
    EXPECT_FALSE(TakeSaveNotice(notice));
    NoteSaveResult(folder + "Config.xml", true, 0);
    NoteSaveResult(folder + "Profiles.xml", false, ENOSPC);
    ASSERT_TRUE(TakeSaveNotice(notice));
    EXPECT_EQ(notice.cause, sfFull);
    ResetSaveWatch();
}

// The end of the game asks after its own saves: whether each file's last save failed, whether or not the
// player has been told already, and a file left alone for the run counts as one that failed.
TEST(SaveWatch, TheLastSaveOfEachFileIsKnownToldOrNot)
{
    ResetSaveWatch();
    const std::string folder = "/home/ann/.local/share/Vornel/Kelmirane/";
    SaveNotice failure;
    EXPECT_FALSE(LastSaveFailed(folder + "Profiles.xml", failure)) << "never saved";
    NoteSaveResult(folder + "Profiles.xml", false, EACCES);
    ASSERT_TRUE(TakeSaveNotice(failure));
    NoteSaveResult(folder + "Profiles.xml", false, EACCES);
    failure = SaveNotice();
    ASSERT_TRUE(LastSaveFailed(folder + "Profiles.xml", failure)) << "told before, still failing";
    EXPECT_EQ(failure.folder, folder);
    EXPECT_EQ(failure.cause, sfReadOnly);
    EXPECT_FALSE(LastSaveFailed(folder + "Hiscores.xml", failure));
    NoteSaveResult(folder + "Profiles.xml", true, 0);
    EXPECT_FALSE(LastSaveFailed(folder + "Profiles.xml", failure)) << "its last save worked";
    NoteSaveBlocked(folder + "Hiscores.xml", EIO);
    ASSERT_TRUE(LastSaveFailed(folder + "Hiscores.xml", failure));
    EXPECT_EQ(failure.cause, sfOther);
    ResetSaveWatch();
}

TEST(FileSystem, ScrambleTwiceGivesTheOriginal)
{
    std::string text = "<Profiles><Profile name=\"Ann\"/></Profiles>";
    std::vector<char> data = Bytes(text);
    EXPECT_EQ(CFileSystem::Scramble(data.data(), data.size()), data.size());
    EXPECT_NE(Text(data), text);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), '<' ^ 0x3B);
    CFileSystem::Scramble(data.data(), data.size());
    EXPECT_EQ(Text(data), text);
    EXPECT_EQ(CFileSystem::Scramble(nullptr, 0), 0u);
}

TEST(FileSystem, NormalizePathUppercasesAndCollapsesBackslashes)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"settings\\gamecfg.xml", "SETTINGS\\GAMECFG.XML"},
                          {"a\\\\\\\\b", "A\\B"},
                          {".\\x/y z", ".\\X/Y Z"},
                          {"", ""}};
    for (const Case& c : cases)
    {
        std::string path = c.in;
        NormalizePath(path);
        EXPECT_EQ(path, c.out);
    }
}

TEST(PackageBuilder, SameInputSameBytes)
{
    std::vector<PakEntry> entries = {{"x\\a.xml", Bytes("1")}, {"b.png", Bytes("22")}};
    std::vector<char> first;
    std::vector<char> second;
    std::string error;
    ASSERT_TRUE(BuildPackage(entries, first, error));
    ASSERT_TRUE(BuildPackage(entries, second, error));
    EXPECT_EQ(first, second);
    // version 1, two entries, "X\A.XML" scrambled, its offset and size scrambled, then the data plain.
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[2], 2);
    EXPECT_EQ(first[6], 7);
    EXPECT_EQ(first[8], 'X' ^ 0x3B);
    EXPECT_EQ(Text(first).substr(first.size() - 3), "122");
    EXPECT_FALSE(BuildPackage({{std::string(260, 'n'), Bytes("x")}}, first, error));
}
