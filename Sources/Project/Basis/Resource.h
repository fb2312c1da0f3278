#pragma once

#include <array>
#include <map>
#include <vector>

class AGameValue;
class CXMLNode;

// What one ball yields when a chain takes it: a city resource that buys constructions, or the resource of
// one of the eight bonuses.
enum EResType
{
    rtMoney = 1,
    rtStaff = 2,
    rtFood = 3,
    rtSandClock = 10,
    rtDynamite = 11,
    rtMixer = 12,
    rtLightning = 13,
    rtBurner = 14,
    rtClover = 15,
    rtMagicWand = 16,
    rtBag = 17
};

// The city resources the player collected in the current game (money, staff and food), each with whether
// it is in play. Every change also goes into the player record, whose collect table is what a profile
// saves; loading a game rebuilds the store from that table. The game's one instance is built by the
// start-up code and lives until shut-down; main thread only.
class CResourceStore
{
public:
    bool HasType(int type) const;
    // 0 for a type the store does not hold.
    int GetAmount(int type) const;
    // false for a type the store does not hold.
    bool IsEnabled(int type) const;

    // A new type enters enabled; an existing one keeps its flag.
    void Set(int type, int amount);
    void Add(int type, int amount);
    // Nothing for a type the store does not hold. There is no floor: buyers check the price first.
    void Take(int type, int amount);
    // A missing type enters with nothing collected.
    void SetEnabled(int type, bool enabled);
    // Money, staff and food, in that order, as far as they are held and enabled.
    std::vector<int> GetEnabledTypes() const;

    // Every entry of the table becomes an enabled type; the rest of the store is dropped.
    void LoadFrom(const std::map<int, int>& table);
    // Replaces the table's content by every type with a non-zero amount.
    void SaveTo(std::map<int, int>& table) const;
    // The player record's collect table is kept current by every change, so saving a profile finds
    // nothing to reconcile here.
    void CheckTypes(const std::map<int, int>& collected) const;

private:
    struct Entry
    {
        int amount = 0;
        bool enabled = false;
    };
    std::map<int, Entry> _resources;
};

// One bonus resource: what was collected, the grade it reached (0 to 4) and the thresholds of the grades.
// The amount stays inside the band of its grade, [threshold g, threshold g + 1], and at grade 4 inside the
// top band, so it never rises above threshold 4.
struct CreditInfo
{
    int amount = 0;
    int grade = 0;
    bool active = false;
    bool enabled = false;
    // What the last Take spent, so a cancelled bonus can give it back.
    int saved_amount = 0;
    int saved_grade = 0;
    int lower_bound = 0;
    int upper_bound = 200;
    // Threshold 0 is always 0; thresholds 1 to 4 start the grades 1 to 4.
    std::array<int, 5> thresholds = {0, 200, 400, 800, 1600};
};

// A bonus resource as the bonus panel shows it.
struct CreditState
{
    bool enabled = false;
    bool active = false;
    int grade = 0;
};

// The bonus resources of the current game, one per bonus. A bonus is paid for by spending its whole
// resource, and the grade spent is the bonus's strength. A resource exists from the moment the ball types
// file names it, with that file's thresholds, and every operation on a type without one does nothing.
// Every change of an amount also goes into the player record's bonus table. The game's one instance is
// built by the start-up code and lives until shut-down; main thread only.
class CBonusCreditStore
{
public:
    // Creates (or recreates) the resource of a bonus ball's element from its "ResCredit" type and the
    // "start_at_amount" of its "Grade" children, and returns the type.
    int ReadResCredit(const CXMLNode& bonus);

    bool HasType(int type) const;
    // The fields of a resource; 0 or false for a type without one.
    int GetAmount(int type) const;
    int GetGrade(int type) const;
    bool IsActive(int type) const;
    bool IsEnabled(int type) const;
    int GetLowerBound(int type) const;
    int GetUpperBound(int type) const;
    // All zero for a type without one.
    std::array<int, 5> GetThresholds(int type) const;
    CreditState GetState(int type) const;

    void SetEnabled(int type, bool enabled);
    // Shows the progress within the current band on a game value (amount, lower and upper bound; all 0
    // for a type without a resource) and returns the upper bound; 0 without a game value.
    int GetProgress(int type, AGameValue* value) const;

    // Both regrade with the activation sound when the grade rises.
    void Add(int type, int amount);
    void Sub(int type, int amount);
    // Spends the whole resource for a bonus and returns the grade it had.
    int Take(int type);
    // Undoes the last Take for a cancelled bonus that was used at the given grade: a lower grade than the
    // resource had keeps what the grades above it cost.
    void GiveBack(int type, int grade);
    // Sets grade and band from the amount and keeps the amount inside the band.
    void Regrade(int type, bool silent);

    // Puts every resource back to nothing collected and disabled, then enables and fills those of the
    // table (types without a resource are ignored).
    void LoadFrom(const std::map<int, int>& table);
    // Replaces the table's content by the amount of every enabled resource.
    void SaveTo(std::map<int, int>& table) const;
    void Clear() { _credits.clear(); }

    // Whether some enabled resource is below grade 4.
    bool HasUpgradable() const;
    // The enabled resources below grade 4, ascending.
    void GetUpgradableTypes(std::vector<int>& types) const;

private:
    const CreditInfo* Find(int type) const;
    CreditInfo* Find(int type);

    std::map<int, CreditInfo> _credits;
};

// Set by the start-up code once the stores exist; null before and after.
extern CResourceStore* g_Resources;
extern CBonusCreditStore* g_BonusCredits;
