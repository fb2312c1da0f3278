#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/engine_xml.h"

class IBonusDataSource;

// The eight bonuses, by the numbers the bonus panel and the level statistics use.
enum EBonusType
{
    btNone = 0,
    btDynamite = 1,
    btMagicWand = 2,
    btLightning = 3,
    btClover = 4,
    btSandClock = 5,
    btBurner = 6,
    btBag = 7,
    btMixer = 8,
};

// The bonus resource that pays for a bonus type (EResType), 0 for a type that is no bonus.
int BonusResourceType(int bonus_type);
// Whether the bonus waits for the player to click its target (dynamite, clover, burner, bag); the others
// act at once.
bool IsTargetedBonus(int bonus_type);

// Where every bonus reads its element; a test may point it elsewhere.
extern std::string g_BonusSettingsFile;

// A one-shot power the player spends on the grid, at the grade its credit had reached. A bonus acts only
// through the field's IBonusDataSource. Bonuses are shared: the field's bonus holder keeps the selected one
// and the running ones, and a bonus object serves one use only.
class IBaseBonus
{
public:
    virtual ~IBaseBonus() = default;

    // Prepares the bonus as the selected, not yet applied, bonus of that grade.
    virtual bool Select(int grade) = 0;
    virtual void SetDataSource(IBonusDataSource* source) = 0;
    // The bonus settings the level read as it started: the bonus reads its element there, not in the file.
    virtual void UseSettings(const CXMLFile& settings) = 0;
    // Reads the bonus's element now, with every animation and the sample it names, so that spending the
    // bonus in play reads nothing from the disk; throws what the element or an animation fails on.
    virtual void Preload() = 0;
    // The mouse cursor of the current grade.
    virtual std::string GetCursor() const = 0;
    // Whether the bonus can act with that grade at that cell (-1: no cell).
    virtual bool CanApply(int grade, int cell_index) = 0;
    // Starts the bonus; true when it runs.
    virtual bool Activate(int grade, int cell_index) = 0;
    virtual bool IsActive() const = 0;
    // One tick of the bonus's work, only while it runs.
    virtual void Update() = 0;
    // The bonus's sprites and particles for this frame.
    virtual void Draw() = 0;
    // The cells the bonus would act on when applied at that cell (the cursor's preview); the caller clears
    // the list first.
    virtual void GetAffectedCells(int cell_index, std::vector<int>& cells) const = 0;
};

// What every bonus shares: its name (its element in the settings file), the field it acts on, its grade,
// whether it runs, its sample and the cursor of each grade. A bonus reads its element once, when it is
// preloaded or first selected or activated, out of the settings the level keeps (the file itself for a
// bonus made outside a level); each bonus reads its own per-grade values in its LoadGrades.
class CBaseBonusImpl : public IBaseBonus
{
public:
    explicit CBaseBonusImpl(std::string name);

    bool Select(int grade) override;
    void SetDataSource(IBonusDataSource* source) override { _source = source; }
    void UseSettings(const CXMLFile& settings) override { _settings = settings; }
    void Preload() override;
    std::string GetCursor() const override;
    bool CanApply(int grade, int cell_index) override;
    bool Activate(int grade, int cell_index) override;
    bool IsActive() const override { return _active; }
    void Draw() override {}
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const override
    {
        (void)cell_index;
        (void)cells;
    }

    const std::string& GetName() const { return _name; }
    int GetGrade() const { return _grade; }
    const std::string& GetSample() const { return _sample; }

protected:
    // Reads the element once per object; throws when the file or the element is missing.
    void LoadSettings();
    // Every override reads the common part first: the sample and the cursor of each grade 1 to 4.
    virtual void LoadGrades(const CXMLNode& node);
    // The bonus's sample through the sound keeper, at activation and at the later waves.
    void PlaySample() const;
    void SetActive(bool active) { _active = active; }
    IBonusDataSource* GetSource() const { return _source; }
    // The data source for a targeted bonus's cell, or null: without a source, or for no cell (-1), which
    // also ends the bonus.
    IBonusDataSource* GetTargetSource(int cell_index)
    {
        if (!_source)
            return nullptr;
        if (cell_index == -1)
        {
            SetActive(false);
            return nullptr;
        }
        return _source;
    }

private:
    // The bonus's element, in the kept settings or else in the file; throws when neither can be read.
    CXMLNode ReadElement() const;

    std::string _name;
    std::optional<CXMLFile> _settings;
    IBonusDataSource* _source = nullptr;
    int _grade = 0;
    bool _active = false;
    bool _settings_loaded = false;
    std::string _sample;
    std::map<int, std::string> _cursors;
};

// A new bonus of that type for the caller to own; null with a warning for a type that is no bonus.
IBaseBonus* CreateBonus(int type);
