#pragma once

#include <functional>

// The desktop session ending under the game in ways other than a log-out's SIGTERM: the terminal the game was
// started from closing (a hang-up), the reader of its output going away, and the display going away (the X
// server ending at a log-out).
namespace plat
{

// From now on a hang-up (SIGHUP) asks the game to end as SIGTERM does, through whatever answers SIGTERM at
// that moment: noted while the game starts, the window's quit once its events run. The game then shuts down
// as at a log-out and keeps the player's game. A hang-up the game was started to ignore (nohup) stays
// ignored.
void EndOnHangUp();

// From now on a write into a pipe whose reader is gone (a terminal's `| tee` closed, a launcher's log gone)
// fails as any failed write does, and the writer goes on without it: it never ends the game (SIGPIPE).
void IgnoreClosedPipes();

// What the game does when its display is lost under it. It runs once, on the thread that found the loss and
// inside the library call that found it, where nothing may be drawn any more; it returns the exit code, and
// the process ends with that code at once, since no call can go on over a lost display. A loss another
// thread finds meanwhile waits for that end rather than cutting the answer short. An empty handler gives the
// loss back to the library, which names it on standard error and exits with 1. A process forked from the
// game (the stop message's box) never runs the game's handler: it just ends.
using DisplayLostHandler = std::function<int()>;
void SetDisplayLostHandler(DisplayLostHandler handler);

} // namespace plat
