#include "Engine/engine_log.h"

#include "Platform/plat_system.h"

// The user data folder is "Vornel/Kelmirane/" under the user's data home. When no data home can be found
// the path stays empty and every file goes to the working folder. A folder that cannot be created leaves
// the path as it is: each write then fails on its own and the game goes on.
void UserDataDir::Fill()
{
    if (filled)
        return;
    filled = true;
    std::string base = plat::GetDataHome();
    if (base.empty())
        return;
    path = base + "/Vornel";
    plat::MakeDirectory(path);
    path += "/Kelmirane";
    plat::MakeDirectory(path);
    path += "/";
}
