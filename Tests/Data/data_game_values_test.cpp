// Every indicator of the shipped dialogs is bound to a value the game registers.
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_game_indicator.h"
#include "Project/Statistics/GameValues.h"
#include "Support/game_folder.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

TEST(DataGameValues, EverySrcIdOfTheShippedDialogsNamesARegisteredValue)
{
    // The demonstration dialog shows a value its own tests register.
    const std::map<std::string, std::set<std::string>> ownValues = {
        {"settings\\dialogsdemo.xml", {"demo_value"}}};

    InGameFolder game;
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore(g_GameValuesStorage, &store);
    // The created values stay alive for the whole test, while the store is asked for them below.
    const std::vector<std::unique_ptr<AGameValue>> values = CreateGameValues();

    // The dialog files as the game asks for them, packed or beside the package, by their look-up form.
    std::map<std::string, std::string> files;
    // The key is the name lowercased with forward slashes turned into backslashes, so
    // "Settings/DialogsGame.XML" and "settings\dialogsgame.xml" meet as one key; emplace keeps the
    // first name seen, so a packed file wins over a loose one of the same key.
    auto consider = [&files](const std::string& name)
    {
        std::string key = name;
        for (char& c : key)
            c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // rfind at position zero is a prefix test.
        if (key.rfind("settings\\dialogs", 0) == 0 && key.size() > 4 && key.substr(key.size() - 4) == ".xml")
            files.emplace(key, name);
    };
    for (const std::string& name : game.Files().GetPackedNames())
        consider(name);
    if (std::filesystem::is_directory("Settings"))
        for (const auto& entry : std::filesystem::directory_iterator("Settings"))
            consider("Settings\\" + entry.path().filename().string());

    LogWatch log;
    std::vector<std::string> unregistered;
    for (const auto& [key, name] : files)
    {
        CXMLFile file(name);
        // Every element of the file that carries a src_id attribute, at any depth.
        const CXMLNodeList bound = file.SelectNodes("//*[@src_id]");
        for (int i = 0; i < bound.GetCount(); ++i)
        {
            const std::string id = bound[i].GetAttribute("src_id", "");
            const auto own = ownValues.find(key);
            if (own != ownValues.end() && own->second.count(id) != 0)
                continue;
            try
            {
                // An id the store lacks ends in runtime_error, which is collected so that one run
                // lists every unbound id.
                store.Get(id);
            }
            catch (const std::runtime_error&)
            {
                unregistered.push_back(name + ": " + id);
            }
        }
    }
    // Guards against the name filter skipping the level's own dialog file.
    EXPECT_EQ(files.count("settings\\dialogsgame.xml"), 1u) << "the level's dialogs are among the files read";
    EXPECT_EQ(unregistered, std::vector<std::string>());
}
