#pragma once

#include <filesystem>
#include <string>

#include "Engine/engine_filesys.h"
#include "Project/Config/GameCfg.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// Loads a game configuration the way the game does, from "Settings\GameCFG.xml" in the working folder,
// with the given text as that file.
inline void LoadGameCfgText(CGameCfg& cfg, const std::string& text)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("Settings"));
    WriteFileText(dir.File("Settings/GameCFG.xml"), text);
    ScopedWorkingDir cwd(dir.Path());
    CFileSystem files(dir.File("Data.pak"));
    ScopedGlobal<CFileSystem> useFiles(g_FileSystem, &files);
    cfg.Load();
}
