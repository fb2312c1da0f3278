#pragma once

#include <string>

#include "Main/main_win_main.h"

// What the process-level tests ask of a running game through the environment variable
// "KELMIRANE_TEST_HOOK". Only the tests' build of the game (built with KEL_TEST_HOOKS) reads it, once, before
// KelMain; without it that build runs as the game does. It holds hooks separated by commas:
//   "fault-stage=N"  a memory fault is raised at the start of stage N (1 to 7), as a bug there would;
//   "abort-stage=N"  the program aborts at the start of stage N (1 to 7), as a library's failed check does;
//   "uncaught-stage=N" an exception no handler takes ends the program (std::terminate) at the start of
//                    stage N (1 to 7), as one escaping a destructor or a thread would;
//   "end-stage=N"    SIGTERM reaches the game at the start of stage N (1 to 7), as a log-out there would;
//   "hangup-stage=N" SIGHUP reaches the game at the start of stage N (1 to 7), as a closed terminal would;
//   "hold-stage=N"   at the start of stage N (1 to 7), before the other hooks there, "held N" on standard
//                    output, and the game waits for a line on standard input (the test changes what the
//                    game meets meanwhile);
//   "memory-stage=N" stage N (1 to 7) runs out of memory at its start;
//   "save-loop"      stages 3 and 4 load the player's files and then serve the kill test (RunSaveService);
//   "texture-list=P" when the game's loop ends, the picture files it loaded are written to the file P, one a
//                    line (the start-up benchmark loads the same pictures in a bare program);
//   "scene-fault"    once the scenes run, a line "fault" on standard input makes the running scene throw the
//                    exception a damaged data file read in play throws;
//   "stop-box"       the stop message's box is a stand-in, display or not (RunStopBoxStandIn);
//   "unshown-window=MS" the desktop never shows the game's window, and the start waits MS milliseconds
//                    for it; "unshown" on standard output tells that the wait began;
//   "show-bound=MS"  the desktop's own wait for the game's window (and for the stop message's box) lasts
//                    at most MS milliseconds;
//   "print-on-input" each line "print" on standard input presses the screenshot key for one drawn frame,
//                    as the player's key would (the dummy video driver has no keyboard).
//   "locks-refused"  the file system refuses the instance lock (flock fails with ENOLCK), as a network share
//                    without a lock service does.
struct TestHooks
{
    int faultStage = 0;
    int abortStage = 0;
    int uncaughtStage = 0;
    int endStage = 0;
    int hangUpStage = 0;
    int holdStage = 0;
    int memoryStage = 0;
    bool saveLoop = false;
    bool sceneFault = false;
    bool stopBox = false;
    bool printOnInput = false;
    bool locksRefused = false;
    int unshownWindowMs = -1;
    int showBoundMs = -1;
    std::string textureList;
};

TestHooks ReadTestHooks();
// The steps KelMain runs for them: the fault or the end request at the start of its stage, the save service
// instead of the game. The screenshot key that listens to standard input is installed at once.
StageHooks MakeStageHooks(const TestHooks& hooks);
// The same from the variable's text; anything not understood is no hook at all.
TestHooks ParseTestHooks(const std::string& text);

// Raises a memory fault (SIGSEGV) in this process, as an access through a bad pointer would.
void RaiseTestFault();

// The kill test's service, run in place of the game once the engine is up. It loads the player's three
// files through their loaders, writes "ready" to standard output, then reads commands from standard input,
// one a line, until the input ends: "save" forks a saver (the game's own image, after its real start-up); the
// saver reloads the three files through their loaders, writes "saving <pid>" and saves them in rounds through
// their real save paths until it is killed; once it ends the service writes "ended <status>". Round k stores
// k in the profile "Saver" (its third parameter), as the best champion score, and as the settings' gamma, in
// that order, so after any kill each file holds the previous round or the next; a saver begins by finishing
// the round a kill cut short.
void RunSaveService();

// The stop box's stand-in, run in the box's process: it starts a drawer process that waits for ever, as the
// desktop's box draws in a process of its own, writes "box <its pid> <the drawer's pid>" to standard output
// and waits for the drawer as the desktop's box does, through every signal it is not ended by.
void RunStopBoxStandIn();
