#pragma once

#include <map>
#include <string>
#include <vector>

#include "Project/Statistics/User.h"

// A player's game as a developer wants to find it when trying the city by hand: which epoch and level,
// where the game stands, the city's resources and what is built.
struct PlayerFilesRequest
{
    // The per-user data folder the profiles file goes into.
    std::string folder;
    // The game's folder, holding its "Settings" (or its package); the tool reads the game's settings there.
    std::string data = ".";
    // In the game's code page (the command line gives UTF-8).
    std::string name;
    int epoch = 0;
    int level = 0;
    // -1 before the episode's first bonus level.
    int bonus_level = -1;
    int play_state = upsInCity;
    // City resource type (money 1, staff 2, food 3) to amount.
    std::map<int, int> resources;
    // Construction id to the level it is built at; these win over the epochs bought whole.
    std::map<int, int> constructions;
    // Epochs of "Settings\Shop.xml" whose every construction is built at its first level.
    std::vector<int> epochs_bought;
    // 0 none, 1 completed, 777 won.
    int medal = 0;
};

// The usage text of the tool.
const char* PlayerFilesUsage();

// Reads the tool's options (without the program name); false with a message on a bad option, a name with a
// letter outside the game's code page among them.
bool ParsePlayerFilesArgs(const std::vector<std::string>& args, PlayerFilesRequest& request,
                          std::string& error);

// Writes the player's profile, its current game made as asked, into the folder's "Profiles.xml" through the
// player record and the game's own profiles writer; other players of the file stay, and the player becomes
// the active one. A level or bonus level that episode 0 of "Settings\Episodes.xml" does not have is refused,
// and so is every other place the game would mend before continuing there. Needs the game's settings and
// titles (g_GameCfg, g_Promotions), the episodes and, for epochs bought whole, "Settings\Shop.xml" readable
// through the file system. False with a message when it cannot.
bool WritePlayerFiles(const PlayerFilesRequest& request, std::string& error);
