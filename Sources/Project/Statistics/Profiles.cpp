#include "Project/Statistics/Profiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <set>
#include <stdexcept>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_notice.h"

CGameSlot& CProfile::GetGame(const std::string& alias)
{
    auto pos = _games.find(alias);
    VERIFY_THROW(pos != _games.end());
    return pos->second;
}

const CGameSlot& CProfile::GetGame(const std::string& alias) const
{
    auto pos = _games.find(alias);
    VERIFY_THROW(pos != _games.end());
    return pos->second;
}

void CProfile::SetGame(const CGameSlot& slot, const std::string& alias)
{
    CGameSlot& stored = _games[alias];
    stored = slot;
    stored.alias = alias;
}

namespace
{

// The slots the game itself stores: the game in progress, the best one and the epochs' save points.
constexpr std::size_t kOwnSlots = 2 + kEpochStartSlots.size();

bool IsOwnSlot(const std::string& alias)
{
    return alias == kCurrentGameSlot || alias == kBestGameSlot ||
           std::find(kEpochStartSlots.begin(), kEpochStartSlots.end(), alias) != kEpochStartSlots.end();
}

CXMLNode AddChild(CXMLFile& doc, CXMLNode& parent, const char* name)
{
    return doc.AppendNode(parent, name);
}

// The file keeps cell coordinates as whole numbers, cut toward zero; one past what an int holds stays at
// the int's edge.
int WholePart(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX));
}

void WriteAmounts(CXMLFile& doc, CXMLNode& parent, const char* name, const std::map<int, int>& table)
{
    for (const auto& [type, amount] : table)
    {
        if (amount == 0)
            continue;
        CXMLNode entry = AddChild(doc, parent, name);
        entry.SetAttributeInt("type", type);
        entry.SetAttributeInt("amount", amount);
    }
}

void ReadAmounts(const CXMLNode& parent, const char* path, std::map<int, int>& table)
{
    CXMLNodeList entries = parent.SelectNodes(path);
    for (int i = 0; i < entries.GetCount(); ++i)
        table[entries[i].GetAttributeInt("type", 0)] = entries[i].GetAttributeInt("amount", 0);
}

void WriteEvents(CXMLFile& doc, CXMLNode& parent, const char* name, const std::vector<BonusEvent>& events)
{
    for (const BonusEvent& event : events)
    {
        CXMLNode entry = AddChild(doc, parent, name);
        entry.SetAttributeInt("type", event.type);
        entry.SetAttributeInt("time", event.time);
        entry.SetAttributeInt("grade", event.grade);
    }
}

void ReadEvents(const CXMLNode& parent, const char* path, std::vector<BonusEvent>& events)
{
    CXMLNodeList entries = parent.SelectNodes(path);
    for (int i = 0; i < entries.GetCount(); ++i)
        events.push_back(BonusEvent{entries[i].GetAttributeInt("type", 0),
                                    entries[i].GetAttributeInt("time", 0),
                                    entries[i].GetAttributeInt("grade", 0)});
}

// Attributes as the file writes them: bools as "1" or "0". Every one reads back with 0, false or empty
// when it is missing.
void Put(CXMLNode& node, const char* name, int value)
{
    node.SetAttributeInt(name, value);
}

void Put(CXMLNode& node, const char* name, bool value)
{
    node.SetAttributeBool(name, value);
}

void Put(CXMLNode& node, const char* name, const std::string& value)
{
    node.SetAttribute(name, value);
}

void Get(const CXMLNode& node, const char* name, int& value)
{
    value = node.GetAttributeInt(name, 0);
}

void Get(const CXMLNode& node, const char* name, bool& value)
{
    value = node.GetAttributeBool(name, false);
}

void Get(const CXMLNode& node, const char* name, std::string& value)
{
    value = node.GetAttribute(name, "");
}

// The 31 figures of a level's statistics in the order of the "Stats" attributes; writing and reading walk
// the same list, so the two cannot drift apart.
template <typename Stats, typename Visit> void ForEachFigure(Stats& stats, Visit&& visit)
{
    auto& info = stats.info;
    visit("i_level", info.i_level);
    visit("is_bonus_level", info.is_bonus_level);
    visit("time_cap", info.time_cap);
    visit("moves_cap", info.moves_cap);
    visit("n_puzzles", info.n_puzzles);
    visit("n_finishers", info.n_finishers);
    visit("was_double_puzzles", info.was_double_puzzles);
    visit("was_locks", info.was_locks);
    visit("was_double_locks", info.was_double_locks);
    visit("was_boxes", info.was_boxes);
    visit("was_double_boxes", info.was_double_boxes);
    visit("was_walls", info.was_walls);
    visit("was_double_walls", info.was_double_walls);
    visit("was_triple_walls", info.was_triple_walls);
    visit("was_disable_areas", info.was_disable_areas);
    visit("was_finishers", info.was_finishers);
    visit("score", stats.score);
    visit("time", stats.time);
    visit("n_moves", stats.n_moves);
    visit("n_puzzles_broke", stats.n_puzzles_broke);
    visit("n_lives_gain", stats.n_lives_gain);
    visit("n_lives_loss", stats.n_lives_loss);
    visit("was_time_alert", stats.was_time_alert);
    visit("was_finish_move", stats.was_finish_move);
    visit("bonus_res_type", stats.bonus_res_type);
    visit("bonus_res_amount", stats.bonus_res_amount);
    visit("max_chain_length", stats.max_chain_length);
    visit("max_chain_score", stats.max_chain_score);
    visit("total_chain_length", stats.total_chain_length);
    visit("total_chain_score", stats.total_chain_score);
    visit("n_chains", stats.n_chains);
}

// The attributes of a "Game" element, in order.
template <typename Slot, typename Visit> void ForEachGameAttribute(Slot& slot, Visit&& visit)
{
    visit("alias", slot.alias);
    visit("game_state", slot.game_state);
    visit("play_state", slot.play_state);
    visit("episode", slot.episode);
    visit("epoch", slot.epoch);
    visit("level", slot.level);
    visit("bonus_level", slot.bonus_level);
    visit("title", slot.title);
    visit("background", slot.background);
    visit("bonus_background", slot.bonus_background);
    visit("bg_shows", slot.bg_shows);
    visit("music_alias", slot.music.alias);
    visit("music_track", slot.music.track);
    visit("bonus_music_alias", slot.bonus_music.alias);
    visit("bonus_music_track", slot.bonus_music.track);
    visit("music_plays", slot.music_plays);
}

void WriteStats(CXMLFile& doc, CXMLNode& node, const CLevelStats& stats)
{
    ForEachFigure(stats, [&](const char* name, const auto& value) { Put(node, name, value); });
    WriteAmounts(doc, node, "Collect", stats.collect);
    WriteEvents(doc, node, "BonusGain", stats.bonus_gains);
    WriteEvents(doc, node, "BonusUse", stats.bonus_uses);
}

// No level runs a figure of its statistics up past a billion (a billion milliseconds is eleven days of
// play); reading a larger one as a billion leaves the level room to go on counting.
constexpr int kMostInALevel = 1000000000;

// Every figure of a level's statistics counts up from 0 as the level is played; one below 0 or past what a
// level reaches is no figure the game wrote. Read as it is, -2147483648 puzzles broken against as many
// puzzles would win the level at once, and the largest figures would overflow as the level goes on.
void MendFigure(const char* name, int& value)
{
    const int mended = std::clamp(value, 0, kMostInALevel);
    if (mended == value)
        return;
    GetLog().Warning("Warning: saved level Stats %s=\"%d\" is %s; read as %d", name, value,
                     value < 0 ? "below 0" : "past what a level reaches", mended);
    value = mended;
}

void MendFigure(const char*, bool&) {}

void ReadStats(const CXMLNode& node, CLevelStats& stats)
{
    ForEachFigure(stats,
                  [&](const char* name, auto& value)
                  {
                      Get(node, name, value);
                      MendFigure(name, value);
                  });
    ReadAmounts(node, "Collect", stats.collect);
    ReadEvents(node, "BonusGain", stats.bonus_gains);
    ReadEvents(node, "BonusUse", stats.bonus_uses);
}

void WriteLevel(CXMLFile& doc, CXMLNode& level, const CSavedLevel& saved)
{
    CXMLNode timer = AddChild(doc, level, "Timer");
    timer.SetAttributeInt("elapsed_time", saved.elapsed_time);
    timer.SetAttributeInt("remained_time", saved.remained_time);
    timer.SetAttributeInt("moves_left", saved.moves_left);
    CXMLNode stats = AddChild(doc, level, "Stats");
    WriteStats(doc, stats, saved.stats);
    for (int graph_type : saved.ball_types)
        AddChild(doc, level, "Available_ball").SetAttributeInt("graph_type", graph_type);
    for (const SavedTile& tile : saved.tiles)
    {
        CXMLNode cell = AddChild(doc, level, "Cell");
        cell.SetAttributeInt("x", WholePart(tile.x));
        cell.SetAttributeInt("y", WholePart(tile.y));
        cell.SetAttributeInt("puzzle", tile.puzzle);
    }
    for (const SavedPlace& place : saved.places)
    {
        CXMLNode node = AddChild(doc, level, "Place");
        node.SetAttributeInt("x", WholePart(place.x));
        node.SetAttributeInt("y", WholePart(place.y));
        node.SetAttributeBool("disable", place.disable);
        node.SetAttributeInt("wall", place.wall);
    }
    for (const SavedBall& ball : saved.balls)
    {
        CXMLNode node = AddChild(doc, level, "Ball");
        node.SetAttributeInt("x", WholePart(ball.x));
        node.SetAttributeInt("y", WholePart(ball.y));
        node.SetAttributeInt("graph_type", ball.graph_type);
        node.SetAttributeInt("lock", ball.lock);
        node.SetAttributeInt("box", ball.box);
    }
}

// A coordinate the element lacks reads as -1, off every grid.
float ReadCoordinate(const CXMLNode& node, const char* name)
{
    return static_cast<float>(node.GetAttributeInt(name, -1));
}

void ReadLevel(const CXMLNode& level, CSavedLevel& saved)
{
    CXMLNode timer = level.SelectNode("Timer");
    saved.elapsed_time = timer.GetAttributeInt("elapsed_time", 0);
    saved.remained_time = timer.GetAttributeInt("remained_time", 0);
    saved.moves_left = timer.GetAttributeInt("moves_left", 0);
    ReadStats(level.SelectNode("Stats"), saved.stats);
    CXMLNodeList types = level.SelectNodes("Available_ball");
    for (int i = 0; i < types.GetCount(); ++i)
        saved.ball_types.push_back(types[i].GetAttributeInt("graph_type", 0));
    CXMLNodeList cells = level.SelectNodes("Cell");
    for (int i = 0; i < cells.GetCount(); ++i)
        saved.tiles.push_back(SavedTile{ReadCoordinate(cells[i], "x"), ReadCoordinate(cells[i], "y"),
                                        cells[i].GetAttributeInt("puzzle", 0)});
    CXMLNodeList places = level.SelectNodes("Place");
    for (int i = 0; i < places.GetCount(); ++i)
        saved.places.push_back(SavedPlace{ReadCoordinate(places[i], "x"), ReadCoordinate(places[i], "y"),
                                          places[i].GetAttributeBool("disable", false),
                                          places[i].GetAttributeInt("wall", 0)});
    CXMLNodeList balls = level.SelectNodes("Ball");
    for (int i = 0; i < balls.GetCount(); ++i)
        saved.balls.push_back(SavedBall{ReadCoordinate(balls[i], "x"), ReadCoordinate(balls[i], "y"),
                                        balls[i].GetAttributeInt("graph_type", 0),
                                        balls[i].GetAttributeInt("box", 0),
                                        balls[i].GetAttributeInt("lock", 0)});
}

} // namespace

void WriteGame(CXMLFile& doc, CXMLNode& game, const CGameSlot& slot)
{
    ForEachGameAttribute(slot, [&](const char* name, const auto& value) { Put(game, name, value); });

    CXMLNode resources = AddChild(doc, game, "Resources");
    CXMLNode base = AddChild(doc, resources, "Base");
    base.SetAttributeInt("lives", slot.lives);
    base.SetAttributeInt("score", slot.score);
    WriteAmounts(doc, resources, "Collect", slot.collect);
    WriteAmounts(doc, resources, "Bonus", slot.bonus);

    CXMLNode city = AddChild(doc, game, "City");
    for (const auto& [id, construction] : slot.constructions)
    {
        if (!construction.bought)
            continue;
        CXMLNode node = AddChild(doc, city, "Construction");
        node.SetAttributeInt("id", id);
        node.SetAttributeBool("bought", construction.bought);
        node.SetAttributeInt("upgrade", construction.upgrade);
    }

    CXMLNode people = AddChild(doc, game, "People");
    for (const auto& [id, state] : slot.people)
    {
        CXMLNode man = AddChild(doc, people, "Man");
        man.SetAttributeInt("construct_id", id);
        man.SetAttributeBool("is_can_exist", state.enabled);
        man.SetAttributeInt("if_counter", state.counter);
        man.SetAttributeBool("is_acquired", state.fired);
        for (int value : state.times)
            AddChild(doc, man, "Time").SetAttributeInt("value", value);
        for (int value : state.stamps)
            AddChild(doc, man, "Stamp").SetAttributeInt("value", value);
    }

    AddChild(doc, game, "Statistics");

    if (slot.HasStartedLevel())
    {
        CXMLNode level = AddChild(doc, game, "Level");
        WriteLevel(doc, level, slot.saved_level);
    }
}

CGameSlot ReadGame(const CXMLNode& game)
{
    CGameSlot slot;
    ForEachGameAttribute(slot, [&](const char* name, auto& value) { Get(game, name, value); });

    CXMLNode base = game.SelectNode("Resources/Base");
    slot.lives = base.GetAttributeInt("lives", 0);
    slot.score = base.GetAttributeInt("score", 0);
    ReadAmounts(game, "Resources/Collect", slot.collect);
    ReadAmounts(game, "Resources/Bonus", slot.bonus);

    CXMLNodeList constructions = game.SelectNodes("City/Construction");
    for (int i = 0; i < constructions.GetCount(); ++i)
        slot.constructions[constructions[i].GetAttributeInt("id", 0)] =
            ConstructionState{constructions[i].GetAttributeBool("bought", false),
                              constructions[i].GetAttributeInt("upgrade", 0)};

    CXMLNodeList men = game.SelectNodes("People/Man");
    for (int i = 0; i < men.GetCount(); ++i)
    {
        CPeopleRuleState state;
        state.enabled = men[i].GetAttributeBool("is_can_exist", false);
        state.counter = men[i].GetAttributeInt("if_counter", 0);
        state.fired = men[i].GetAttributeBool("is_acquired", false);
        CXMLNodeList times = men[i].SelectNodes("Time");
        for (int t = 0; t < times.GetCount(); ++t)
            state.times.push_back(times[t].GetAttributeInt("value", 0));
        CXMLNodeList stamps = men[i].SelectNodes("Stamp");
        for (int s = 0; s < stamps.GetCount(); ++s)
            state.stamps.push_back(stamps[s].GetAttributeInt("value", 0));
        slot.people[men[i].GetAttributeInt("construct_id", 0)] = std::move(state);
    }

    // Only a started level is carried; a "Level" element in any other state is left unread.
    slot.saved_level.has_level = slot.HasStartedLevel();
    if (slot.saved_level.has_level)
        ReadLevel(game.SelectNode("Level"), slot.saved_level);
    return slot;
}

CProfiles* g_Profiles = nullptr;

CProfiles::CProfiles() : CProfiles(GetUserDataDir().path + kProfilesFileName) {}

CProfiles::CProfiles(std::string path) : _path(std::move(path)) {}

CProfile& CProfiles::GetProfile(const std::string& name)
{
    auto pos = _profiles.find(name);
    VERIFY_THROW(pos != _profiles.end());
    return pos->second;
}

bool CProfiles::AddProfile(const std::string& name)
{
    if (name.empty() || HasProfile(name) || IsFull())
        return false;
    _profiles.emplace(name, CProfile(name));
    if (_active.empty())
        _active = name;
    return true;
}

bool CProfiles::RemoveProfile(const std::string& name)
{
    auto pos = _profiles.find(name);
    if (pos == _profiles.end())
        return false;
    _profiles.erase(pos);
    if (_active == name)
        _active = _profiles.empty() ? std::string() : _profiles.rbegin()->first;
    return true;
}

void CProfiles::SetActive(const std::string& name)
{
    if (HasProfile(name))
        _active = name;
}

std::string CProfiles::GetProfileName(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= _profiles.size())
        return std::string();
    return std::next(_profiles.begin(), position)->first;
}

void CProfiles::GetProfileNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& entry : _profiles)
        names.push_back(entry.first);
}

void CProfiles::WriteHints(CXMLFile& doc, CXMLNode& hints, const ProfileData& data) const
{
    for (const auto& [type, shown] : data.shown_hints)
    {
        CXMLNode hint = AddChild(doc, hints, "Hint");
        hint.SetAttributeInt("type", type);
        hint.SetAttributeInt("show", shown ? 1 : 0);
    }
}

void CProfiles::ReadHints(const CXMLNode& hints, ProfileData& data) const
{
    CXMLNodeList entries = hints.SelectNodes("Hint");
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const int type = entries[i].GetAttributeInt("type", -1);
        if (type != -1)
            data.shown_hints[type] = entries[i].GetAttributeBool("show", false);
    }
}

void CProfiles::WriteProfile(CXMLFile& doc, CXMLNode& node, const CProfile& profile) const
{
    const ProfileData& data = profile.GetData();
    node.SetAttribute("name", profile.GetName());
    node.SetAttributeInt("w_param_1", data.w_param_1);
    node.SetAttributeInt("w_param_2", data.w_param_2);
    node.SetAttributeInt("w_param_3", data.w_param_3);
    node.SetAttributeBool("not_show_hints", data.not_show_hints);
    node.SetAttributeBool("pass_smart_test", data.pass_smart_test);
    CXMLNode hints = AddChild(doc, node, "Shown_hints");
    WriteHints(doc, hints, data);
    for (const auto& entry : profile.GetGames())
    {
        CXMLNode game = AddChild(doc, node, "Game");
        WriteGame(doc, game, entry.second);
    }
}

CProfile CProfiles::ReadProfile(const CXMLNode& node, const std::string& name, std::size_t& dropped) const
{
    CProfile profile(name);
    ProfileData& data = profile.GetData();
    data.w_param_1 = node.GetAttributeInt("w_param_1", 0);
    data.w_param_2 = node.GetAttributeInt("w_param_2", 0);
    data.w_param_3 = node.GetAttributeInt("w_param_3", 0);
    data.not_show_hints = node.GetAttributeBool("not_show_hints", false);
    data.pass_smart_test = node.GetAttributeBool("pass_smart_test", false);
    CXMLNodeList hints = node.SelectNodes("Shown_hints");
    for (int i = 0; i < hints.GetCount(); ++i)
        ReadHints(hints[i], data);
    // The game's own slots always have room; a slot under any other alias only while the profile has some.
    CXMLNodeList games = node.SelectNodes("Game");
    std::size_t others = 0;
    for (int i = 0; i < games.GetCount(); ++i)
    {
        const std::string alias = games[i].GetAttribute("alias", "");
        if (alias.empty())
            continue;
        if (!IsOwnSlot(alias) && !profile.HasGame(alias))
        {
            if (others == kMaxGames - kOwnSlots)
            {
                ++dropped;
                continue;
            }
            ++others;
        }
        profile.SetGame(ReadGame(games[i]), alias);
    }
    return profile;
}

namespace
{

// A name of its own for a later player of a name an earlier one has: "Alda (2)", "Alda (3)", ..., the first
// that no player of the file has, cut to the length of a name the game gives. Empty when none is free.
std::string FreeName(const std::string& name, const std::set<std::string>& taken)
{
    for (int n = 2; n < 1000; ++n)
    {
        const std::string suffix = " (" + std::to_string(n) + ")";
        std::string base = name.substr(0, CProfiles::kMaxNameLength - suffix.size());
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        if (taken.count(base + suffix) == 0)
            return base + suffix;
    }
    return std::string();
}

} // namespace

void CProfiles::ReadProfiles(const CXMLNode& root, std::size_t& playersLeft, std::size_t& gamesLeft,
                             std::vector<std::string>& renamed)
{
    // Which players fit is settled on their names alone, so a file of a million players costs a look at
    // each name and not a million profiles: the active player first (the first of that name), then the
    // others in the file's order. Players of one name are each a player of their own.
    CXMLNodeList nodes = root.SelectNodes("Profile");
    std::vector<int> kept;
    for (int i = 0; i < nodes.GetCount() && !_active.empty(); ++i)
    {
        if (nodes[i].GetAttribute("name", "") == _active)
        {
            kept.push_back(i);
            break;
        }
    }
    const int active = kept.empty() ? -1 : kept.front();
    playersLeft = 0;
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        if (i == active)
            continue;
        // A player without a name (a file mended by hand) cannot be chosen in the game, and her games would
        // be gone at the next save: she is left out as the players past the list's end are, so the whole
        // file goes aside first.
        if (kept.size() < kMaxProfiles && !nodes[i].GetAttribute("name", "").empty())
            kept.push_back(i);
        else
            ++playersLeft;
    }
    // In the file's order, the first of a name keeps it: the active player is the first of hers.
    std::sort(kept.begin(), kept.end());

    // A file merged or mended by hand may name two players alike. The list holds one player to a name, so
    // the later would take the earlier's place, with all her games: each later one is given a name no player
    // of the file has.
    std::set<std::string> names;
    std::set<std::string> taken;
    for (int i : kept)
    {
        if (!names.insert(nodes[i].GetAttribute("name", "")).second && taken.empty())
        {
            for (int j = 0; j < nodes.GetCount(); ++j)
                taken.insert(nodes[j].GetAttribute("name", ""));
        }
    }
    gamesLeft = 0;
    for (int i : kept)
    {
        const std::string name = nodes[i].GetAttribute("name", "");
        std::string own = name;
        if (_profiles.count(name) != 0)
        {
            own = FreeName(name, taken);
            // No name to be had: the player stays in the whole file, which goes aside as an over-full one.
            if (own.empty())
            {
                ++playersLeft;
                continue;
            }
            taken.insert(own);
            renamed.push_back(own);
            GetLog().Warning("Warning: the profiles file holds two players named \"%s\": the later one is "
                             "kept as \"%s\"",
                             name.c_str(), own.c_str());
        }
        _profiles.emplace(own, ReadProfile(nodes[i], own, gamesLeft));
    }
}

void CProfiles::KeepWholeAndSaveWhatFits(const std::vector<char>& bytes, std::size_t playersLeft,
                                         std::size_t gamesLeft)
{
    // The file as it was is the only home of the players left out, and the kept list must be on the disk
    // whatever stops the game: the whole file is copied aside first, and only then is the kept list saved
    // over it in one atomic step. A kill between the two leaves the whole file in its place.
    bool already = false;
    const std::string copy = CopyFileAside(_path, bytes.data(), bytes.size(), &already);
    if (copy.empty())
    {
        HoldBack();
        GetLog().Error("Error: profiles are not saved during this run, the file holds more than the game "
                       "keeps and cannot be copied aside: %s",
                       _path.c_str());
        return;
    }
    GetLog().Warning("Warning: the profiles file holds more than the game keeps: %zu players and %zu saved "
                     "games are left out, the whole file %s %s",
                     playersLeft, gamesLeft, already ? "kept already in" : "copied aside to", copy.c_str());
    if (g_NoticeBoard)
        g_NoticeBoard->Post(Notice{"sProfilesCutTitle", "sProfilesCutText", std::to_string(playersLeft),
                                   "sSaveFailFolder", FolderForNotice(copy), std::to_string(gamesLeft)});
    Save();
}

bool CProfiles::Save()
{
    // A broken file that could not be moved aside is the player's only copy of those games.
    if (_write_blocked)
        return false;
    CXMLFile doc;
    doc.CreateRoot("Profiles");
    CXMLNode root = doc.SelectNode("/Profiles");
    VERIFY_THROW(root.IsValid());
    GetLog().InfoBold("Saving profiles...");
    root.SetAttribute("active_user", _active);
    for (const auto& entry : _profiles)
    {
        CXMLNode node = AddChild(doc, root, "Profile");
        WriteProfile(doc, node, entry.second);
    }
    std::vector<char> bytes;
    doc.GetXML(bytes);
    CFileSystem::Scramble(bytes.data(), bytes.size());
    if (_path.empty())
        return false;
    if (!CFileSystem::Instance().WriteFile(_path, bytes))
    {
        GetLog().Error("Error: failed to write %s!", _path.c_str());
        return false;
    }
    return true;
}

void CProfiles::HoldBack()
{
    const int cause = errno;
    _write_blocked = true;
    // No save is tried after this, so the player hears of it now, as of a save that failed.
    NoteSaveBlocked(_path, cause);
}

void CProfiles::PutAside(const char* why)
{
    // A log row holds 255 characters: what happens comes first, the (possibly long) paths last.
    const std::string moved = MoveFileAside(_path);
    if (!moved.empty())
    {
        GetLog().Warning("Warning: starting without profiles, the file %s: %s moved aside to %s", why,
                         _path.c_str(), moved.c_str());
        return;
    }
    HoldBack();
    GetLog().Error("Error: profiles are not saved during this run, the file %s and cannot be moved aside: %s",
                   why, _path.c_str());
}

bool CProfiles::Load()
{
    _profiles.clear();
    _active.clear();
    // Anything in the file's place, a folder too, is the player's: moved aside when it cannot be read.
    if (!PathExists(_path))
        return false;
    std::vector<char> bytes;
    plat::FileFault fault = plat::FileFault::kNone;
    if (!ReadDiskFile(_path, bytes, &fault))
    {
        PutAside(plat::DescribeFileFault(fault));
        return false;
    }
    // A file that starts as XML text was written by hand and is taken as it is.
    const bool scrambled = !bytes.empty() && bytes[0] != '<';
    if (scrambled)
        CFileSystem::Scramble(bytes.data(), bytes.size());

    CXMLFile doc;
    try
    {
        doc.LoadXML(bytes.data(), bytes.size());
    }
    catch (const std::runtime_error&)
    {
        PutAside("cannot be parsed");
        return false;
    }
    CXMLNode root = doc.SelectNode("/Profiles");
    if (!root.IsValid())
    {
        // Some other file under the profiles' name: the next save would replace it.
        PutAside("has no \"Profiles\" root");
        return false;
    }

    _active = root.GetAttribute("active_user", "");
    std::size_t playersLeft = 0;
    std::size_t gamesLeft = 0;
    std::vector<std::string> renamed;
    ReadProfiles(root, playersLeft, gamesLeft, renamed);
    if (!_active.empty() && !HasProfile(_active))
    {
        GetLog().Error("Active user profile not found.");
        _active.clear();
    }
    if (_active.empty() && !_profiles.empty())
        _active = _profiles.rbegin()->first;
    if (playersLeft != 0 || gamesLeft != 0)
    {
        // The copy keeps the file's own bytes, scrambled as they were.
        if (scrambled)
            CFileSystem::Scramble(bytes.data(), bytes.size());
        KeepWholeAndSaveWhatFits(bytes, playersLeft, gamesLeft);
    }
    else if (!renamed.empty())
    {
        // The new names hold from now on, so the player is told of them once.
        Save();
    }
    if (!renamed.empty() && g_NoticeBoard)
        g_NoticeBoard->Post(Notice{"sProfilesRenamedTitle", "sProfilesRenamedText",
                                   std::to_string(renamed.size()), "sSaveFailFolder",
                                   ListForNotice(renamed)});
    return true;
}
