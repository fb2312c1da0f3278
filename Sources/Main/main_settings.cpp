#include "Main/main_settings.h"

#include <stdexcept>
#include <utility>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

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

CSettings* g_Settings = nullptr;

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
    if (FileExists(_path))
        file = _path;
    else if (FileExists(kFileName))
        file = kFileName;
    else
    {
        GetLog().Warning("Unable to load game settings, create default.");
        Create();
        return;
    }

    CXMLFile doc;
    try
    {
        doc.Load(file);
    }
    catch (const std::runtime_error&)
    {
        // Broken settings never keep the game from starting: the file is kept for a look later and the
        // player starts over with the defaults.
        const std::string moved = MoveFileAside(file);
        // A log row holds 255 characters: what happens comes first, the (possibly long) paths last.
        if (moved.empty())
            GetLog().Warning(
                "Warning: starting with default settings, the file cannot be read nor moved aside: %s",
                file.c_str());
        else
            GetLog().Warning(
                "Warning: starting with default settings, the file cannot be read: %s moved aside to %s",
                file.c_str(), moved.c_str());
        Create();
        return;
    }
    CXMLNode options = doc.SelectNode(kOptionsPath);
    if (options.IsValid())
        ReadOptions(options, *this);
    _loaded = true;
}

void CSettings::Create()
{
    CXMLFile doc;
    doc.CreateRoot("Config");
    CXMLNode options = doc.CreateNode("Options");
    WriteOptions(*this, options);
    CXMLNode root = doc.SelectNode("/Config");
    root.AppendChild(options);
    if (!doc.Save(_path))
        ERROR_THROW("Unable to save game settings!");
}

void CSettings::SaveOptions()
{
    if (!FileExists(_path))
    {
        GetLog().Warning("No game settings file, create new.");
        Create();
        return;
    }
    CXMLFile doc(_path);
    CXMLNode options = doc.SelectNode(kOptionsPath);
    if (!options.IsValid())
    {
        // A file without options would swallow every change: give it the element.
        CXMLNode config = doc.SelectNode("//Config");
        if (!config.IsValid())
        {
            GetLog().Warning("Warning: game settings %s hold no \"Config\", create new.", _path.c_str());
            Create();
            return;
        }
        options = doc.CreateNode("Options");
        config.AppendChild(options);
    }
    WriteOptions(*this, options);
    if (!doc.Save())
        ERROR_THROW("Unable to save game settings!");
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
