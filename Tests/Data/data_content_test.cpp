// The sample content the game ships: every file must load cleanly through the game's own loaders.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_gfx.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"

namespace
{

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

// Every sample and tune the sound settings name loads and sounds, without a complaint in the log.
TEST(DataContent, EverySoundOfTheContentPlays)
{
    InGameFolder game;
    LogWatch watch;
    {
        CSoundKeeper keeper(plat::Audio::Mode::Offline);
        CXMLNodeList samples = CXMLFile("Settings\\Samples.xml").SelectNodes("//Samples/Sample");
        ASSERT_GT(samples.GetCount(), 0);
        for (int i = 0; i < samples.GetCount(); ++i)
        {
            std::string alias = samples[i].GetAttribute("alias", "");
            SCOPED_TRACE(alias);
            EXPECT_NE(keeper.PlaySample(alias), 0u);
        }
        keeper.LoadAllMusic();
        CXMLNodeList tunes = CXMLFile("Settings\\Music.xml").SelectNodes("//Music/File");
        EXPECT_GE(tunes.GetCount(), 3);
        for (int i = 0; i < tunes.GetCount(); ++i)
        {
            std::string alias = tunes[i].GetAttribute("alias", "");
            SCOPED_TRACE(alias);
            int tracks = keeper.GetTrackCount(alias);
            EXPECT_GT(tracks, 0);
            EXPECT_TRUE(keeper.PlayMusic(alias, tracks - 1));
        }
        std::vector<std::int16_t> pcm(4096 * 2);
        keeper.GetAudio().Render(pcm.data(), 4096);
        EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::int16_t s) { return s != 0; }));
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

namespace
{

// The game's textures on a headless engine.
class DataTextures : public HeadlessEngineTest
{
};

bool IsPicture(const std::string& name)
{
    std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png" || ext == ".dds" || ext == ".tga" || ext == ".bmp" || ext == ".jpg";
}

} // namespace

// Every picture in the package loads through the texture cache, and the screen fader's square is plain white.
TEST_F(DataTextures, EveryPackedPictureLoads)
{
    InGameFolder game;
    LogWatch watch;
    int count = 0;
    for (const std::string& name : game.Files().GetPackedNames())
    {
        if (!IsPicture(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_NE(textures.GetTexture(name)->GetDeviceTexture(), nullptr);
        ++count;
    }
    EXPECT_GE(count, 5);
    TexturePtr white = textures.GetTexture("Textures\\White.dds");
    const std::uint32_t* p = plat::Gfx::TexturePixels(white->GetDeviceTexture());
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < white->GetWidth() * white->GetHeight(); ++i)
        ASSERT_EQ(p[i], 0xFFFFFFFFu);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
