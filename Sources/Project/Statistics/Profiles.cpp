#include "Project/Statistics/Profiles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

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

CXMLNode AddChild(CXMLFile& doc, CXMLNode& parent, const char* name)
{
    CXMLNode child = doc.CreateNode(name);
    parent.AppendChild(child);
    return child;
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

void WriteStats(CXMLFile& doc, CXMLNode& node, const CLevelStats& stats)
{
    const CLevelInfo& info = stats.info;
    node.SetAttributeInt("i_level", info.i_level);
    node.SetAttributeBool("is_bonus_level", info.is_bonus_level);
    node.SetAttributeInt("time_cap", info.time_cap);
    node.SetAttributeInt("moves_cap", info.moves_cap);
    node.SetAttributeInt("n_puzzles", info.n_puzzles);
    node.SetAttributeInt("n_finishers", info.n_finishers);
    node.SetAttributeBool("was_double_puzzles", info.was_double_puzzles);
    node.SetAttributeBool("was_locks", info.was_locks);
    node.SetAttributeBool("was_double_locks", info.was_double_locks);
    node.SetAttributeBool("was_boxes", info.was_boxes);
    node.SetAttributeBool("was_double_boxes", info.was_double_boxes);
    node.SetAttributeBool("was_walls", info.was_walls);
    node.SetAttributeBool("was_double_walls", info.was_double_walls);
    node.SetAttributeBool("was_triple_walls", info.was_triple_walls);
    node.SetAttributeBool("was_disable_areas", info.was_disable_areas);
    node.SetAttributeBool("was_finishers", info.was_finishers);
    node.SetAttributeInt("score", stats.score);
    node.SetAttributeInt("time", stats.time);
    node.SetAttributeInt("n_moves", stats.n_moves);
    node.SetAttributeInt("n_puzzles_broke", stats.n_puzzles_broke);
    node.SetAttributeInt("n_lives_gain", stats.n_lives_gain);
    node.SetAttributeInt("n_lives_loss", stats.n_lives_loss);
    node.SetAttributeBool("was_time_alert", stats.was_time_alert);
    node.SetAttributeBool("was_finish_move", stats.was_finish_move);
    node.SetAttributeInt("bonus_res_type", stats.bonus_res_type);
    node.SetAttributeInt("bonus_res_amount", stats.bonus_res_amount);
    node.SetAttributeInt("max_chain_length", stats.max_chain_length);
    node.SetAttributeInt("max_chain_score", stats.max_chain_score);
    node.SetAttributeInt("total_chain_length", stats.total_chain_length);
    node.SetAttributeInt("total_chain_score", stats.total_chain_score);
    node.SetAttributeInt("n_chains", stats.n_chains);
    WriteAmounts(doc, node, "Collect", stats.collect);
    WriteEvents(doc, node, "BonusGain", stats.bonus_gains);
    WriteEvents(doc, node, "BonusUse", stats.bonus_uses);
}

void ReadStats(const CXMLNode& node, CLevelStats& stats)
{
    CLevelInfo& info = stats.info;
    info.i_level = node.GetAttributeInt("i_level", 0);
    info.is_bonus_level = node.GetAttributeBool("is_bonus_level", false);
    info.time_cap = node.GetAttributeInt("time_cap", 0);
    info.moves_cap = node.GetAttributeInt("moves_cap", 0);
    info.n_puzzles = node.GetAttributeInt("n_puzzles", 0);
    info.n_finishers = node.GetAttributeInt("n_finishers", 0);
    info.was_double_puzzles = node.GetAttributeBool("was_double_puzzles", false);
    info.was_locks = node.GetAttributeBool("was_locks", false);
    info.was_double_locks = node.GetAttributeBool("was_double_locks", false);
    info.was_boxes = node.GetAttributeBool("was_boxes", false);
    info.was_double_boxes = node.GetAttributeBool("was_double_boxes", false);
    info.was_walls = node.GetAttributeBool("was_walls", false);
    info.was_double_walls = node.GetAttributeBool("was_double_walls", false);
    info.was_triple_walls = node.GetAttributeBool("was_triple_walls", false);
    info.was_disable_areas = node.GetAttributeBool("was_disable_areas", false);
    info.was_finishers = node.GetAttributeBool("was_finishers", false);
    stats.score = node.GetAttributeInt("score", 0);
    stats.time = node.GetAttributeInt("time", 0);
    stats.n_moves = node.GetAttributeInt("n_moves", 0);
    stats.n_puzzles_broke = node.GetAttributeInt("n_puzzles_broke", 0);
    stats.n_lives_gain = node.GetAttributeInt("n_lives_gain", 0);
    stats.n_lives_loss = node.GetAttributeInt("n_lives_loss", 0);
    stats.was_time_alert = node.GetAttributeBool("was_time_alert", false);
    stats.was_finish_move = node.GetAttributeBool("was_finish_move", false);
    stats.bonus_res_type = node.GetAttributeInt("bonus_res_type", 0);
    stats.bonus_res_amount = node.GetAttributeInt("bonus_res_amount", 0);
    stats.max_chain_length = node.GetAttributeInt("max_chain_length", 0);
    stats.max_chain_score = node.GetAttributeInt("max_chain_score", 0);
    stats.total_chain_length = node.GetAttributeInt("total_chain_length", 0);
    stats.total_chain_score = node.GetAttributeInt("total_chain_score", 0);
    stats.n_chains = node.GetAttributeInt("n_chains", 0);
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
    game.SetAttribute("alias", slot.alias);
    game.SetAttributeInt("game_state", slot.game_state);
    game.SetAttributeInt("play_state", slot.play_state);
    game.SetAttributeInt("episode", slot.episode);
    game.SetAttributeInt("epoch", slot.epoch);
    game.SetAttributeInt("level", slot.level);
    game.SetAttributeInt("bonus_level", slot.bonus_level);
    game.SetAttributeInt("title", slot.title);
    game.SetAttributeInt("background", slot.background);
    game.SetAttributeInt("bonus_background", slot.bonus_background);
    game.SetAttributeInt("bg_shows", slot.bg_shows);
    game.SetAttribute("music_alias", slot.music.alias);
    game.SetAttributeInt("music_track", slot.music.track);
    game.SetAttribute("bonus_music_alias", slot.bonus_music.alias);
    game.SetAttributeInt("bonus_music_track", slot.bonus_music.track);
    game.SetAttributeInt("music_plays", slot.music_plays);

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
    slot.alias = game.GetAttribute("alias", "");
    slot.game_state = game.GetAttributeInt("game_state", 0);
    slot.play_state = game.GetAttributeInt("play_state", 0);
    slot.episode = game.GetAttributeInt("episode", 0);
    slot.epoch = game.GetAttributeInt("epoch", 0);
    slot.level = game.GetAttributeInt("level", 0);
    slot.bonus_level = game.GetAttributeInt("bonus_level", 0);
    slot.title = game.GetAttributeInt("title", 0);
    slot.background = game.GetAttributeInt("background", 0);
    slot.bonus_background = game.GetAttributeInt("bonus_background", 0);
    slot.bg_shows = game.GetAttributeInt("bg_shows", 0);
    slot.music.alias = game.GetAttribute("music_alias", "");
    slot.music.track = game.GetAttributeInt("music_track", 0);
    slot.bonus_music.alias = game.GetAttribute("bonus_music_alias", "");
    slot.bonus_music.track = game.GetAttributeInt("bonus_music_track", 0);
    slot.music_plays = game.GetAttributeInt("music_plays", 0);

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
