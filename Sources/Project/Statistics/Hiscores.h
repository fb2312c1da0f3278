#pragma once

#include <map>
#include <string>
#include <vector>

#include "Project/Statistics/User.h"

class CXMLFile;
class CXMLNode;

enum EHiscoreKind
{
    hkScore = 0, // a level's score table, or the champions
    hkTime = 1   // a level's time table
};

// One entry of a table: points for scores and champions, milliseconds for times.
struct HiscoreResult
{
    std::string name;
    int value = 0;

    bool operator==(const HiscoreResult&) const = default;
};

// One ranked table, best first. Scores rank higher first, times lower first.
struct HiscoreTable
{
    std::vector<HiscoreResult> _results;
    bool _lower_is_better = false;

    // Whether a ranks strictly before b; equal values never precede each other.
    bool Precedes(const HiscoreResult& a, const HiscoreResult& b) const;
    // Ranks the table, keeping entries of equal value in their order, and keeps the first count.
    void SortAndTrim(std::size_t count);

    bool operator==(const HiscoreTable&) const = default;
};

// The three best scores and times of one level.
struct HiscoreLevel
{
    int number = 0;
    HiscoreTable score{{}, false};
    HiscoreTable time{{}, true};

    HiscoreLevel() = default;
    explicit HiscoreLevel(int levelNumber) : number(levelNumber) {}

    bool operator==(const HiscoreLevel&) const = default;
};

struct HiscoreEpisode
{
    int number = 0;
    std::map<int, HiscoreLevel> levels;

    bool operator==(const HiscoreEpisode&) const = default;
};

// The best results of every level by any player and the five best players by game score, kept in the
// scrambled "Hiscores.xml" of the user data folder. One object for the run, built by the start-up sequence;
// it is written only by Save, which shut-down and the won level's save point call, and only when something
// changed. A file that cannot be read is moved aside so the player keeps it, and the game goes on empty.
class CHiscores
{
public:
    // The file in the user data folder.
    CHiscores();
    // The file at the given path.
    explicit CHiscores(std::string path);

    // Reads the player's file, or "Hiscores.xml" of the working folder when the player has none. False
    // when neither exists or the file could not be used.
    bool Load();
    // Writes the file when a table changed since the last load or save. False when the write failed or
    // the file is held back for a broken file that could not be moved aside.
    bool Save();

    void AddLevelResult(const CLevelStats& stats);
    void AddChampion(EHiscoreKind kind, const HiscoreResult& result);
    bool GetBest(EHiscoreKind kind, int episode, int level, HiscoreResult& result);
    bool GetBestChampion(EHiscoreKind kind, HiscoreResult& result);

    const std::string& GetPath() const { return _path; }
    bool IsSaved() const { return _saved; }
    const std::map<int, HiscoreEpisode>& GetEpisodes() const { return _episodes; }
    const HiscoreTable& GetChampions() const { return _champions; }

    HiscoreTable& GetTable(EHiscoreKind kind, int episode, int level);
    HiscoreTable& GetChampionTable(EHiscoreKind kind);

private:
    static constexpr std::size_t kLevelEntries = 3;
    static constexpr std::size_t kChampionEntries = 5;

    // Enters a result; true when the table changed.
    static bool Enter(HiscoreTable& table, const HiscoreResult& result, std::size_t limit);
    void AddToTable(EHiscoreKind kind, const HiscoreResult& result, int episode, int level);
    static void ReadTable(const CXMLNode& node, HiscoreTable& table);
    static void WriteTable(CXMLFile& doc, CXMLNode& node, const HiscoreTable& table);
    // Moves a file that could not be used out of the way, so the next save does not overwrite it.
    void MoveAside(const std::string& path, const std::string& reason);

    std::string _path;
    bool _saved = true;
    // Set when a broken file could not be moved aside: writing would destroy it.
    bool _write_blocked = false;
    std::map<int, HiscoreEpisode> _episodes;
    HiscoreTable _champions{{}, false};
};

// Set by the start-up sequence while the hiscores exist; null before and after.
extern CHiscores* g_Hiscores;
