/*
 * Maps bonus type numbers to the resources that pay for them and to the classes that implement
 * them, and gives every bonus its shared life. That life covers reading its settings element,
 * selecting, checking and activating. A bonus reads its element lazily through LoadSettings, at
 * most once per object. It takes the level's kept settings when UseSettings supplied them, else
 * g_BonusSettingsFile. Preload reads the element eagerly and also loads every animation and the
 * sample it names. Activate runs the CanApply that subclasses override before it loads settings,
 * plays the sample and marks the bonus running.
 */
#include "Project/GameField/Bonus/BaseBonus.h"

#include <utility>

#include <stdexcept>

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/Resource.h"
#include "Project/GameField/Bonus/BagBonus.h"
#include "Project/GameField/Bonus/CloverBonus.h"
#include "Project/GameField/Bonus/MixerBonus.h"
#include "Project/GameField/Bonus/SandClockBonus.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Project/GameField/Bonus/BurnerBonus.h"
#include "Project/GameField/Bonus/DynamiteBonus.h"
#include "Project/GameField/Bonus/LightningBonus.h"
#include "Project/GameField/Bonus/MagicWandBonus.h"

std::string g_BonusSettingsFile = "Settings\\bonuses.xml";

// btNone and any number outside 1 to 8 fall to the default, so BonusResourceType(9) gives 0.
int BonusResourceType(int bonus_type)
{
    switch (bonus_type)
    {
    case btDynamite:
        return rtDynamite;
    case btMagicWand:
        return rtMagicWand;
    case btLightning:
        return rtLightning;
    case btClover:
        return rtClover;
    case btSandClock:
        return rtSandClock;
    case btBurner:
        return rtBurner;
    case btBag:
        return rtBag;
    case btMixer:
        return rtMixer;
    default:
        return 0;
    }
}

bool IsTargetedBonus(int bonus_type)
{
    return bonus_type == btDynamite || bonus_type == btClover || bonus_type == btBurner ||
           bonus_type == btBag;
}

CBaseBonusImpl::CBaseBonusImpl(std::string name) : _name(std::move(name)) {}

bool CBaseBonusImpl::Select(int grade)
{
    // Without a data source the bonus reads nothing and its grade stays as it was.
    if (!_source)
        return false;
    LoadSettings();
    _grade = grade;
    return true;
}

std::string CBaseBonusImpl::GetCursor() const
{
    // A grade the file gives no cursor keeps the ordinary pointer.
    const auto it = _cursors.find(_grade);
    return it == _cursors.end() ? "default" : it->second;
}

bool CBaseBonusImpl::CanApply(int grade, int cell_index)
{
    (void)grade;
    // A cell of -1 passes without asking the source, so an untargeted bonus needs only a source;
    // the grade plays no part in this base check.
    return _source && (cell_index == -1 || _source->IsValid(cell_index));
}

bool CBaseBonusImpl::Activate(int grade, int cell_index)
{
    if (cell_index != -1)
        VERIFY(g_LevelCfg && g_LevelCfg->InField(cell_index));
    // The virtual CanApply runs first, so a refused activation neither reads settings nor plays a
    // sound.
    if (!CanApply(grade, cell_index))
        return false;
    // Settings come before PlaySample because the sample name is read from them.
    LoadSettings();
    PlaySample();
    _grade = grade;
    _active = true;
    return true;
}

CXMLNode CBaseBonusImpl::ReadElement() const
{
    // Each call takes the kept settings when UseSettings gave them, else opens g_BonusSettingsFile
    // again; the element is the child of Bonuses named after the bonus.
    const CXMLFile file = _settings ? *_settings : CXMLFile(g_BonusSettingsFile);
    return file.SelectNode("//Bonuses/" + _name);
}

void CBaseBonusImpl::LoadSettings()
{
    if (_settings_loaded)
        return;
    // The flag is set only after LoadGrades returns, so a read that throws is tried again on the
    // next call.
    LoadGrades(ReadElement());
    _settings_loaded = true;
}

void CBaseBonusImpl::Preload()
{
    const CXMLNode node = ReadElement();
    // Preload names the missing element itself instead of leaving it to the check in LoadGrades.
    if (!node.IsValid())
        throw std::runtime_error("no \"" + _name + "\" element");
    // This shares the flag with LoadSettings, so a later Select or Activate does not read the
    // grades twice.
    if (!_settings_loaded)
    {
        LoadGrades(node);
        _settings_loaded = true;
    }
    // The animation cache keeps every file it has read, so the sprites the bonus makes in play copy what
    // is read here.
    const CXMLNodeList animations = node.SelectNodes(".//graphics/animation");
    for (int i = 0; i < animations.GetCount(); ++i)
    {
        const std::string file = animations[i].GetAttribute("file", "");
        try
        {
            PreloadAnimation(file);
        }
        catch (const std::exception& e)
        {
            // The engine's error is kept but prefixed with the file and bonus names, so a failed
            // preload says which animation of which bonus broke.
            throw std::runtime_error("the animation \"" + file + "\" of \"" + _name + "\": " + e.what());
        }
    }
    // A sample that cannot be loaded is logged and the bonus plays silent, as any other sound.
    if (ISoundKeeper* keeper = g_Engine ? g_Engine->GetSoundKeeper() : g_SoundKeeper)
        keeper->LoadSample(_sample);
}

void CBaseBonusImpl::LoadGrades(const CXMLNode& node)
{
    VERIFY_THROW(node.IsValid());
    // A missing sample attribute leaves an empty name.
    _sample = node.GetAttribute("sample", "");
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode grade = grades[i];
        const int id = grade.GetAttributeInt("id", 0);
        // Only ids 1 to 4 get a cursor: a Grade with no id (read as 0) or with id 5 is skipped. A
        // Grade without a cursor attribute maps to "default", and a repeated id overwrites the
        // earlier entry.
        if (id >= 1 && id <= 4)
            _cursors[id] = grade.GetAttribute("cursor", "default");
    }
}

void CBaseBonusImpl::PlaySample() const
{
    // The engine's sound keeper is preferred, the global one is the fallback, and with neither the
    // sample is skipped.
    if (ISoundKeeper* keeper = g_Engine ? g_Engine->GetSoundKeeper() : g_SoundKeeper)
        keeper->PlaySample(_sample);
}

IBaseBonus* CreateBonus(int type)
{
    // Each bonus type gives its own class here; a type without one is refused like a bad number.
    switch (type)
    {
    case btDynamite:
        return new CDynamiteBonus();
    case btMagicWand:
        return new CMagicWandBonus();
    case btLightning:
        return new CLightningBonus();
    case btBurner:
        return new CBurnerBonus();
    case btClover:
        return new CCloverBonus();
    case btSandClock:
        return new CSandClockBonus();
    case btBag:
        return new CBagBonus();
    case btMixer:
        return new CMixerBonus();
    default:
        // The caller must cope with null; CBonusHolder::Make turns it into an empty pointer.
        GetLog().Warning("Warning: Invalid bonus type %d requested!", type);
        return nullptr;
    }
}
