#include "Project/Statistics/EpisodeProgress.h"

#include <algorithm>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Statistics/User.h"

namespace
{

// A game that is neither new nor under way has nothing to go on from: it goes on as one under way, and the
// play state says where.
void MendGameState(CGameSlot& slot, std::vector<std::string>& mends)
{
    if (slot.game_state == ugsNew || slot.game_state == ugsPlaying)
        return;
    mends.push_back("the saved game has game state " + std::to_string(slot.game_state) +
                    ", which cannot be continued; it goes on as a game under way");
    slot.game_state = ugsPlaying;
}

void MendEpisode(CGameSlot& slot, int episode_count, std::vector<std::string>& mends)
{
    if (slot.episode >= 0 && slot.episode < episode_count)
        return;
    const int nearest = std::clamp(slot.episode, 0, std::max(episode_count - 1, 0));
    mends.push_back("the saved game names episode " + std::to_string(slot.episode) +
                    ", which the game does not have; it goes on in episode " + std::to_string(nearest));
    slot.episode = nearest;
    // A level in progress was another episode's: the level starts afresh.
    slot.saved_level.Clear();
    if (slot.IsRegularLevelStarted())
        slot.play_state = upsLevelReady;
    else if (slot.IsBonusLevelStarted())
        slot.play_state = upsBonusReady;
}

// The city keeps a save point for the start of each epoch it builds, and the epoch after the last one stands
// for the finished city: a game is always in one of the epochs before that.
void MendEpoch(CGameSlot& slot, std::vector<std::string>& mends)
{
    const int epochs = static_cast<int>(kEpochStartSlots.size()) - 1;
    if (slot.epoch >= 0 && slot.epoch < epochs)
        return;
    const int nearest = std::clamp(slot.epoch, 0, epochs - 1);
    mends.push_back("the saved game names epoch " + std::to_string(slot.epoch) +
                    ", which the city does not have; it goes on in epoch " + std::to_string(nearest));
    slot.epoch = nearest;
}

// A play state the game never writes for a game under way: it goes on at the next regular level.
void MendPlayState(CGameSlot& slot, std::vector<std::string>& mends)
{
    if (slot.play_state >= upsNextLevel && slot.play_state <= upsInCity)
        return;
    mends.push_back("the saved game has play state " + std::to_string(slot.play_state) +
                    ", which cannot be continued; it goes on at the next level");
    slot.play_state = upsNextLevel;
    slot.saved_level.Clear();
}

void MendLevel(CGameSlot& slot, const EpisodeInfo& episode, std::vector<std::string>& mends)
{
    // Before the advance the slot names the level played last, and -1 stands for "none played yet".
    const bool before_next = slot.play_state == upsNextLevel;
    const int lowest = before_next ? -1 : 0;
    if (slot.level >= lowest && slot.level < episode.level_count)
        return;
    const int level = std::clamp(slot.level, lowest, episode.level_count - 1);
    // The line names the level that plays; past the episode's last one that is the next episode's first,
    // or the city at the game's end.
    const std::string where = before_next && level + 1 >= episode.level_count
                                  ? "after level " + std::to_string(level)
                                  : "from level " + std::to_string(before_next ? level + 1 : level);
    mends.push_back("the saved game names level " + std::to_string(slot.level) + ", which episode #" +
                    std::to_string(slot.episode) + " does not have; it goes on " + where);
    slot.level = level;
    if (slot.IsRegularLevel())
    {
        slot.play_state = upsLevelReady;
        slot.saved_level.Clear();
    }
}

// The level after the last one of the last episode is the end of the game, which the city shows after that
// level: the game goes on there.
void MendGameEnd(CGameSlot& slot, const EpisodeInfo& episode, int episode_count,
                 std::vector<std::string>& mends)
{
    if (slot.play_state != upsNextLevel || slot.level + 1 < episode.level_count ||
        slot.episode + 1 < episode_count)
        return;
    mends.push_back("the saved game goes on after the last level of the last episode; it goes on in the city "
                    "after level " +
                    std::to_string(slot.level));
    slot.play_state = upsInCity;
}

// A bonus level the episode lacks is let go: the game goes on in the city, as after that bonus level.
void MendBonusLevel(CGameSlot& slot, const EpisodeInfo& episode, std::vector<std::string>& mends)
{
    const bool bonus = slot.IsBonusLevel() || slot.play_state == upsNextBonus;
    const int lowest = slot.IsBonusLevel() ? 0 : -1;
    if (slot.bonus_level >= lowest && slot.bonus_level < episode.bonus_level_count)
        return;
    const int nearest = std::clamp(slot.bonus_level, -1, episode.bonus_level_count - 1);
    mends.push_back("the saved game names bonus level " + std::to_string(slot.bonus_level) +
                    ", which episode #" + std::to_string(slot.episode) + " does not have; it goes on " +
                    (bonus ? std::string("in the city") : "from bonus level " + std::to_string(nearest)));
    slot.bonus_level = nearest;
    if (bonus)
    {
        slot.play_state = upsInCity;
        slot.saved_level.Clear();
    }
}

} // namespace

bool CEpisodeProgress::CountEpisodes()
{
    CXMLFile file(kEpisodesFile);
    CXMLNodeList nodes = file.SelectNodes("//Episodes/Episode");
    if (!nodes.IsValid())
        return false;
    _episode_count = nodes.GetCount();
    if (_episode_count > 0)
        return true;
    GetLog().ErrorAt(__LINE__, __FILE__, "No episodes found!");
    return false;
}

bool CEpisodeProgress::LoadEpisode(int episode, EpisodeInfo& out) const
{
    GetLog().Info("Loading episode #%d...", episode);
    std::string fault;
    if (ReadEpisodeData(episode, out, fault))
        return true;
    GetLog().Error("%s", fault.c_str());
    return false;
}

bool CEpisodeProgress::ReadEpisodeData(int episode, EpisodeInfo& out, std::string& fault)
{
    CXMLFile file(kEpisodesFile);
    CXMLNodeList nodes = file.SelectNodes("//Episodes/Episode");
    if (!nodes.IsValid() || episode < 0 || episode >= nodes.GetCount())
    {
        fault = "Error: data for episode " + std::to_string(episode) + " not found.";
        return false;
    }
    CXMLNode node = nodes.GetItem(episode);
    out.name = node.GetAttribute("name", "ERROR");
    const long level_count = node.GetAttributeInt("level_count", 0);
    const long bonus_level_count = node.GetAttributeInt("bonus_level_count", 0);

    const auto read = [episode](const CXMLNodeList& list, std::vector<EpisodeLevel>& levels)
    {
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CXMLNode level = list.GetItem(i);
            levels.push_back(
                EpisodeLevel{episode, level.GetAttributeInt("number", 0), level.GetAttribute("file", "")});
        }
    };

    out.levels.clear();
    CXMLNodeList levels = node.SelectNodes("Level");
    const long found = levels.IsValid() ? static_cast<long>(levels.GetCount()) : 0;
    if (found != level_count)
    {
        fault = "Error: must be " + std::to_string(level_count) + " levels in episode, found " +
                std::to_string(found);
        return false;
    }
    if (found == 0)
    {
        fault = "Error: game can't run without levels.";
        return false;
    }
    read(levels, out.levels);
    out.level_count = static_cast<int>(out.levels.size());

    out.bonus_levels.clear();
    CXMLNodeList bonuses = node.SelectNodes("Bonus");
    const long bonus_found = bonuses.IsValid() ? static_cast<long>(bonuses.GetCount()) : 0;
    if (bonus_found != bonus_level_count)
    {
        fault = "Error: must be " + std::to_string(bonus_level_count) + " bonus levels in episode, found " +
                std::to_string(bonus_found);
        return false;
    }
    if (bonus_found == 0)
    {
        fault = "Error: game can't run without bonus levels.";
        return false;
    }
    read(bonuses, out.bonus_levels);
    out.bonus_level_count = static_cast<int>(out.bonus_levels.size());
    return true;
}

bool CEpisodeProgress::ReadEpisode(int episode, EpisodeInfo& out, ELogging logging) const
{
    if (logging == logEpisodes)
        return LoadEpisode(episode, out);
    std::string fault;
    return ReadEpisodeData(episode, out, fault);
}

void CEpisodeProgress::SetLevelVariables()
{
    VERIFY(_is_game_playing);
    if (!_is_game_playing)
        return;
    CGameSlot& slot = g_User->GetSlot();
    const bool regular = slot.IsRegularLevel() || slot.play_state == upsInCity;
    const std::vector<EpisodeLevel>& list = regular ? _episode.levels : _episode.bonus_levels;
    const int index = regular ? slot.level : slot.bonus_level;
    // A position outside the episode (a test-mode level the episode lacks, a bonus state before any bonus
    // level) cannot be played: the game stops rather than play a stale level.
    if (index < 0 || index >= static_cast<int>(list.size()))
    {
        GetLog().Error("Error: %s level %d is not in episode #%d.", regular ? "regular" : "bonus", index,
                       slot.episode);
        _is_game_playing = false;
        return;
    }
    g_GameVariables->SetString("cur_level_file", list[static_cast<std::size_t>(index)].file);
    g_GameVariables->SetBool("is_last_level", static_cast<unsigned>(slot.level + 1) >=
                                                  static_cast<unsigned>(_episode.level_count));
}

void CEpisodeProgress::GoNextLevel()
{
    VERIFY(_is_game_playing);
    if (!_is_game_playing)
        return;
    VERIFY_THROW(g_User->GetPlayState() == upsNextLevel || g_User->GetPlayState() == upsNextBonus);
    GetLog().Info("%s", "");
    GetLog().InfoBold("Go next level...");
    // The step is taken on a copy and kept only when it worked: a next episode that does not load leaves
    // the player's game where it was, and that is what the game saves on its way out.
    CGameSlot& slot = g_User->GetSlot();
    CGameSlot stepped = slot;
    EpisodeInfo episode = _episode;
    const EStep step = StepSlot(stepped, episode, _game_episode_count, logEpisodes);
    if (step == stepEpisodeFailed)
    {
        GetLog().Error("Error: can't load episode #%d", stepped.episode);
        _is_game_playing = false;
        return;
    }
    slot = std::move(stepped);
    _episode = std::move(episode);
    if (step == stepComplete)
    {
        _is_game_playing = false;
        return;
    }
    SetLevelVariables();
}

CEpisodeProgress::EStep CEpisodeProgress::StepSlot(CGameSlot& slot, EpisodeInfo& episode, int episode_count,
                                                   ELogging logging) const
{
    slot.saved_level.Clear();
    if (slot.play_state == upsNextBonus)
    {
        if (slot.bonus_level + 1 < episode.bonus_level_count)
            ++slot.bonus_level;
        slot.play_state = upsBonusReady;
        return stepLevel;
    }
    if (slot.level + 1 < episode.level_count)
        ++slot.level;
    else if (slot.episode + 1 >= episode_count)
    {
        slot.game_state = ugsComplete;
        slot.play_state = upsNone;
        return stepComplete;
    }
    else
    {
        ++slot.episode;
        if (!ReadEpisode(slot.episode, episode, logging))
            return stepEpisodeFailed;
        slot.level = 0;
    }
    slot.play_state = upsLevelReady;
    return stepLevel;
}

bool CEpisodeProgress::EnterGame(int episode)
{
    _game_episode_count = _episode_count;
    if (!LoadEpisode(episode, _episode))
        return false;
    _is_game_playing = true;
    return true;
}

bool CEpisodeProgress::Advance()
{
    GoNextLevel();
    // A next episode that cannot be loaded leaves no level to play: the loop must not replay a stale one.
    return _is_game_playing || g_User->GetSlot().game_state == ugsComplete;
}

bool CEpisodeProgress::InitGameState()
{
    GetLog().Info("Init game state...");
    CGameSlot& slot = g_User->GetSlot();
    slot.episode = g_GameVariables->GetInt("init_episode");
    slot.level = g_GameVariables->GetInt("init_level");
    slot.bonus_level = g_GameVariables->GetInt("init_bonus_level");
    slot.game_state = ugsPlaying;
    slot.play_state = upsLevelReady;
    slot.saved_level.Clear();
    if (!EnterGame(slot.episode))
        return false;
    SetLevelVariables();
    if (!_is_game_playing)
        return false;
    GetLog().Info("%s", "");
    GetLog().InfoBold("Starting GAME...");
    return true;
}

bool CEpisodeProgress::InitGameData()
{
    GetLog().Info("%s", "");
    GetLog().InfoBold("Initialize game data...");
    CGameSlot& slot = g_User->GetSlot();
    _game_episode_count = _episode_count;
    std::vector<std::string> mends;
    const bool read = MendForContinue(slot, _episode, mends, logEpisodes);
    for (const std::string& mend : mends)
        GetLog().Warning("Warning: %s", mend.c_str());
    if (!read)
        return false;
    _is_game_playing = true;
    if (slot.play_state == upsNextLevel || slot.play_state == upsNextBonus)
        GoNextLevel();
    SetLevelVariables();
    if (!_is_game_playing)
        return false;
    GetLog().InfoBold("Game data initialized.");
    return true;
}

bool CEpisodeProgress::PreviewContinue(CGameSlot& slot) const
{
    if (slot.game_state != ugsNew && slot.game_state != ugsPlaying)
        return true;
    EpisodeInfo episode;
    std::vector<std::string> mends;
    if (!MendForContinue(slot, episode, mends, logNothing))
        return false;
    if (slot.play_state == upsNextLevel || slot.play_state == upsNextBonus)
        return StepSlot(slot, episode, _episode_count, logNothing) != stepEpisodeFailed;
    return true;
}

bool CEpisodeProgress::MendForContinue(CGameSlot& slot, EpisodeInfo& episode, std::vector<std::string>& mends,
                                       ELogging logging) const
{
    MendGameState(slot, mends);
    MendEpisode(slot, _episode_count, mends);
    MendEpoch(slot, mends);
    if (!ReadEpisode(slot.episode, episode, logging))
        return false;
    if (slot.game_state == ugsNew)
    {
        // A new game begins with the episode's first level.
        slot.game_state = ugsPlaying;
        slot.play_state = upsNextLevel;
    }
    MendPlayState(slot, mends);
    MendLevel(slot, episode, mends);
    MendGameEnd(slot, episode, _episode_count, mends);
    MendBonusLevel(slot, episode, mends);
    return true;
}

void PreviewContinuedGame(CGameSlot& slot)
{
    CGameSlot preview = slot;
    try
    {
        CEpisodeProgress progress;
        if (progress.CountEpisodes() && progress.PreviewContinue(preview))
            slot = preview;
    }
    catch (const std::exception&)
    {
        // An episodes file that cannot be read: the game cannot be continued either, and says so then.
    }
}
