#include "Main/main_win_main.h"
#ifdef KEL_TEST_HOOKS
#include "Main/main_test_hooks.h"
#endif

int main(int argc, char** argv)
{
#ifdef KEL_TEST_HOOKS
    // The process tests' build: the hooks the environment asks for.
    return KelMain(argc, argv, MakeStageHooks(ReadTestHooks()));
#else
    return KelMain(argc, argv);
#endif
}
