#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/ulk.h"

class AScene;

// How the game ended; the shut-down logs it and saves the player's game only after a normal end.
enum EAppExitCode
{
    aecStrange = 0,
    aecRunning = 1,
    aecShutdown = 2,
    aecUserBreak = 3,
    aecFailed = 4,
    aecCrashed = 5,
};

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

inline const char* const kEpisodesFile = "Settings\\Episodes.xml";

// The application: built by main once the engine runs, it loads what the game needs, runs the logo and then
// passes control between the scenes by their aliases until one ends the game, logs how it ended, saves the
// player's game and releases the scenes. It also moves the player through episodes and levels and publishes
// the level to play in the game variables. The scenes themselves are the start-up's long-lived objects; the
// application owns only the logo.
class CAppGame : ulk::noncopyable
{
public:
    CAppGame();
    ~CAppGame();

    // Every failure throws.
    bool Init();
    // Runs the logo, then the scene loop; the result is kept in the exit code.
    bool Run();
    EAppExitCode RunGame();
    bool Shutdown();
    void ReleaseScenes();

    // Episodes and level progression.
    bool CountEpisodes();
    bool LoadEpisode(int episode, EpisodeInfo& out);
    bool InitGameState();
    bool InitGameData();
    void GoNextLevel();
    void SetLevelVariables();

    EAppExitCode GetExitCode() const { return _exit_code; }
    bool IsGamePlaying() const { return _is_game_playing; }
    const EpisodeInfo& GetEpisode() const { return _episode; }

private:
    friend struct AppGameProbe;

    // GoNextLevel for the loop: false when the game cannot go on (the next episode did not load).
    bool Advance();
    // A saved game at a position the episode does not have goes on at the nearest one it can play.
    void MendSlotPosition();
    // The city's shop opens as after a level, the level scene its caller.
    void SendToCity(std::string& wanted);

    int _episode_count = 0;
    bool _is_game_playing = false;
    int _game_episode_count = 0;
    EpisodeInfo _episode;
    EAppExitCode _exit_code = aecStrange;
    std::shared_ptr<AScene> _logo_scene;
    AScene* _menu_scene = nullptr;
    AScene* _game_scene = nullptr;
    AScene* _city_scene = nullptr;
    AScene* _selector_scene = nullptr;
};
