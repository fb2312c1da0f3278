#include "Support/player_files_check.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

} // namespace
