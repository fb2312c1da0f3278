#include "Main/main_win_main.h"

int main(int argc, char** argv)
{
    return KelMain(argc, argv);
}
