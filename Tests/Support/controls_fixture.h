#pragma once

#include <filesystem>
#include <string>

#include "Engine/engine_filesys.h"
#include "Gui/gui_kinds.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// A game folder of its own holding a "Settings\Controls.xml" of the test's choosing: the game's reads go
// there (no package) and a fresh set of control kinds reads its tables from it.
class ControlsFileFixture
{
public:
    explicit ControlsFileFixture(const std::string& controlsXml)
        : _cwd((std::filesystem::create_directories(_dir.Path() + "/Settings"), _dir.Path())),
          _fs(_dir.File("none.pak"))
    {
        Rewrite(controlsXml);
    }
    ControlsFileFixture(const ControlsFileFixture&) = delete;
    ControlsFileFixture& operator=(const ControlsFileFixture&) = delete;

    void Rewrite(const std::string& controlsXml) { Write("Settings/Controls.xml", controlsXml); }
    void Remove() { std::filesystem::remove(_dir.File("Settings/Controls.xml")); }
    // Another file of the folder, by its path inside it.
    void Write(const std::string& path, const std::string& text) { WriteFileText(_dir.File(path), text); }
    const std::string& Path() const { return _dir.Path(); }

private:
    TempDir _dir;
    ScopedWorkingDir _cwd;
    CFileSystem _fs;
    ScopedGlobal<CFileSystem> _fsGuard{g_FileSystem, &_fs};
    CControlKinds _kinds;
    ScopedGlobal<CControlKinds> _kindsGuard{g_ControlKinds, &_kinds};
};
