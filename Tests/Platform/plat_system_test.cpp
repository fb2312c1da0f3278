#include "Platform/plat_system.h"

#include <gtest/gtest.h>

#include "Support/temp_dir.h"

TEST(System, ListsFilesBySuffixWithoutLetterCase)
{
    TempDir dir;
    for (const char* name : {"b.tga", "A.TGA", "c.png", "tga"})
        WriteFileText(dir.File(name), "x");
    ASSERT_TRUE(plat::MakeDirectory(dir.File("folder.tga")));
    EXPECT_EQ(plat::ListFiles(dir.Path(), ".tga"), (std::vector<std::string>{"A.TGA", "b.tga"}));
    EXPECT_TRUE(plat::ListFiles(dir.File("missing"), ".tga").empty());
}

TEST(System, MakesNestedFolders)
{
    TempDir dir;
    EXPECT_TRUE(plat::MakeDirectory(dir.File("a/b/c")));
    EXPECT_TRUE(plat::MakeDirectory(dir.File("a/b/c")));
    WriteFileText(dir.File("file"), "x");
    EXPECT_FALSE(plat::MakeDirectory(dir.File("file")));
    EXPECT_FALSE(plat::MakeDirectory(""));
}

TEST(System, LocalTimeIsPlausible)
{
    plat::LocalTime t = plat::GetLocalTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.millisecond, 0);
    EXPECT_LE(t.millisecond, 999);
}

TEST(System, OneCopyHoldsTheInstanceLockUntilItLetsGo)
{
    TempDir dir;
    const std::string path = dir.File("Kelmirane.lock");
    plat::InstanceLock first;
    ASSERT_EQ(first.Acquire(path), plat::InstanceLock::kAcquired);
    // A second copy is another process: flock locks belong to the open file, so a second open refuses too.
    plat::InstanceLock second;
    EXPECT_EQ(second.Acquire(path), plat::InstanceLock::kRefused);
    first.Release();
    EXPECT_EQ(second.Acquire(path), plat::InstanceLock::kAcquired);
    EXPECT_TRUE(plat::FileExists(path)) << "the lock file is never removed";

    plat::InstanceLock nowhere;
    EXPECT_EQ(nowhere.Acquire(dir.File("missing/folder/Kelmirane.lock")), plat::InstanceLock::kUnavailable);
}

// A read that fails on the way (a bad disk, here memory that is not mapped) or a folder in the file's place
// reads as a file that cannot be read, never as an exception; a file that tells no size is read to its end.
TEST(System, AWholeFileReadFailsWithoutThrowing)
{
    TempDir dir;
    WriteFileText(dir.File("whole"), std::string(10000, 'w'));
    struct Case
    {
        std::string path;
        bool read;
    };
    const Case cases[] = {
        {dir.File("whole"), true}, {"/proc/self/status", true},  {"/proc/self/mem", false},
        {dir.Path(), false},       {dir.File("missing"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::vector<char> bytes(3, 'x');
        bool read = false;
        EXPECT_NO_THROW(read = plat::ReadWholeFile(c.path, bytes));
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(bytes.empty(), !c.read);
    }
    std::vector<char> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(dir.File("whole"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(10000, 'w'));
}
