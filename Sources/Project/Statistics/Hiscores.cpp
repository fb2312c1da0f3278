#include "Project/Statistics/Hiscores.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_system.h"
#include "Platform/plat_xml.h"

CHiscores* g_Hiscores = nullptr;

namespace
{

const char kFileName[] = "Hiscores.xml";

} // namespace

bool HiscoreTable::Precedes(const HiscoreResult& a, const HiscoreResult& b) const
{
    return _lower_is_better ? a.value < b.value : a.value > b.value;
}

void HiscoreTable::SortAndTrim(std::size_t count)
{
    std::stable_sort(_results.begin(), _results.end(),
                     [this](const HiscoreResult& a, const HiscoreResult& b) { return Precedes(a, b); });
    if (_results.size() > count)
        _results.resize(count);
}

CHiscores::CHiscores() : CHiscores(GetUserDataDir().path + kFileName) {}

CHiscores::CHiscores(std::string path) : _path(std::move(path)) {}

HiscoreTable& CHiscores::GetTable(EHiscoreKind kind, int episode, int level)
{
    HiscoreEpisode& record = _episodes[episode];
    record.number = episode;
    auto found = record.levels.find(level);
    if (found == record.levels.end())
        found = record.levels.emplace(level, HiscoreLevel(level)).first;
    if (kind == hkScore)
        return found->second.score;
    if (kind == hkTime)
        return found->second.time;
    ERROR_THROW("Ask for hiscore table type which not supported.");
}

HiscoreTable& CHiscores::GetChampionTable(EHiscoreKind kind)
{
    if (kind == hkScore)
        return _champions;
    ERROR_THROW("Ask for champion table type which not supported.");
}

bool CHiscores::Enter(HiscoreTable& table, const HiscoreResult& result, std::size_t limit)
{
    // A player holds one entry: only his first is looked at, and only a better value replaces it.
    for (HiscoreResult& entry : table._results)
    {
        if (entry.name != result.name)
            continue;
        if (!table.Precedes(result, entry))
            return false;
        entry.value = result.value;
        table.SortAndTrim(limit);
        return true;
    }
    // A newcomer goes last before ranking, so a tie with the last kept entry drops out.
    table._results.push_back(result);
    table.SortAndTrim(limit);
    return true;
}

void CHiscores::AddToTable(EHiscoreKind kind, const HiscoreResult& result, int episode, int level)
{
    Enter(GetTable(kind, episode, level), result, kLevelEntries);
}

void CHiscores::AddLevelResult(const CLevelStats& stats)
{
    VERIFY_THROW(g_User != nullptr);
    const CGameSlot& slot = g_User->GetSlot();
    AddToTable(hkScore, {g_User->GetName(), stats.score}, slot.episode, slot.level);
    AddToTable(hkTime, {g_User->GetName(), stats.time}, slot.episode, slot.level);
    _saved = false;
}

void CHiscores::AddChampion(EHiscoreKind kind, const HiscoreResult& result)
{
    if (Enter(GetChampionTable(kind), result, kChampionEntries))
        _saved = false;
}

bool CHiscores::GetBest(EHiscoreKind kind, int episode, int level, HiscoreResult& result)
{
    const HiscoreTable& table = GetTable(kind, episode, level);
    if (table._results.empty())
        return false;
    result = table._results.front();
    return true;
}

bool CHiscores::GetBestChampion(EHiscoreKind kind, HiscoreResult& result)
{
    const HiscoreTable& table = GetChampionTable(kind);
    if (table._results.empty())
        return false;
    result = table._results.front();
    return true;
}

void CHiscores::ReadTable(const CXMLNode& node, HiscoreTable& table)
{
    if (!node.IsValid())
        return;
    // A hand-edited table keeps every entry in file order; the next result entered ranks and trims it.
    CXMLNodeList results = node.SelectNodes("Result");
    for (int i = 0; i < results.GetCount(); ++i)
    {
        CXMLNode result = results[i];
        table._results.push_back({result.GetAttribute("name", ""), result.GetAttributeInt("score", 0)});
    }
}

void CHiscores::WriteTable(CXMLFile& doc, CXMLNode& node, const HiscoreTable& table)
{
    for (const HiscoreResult& entry : table._results)
    {
        CXMLNode result = doc.CreateNode("Result");
        result.SetAttribute("name", entry.name);
        result.SetAttributeInt("score", entry.value);
        node.AppendChild(result);
    }
}

void CHiscores::MoveAside(const std::string& path, const std::string& reason)
{
    const std::string aside = MoveFileAside(path);
    const int error = errno;
    if (!aside.empty())
    {
        GetLog().Warning(
            "Warning: hiscores file '%s' (%s) was moved aside to '%s'; the hiscores start empty.",
            path.c_str(), reason.c_str(), aside.c_str());
        return;
    }
    // A save would overwrite only the player's own file; one in the working folder is never written.
    const bool own = path == plat::ResolveDataPath(_path);
    _write_blocked = _write_blocked || own;
    GetLog().Error("Error: hiscores file '%s' (%s) could not be moved aside; the hiscores start empty%s.",
                   path.c_str(), reason.c_str(), own ? " and are not saved in this run" : "");
    // No save is tried after this, so the player hears of it now, as of a save that failed.
    if (own)
        NoteSaveBlocked(_path, error);
}

bool CHiscores::Load()
{
    _episodes.clear();
    _champions._results.clear();

    // The player's files live on the disk only, never in the package.
    // Anything in the file's place, a folder too, is the player's: moved aside when it cannot be read.
    std::string path = plat::ResolveDataPath(_path);
    if (!plat::PathExists(path))
    {
        path = plat::ResolveDataPath(kFileName);
        if (!plat::FileExists(path))
            return false;
    }

    std::vector<char> bytes;
    plat::FileFault fault = plat::FileFault::kNone;
    if (!plat::ReadWholeFile(path, bytes, &fault))
    {
        MoveAside(path, plat::DescribeFileFault(fault));
        return false;
    }
    // A hand-written plain file is taken as it is; the game's own files are scrambled.
    if (bytes.empty() || bytes.front() != '<')
        CFileSystem::Scramble(bytes.data(), bytes.size());
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();

    // Parse quietly first, so a broken file costs one warning and not the parser's error lines.
    plat::XmlDocument probe;
    plat::XmlParseError error;
    if (!probe.Parse(bytes.data(), bytes.size(), error))
    {
        MoveAside(path, "does not parse: " + error.reason + ", line " + std::to_string(error.line));
        return false;
    }
    CXMLFile doc;
    doc.LoadXML(bytes.data(), bytes.size());

    CXMLNode root = doc.SelectNode("/Hiscores");
    if (!root.IsValid())
    {
        // Some other file under the hiscores' name: the next save would replace it.
        MoveAside(path, "has no \"Hiscores\" root");
        return false;
    }
    CXMLNodeList episodes = root.SelectNodes("Episode");
    for (int e = 0; e < episodes.GetCount(); ++e)
    {
        CXMLNode episodeNode = episodes[e];
        HiscoreEpisode episode;
        episode.number = episodeNode.GetAttributeInt("number", -1);
        CXMLNodeList levels = episodeNode.SelectNodes("Level");
        for (int l = 0; l < levels.GetCount(); ++l)
        {
            CXMLNode levelNode = levels[l];
            HiscoreLevel level(levelNode.GetAttributeInt("number", -1));
            ReadTable(levelNode.SelectNode("Score"), level.score);
            ReadTable(levelNode.SelectNode("Time"), level.time);
            if (level.number != -1)
                episode.levels[level.number] = std::move(level);
        }
        if (episode.number != -1)
            _episodes[episode.number] = std::move(episode);
    }
    ReadTable(root.SelectNode("Champions/Score"), _champions);
    _saved = true;
    return true;
}

bool CHiscores::Save()
{
    if (_saved)
        return true;
    if (_write_blocked)
        return false;

    CXMLFile doc;
    doc.CreateRoot("Hiscores");
    CXMLNode root = doc.SelectNode("/Hiscores");
    for (const auto& [episodeNumber, episode] : _episodes)
    {
        CXMLNode episodeNode = doc.CreateNode("Episode");
        episodeNode.SetAttributeInt("number", episode.number);
        for (const auto& [levelNumber, level] : episode.levels)
        {
            CXMLNode levelNode = doc.CreateNode("Level");
            levelNode.SetAttributeInt("number", level.number);
            CXMLNode score = doc.CreateNode("Score");
            WriteTable(doc, score, level.score);
            levelNode.AppendChild(score);
            CXMLNode time = doc.CreateNode("Time");
            WriteTable(doc, time, level.time);
            levelNode.AppendChild(time);
            episodeNode.AppendChild(levelNode);
        }
        root.AppendChild(episodeNode);
    }
    CXMLNode champions = doc.CreateNode("Champions");
    CXMLNode score = doc.CreateNode("Score");
    WriteTable(doc, score, _champions);
    champions.AppendChild(score);
    root.AppendChild(champions);

    std::vector<char> bytes;
    doc.GetXML(bytes);
    CFileSystem::Scramble(bytes.data(), bytes.size());
    // Always the player's own file, also when the hiscores came from the working folder.
    if (!WriteDiskFile(_path, bytes.data(), bytes.size()))
    {
        GetLog().Error("Error: hiscores file '%s' could not be written; this run's results are lost.",
                       _path.c_str());
        return false;
    }
    _saved = true;
    return true;
}
