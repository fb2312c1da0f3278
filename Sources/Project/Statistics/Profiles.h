#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// Every player's profile and the name of the active one, kept in memory from start-up to exit and written
// as one scrambled "Profiles.xml" in the per-user data folder only when a caller asks (Save). The start-up
// sequence builds the one instance just before the player record and publishes it through g_Profiles;
// nothing is written when it goes.
class CProfiles
{
public:
    // The most players the list holds, and the most saved games one player keeps (the game's own nine
    // always among them). Far more than a household plays, and small enough that the whole list loads and
    // saves inside a blink: a file that holds more keeps the first ones in it (the active player always),
    // is copied aside whole, so nothing in it is lost, and the kept list is saved in its place at once.
    static constexpr std::size_t kMaxProfiles = 100;
    static constexpr std::size_t kMaxGames = 16;
    // As many letters as the name entry takes: the most a name the game gives a player has.
    static constexpr std::size_t kMaxNameLength = 16;

    // The file in the per-user data folder.
    CProfiles();
    // The file at a path of the caller's choosing.
    explicit CProfiles(std::string path);

    // Replaces everything in memory with the file's profiles. False when there is no file, no "Profiles"
    // root, or the file cannot be read or parsed; such a file is moved aside so the game goes on empty. A
    // file holding more than the list keeps is copied aside whole and the kept list saved over it, with a
    // notice for the player. Of players sharing one name the first keeps it and each later one is given a
    // name of its own ("Alda (2)"), saved at once and told in a notice.
    bool Load();
    // Writes every profile to the file in one atomic step; true when the file was written. A file larger
    // than the game reads back is not written (the save watch is told) and the old one stays.
    bool Save();

    bool HasActive() const { return !_active.empty(); }
    const std::string& GetActive() const { return _active; }
    bool HasProfile(const std::string& name) const { return _profiles.count(name) != 0; }
    // A missing name fails its check.
    CProfile& GetProfile(const std::string& name);
    // False for an empty or a taken name, or when the list is full; the first profile becomes the active
    // one.
    bool AddProfile(const std::string& name);
    bool IsFull() const { return _profiles.size() >= kMaxProfiles; }
    // False for an empty or an unknown name. Removing the active profile hands the turn to the last one in
    // name order.
    bool RemoveProfile(const std::string& name);
    // Only a name that has a profile becomes active.
    void SetActive(const std::string& name);

    // Positions count in name order (byte order, so upper case first); past the end gives an empty name.
    std::string GetProfileName(int position) const;
    void GetProfileNames(std::vector<std::string>& names) const;
    bool RemoveProfileAt(int position) { return RemoveProfile(GetProfileName(position)); }
    void SetActiveAt(int position) { SetActive(GetProfileName(position)); }

    const std::string& GetPath() const { return _path; }

private:
    void WriteProfile(CXMLFile& doc, CXMLNode& node, const CProfile& profile) const;
    // The profile under `name`; counts the saved games left out for want of room into `dropped`.
    CProfile ReadProfile(const CXMLNode& node, const std::string& name, std::size_t& dropped) const;
    // Reads the Profile elements that fit the list, counting the players and the saved games left out and
    // listing the names given to players whose name an earlier one had.
    void ReadProfiles(const CXMLNode& root, std::size_t& playersLeft, std::size_t& gamesLeft,
                      std::vector<std::string>& renamed);
    // For a file holding more than the list keeps: copies the file's bytes aside whole, then saves what
    // was kept over it and tells the player; when no copy can be made, holds the file back instead.
    void KeepWholeAndSaveWhatFits(const std::vector<char>& bytes, std::size_t playersLeft,
                                  std::size_t gamesLeft);
    void WriteHints(CXMLFile& doc, CXMLNode& hints, const ProfileData& data) const;
    void ReadHints(const CXMLNode& hints, ProfileData& data) const;
    // Keeps the file from being written over for the run, after moving or copying it aside failed with
    // errno, and tells the player as of a save that failed.
    void HoldBack();
    // Moves an unusable file aside, or holds it back, with the log's line.
    void PutAside(const char* why);

    std::string _path;
    std::map<std::string, CProfile> _profiles;
    std::string _active;
    // Set when a broken file could not be moved aside: the player may still rescue it, so it stays.
    bool _write_blocked = false;
};

// Set by the start-up sequence while the profile list exists; null before and after.
extern CProfiles* g_Profiles;

// A game slot as a "Game" element of the profiles file: its fields as attributes, then its resources, city,
// people, an empty "Statistics" and, for a started level only, the level in progress. The document makes
// the children.
void WriteGame(CXMLFile& doc, CXMLNode& game, const CGameSlot& slot);
// Reads a "Game" element into a freshly constructed slot: missing attributes take their defaults and a
// later entry of a table replaces an earlier one of the same key.
CGameSlot ReadGame(const CXMLNode& game);
