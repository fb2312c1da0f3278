/*
 * Turns command-line options into a ready player profile: ParsePlayerFilesArgs fills a
 * PlayerFilesRequest, then WritePlayerFiles checks it and writes it out. The epoch range, the
 * episode position and the bought epochs are all checked first, so a refused request stops before
 * the folder is made or the profile list is loaded. The position check goes through CheckPosition
 * and the episode progress' own continue rules; the bought epochs are checked against the shop
 * file. The list is then loaded, the player added if new and made active, and a new game is set up
 * from the request and saved into the list. The list itself is saved last.
 */
#include "profile/player_files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Engine/engine_xml.h"
#include "Platform/plat_input.h"
#include "Project/Statistics/EpisodeProgress.h"
#include "Project/City/Shop.h"
#include "Project/Statistics/Profiles.h"

namespace
{

// The play states a game can be left in without a level in progress: a started level needs the level's
// own saved grid, which only the level scene can make, and a game under way always has a state.
const std::pair<const char*, int> kPlayStates[] = {
    {"next-level", upsNextLevel},   {"level-ready", upsLevelReady}, {"next-bonus", upsNextBonus},
    {"bonus-ready", upsBonusReady}, {"in-city", upsInCity},
};

// Maps each --medal word to the number stored in the profile data's w_param_1.
const std::pair<const char*, int> kMedals[] = {{"none", 0}, {"completed", 1}, {"won", 777}};

// Matched against option names, not values; the number keys request.resources and is passed to
// SetCollected.
const std::pair<const char*, int> kResources[] = {{"--money", 1}, {"--staff", 2}, {"--food", 3}};

// Takes the whole text as a decimal int. "12a", "", "+3" and values past int's range all fail,
// since from_chars must consume every character without error.
bool ReadNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [stop, fault] = std::from_chars(text.data(), end, value);
    return fault == std::errc() && stop == end && !text.empty();
}

// Exact, case-sensitive match; value is left alone when nothing matches.
template <std::size_t N>
bool ReadName(const std::pair<const char*, int> (&names)[N], const std::string& text, int& value)
{
    for (const auto& [name, number] : names)
        if (text == name)
        {
            value = number;
            return true;
        }
    return false;
}

// "101:0,102:1"; an id without a level is built at its first level.
bool ReadConstructions(const std::string& text, std::map<int, int>& constructions)
{
    std::size_t start = 0;
    // Every comma-separated item is read, including an empty one, so "" and "101:0," are refused
    // because the empty item has no id. After the last item, start passes the end and the loop
    // stops.
    while (start <= text.size())
    {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(start, comma - start);
        // Without a colon the whole item is the id and the level stays 0, so "102" reads as 102 at
        // level 0.
        const std::size_t colon = item.find(':');
        int id = 0;
        int level = 0;
        if (!ReadNumber(item.substr(0, colon), id) ||
            (colon != std::string::npos && !ReadNumber(item.substr(colon + 1), level)) || level < 0)
            return false;
        // A repeated id keeps the last level given.
        constructions[id] = level;
        start = comma + 1;
    }
    return true;
}

// Every construction of the epochs, at its first level, as the game's shop lists them.
bool AddEpochs(const std::vector<int>& epochs, std::map<int, int>& constructions, std::string& error)
{
    // Skips reading the shop file when no epoch is asked for.
    if (epochs.empty())
        return true;
    CShop shop;
    try
    {
        CXMLFile file(kShopFile);
        shop.Load(file.SelectNode("//Shop"));
    }
    catch (const std::exception& e)
    {
        error = std::string("cannot read the shop ") + kShopFile + ": " + e.what();
        return false;
    }
    for (int epoch : epochs)
    {
        // Epochs are checked against the shop file's count, not against CShop::kMaxEpochs.
        if (epoch < 0 || epoch >= static_cast<int>(shop.GetEpochCount()))
        {
            error = "the shop has no epoch " + std::to_string(epoch);
            return false;
        }
        // Every entry starts at level 0; try_emplace leaves an id that is already in the map as it
        // is.
        for (std::size_t c = 0; c < shop.GetConstructCount(static_cast<std::size_t>(epoch)); ++c)
            constructions.try_emplace(shop.GetConstruct(static_cast<std::size_t>(epoch), c).id, 0);
    }
    return true;
}

// The game continues only at a place its episode has: before a next level or bonus level, -1 stands for
// none played yet.
bool CheckPosition(const PlayerFilesRequest& request, std::string& error)
{
    EpisodeInfo episode;
    CEpisodeProgress progress;
    try
    {
        // Only episode 0 is loaded, and the position is judged against it.
        if (!progress.CountEpisodes() || !progress.LoadEpisode(0, episode))
        {
            error = std::string("cannot read episode 0 of ") + kEpisodesFile;
            return false;
        }
    }
    catch (const std::exception& e)
    {
        error = std::string("cannot read ") + kEpisodesFile + ": " + e.what();
        return false;
    }
    // Example: with 10 levels, next-level accepts -1 .. 9 and every other state accepts 0 .. 9.
    // Likewise the bonus level may be -1 in every state but bonus-ready.
    const int lowest = request.play_state == upsNextLevel ? -1 : 0;
    if (request.level < lowest || request.level >= episode.level_count)
    {
        error = "in this state the level must lie in " + std::to_string(lowest) + " .. " +
                std::to_string(episode.level_count - 1);
        return false;
    }
    const int lowest_bonus = request.play_state == upsBonusReady ? 0 : -1;
    if (request.bonus_level < lowest_bonus || request.bonus_level >= episode.bonus_level_count)
    {
        error = "in this state the bonus level must lie in " + std::to_string(lowest_bonus) + " .. " +
                std::to_string(episode.bonus_level_count - 1);
        return false;
    }
    // Whatever else the game would mend when the game is continued, such as a next level after the last.
    CGameSlot slot;
    // A scratch slot holding the requested position, so the game's own continue rules judge it.
    slot.game_state = ugsPlaying;
    slot.play_state = request.play_state;
    slot.epoch = request.epoch;
    slot.level = request.level;
    slot.bonus_level = request.bonus_level;
    std::vector<std::string> mends;
    bool read = false;
    // An exception counts as a failed read and gets the same message.
    try
    {
        read = progress.MendForContinue(slot, episode, mends, CEpisodeProgress::logNothing);
    }
    catch (const std::exception&)
    {
    }
    if (!read)
    {
        error = std::string("cannot read episode 0 of ") + kEpisodesFile;
        return false;
    }
    // Any change the game would make refuses the request; only the first change is named.
    if (!mends.empty())
    {
        error = "the game could not continue there: " + mends.front();
        return false;
    }
    return true;
}

} // namespace

const char* PlayerFilesUsage()
{
    return "usage: kelprofile --folder DIR --name NAME [--data GAMEDIR] [--epoch N] [--level N]\n"
           "                  [--bonus-level N] [--state STATE]\n"
           "                  [--money N] [--staff N] [--food N] [--buy ID:LEVEL,...] [--buy-epoch N]...\n"
           "                  [--medal none|completed|won]\n"
           "NAME: letters the game can show (those of Windows-1252) only, no control characters\n"
           "STATE: next-level, level-ready, next-bonus, bonus-ready, in-city (the default)\n"
           "The level and the bonus level are counted from 0 in the first episode; -1 (the bonus level's "
           "default)\nstands for none played yet before a next level or bonus level.\n";
}

bool ParsePlayerFilesArgs(const std::vector<std::string>& args, PlayerFilesRequest& request,
                          std::string& error)
{
    // Options come in pairs, so an odd count ends with an option that has no value. A later option
    // overwrites an earlier one, except that --buy merges into the map and --buy-epoch appends.
    for (std::size_t i = 0; i < args.size(); i += 2)
    {
        const std::string& option = args[i];
        if (i + 1 >= args.size())
        {
            error = option + " needs a value";
            return false;
        }
        const std::string& value = args[i + 1];
        int number = 0;
        // Stays true for options that take text, so only number and name options can give a bad
        // value.
        bool read = true;
        if (option == "--folder")
            request.folder = value;
        else if (option == "--data")
            request.data = value;
        else if (option == "--name")
        {
            // The game's fonts and files hold its code page: a name is stored in it, letter for letter. The
            // name entry takes no control characters, and neither does the tool.
            std::string refused;
            // Converts into request.name; refused holds whatever could not be converted.
            if (!plat::Utf8ToCp1252Exact(value, request.name, refused))
            {
                error = "the name \"" + plat::EscapeUtf8(value) +
                        "\" has a letter the game cannot show: " + refused;
                return false;
            }
            const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
            const auto control = std::find_if(request.name.begin(), request.name.end(), isControl);
            if (control != request.name.end())
            {
                char code[16];
                // For the control values caught here, the code-page byte equals the code point
                // shown.
                std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(*control));
                error = "the name \"" + plat::EscapeUtf8(value) + "\" holds a control character: " + code;
                return false;
            }
        }
        else if (option == "--epoch")
            read = ReadNumber(value, request.epoch);
        else if (option == "--level")
            read = ReadNumber(value, request.level);
        else if (option == "--bonus-level")
            read = ReadNumber(value, request.bonus_level);
        else if (option == "--state")
            read = ReadName(kPlayStates, value, request.play_state);
        else if (option == "--medal")
            read = ReadName(kMedals, value, request.medal);
        else if (option == "--buy")
            read = ReadConstructions(value, request.constructions);
        else if (option == "--buy-epoch")
        {
            read = ReadNumber(value, number);
            request.epochs_bought.push_back(number);
        }
        else if (ReadName(kResources, option, number))
            read = ReadNumber(value, request.resources[number]);
        else
        {
            error = "unknown option " + option;
            return false;
        }
        if (!read)
        {
            error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    // Checked after the loop, so these two options may appear anywhere in the list.
    if (request.folder.empty() || request.name.empty())
    {
        error = "--folder and --name are needed";
        return false;
    }
    return true;
}

bool WritePlayerFiles(const PlayerFilesRequest& request, std::string& error)
{
    // The city's save points cover the shop's epochs and no more.
    if (request.epoch < 0 || request.epoch >= CShop::kMaxEpochs)
    {
        error = "the epoch must lie in 0 .. " + std::to_string(CShop::kMaxEpochs - 1);
        return false;
    }
    // The position is checked before any folder or file is touched.
    if (!CheckPosition(request, error))
        return false;
    std::map<int, int> constructions;
    if (!AddEpochs(request.epochs_bought, constructions, error))
        return false;
    // Explicit --buy levels override the level 0 that --buy-epoch gives.
    for (const auto& [id, level] : request.constructions)
        constructions[id] = level;

    // A failure here is not reported by itself; is_directory decides, so an existing folder passes
    // too.
    std::error_code fault;
    std::filesystem::create_directories(request.folder, fault);
    if (!std::filesystem::is_directory(request.folder))
    {
        error = "cannot make the folder " + request.folder;
        return false;
    }

    // A missing file starts an empty list; a broken one is moved aside as the game does.
    CProfiles profiles(request.folder + "/" + kProfilesFileName);
    profiles.Load();
    // A player already in the list is reused rather than refused.
    if (!profiles.HasProfile(request.name) && !profiles.AddProfile(request.name))
    {
        // The count is named only when the list is full; any other failure gets the bare message.
        error =
            "cannot add the player " + plat::Cp1252ToUtf8(request.name) +
            (profiles.IsFull() ? ": the list holds " + std::to_string(CProfiles::kMaxProfiles) + " players"
                               : std::string());
        return false;
    }
    profiles.SetActive(request.name);

    try
    {
        CUser user;
        user.LoadFromProfile(profiles.GetProfile(request.name), kCurrentGameSlot);
        // The slot fields below are set after NewGame, on the slot it leaves.
        user.NewGame();
        CGameSlot& slot = user.GetSlot();
        slot.game_state = ugsPlaying;
        slot.play_state = request.play_state;
        slot.epoch = request.epoch;
        slot.level = request.level;
        slot.bonus_level = request.bonus_level;
        for (const auto& [type, amount] : request.resources)
            user.SetCollected(type, amount);
        // Bought at level 0, and each purchase after that is one level up.
        for (const auto& [id, level] : constructions)
            for (int i = 0; i <= level; ++i)
                user.BuyConstruction(id);
        ProfileData& data = user.GetProfileData();
        data.w_param_1 = request.medal;
        // Read after the resources and purchases above; with medal none, 0 is stored instead.
        data.w_param_2 = request.medal != 0 ? user.GetTotalScore() : 0;
        // An exception from this block ends the call, so profiles.Save below is never reached.
        user.SaveGame(profiles, kCurrentGameSlot);
    }
    catch (const std::exception& e)
    {
        error = std::string("cannot make the game: ") + e.what();
        return false;
    }

    // Runs last, after the game has been saved into the list.
    if (!profiles.Save())
    {
        error = "cannot write " + profiles.GetPath();
        return false;
    }
    return true;
}
