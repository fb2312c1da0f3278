#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/ulk.h"
#include "Project/Statistics/EpisodeProgress.h"

class AScene;

// How the game ended; the shut-down logs it and saves the player's game on every end but a crash.
enum EAppExitCode
{
    aecStrange = 0,
    aecRunning = 1,
    aecShutdown = 2,
    aecUserBreak = 3,
    aecFailed = 4,
    aecCrashed = 5,
};

// The application: built by main once the engine runs, it loads what the game needs, runs the logo and then
// passes control between the scenes by their aliases until one ends the game, logs how it ended, saves the
// player's game and releases the scenes. What comes after a level its episode progress decides. The scenes
// themselves are the start-up's long-lived objects; the application owns only the logo.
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
    // Logs how the game ended and saves the player's files; false when one of them could not be saved.
    bool Shutdown();
    void ReleaseScenes();
    // The display went away under the game: what the player did in the running scene is stored as leaving
    // it stores it, and the player's files are saved as the shut-down saves them. Nothing is drawn, heard or
    // released, and the scenes are left as they are. False when one of the files could not be saved.
    bool KeepGameAfterDisplayLoss();

    EAppExitCode GetExitCode() const { return _exit_code; }
    CEpisodeProgress& GetProgress() { return _progress; }

private:
    friend struct ulk::test_access<CAppGame>;

    // The scene a level was chosen in, and the player's game as it stood then: a level refused at its start
    // takes the player back there with nothing changed.
    struct LevelChoice;

    AScene* FindScene(const std::string& alias) const;
    // What the scene's exit state means for the player's game; aecRunning while the loop goes on, and the
    // alias of the next scene may change.
    EAppExitCode AfterScene(const AScene& scene, const LevelChoice& choice, std::string& wanted);
    EAppExitCode AfterLevel(int state, const LevelChoice& choice, std::string& wanted);
    // Starts the player's game from its slot and sends it to the scene where it stands; false when it
    // cannot start.
    bool StartGame(std::string& wanted);
    // The city's shop opens as after a level, the level scene its caller.
    void SendToCity(std::string& wanted);
    // The player's game into the profiles and the player's files to the disk, on every end but a crash.
    bool SavePlayersFiles();

    CEpisodeProgress _progress;
    EAppExitCode _exit_code = aecStrange;
    std::shared_ptr<AScene> _logo_scene;
    // The scene whose loop runs now; null between the scenes.
    AScene* _running = nullptr;
    AScene* _menu_scene = nullptr;
    AScene* _game_scene = nullptr;
    AScene* _city_scene = nullptr;
    AScene* _selector_scene = nullptr;
};
