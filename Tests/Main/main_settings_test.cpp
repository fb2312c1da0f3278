#include "Engine/engine_log.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Support/temp_dir.h"

namespace
{

// Sets or clears an environment variable for the life of the guard.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name))
            _old = old, _had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (_had)
            setenv(_name.c_str(), _old.c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::string _old;
    bool _had = false;
};

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TEST(UserData, FolderUnderTheDataHomeIsCreatedOnFirstUse)
{
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    UserDataDir d;
    d.Fill();
    EXPECT_TRUE(d.filled);
    EXPECT_EQ(d.path, dir.Path() + "/Vornel/Kelmirane/");
    EXPECT_TRUE(IsFolder(d.path));

    // Filled once: a later change of the environment does not move it.
    ScopedEnv other("XDG_DATA_HOME", "/elsewhere");
    d.Fill();
    EXPECT_EQ(d.path, dir.Path() + "/Vornel/Kelmirane/");
}

TEST(UserData, HomeIsTheFallbackAndNothingMeansTheWorkingFolder)
{
    TempDir dir;
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", dir.Path().c_str());
        UserDataDir d;
        d.Fill();
        EXPECT_EQ(d.path, dir.Path() + "/.local/share/Vornel/Kelmirane/");
        EXPECT_TRUE(IsFolder(d.path));
    }
    {
        // A relative data home is not a usable place: fall back to the home folder.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        ScopedEnv home("HOME", nullptr);
        UserDataDir d;
        d.Fill();
        EXPECT_TRUE(d.filled);
        EXPECT_EQ(d.path, "");
    }
}
