#pragma once

#include <string>

#include "Engine/ulk.h"

class CXMLFile;

// The ranges of the settings a player can edit by hand; a value outside is brought to the nearest end.
constexpr int kSettingsVolumeMax = 100;
constexpr int kSettingsGammaMax = 10;
constexpr int kSettingsSensitivityMin = 1;
constexpr int kSettingsSensitivityMax = 20;

// The player's settings as a plain record. Dialogs that edit settings copy it, change the copy, assign it
// back to the settings object and save the options.
struct SettingsData
{
    int snd_vol = 75;
    int mus_vol = 50;
    int gamma = 0;
    bool windowed = false;
    // Index into the text keeper's languages.
    int language = 0;
    // Clamped to 1..20 where the mouse takes it.
    int sensitivity = 15;
    bool swap_buttons = false;
    // The last three are switches set only by editing "Config.xml": read, never written.
    bool show_fps = false;
    bool keys = false;
    bool no_logo = false;
};

// The settings object: the record kept in step with "Config.xml" in the user data folder. One lives in the
// start-up objects and is published as g_Settings for the whole run; it reads the file on the first Get
// and writes every change at once. Nothing is saved when it goes.
class CSettings : public SettingsData, ulk::noncopyable
{
public:
    // Settings kept in "Config.xml" of the user data folder.
    CSettings();
    // Settings kept in the given file.
    explicit CSettings(std::string path);

    // The published settings object; throws when there is none.
    static CSettings& Instance();
    // The published settings object, read from its file first when it has not been yet.
    static CSettings& Get();

    // Reads the record from the user's file, or from "Config.xml" in the working folder when the user has
    // none, bringing values out of range to the nearest end with a warning. With neither (or an unreadable
    // one, which is moved aside) it writes the defaults and stays unread, so the next Get reads what was
    // written; when they cannot be written the defaults count as read.
    void Load();
    // Writes a new user file holding the record's seven saved values. A file that cannot be written logs
    // the error and returns false: the game goes on with the settings it holds.
    bool Create();
    // Writes the record's seven saved values into the user file, keeping everything else the file holds;
    // an unreadable file is moved aside and a new one written. False, with the error logged, when nothing
    // could be written.
    bool SaveOptions();

    bool IsLoaded() const { return _loaded; }
    const std::string& GetPath() const { return _path; }

private:
    // Reads the file into the document; why it cannot be used (unreadable, another root), empty when it can.
    std::string Open(CXMLFile& doc, const std::string& file) const;
    // Moves an unusable file aside; the user's own file that cannot be moved is never written in this run.
    void PutAside(const std::string& file, const std::string& why);
    bool Save(const CXMLFile& doc) const;

    bool _loaded = false;
    std::string _path;
    // Set when the user's file could not be read nor moved aside: the player may still rescue it.
    bool _write_blocked = false;
};

extern CSettings* g_Settings;

// The developer switch "keys" of the settings, set once at start: test mode from the command line and the
// menu's test keys.
extern bool g_KeysEnabled;

// Shows the language with the index and stores the index in the settings, even one the text keeper does
// not know (it then shows its first language).
void SetLanguage(int index);
// Stores the window mode the engine switched to (Alt+Enter).
void OnDisplayModeChanged();
