/*
 * Tests where CSettings reads and writes its options file and how it copes with files it cannot
 * use. The UserDataDir tests set XDG_DATA_HOME and HOME through ScopedEnv to check where the user
 * folder lands. SettingsRun gives each case a fresh user folder and a fresh current working
 * folder, and publishes its CSettings through g_Settings, so CSettings::Get() returns that object.
 * When there is no file, Get writes the defaults; a later Get reads the file. The cases cover
 * first start, rewrites that keep unknown nodes, a file only in the working folder, unusable files
 * moved aside, unwritable paths, clamping, and the language and window-mode hooks.
 */
#include "Project/Config/Settings.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Support/expect_throw.h"
#include "Support/fake_pump.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Sets or clears an environment variable for the life of the guard.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        // The old value is copied into a string because a later setenv or unsetenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name))
            _old = old, _had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Restores the value seen at construction, or removes the variable if it was unset then.
        if (_had)
            setenv(_name.c_str(), _old.c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::string _old;
    bool _had = false;
};

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    // stat follows symbolic links, so a link to a folder also counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TEST(UserData, FolderUnderTheDataHomeIsCreatedOnFirstUse)
{
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    UserDataDir d;
    d.Fill();
    EXPECT_TRUE(d.filled);
    // The path is the data home plus a fixed two-level subfolder, ending in a slash.
    EXPECT_EQ(d.path, dir.Path() + "/Vornel/Kelmirane/");
    EXPECT_TRUE(IsFolder(d.path));

    // Filled once: a later change of the environment does not move it.
    ScopedEnv other("XDG_DATA_HOME", "/elsewhere");
    d.Fill();
    EXPECT_EQ(d.path, dir.Path() + "/Vornel/Kelmirane/");
}

TEST(UserData, HomeIsTheFallbackAndNothingMeansTheWorkingFolder)
{
    TempDir dir;
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", dir.Path().c_str());
        UserDataDir d;
        d.Fill();
        // With XDG_DATA_HOME unset, the path falls under HOME/.local/share, and the folder is
        // created there too.
        EXPECT_EQ(d.path, dir.Path() + "/.local/share/Vornel/Kelmirane/");
        EXPECT_TRUE(IsFolder(d.path));
    }
    {
        // A relative data home is not a usable place: fall back to the home folder.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        ScopedEnv home("HOME", nullptr);
        UserDataDir d;
        d.Fill();
        EXPECT_TRUE(d.filled);
        // With no usable data home and no HOME, Fill still marks itself filled but leaves the path
        // empty, so file names resolve against the working folder.
        EXPECT_EQ(d.path, "");
    }
}

namespace
{

// The user folder and the working folder of one run, with a settings object published for the run.
class SettingsRun
{
public:
    // Members are built in declaration order whatever their access: both temp folders first, then
    // the working folder is entered, then the settings get the user file's path, then they are
    // published. Destruction unpublishes them and restores the old working folder before the temp
    // folders are removed.
    explicit SettingsRun(const std::string& userFile = "Config.xml")
        : _cwd(work.Path()), settings(user.File(userFile)), _guard(g_Settings, &settings)
    {
    }

    std::string UserFile() const { return user.File("Config.xml"); }
    std::string WorkFile() const { return work.File("Config.xml"); }

    TempDir user;
    TempDir work;

private:
    ScopedWorkingDir _cwd;

public:
    CSettings settings;

private:
    ScopedGlobal<CSettings> _guard;
};

using Attributes = std::map<std::string, std::string>;

// Every attribute of the file's options element.
Attributes OptionsIn(const std::string& path)
{
    // A file without /Config/Options fails the test but does not stop it.
    CXMLNode options = CXMLFile(path).SelectNode("/Config/Options");
    EXPECT_TRUE(options.IsValid()) << path;
    std::vector<std::string> names;
    options.GetAttributeNames(names);
    Attributes result;
    for (const std::string& name : names)
        result[name] = options.GetAttribute(name, "");
    return result;
}

// The record's ten values in field order, so a whole record compares in one line.
std::array<int, 10> Fields(const SettingsData& d)
{
    return {d.snd_vol,     d.mus_vol,      d.gamma,    d.windowed, d.language,
            d.sensitivity, d.swap_buttons, d.show_fps, d.keys,     d.no_logo};
}

// A game folder whose text keeper knows two languages, the first English.
void WriteTwoLanguages(const TempDir& work)
{
    std::filesystem::create_directories(work.File("Settings"));
    // Both languages share one fonts file and one labels file, so only their names and order
    // differ.
    WriteFileText(work.File("Settings/Languages.xml"),
                  "<Languages><Language name='English' fonts_file='Fonts.xml' labels_file='Labels.xml'/>"
                  "<Language name='Other' fonts_file='Fonts.xml' labels_file='Labels.xml'/></Languages>");
    WriteFileText(work.File("Settings/Fonts.xml"), "<Fonts/>");
    WriteFileText(work.File("Settings/Labels.xml"), "<labels/>");
}

// The options a first start writes: seven keys, with show_fps, keys and no_logo absent.
const Attributes kFirstStart = {{"snd_vol", "75"},    {"mus_vol", "50"}, {"gamma", "0"},
                                {"windowed", "0"},    {"language", "0"}, {"sensitivity", "15"},
                                {"swap_buttons", "0"}};

} // namespace

TEST(Settings, FirstStartWritesTheConstructionValuesAndTheNextGetReadsThem)
{
    SettingsRun run;
    LogWatch log;
    // There is no user file yet, so this first Get writes the construction values and does not
    // count as loaded.
    CSettings::Get();
    EXPECT_TRUE(log.Saw("Unable to load game settings, create default."));
    EXPECT_FALSE(run.settings.IsLoaded());
    EXPECT_EQ(OptionsIn(run.UserFile()), kFirstStart);
    // The written file holds the options element and nothing else under Config.
    EXPECT_EQ(CXMLFile(run.UserFile()).SelectNodes("/Config/*").GetCount(), 1);

    // The second Get reads the file just written, returns the same published object and does not
    // log the failure again.
    CSettings& again = CSettings::Get();
    EXPECT_EQ(&again, &run.settings);
    EXPECT_TRUE(again.IsLoaded());
    EXPECT_EQ(Fields(again), Fields(SettingsData()));
    EXPECT_EQ(log.Count("Unable to load game settings"), 1);
}

TEST(Settings, ReadValuesAndWhatARewriteKeeps)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::array<int, 10> read;
        Attributes rewritten; // after the sample volume is set to 60 and the options saved
        const char* kept;     // a node the rewrite leaves alone
    };
    // The first file shows that values missing from an options element take defaults that differ
    // from the construction values (100, 100 and 13 against 75, 50 and 15). The second shows the
    // construction values are kept when Options is absent. Only the third file sets show_fps, keys
    // and no_logo, and only its rewrite lists them.
    const Case cases[] = {
        {"an empty options element gives the missing-value defaults",
         "<Config><Options/></Config>",
         {100, 100, 0, 0, 0, 13, 0, 0, 0, 0},
         {{"snd_vol", "60"},
          {"mus_vol", "100"},
          {"gamma", "0"},
          {"windowed", "0"},
          {"language", "0"},
          {"sensitivity", "13"},
          {"swap_buttons", "0"}},
         nullptr},
        {"no options element keeps the construction values and the rewrite adds it",
         "<Config><Other x='1'/></Config>",
         {75, 50, 0, 0, 0, 15, 0, 0, 0, 0},
         {{"snd_vol", "60"},
          {"mus_vol", "50"},
          {"gamma", "0"},
          {"windowed", "0"},
          {"language", "0"},
          {"sensitivity", "15"},
          {"swap_buttons", "0"}},
         "/Config/Other[@x='1']"},
        {"hand-set switches are read and survive the rewrite",
         "<Config><Options snd_vol='20' mus_vol='30' gamma='2' windowed='1' language='1' sensitivity='4' "
         "swap_buttons='1' show_fps='1' keys='1' no_logo='1'/><Extra a='b'/></Config>",
         {20, 30, 2, 1, 1, 4, 1, 1, 1, 1},
         {{"snd_vol", "60"},
          {"mus_vol", "30"},
          {"gamma", "2"},
          {"windowed", "1"},
          {"language", "1"},
          {"sensitivity", "4"},
          {"swap_buttons", "1"},
          {"show_fps", "1"},
          {"keys", "1"},
          {"no_logo", "1"}},
         "/Config/Extra[@a='b']"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SettingsRun run;
        WriteFileText(run.UserFile(), c.file);
        CSettings& settings = CSettings::Get();
        EXPECT_TRUE(settings.IsLoaded());
        EXPECT_EQ(Fields(settings), c.read);

        // Assigning through a SettingsData reference replaces only the base part of the object and
        // leaves any members CSettings adds untouched.
        SettingsData edited = settings;
        edited.snd_vol = 60;
        static_cast<SettingsData&>(settings) = edited;
        settings.SaveOptions();
        EXPECT_EQ(OptionsIn(run.UserFile()), c.rewritten);
        if (c.kept)
        {
            EXPECT_TRUE(CXMLFile(run.UserFile()).SelectNode(c.kept).IsValid());
        }
    }
}

TEST(Settings, AFileOnlyInTheWorkingFolderIsReadButTheUserFileWrittenLaterLacksTheSwitches)
{
    SettingsRun run;
    WriteFileText(run.WorkFile(), "<Config><Options snd_vol='33' keys='1' no_logo='1'/></Config>");
    // With no user file, Get reads the copy in the working folder, switches included.
    CSettings& settings = CSettings::Get();
    EXPECT_TRUE(settings.IsLoaded());
    EXPECT_TRUE(settings.keys);
    EXPECT_TRUE(settings.no_logo);
    EXPECT_EQ(settings.snd_vol, 33);
    EXPECT_FALSE(FileExists(run.UserFile())) << "read, not copied";

    LogWatch log;
    settings.SaveOptions();
    // Saving finds no user file and creates one. It lists the seven keys only, with mus_vol and
    // sensitivity at the missing-value defaults 100 and 13 because the working copy did not give
    // them, and it drops keys and no_logo although they are set.
    EXPECT_TRUE(log.Saw("No game settings file, create new."));
    Attributes expected = kFirstStart;
    expected["snd_vol"] = "33";
    expected["mus_vol"] = "100";
    expected["sensitivity"] = "13";
    EXPECT_EQ(OptionsIn(run.UserFile()), expected);

    CSettings next(run.UserFile());
    // A new object reading the user file sees what SaveOptions wrote, not the working copy.
    next.Load();
    EXPECT_FALSE(next.keys) << "the next start reads the user file";
    EXPECT_EQ(next.snd_vol, 33);
}

TEST(Settings, ABrokenFileIsMovedAsideAndTheDefaultsWritten)
{
    // The element is cut off before its end, so the text is not well-formed XML.
    const char kBroken[] = "<Config><Options snd_vol='5'";
    for (const bool inWorkingFolder : {false, true})
    {
        SCOPED_TRACE(inWorkingFolder ? "working folder" : "user folder");
        SettingsRun run;
        const std::string broken = inWorkingFolder ? run.WorkFile() : run.UserFile();
        const TempDir& folder = inWorkingFolder ? run.work : run.user;
        WriteFileText(broken, kBroken);

        LogWatch log;
        EXPECT_NO_THROW(CSettings::Get());
        std::string moved;
        // The broken file is renamed in its own folder with the prefix "Config.xml.bad-"; the rest
        // of the new name is not checked.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().filename().string().rfind("Config.xml.bad-", 0) == 0)
                moved = entry.path().filename().string();
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(ReadFileText(folder.File(moved)), kBroken);
        bool named = false;
        // The user-folder warning must hold the full path, while the working-folder warning need
        // only contain the file name.
        for (const std::string& row : log.Problems())
            named = named || (row.rfind("Warning: ", 0) == 0 &&
                              row.find(inWorkingFolder ? "Config.xml" : broken) != std::string::npos &&
                              row.find(moved) != std::string::npos);
        EXPECT_TRUE(named) << "a warning names the file and where it went";

        EXPECT_EQ(OptionsIn(run.UserFile()), kFirstStart);
        if (inWorkingFolder)
        {
            // The working-folder copy is moved, not copied.
            EXPECT_FALSE(FileExists(broken));
        }
        // The next Get reads the defaults written to the user file, so the sample volume is the
        // construction value 75.
        EXPECT_EQ(CSettings::Get().snd_vol, 75);
        EXPECT_TRUE(run.settings.IsLoaded());
    }
}

// A settings file that cannot be written never stops the game: the error is logged once per write and the
// game goes on with the settings it holds, without trying again on every read.
TEST(Settings, AFileThatCannotBeWrittenIsLoggedAndTheGameGoesOn)
{
    {
        // The user file lies in a subfolder that does not exist, so every write fails.
        SettingsRun run("missing/Config.xml");
        LogWatch log;
        EXPECT_NO_THROW(CSettings::Get());
        EXPECT_TRUE(run.settings.IsLoaded()) << "the defaults are all there is";
        EXPECT_EQ(Fields(run.settings), Fields(SettingsData()));
        // A second Get neither reloads nor retries the write, so the error is still counted once.
        CSettings::Get();
        EXPECT_EQ(log.Count("Error: \"Unable to save game settings!\" " + run.settings.GetPath()), 1);

        run.settings.gamma = 4;
        // A failed save returns false and keeps the value in memory.
        EXPECT_FALSE(run.settings.SaveOptions());
        EXPECT_EQ(log.Count("Error: \"Unable to save game settings!\""), 2);
        EXPECT_EQ(run.settings.gamma, 4);

        // Read from the working folder, the options still have nowhere to go.
        WriteFileText(run.WorkFile(), "<Config><Options gamma='2'/></Config>");
        // Load falls back to the working folder's file, but the save still targets the user path.
        run.settings.Load();
        EXPECT_EQ(run.settings.gamma, 2);
        EXPECT_FALSE(run.settings.SaveOptions());
        EXPECT_EQ(log.Count("Error: \"Unable to save game settings!\""), 3);
    }
    // Once the run's guards have unwound, no CSettings is published and Instance throws.
    EXPECT_THROW(CSettings::Instance(), std::runtime_error) << "no settings published";
}

// Whatever in the settings file's place cannot be read as settings (a folder, a read that fails, another
// file's root) is kept aside whole, and the defaults are written in its place.
TEST(Settings, WhatCannotBeReadAsSettingsIsMovedAsideWhole)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    // Each case leaves something at the user file's path: a folder with a file in it, a symbolic
    // link to a file whose read fails, or a well-formed file whose root is not Config.
    const Case cases[] = {
        {"a folder",
         [](const std::string& path)
         {
             fs::create_directory(path);
             WriteFileText(path + "/notes.txt", "mine");
         }},
        {"a file whose read fails",
         [](const std::string& path) { fs::create_symlink("/proc/self/mem", path); }},
        {"another root",
         [](const std::string& path) { WriteFileText(path, "<Settings><Options gamma='5'/></Settings>"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SettingsRun run;
        c.make(run.UserFile());
        // symlink_status does not follow links, so the recorded type is that of the link itself,
        // the folder or the regular file.
        const fs::file_type type = fs::symlink_status(run.UserFile()).type();
        LogWatch log;
        EXPECT_NO_THROW(CSettings::Get());
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(run.user.Path()))
            if (entry.path().filename().string().rfind("Config.xml.bad-", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        // The moved entry keeps the type of what stood there, so a link is moved as a link and a
        // folder with its contents.
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), type);
        EXPECT_TRUE(log.Saw(aside[0].string()));
        EXPECT_EQ(OptionsIn(run.UserFile()), kFirstStart);
        // The defaults replace it: gamma is 0, not the 5 the other root held.
        EXPECT_EQ(CSettings::Get().gamma, 0);
    }
}

// A file that cannot be read nor moved aside (its name leaves no room for the mark) may be the player's only
// copy: the run goes on with the defaults and never writes over it.
TEST(Settings, AnUnreadableFileThatCannotBeMovedIsNeverWrittenOver)
{
    // The file exists under its long but legal name, so it is read and refused for its root, and
    // only the rename aside fails.
    SettingsRun run(std::string(250, 'c'));
    const std::string text = "<Settings><Options gamma='5'/></Settings>";
    WriteFileText(run.settings.GetPath(), text);
    LogWatch log;
    CSettings::Get();
    // Instead of writing defaults, the run logs that it will not save, still counts as loaded and
    // holds the defaults in memory.
    EXPECT_TRUE(log.Saw("Error: settings are not saved during this run"));
    EXPECT_TRUE(run.settings.IsLoaded());
    EXPECT_EQ(run.settings.gamma, 0);
    run.settings.gamma = 6;
    // Later saves refuse too, so the file keeps its bytes exactly.
    EXPECT_FALSE(run.settings.SaveOptions());
    EXPECT_EQ(ReadFileText(run.settings.GetPath()), text);
}

// Values edited by hand beyond what the game can show are brought to the nearest end of their range, each
// with a warning naming its key; values at the ends stay without one.
TEST(Settings, ValuesOutOfRangeAreClampedWithAWarning)
{
    struct Case
    {
        const char* key;
        int written;
        int read;
        int SettingsData::*field;
    };
    // The text keeper of the run knows two languages; an index it does not know is kept as written (the
    // text keeper shows the first language and says so when the language is selected).
    const Case cases[] = {
        {"snd_vol", 250, 100, &SettingsData::snd_vol},
        {"snd_vol", -1, 0, &SettingsData::snd_vol},
        {"mus_vol", 101, 100, &SettingsData::mus_vol},
        {"mus_vol", -40, 0, &SettingsData::mus_vol},
        {"gamma", 11, 10, &SettingsData::gamma},
        {"gamma", -3, 0, &SettingsData::gamma},
        {"language", 7, 7, &SettingsData::language},
        {"language", -1, -1, &SettingsData::language},
        {"sensitivity", 0, 1, &SettingsData::sensitivity},
        {"sensitivity", 99, 20, &SettingsData::sensitivity},
        {"snd_vol", 100, 100, &SettingsData::snd_vol},
        {"gamma", 10, 10, &SettingsData::gamma},
        {"language", 1, 1, &SettingsData::language},
        {"sensitivity", 1, 1, &SettingsData::sensitivity},
    };
    // Ranges from the cases: snd_vol and mus_vol 0 to 100, gamma 0 to 10 and sensitivity 1 to 20;
    // language is never clamped. The last four cases sit on the ends of their ranges and expect no
    // warning.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.written));
        SettingsRun run;
        WriteTwoLanguages(run.work);
        CTextKeeper keeper;
        ScopedGlobal<CTextKeeper> text(g_TextKeeper, &keeper);
        WriteFileText(run.UserFile(), "<Config><Options " + std::string(c.key) + "='" +
                                          std::to_string(c.written) + "'/></Config>");
        LogWatch log;
        CSettings& settings = CSettings::Get();
        EXPECT_EQ(settings.*c.field, c.read);
        // A case expects a warning exactly when the value read differs from the value written.
        const bool clamped = c.read != c.written;
        EXPECT_EQ(log.Problems().size(), clamped ? 1u : 0u);
        if (clamped)
        {
            // The warning gives the key in quotes, followed by the value as written before the
            // clamp.
            EXPECT_TRUE(log.Saw("Warning: settings value \"" + std::string(c.key) + "\" " +
                                std::to_string(c.written)));
        }
        settings.SaveOptions();
        EXPECT_EQ(OptionsIn(run.UserFile())[c.key], std::to_string(c.read)) << "the next rewrite stores it";
    }
}

// A file nested thousands deep (unknown elements the rewrite keeps) is rewritten no larger than it is, with
// the nest whole, however often it is rewritten.
TEST(Settings, ADeeplyNestedFileIsNeverRewrittenLarger)
{
    SettingsRun run;
    const int depth = 3000;
    // The options come first, then 3000 empty nested n elements, so the unknown nest makes up most
    // of the file.
    std::string text = "<?xml version=\"1.0\"?><Config><Options snd_vol=\"20\" mus_vol=\"30\" gamma=\"2\" "
                       "windowed=\"1\" language=\"0\" sensitivity=\"4\" swap_buttons=\"0\"/>";
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    text += "</Config>";
    WriteFileText(run.UserFile(), text);
    CSettings& settings = CSettings::Get();
    // Three rewrites in a row, each compared with the original text, so growth that builds up
    // across rewrites also fails.
    for (int rewrite = 0; rewrite < 3; ++rewrite)
    {
        SCOPED_TRACE(rewrite);
        EXPECT_TRUE(settings.SaveOptions());
        const std::string rewritten = ReadFileText(run.UserFile());
        EXPECT_LE(rewritten.size(), text.size());
        int nested = 0;
        // Only opening tags are counted: "</n" does not contain "<n", and a self-closed innermost
        // <n/> still counts once.
        for (auto at = rewritten.find("<n"); at != std::string::npos; at = rewritten.find("<n", at + 1))
            ++nested;
        EXPECT_EQ(nested, depth);
        EXPECT_EQ(OptionsIn(run.UserFile())["gamma"], "2");
    }
}

TEST(Settings, SetLanguageShowsTheLanguageAndStoresTheIndexAsGiven)
{
    struct Case
    {
        int index;
        unsigned shown;
    };
    // Index 1 is the second known language and is shown. Index 7 is unknown, so the first language
    // is shown while 7 is still stored.
    for (const Case c : {Case{1, 1u}, Case{7, 0u}})
    {
        SCOPED_TRACE(c.index);
        SettingsRun run;
        WriteTwoLanguages(run.work);
        CTextKeeper keeper;
        ScopedGlobal<CTextKeeper> text(g_TextKeeper, &keeper);
        // keys is set only in the file, so finding it after SetLanguage shows that the save kept
        // what was read.
        WriteFileText(run.UserFile(), "<Config><Options keys='1'/></Config>");

        SetLanguage(c.index);
        EXPECT_EQ(keeper.GetSelectedLanguage(), c.shown);
        EXPECT_EQ(run.settings.language, c.index);
        Attributes file = OptionsIn(run.UserFile());
        EXPECT_EQ(file["language"], std::to_string(c.index));
        EXPECT_EQ(file["keys"], "1");
    }
}

TEST(Settings, TheEnginesWindowModeIsStoredWhenItChanges)
{
    SettingsRun run;
    // The engine runs headless on a manual clock with a fake event pump.
    ManualClock clock;
    FakePump pump{clock};
    ScopedPump pumpGuard(pump);
    CEngineCore engine;
    ScopedGlobal<IEngineCore> published(g_Engine, &engine);
    ASSERT_TRUE(engine.InitHeadless());
    // OnDisplayModeChanged is the hook under test; each mode change is expected to save windowed
    // to the user file.
    engine.SetCallback(ecModeChanged, &OnDisplayModeChanged);
    for (const char* windowed : {"0", "1"})
    {
        SCOPED_TRACE(windowed);
        // Each toggle flips the mode: the expected values are "0" after the first toggle and "1"
        // after the second.
        ASSERT_TRUE(engine.ToggleFullscreen());
        EXPECT_EQ(OptionsIn(run.UserFile())["windowed"], windowed);
        EXPECT_EQ(run.settings.windowed, windowed[0] == '1');
    }
    // The callback is cleared before the engine and the published settings go out of scope.
    engine.SetCallback(ecModeChanged, nullptr);
}
