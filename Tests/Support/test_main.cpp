#include <cstdlib>

#include <gtest/gtest.h>

#include "Support/temp_dir.h"

// Every test process writes its user data (log, screenshots) into a folder of its own, draws without a
// display and plays without a sound card.
int main(int argc, char** argv)
{
    TempDir dataHome;
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
