#include "Project/Config/Settings.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

CSettings* g_Settings = nullptr;
bool g_KeysEnabled = false;

namespace
{

const char kFileName[] = "Config.xml";
const char kOptionsPath[] = "//Config/Options";

// The seven values the game writes; the hand-set switches are left as the file holds them.
void WriteOptions(const SettingsData& data, CXMLNode& options)
{
    options.SetAttributeInt("snd_vol", data.snd_vol);
    options.SetAttributeInt("mus_vol", data.mus_vol);
    options.SetAttributeInt("gamma", data.gamma);
    options.SetAttributeBool("windowed", data.windowed);
    options.SetAttributeInt("language", data.language);
    options.SetAttributeInt("sensitivity", data.sensitivity);
    options.SetAttributeBool("swap_buttons", data.swap_buttons);
}

// A file that names no value gets these, which are not the values of a fresh record: an options line
// written by hand plays loud, with a slower mouse.
void ReadOptions(const CXMLNode& options, SettingsData& data)
{
    data.snd_vol = options.GetAttributeInt("snd_vol", 100);
    data.mus_vol = options.GetAttributeInt("mus_vol", 100);
    data.gamma = options.GetAttributeInt("gamma", 0);
    data.windowed = options.GetAttributeBool("windowed", false);
    data.language = options.GetAttributeInt("language", 0);
    data.sensitivity = options.GetAttributeInt("sensitivity", 13);
    data.swap_buttons = options.GetAttributeBool("swap_buttons", false);
    data.show_fps = options.GetAttributeBool("show_fps", false);
    data.keys = options.GetAttributeBool("keys", false);
    data.no_logo = options.GetAttributeBool("no_logo", false);
}

// A value edited by hand beyond what the game can show (a volume of 500, a gamma of -3) is brought to the
// nearest one it can, so the dialogs' sliders and the next rewrite agree with the game. The language is not
// among them: the text keeper shows the first language for an index it does not know and says so, and the
// index stays as written, so a language file that comes back later is picked up again.
void ClampOptions(SettingsData& data, const std::string& file)
{
    struct Range
    {
        const char* key;
        int SettingsData::*field;
        int min;
        int max;
    };
    const Range ranges[] = {
        {"snd_vol", &SettingsData::snd_vol, 0, kSettingsVolumeMax},
        {"mus_vol", &SettingsData::mus_vol, 0, kSettingsVolumeMax},
        {"gamma", &SettingsData::gamma, 0, kSettingsGammaMax},
        {"sensitivity", &SettingsData::sensitivity, kSettingsSensitivityMin, kSettingsSensitivityMax},
    };
    for (const Range& range : ranges)
    {
        int& value = data.*range.field;
        const int clamped = std::clamp(value, range.min, range.max);
        if (clamped == value)
            continue;
        // A log row holds 255 characters: the (possibly long) path goes last.
        GetLog().Warning("Warning: settings value \"%s\" %d is out of range %d..%d, %d is used: %s",
                         range.key, value, range.min, range.max, clamped, file.c_str());
        value = clamped;
    }
}

} // namespace

CSettings::CSettings() : CSettings(GetUserDataDir().path + kFileName) {}

CSettings::CSettings(std::string path) : _path(std::move(path)) {}

CSettings& CSettings::Instance()
{
    VERIFY_THROW(g_Settings != nullptr);
    return *g_Settings;
}

CSettings& CSettings::Get()
{
    CSettings& settings = Instance();
    if (!settings._loaded)
        settings.Load();
    return settings;
}

void CSettings::Load()
{
    static_cast<SettingsData&>(*this) = SettingsData();
    std::string file;
    // Anything in the file's place, a folder or a broken link too, is the player's: it is looked at, and
    // moved aside when it cannot be read, rather than passed over for the working folder's file.
    if (PathExists(_path))
        file = _path;
    else if (FileExists(kFileName))
        file = kFileName;
    else
    {
        GetLog().Warning("Unable to load game settings, create default.");
        // Written, the file is read by the next Get; not written, the defaults are all there is.
        _loaded = !Create();
        return;
    }

    CXMLFile doc;
    const std::string why = Open(doc, file);
    if (!why.empty())
    {
        // Broken settings never keep the game from starting: the file is kept for a look later and the
        // player starts over with the defaults.
        PutAside(file, why);
        _loaded = !Create();
        return;
    }
    CXMLNode options = doc.SelectNode(kOptionsPath);
    if (options.IsValid())
    {
        ReadOptions(options, *this);
        ClampOptions(*this, file);
    }
    _loaded = true;
}

std::string CSettings::Open(CXMLFile& doc, const std::string& file) const
{
    try
    {
        doc.Load(file);
    }
    catch (const std::runtime_error&)
    {
        return "cannot be read";
    }
    // Some other file under the settings' name: rewriting it would lose it.
    if (!doc.SelectNode("/Config").IsValid())
        return "has no \"Config\" root";
    return std::string();
}

void CSettings::PutAside(const std::string& file, const std::string& why)
{
    // A log row holds 255 characters: what happens comes first, the (possibly long) paths last.
    const std::string moved = MoveFileAside(file);
    const int error = errno;
    if (!moved.empty())
    {
        GetLog().Warning("Warning: the settings file %s and is kept aside: %s moved to %s", why.c_str(),
                         file.c_str(), moved.c_str());
        return;
    }
    // Only the player's own file is ever written; one that stays in place is left as it is for this run.
    if (file != _path)
    {
        GetLog().Warning("Warning: starting with default settings, the file %s and cannot be moved aside: %s",
                         why.c_str(), file.c_str());
        return;
    }
    _write_blocked = true;
    GetLog().Error("Error: settings are not saved during this run, the file %s and cannot be moved aside: %s",
                   why.c_str(), file.c_str());
    // No save is tried after this, so the player hears of it now, as of a save that failed.
    NoteSaveBlocked(file, error);
}

bool CSettings::Save(const CXMLFile& doc) const
{
    if (doc.Save(_path))
        return true;
    // The game goes on with the settings it holds; only the file keeps what it had.
    GetLog().Error("Error: \"Unable to save game settings!\" %s", _path.c_str());
    return false;
}

bool CSettings::Create()
{
    if (_write_blocked)
        return false;
    CXMLFile doc;
    doc.CreateRoot("Config");
    CXMLNode options = doc.CreateNode("Options");
    WriteOptions(*this, options);
    CXMLNode root = doc.SelectNode("/Config");
    root.AppendChild(options);
    return Save(doc);
}

bool CSettings::SaveOptions()
{
    if (_write_blocked)
        return false;
    if (!PathExists(_path))
    {
        GetLog().Warning("No game settings file, create new.");
        return Create();
    }
    CXMLFile doc;
    const std::string why = Open(doc, _path);
    if (!why.empty())
    {
        PutAside(_path, why);
        return Create();
    }
    CXMLNode options = doc.SelectNode(kOptionsPath);
    if (!options.IsValid())
    {
        // A file without options would swallow every change: give it the element.
        options = doc.CreateNode("Options");
        doc.SelectNode("/Config").AppendChild(options);
    }
    WriteOptions(*this, options);
    return Save(doc);
}

void SetLanguage(int index)
{
    VERIFY_THROW(g_TextKeeper != nullptr);
    g_TextKeeper->SelectLanguage(static_cast<unsigned>(index));
    CSettings& settings = CSettings::Get();
    SettingsData data = settings;
    data.language = index;
    static_cast<SettingsData&>(settings) = data;
    settings.SaveOptions();
}

void OnDisplayModeChanged()
{
    VERIFY_THROW(g_Engine != nullptr);
    CSettings& settings = CSettings::Get();
    SettingsData data = settings;
    data.windowed = !g_Engine->IsFullscreen();
    static_cast<SettingsData&>(settings) = data;
    settings.SaveOptions();
}
