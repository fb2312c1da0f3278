#include <cstdlib>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/ulk.h"
#include "Gui/gui_kinds.h"
#include "Support/temp_dir.h"

// Every test process writes its user data (log, screenshots) into a folder of its own, draws without a
// display and plays without a sound card. The objects every file read needs run for the whole process, as
// the game's start-up builds them; a test that needs its own points the global at it for its life.
int main(int argc, char** argv)
{
    TempDir dataHome;
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system");
    ulk::global_slot<CControlKinds> controlKinds(g_ControlKinds, "the control kinds");
    return RUN_ALL_TESTS();
}
