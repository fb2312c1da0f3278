#pragma once

#include <string>
#include <vector>

struct CGameSlot;

inline const char* const kEpisodesFile = "Settings\\Episodes.xml";

// One "Level" or "Bonus" entry of "Episodes.xml".
struct EpisodeLevel
{
    int episode = 0;
    int number = 0;
    std::string file;
};

// The episode the game is in: its regular and bonus levels in file order.
struct EpisodeInfo
{
    std::string name;
    int level_count = 0;
    int bonus_level_count = 0;
    std::vector<EpisodeLevel> levels;
    std::vector<EpisodeLevel> bonus_levels;
};

// Where the player's game goes after a scene: the next regular level, the next bonus level, the next episode
// or the game's end. It moves the position in the player's game slot (g_User) through the episodes of
// "Episodes.xml" and publishes the level to play in the game variables ("cur_level_file", "is_last_level").
// The application owns one for the whole run; the episodes file is read again for each episode entered.
class CEpisodeProgress
{
public:
    // Counts the episodes of the file; false when it has none.
    bool CountEpisodes();
    // Reads one episode; false (logged) when the file lacks it or its entries disagree with its counts.
    bool LoadEpisode(int episode, EpisodeInfo& out) const;
    // A test game: the position comes from the "init_*" game variables.
    bool InitGameState();
    // The player's game as it is in the slot: a new game starts, a saved one is mended where the episodes
    // cannot play it.
    bool InitGameData();
    // Where a saved game goes on when it is continued, worked out on the slot handed in as InitGameData would
    // leave the player's: mended and past a next-level or next-bonus state. Nothing is logged, published or
    // kept: the continue dialog asks each time it opens. Only a new game or one under way is continued; other
    // slots stay as they are. False when the episodes cannot be read. Needs CountEpisodes.
    bool PreviewContinue(CGameSlot& slot) const;

    // Whether reading an episode is told in the log: the game's own progress is, a preview is not.
    enum ELogging
    {
        logEpisodes,
        logNothing,
    };
    // What a saved game would need mending before it could be continued, one line each (empty: it goes on
    // as it is). The slot is mended in place and its episode read into `episode`; false when that fails.
    // Needs CountEpisodes.
    bool MendForContinue(CGameSlot& slot, EpisodeInfo& episode, std::vector<std::string>& mends,
                         ELogging logging) const;
    // The slot's next-level or next-bonus state becomes the level after it; past the last level of the last
    // episode the game is complete.
    void GoNextLevel();
    // GoNextLevel for the application: false when the game cannot go on (the next episode did not load).
    bool Advance();
    void SetLevelVariables();
    // The player left the game for the menu, or ran out of lives.
    void StopPlaying() { _is_game_playing = false; }

    bool IsGamePlaying() const { return _is_game_playing; }
    const EpisodeInfo& GetEpisode() const { return _episode; }

private:
    // How a slot's next-level or next-bonus state turned out.
    enum EStep
    {
        stepLevel,         // a level or bonus level to play
        stepComplete,      // past the last level of the last episode
        stepEpisodeFailed, // the next episode did not load
    };
    // Moves the slot past its next-level or next-bonus state, reading the next episode into `episode` when
    // the regular levels of this one ran out.
    EStep StepSlot(CGameSlot& slot, EpisodeInfo& episode, int episode_count, ELogging logging) const;
    // LoadEpisode without a word in the log: `fault` says why the episode could not be read.
    static bool ReadEpisodeData(int episode, EpisodeInfo& out, std::string& fault);
    // LoadEpisode, or the silent read.
    bool ReadEpisode(int episode, EpisodeInfo& out, ELogging logging) const;
    // A game starts in the slot's episode, with every episode of the file ahead of it.
    bool EnterGame(int episode);

    int _episode_count = 0;
    bool _is_game_playing = false;
    int _game_episode_count = 0;
    EpisodeInfo _episode;
};

// Moves a saved game's slot to the place it goes on at when it is continued (CEpisodeProgress::
// PreviewContinue over the game's episodes file); the slot stays as it is when the file cannot tell.
void PreviewContinuedGame(CGameSlot& slot);
