/*
 * Builds a working folder with the settings files for one language and the promotions, then
 * switches into it. It installs a file system, text keeper and promotions as the game's globals
 * for the object's life. Member order carries the setup. _dir exists before _cwd is built, and
 * Prepare writes the files before the folder changes. On destruction, in reverse order, the guards
 * restore the globals before their objects are freed, _cwd changes back, and then _dir is removed.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Engine/engine_filesys.h"
#include "Engine/engine_langtext.h"
#include "Project/Basis/Promotions.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// Five titles at 0, 5000, 20000, 50000 and 100000 points, each with its label.
inline const std::string kFiveTitles = R"(<Promotions>
  <Promotion title_alias="sRank0" score="0" prize_amount="10" help_limit_02="1" help_default_page_02="2"/>
  <Promotion title_alias="sRank1" score="5000" prize_amount="20"/>
  <Promotion title_alias="sRank2" score="20000" prize_amount="30"/>
  <Promotion title_alias="sRank3" score="50000" prize_amount="40"/>
  <Promotion title_alias="sRank4" score="100000" prize_amount="50"/>
</Promotions>)";

// A working folder with one language whose labels name the titles, and the promotions file read from it
// as the game reads it; the text keeper and the promotions are the game's for the life of the folder.
class TitlesFolder
{
public:
    // Prepare runs inside _cwd's initialiser, so the files exist before the change of folder. Its
    // returned path lives in _dir.
    explicit TitlesFolder(const std::string& promotions = kFiveTitles) : _cwd(Prepare(_dir, promotions))
    {
        // Created in the body, after _filesGuard has pointed g_FileSystem at _files. Language 0 is
        // the only one written.
        _text = std::make_unique<CTextKeeper>();
        _text->SelectLanguage(0);
        // The guard was built holding nullptr but had saved the old value first; its destructor
        // puts that value back.
        g_TextKeeper = _text.get();
        _promotions = std::make_unique<CPromotions>();
        g_Promotions = _promotions.get();
    }
    TitlesFolder(const TitlesFolder&) = delete;
    TitlesFolder& operator=(const TitlesFolder&) = delete;

    CPromotions& Promotions() { return *_promotions; }
    const TempDir& Dir() const { return _dir; }

private:
    static const std::string& Prepare(const TempDir& dir, const std::string& promotions)
    {
        std::filesystem::create_directories(dir.File("Settings"));
        WriteFileText(dir.File("Settings/Languages.xml"),
                      "<Languages><Language name='English' fonts_file='Fonts.xml' labels_file='Labels.xml'/>"
                      "</Languages>");
        WriteFileText(dir.File("Settings/Fonts.xml"), "<Fonts/>");
        WriteFileText(dir.File("Settings/Labels.xml"), "<labels><label alias='sRank0'>Novice</label>"
                                                       "<label alias='sRank1'>Builder</label>"
                                                       "<label alias='sRank2'>Mason</label>"
                                                       "<label alias='sRank3'>Architect</label>"
                                                       "<label alias='sRank4'>Founder</label></labels>");
        WriteFileText(dir.File("Settings/Promotions.xml"), promotions);
        return dir.Path();
    }

    TempDir _dir;
    ScopedWorkingDir _cwd;
    CFileSystem _files{"Data.pak"};
    ScopedGlobal<CFileSystem> _filesGuard{g_FileSystem, &_files};
    std::unique_ptr<CTextKeeper> _text;
    ScopedGlobal<CTextKeeper> _textGuard{g_TextKeeper, nullptr};
    std::unique_ptr<CPromotions> _promotions;
    ScopedGlobal<CPromotions> _promotionsGuard{g_Promotions, nullptr};
};
