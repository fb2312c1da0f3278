#include "Support/player_files_check.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"

namespace
{

const char kProfiles[] = "Profiles.xml";
const char kHiscores[] = "Hiscores.xml";

// The player's files and everything made beside them: temporaries and broken files moved aside.
void RemovePlayerFiles(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path dir =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kProfiles, 0) == 0 || name.rfind(kHiscores, 0) == 0)
            std::filesystem::remove(entry.path(), error);
    }
}

bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// What the profiles file carries of a slot: it leaves out amounts of 0 and constructions not bought.
CGameSlot AsWritten(CGameSlot slot)
{
    for (std::map<int, int>* table : {&slot.collect, &slot.bonus, &slot.saved_level.stats.collect})
        std::erase_if(*table, [](const auto& entry) { return entry.second == 0; });
    std::erase_if(slot.constructions, [](const auto& entry) { return !entry.second.bought; });
    return slot;
}

std::string CompareProfiles(CProfiles& first, CProfiles& second)
{
    if (first.GetActive() != second.GetActive())
        return "the active player changed from '" + first.GetActive() + "' to '" + second.GetActive() + "'";
    std::vector<std::string> names;
    std::vector<std::string> again;
    first.GetProfileNames(names);
    second.GetProfileNames(again);
    if (names != again)
        return "the list of players changed";
    for (const std::string& name : names)
    {
        const CProfile& before = first.GetProfile(name);
        const CProfile& after = second.GetProfile(name);
        if (!(before.GetData() == after.GetData()))
            return "the profile data of '" + name + "' changed";
        if (before.GetGames().size() != after.GetGames().size())
            return "the number of games of '" + name + "' changed";
        for (const auto& [alias, slot] : before.GetGames())
        {
            if (!after.HasGame(alias))
                return "the game '" + alias + "' of '" + name + "' was lost";
            if (!(AsWritten(slot) == after.GetGame(alias)))
                return "the game '" + alias + "' of '" + name + "' changed";
        }
    }
    return std::string();
}

std::string CheckProfiles(const std::string& path)
{
    CProfiles first(path);
    first.Load();
    if (!first.Save())
        return "the profiles could not be saved";
    CProfiles second(path);
    if (!second.Load())
        return "the saved profiles file does not load";
    return CompareProfiles(first, second);
}

std::string CheckHiscores(const std::string& path)
{
    CHiscores first(path);
    first.Load();
    // Save writes only after a change: a champion entered into the emptied table makes one, and the loaded
    // table goes back before the write.
    const HiscoreTable champions = first.GetChampions();
    first.GetChampionTable(hkScore)._results.clear();
    first.AddChampion(hkScore, HiscoreResult{});
    first.GetChampionTable(hkScore) = champions;
    if (!first.Save())
        return "the hiscores could not be saved";
    CHiscores second(path);
    if (!second.Load())
        return "the saved hiscores file does not load";
    if (!(first.GetEpisodes() == second.GetEpisodes()))
        return "the level tables changed";
    if (!(first.GetChampions() == second.GetChampions()))
        return "the champions changed";
    return std::string();
}

} // namespace

std::string CheckPlayerFiles(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    RemovePlayerFiles(folder);
    std::string fault;
    if (!WriteBytes(folder + kProfiles, data, size) || !WriteBytes(folder + kHiscores, data, size))
        fault = "the input could not be written";
    if (fault.empty())
        fault = CheckProfiles(folder + kProfiles);
    const std::string hiscores = CheckHiscores(folder + kHiscores);
    if (fault.empty())
        fault = hiscores;
    RemovePlayerFiles(folder);
    return fault;
}
