#pragma once

#include <functional>
#include <string>

// Steps a build for the process tests runs inside the stages: one at the start of every stage (inside the
// stage's crash handling), and one that stands in for the game's own stages 3 and 4. The game has none.
struct StageHooks
{
    std::function<void(int stage)> atStageStart;
    std::function<void()> insteadOfGame;
    // Once the game's loop has ended, before the shut-down.
    std::function<void()> afterGame;
};

// The program: the single-instance guard, the seven stages and the crash report. Returns the process exit
// code: 0 after a run in which no stage failed, otherwise the number of the stage that failed; a scene loop
// that failed or crashed fails stage 4, and a player's file the shut-down could not save fails stage 5. A
// second copy the lock turns away ends at once with 1. A stopped game tells the player why once it has let go
// of everything.
int KelMain(int argc, char** argv, const StageHooks& hooks = StageHooks());

// Called inside a catch-all handler: logs the exception being handled by its kind with the place it was
// caught (and, for a stage above 0, that the stage crashed) and returns the stage. Stage 0 is the scene
// loop's: what failed is kept for the player's message.
int ReportCrash(const char* where, int stage);

// With the developer switch on, a non-empty command line enters test mode: up to two numbers, the episode
// and the regular level to start at.
void ApplyCommandLine(const std::string& commandLine);

// Where an installed game keeps its data, relative to the folder of its program: "../share/kelmirane" for the
// program in <prefix>/bin and the data in <prefix>/share/kelmirane.
extern const char* const kInstalledDataFolder;

// The folder the game reads its data from, found from the folder of its program: that folder itself when
// "Data.pak" lies beside the program (the build's game folder), else the installed data folder when the
// package lies there; empty when neither holds it, and the game reads from the folder it was started in.
std::string FindDataFolder(const std::string& programDir);
