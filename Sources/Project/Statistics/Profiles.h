#pragma once

#include <map>
#include <string>
#include <utility>

#include "Project/Statistics/User.h"

class CXMLFile;
class CXMLNode;

// One player's profile: the data that outlives a game and the saved games under their aliases
// ("current_game", "best_game", the epoch save points). A stored slot's alias is always its key.
class CProfile
{
public:
    CProfile() = default;
    explicit CProfile(std::string name) : _name(std::move(name)) {}

    const std::string& GetName() const { return _name; }
    ProfileData& GetData() { return _data; }
    const ProfileData& GetData() const { return _data; }

    bool HasGame(const std::string& alias) const { return _games.count(alias) != 0; }
    // A missing alias fails its check.
    CGameSlot& GetGame(const std::string& alias);
    const CGameSlot& GetGame(const std::string& alias) const;
    // Stores a copy under the alias, replacing one there, and gives the copy that alias.
    void SetGame(const CGameSlot& slot, const std::string& alias);

    const std::map<std::string, CGameSlot>& GetGames() const { return _games; }

private:
    ProfileData _data;
    std::string _name;
    std::map<std::string, CGameSlot> _games;
};

// A game slot as a "Game" element of the profiles file: its fields as attributes, then its resources, city,
// people, an empty "Statistics" and, for a started level only, the level in progress. The document makes
// the children.
void WriteGame(CXMLFile& doc, CXMLNode& game, const CGameSlot& slot);
// Reads a "Game" element into a freshly constructed slot: missing attributes take their defaults and a
// later entry of a table replaces an earlier one of the same key.
CGameSlot ReadGame(const CXMLNode& game);
