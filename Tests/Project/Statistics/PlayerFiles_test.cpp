#include "Support/player_files_check.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Platform/plat_system.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Support/temp_dir.h"

namespace
{

// The fuzzer's seeds, the game's own kinds of player files and damaged ones, and every input it found a
// fault with: each must load, save and load again to the same tables.
TEST(PlayerFiles, SeedsAndFoundInputsLoadTheSameAfterASave)
{
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(KEL_PLAYER_FILE_SEEDS))
        inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    TempDir folder;
    for (const std::filesystem::path& input : inputs)
    {
        SCOPED_TRACE(input.filename().string());
        const std::string bytes = ReadFileText(input.string());
        EXPECT_EQ(CheckPlayerFiles(folder.Path() + "/", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size()),
                  "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "the check leaves nothing behind";
}

// Neither player file is ever written larger than the game reads back at its next start: a save that
// would be is refused, the file on the disk stays as the last good save left it, and the player is told
// why. Here a name longer than the whole bound makes each file too large.
TEST(PlayerFiles, ASaveLargerThanTheGameReadsKeepsTheOldFileAndTellsThePlayer)
{
    const std::string huge(plat::kMaxWholeFileBytes, 'n');
    struct Case
    {
        const char* what;
        std::function<bool(const std::string& path, const std::string& name)> save; // a player of the name
        std::function<std::string(const std::string& path)> load;                   // the players read back
    };
    const Case cases[] = {
        {"profiles",
         [](const std::string& path, const std::string& name)
         {
             CProfiles profiles(path);
             profiles.Load();
             return profiles.AddProfile(name) && profiles.Save();
         },
         [](const std::string& path)
         {
             CProfiles profiles(path);
             profiles.Load();
             std::vector<std::string> names;
             profiles.GetProfileNames(names);
             return names.size() == 1 ? names.front() : std::to_string(names.size()) + " players";
         }},
        {"hiscores",
         [](const std::string& path, const std::string& name)
         {
             CHiscores hiscores(path);
             hiscores.Load();
             hiscores.AddChampion(hkScore, {name, static_cast<int>(name.size())});
             return hiscores.Save();
         },
         [](const std::string& path)
         {
             CHiscores hiscores(path);
             hiscores.Load();
             const auto& champions = hiscores.GetChampions()._results;
             return champions.size() == 1 ? champions.front().name
                                          : std::to_string(champions.size()) + " champions";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("Player.xml");
        ResetSaveWatch();
        ASSERT_TRUE(c.save(path, "Ann"));
        const std::string good = ReadFileText(path);

        EXPECT_FALSE(c.save(path, huge));
        EXPECT_TRUE(ReadFileText(path) == good) << "the last good save stays";
        EXPECT_EQ(c.load(path), "Ann");
        SaveNotice notice;
        ASSERT_TRUE(TakeSaveNotice(notice));
        EXPECT_EQ(notice.cause, sfTooLarge);
        EXPECT_EQ(notice.folder, dir.Path() + "/");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "nothing left beside the file";
    }
    ResetSaveWatch();
}

} // namespace
