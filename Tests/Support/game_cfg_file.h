#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "Engine/engine_filesys.h"
#include "Project/Config/GameCfg.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// Runs a load the way the game does it, from a working folder whose "Settings\" holds the given text as the
// named file.
inline void LoadSettingsText(const std::string& name, const std::string& text,
                             const std::function<void()>& load)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("Settings"));
    WriteFileText(dir.File("Settings/" + name), text);
    ScopedWorkingDir cwd(dir.Path());
    CFileSystem files(dir.File("Data.pak"));
    ScopedGlobal<CFileSystem> useFiles(g_FileSystem, &files);
    load();
}

// Loads a game configuration from "Settings\GameCFG.xml" with the given text as that file.
inline void LoadGameCfgText(CGameCfg& cfg, const std::string& text)
{
    LoadSettingsText("GameCFG.xml", text, [&] { cfg.Load(); });
}
