// The sample content the game ships: every file must load cleanly through the game's own loaders.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Support/log_watch.h"

namespace
{

// The game's working folder as the build assembled it.
const std::string kGameDir = KEL_GAME_DIR;

// Runs the game's file reads from its working folder for the life of the guard.
class InGameFolder
{
public:
    InGameFolder() : _previous(std::filesystem::current_path()), _fs(kGameDir + "/Data.pak")
    {
        std::filesystem::current_path(kGameDir);
        _previousFs = CFileSystem::SetInstance(&_fs);
    }
    ~InGameFolder()
    {
        CFileSystem::SetInstance(_previousFs);
        std::filesystem::current_path(_previous);
    }
    CFileSystem& Files() { return _fs; }

private:
    std::filesystem::path _previous;
    CFileSystem _fs;
    CFileSystem* _previousFs = nullptr;
};

bool EndsWithXml(const std::string& name)
{
    return name.size() > 4 &&
           (name.substr(name.size() - 4) == ".xml" || name.substr(name.size() - 4) == ".XML");
}

} // namespace

TEST(DataContent, PackageOpensAndEveryXmlFileParses)
{
    InGameFolder game;
    ASSERT_TRUE(game.Files().IsPacked()) << "Data.pak is missing or damaged in " << kGameDir;
    std::vector<std::string> names = game.Files().GetPackedNames();
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            names.push_back(entry.path().lexically_relative(".").string());
    LogWatch watch;
    int parsed = 0;
    for (const std::string& name : names)
    {
        if (!EndsWithXml(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(CXMLFile file(name));
        ++parsed;
    }
    EXPECT_GT(parsed, 0);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
