#include "Project/Statistics/EpisodeProgress.h"

#include <algorithm>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Statistics/User.h"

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
    CXMLFile file(kEpisodesFile);
    CXMLNodeList nodes = file.SelectNodes("//Episodes/Episode");
    if (!nodes.IsValid() || episode < 0 || episode >= nodes.GetCount())
    {
        GetLog().Error("Error: data for episode %d not found.", episode);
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
        GetLog().Error("Error: must be %ld levels in episode, found %ld", level_count, found);
        return false;
    }
    if (found == 0)
    {
        GetLog().Error("Error: game can't run without levels.");
        return false;
    }
    read(levels, out.levels);
    out.level_count = static_cast<int>(out.levels.size());

    out.bonus_levels.clear();
    CXMLNodeList bonuses = node.SelectNodes("Bonus");
    const long bonus_found = bonuses.IsValid() ? static_cast<long>(bonuses.GetCount()) : 0;
    if (bonus_found != bonus_level_count)
    {
        GetLog().Error("Error: must be %ld bonus levels in episode, found %ld", bonus_level_count,
                       bonus_found);
        return false;
    }
    if (bonus_found == 0)
    {
        GetLog().Error("Error: game can't run without bonus levels.");
        return false;
    }
    read(bonuses, out.bonus_levels);
    out.bonus_level_count = static_cast<int>(out.bonus_levels.size());
    return true;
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
    CGameSlot& slot = g_User->GetSlot();
    switch (StepSlot(slot, _episode, _game_episode_count))
    {
    case stepComplete:
        _is_game_playing = false;
        return;
    case stepEpisodeFailed:
        GetLog().Error("Error: can't load episode #%d", slot.episode);
        _is_game_playing = false;
        return;
    case stepLevel:
        break;
    }
    SetLevelVariables();
}

CEpisodeProgress::EStep CEpisodeProgress::StepSlot(CGameSlot& slot, EpisodeInfo& episode,
                                                   int episode_count) const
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
        if (!LoadEpisode(slot.episode, episode))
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
    const bool read = MendForContinue(slot, _episode, mends);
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
    if (!MendForContinue(slot, episode, mends))
        return false;
    if (slot.play_state == upsNextLevel || slot.play_state == upsNextBonus)
        return StepSlot(slot, episode, _episode_count) != stepEpisodeFailed;
    return true;
}

bool CEpisodeProgress::MendForContinue(CGameSlot& slot, EpisodeInfo& episode,
                                       std::vector<std::string>& mends) const
{
    // A game that is neither new nor under way has nothing to go on from: it goes on as one under way, and
    // the play state below says where.
    if (slot.game_state != ugsNew && slot.game_state != ugsPlaying)
    {
        mends.push_back("the saved game has game state " + std::to_string(slot.game_state) +
                        ", which cannot be continued; it goes on as a game under way");
        slot.game_state = ugsPlaying;
    }
    if (slot.episode < 0 || slot.episode >= _episode_count)
    {
        const int nearest = std::clamp(slot.episode, 0, std::max(_episode_count - 1, 0));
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
    // The city keeps a save point for the start of each epoch it builds, and the epoch after the last one
    // stands for the finished city: a game is always in one of the epochs before that.
    const int epochs = static_cast<int>(kEpochStartSlots.size()) - 1;
    if (slot.epoch < 0 || slot.epoch >= epochs)
    {
        const int nearest = std::clamp(slot.epoch, 0, epochs - 1);
        mends.push_back("the saved game names epoch " + std::to_string(slot.epoch) +
                        ", which the city does not have; it goes on in epoch " + std::to_string(nearest));
        slot.epoch = nearest;
    }
    if (!LoadEpisode(slot.episode, episode))
        return false;
    if (slot.game_state == ugsNew)
    {
        // A new game begins with the episode's first level.
        slot.game_state = ugsPlaying;
        slot.play_state = upsNextLevel;
    }

    // A play state the game never writes for a game under way: it goes on at the next regular level.
    if (slot.play_state < upsNextLevel || slot.play_state > upsInCity)
    {
        mends.push_back("the saved game has play state " + std::to_string(slot.play_state) +
                        ", which cannot be continued; it goes on at the next level");
        slot.play_state = upsNextLevel;
        slot.saved_level.Clear();
    }
    // Before the advance, -1 stands for "none played yet": the next one is the episode's first.
    const int lowest = slot.play_state == upsNextLevel ? -1 : 0;
    if (slot.level < lowest || slot.level >= episode.level_count)
    {
        const int level = std::clamp(slot.level, lowest, episode.level_count - 1);
        mends.push_back("the saved game names level " + std::to_string(slot.level) + ", which episode #" +
                        std::to_string(slot.episode) + " does not have; it goes on from level " +
                        std::to_string(level));
        slot.level = level;
        if (slot.IsRegularLevel())
        {
            slot.play_state = upsLevelReady;
            slot.saved_level.Clear();
        }
    }
    // The level after the last one of the last episode is the end of the game, which the city shows after
    // that level: the game goes on there.
    if (slot.play_state == upsNextLevel && slot.level + 1 >= episode.level_count &&
        slot.episode + 1 >= _episode_count)
    {
        mends.push_back("the saved game goes on after the last level of the last episode; it goes on in the "
                        "city after level " +
                        std::to_string(slot.level));
        slot.play_state = upsInCity;
    }
    // A bonus level the episode lacks is let go: the game goes on in the city, as after that bonus level.
    const bool bonus = slot.IsBonusLevel() || slot.play_state == upsNextBonus;
    const int lowest_bonus = slot.IsBonusLevel() ? 0 : -1;
    if (slot.bonus_level < lowest_bonus || slot.bonus_level >= episode.bonus_level_count)
    {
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
