/*
 * Holds two stores. The city resources are plain amounts per type that can be switched on and off.
 * The bonus credits are amounts that climb through five thresholds, read from a bonus file, into
 * grades 0 to 4. Regrade keeps each credit inside the band of its grade after Add, Sub, GiveBack
 * and LoadFrom. Take and GiveBack form a pair: Take empties a credit and remembers it, and
 * GiveBack restores it less the cost of the grades above the one given.
 */
#include "Project/Basis/Resource.h"

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_sound.h"

CResourceStore* g_Resources = nullptr;
CBonusCreditStore* g_BonusCredits = nullptr;

namespace
{

// The band a grade keeps its amount in starts at this threshold; grade 4 shares the top band with grade 3.
int BandStart(int grade)
{
    return grade < 4 ? grade : 3;
}

// A resource as it is before anything was collected, keeping its thresholds.
void ResetCredit(CreditInfo& credit)
{
    // A default CreditInfo resets amount, grade, flags and saved values; only the thresholds carry
    // over, with the bounds set to the band of grade 0.
    CreditInfo fresh;
    fresh.thresholds = credit.thresholds;
    fresh.lower_bound = credit.thresholds[0];
    fresh.upper_bound = credit.thresholds[1];
    credit = fresh;
}

} // namespace

bool CResourceStore::HasType(int type) const
{
    return _resources.count(type) != 0;
}

int CResourceStore::GetAmount(int type) const
{
    auto it = _resources.find(type);
    return it == _resources.end() ? 0 : it->second.amount;
}

bool CResourceStore::IsEnabled(int type) const
{
    auto it = _resources.find(type);
    return it != _resources.end() && it->second.enabled;
}

void CResourceStore::Set(int type, int amount)
{
    auto it = _resources.find(type);
    // A type not yet stored is created enabled; an existing one keeps its enabled state.
    if (it == _resources.end())
        _resources.emplace(type, Entry{amount, true});
    else
        it->second.amount = amount;
}

void CResourceStore::Add(int type, int amount)
{
    auto it = _resources.find(type);
    if (it == _resources.end())
        Set(type, amount);
    else
        it->second.amount += amount;
}

void CResourceStore::Take(int type, int amount)
{
    auto it = _resources.find(type);
    // Taking from an unknown type does nothing and creates no entry.
    if (it == _resources.end())
        return;
    it->second.amount -= amount;
}

void CResourceStore::SetEnabled(int type, bool enabled)
{
    // operator[] creates an entry for an unknown type, so switching a type that was never seen
    // adds it to the store.
    _resources[type].enabled = enabled;
}

std::vector<int> CResourceStore::GetEnabledTypes() const
{
    std::vector<int> types;
    for (int type : {rtMoney, rtStaff, rtFood})
        if (IsEnabled(type))
            types.push_back(type);
    return types;
}

void CResourceStore::LoadFrom(const std::map<int, int>& table)
{
    // Every type in the table is stored enabled; types missing from the table are dropped.
    _resources.clear();
    for (const auto& [type, amount] : table)
        _resources.emplace(type, Entry{amount, true});
}

void CResourceStore::SaveTo(std::map<int, int>& table) const
{
    table.clear();
    // Zero amounts are left out, so a type at 0 is absent after a reload: GetAmount gives 0 either
    // way, but HasType then answers false.
    for (const auto& [type, entry] : _resources)
        if (entry.amount != 0)
            table[type] = entry.amount;
}

void CResourceStore::CheckTypes(const std::map<int, int>&) const {}

int CBonusCreditStore::ReadResCredit(const CXMLNode& bonus)
{
    int type = bonus.SelectNode("ResCredit").GetAttributeInt("type", 0);
    CreditInfo credit;
    // Grade ids outside 1 to 4 are ignored and a repeated id keeps its last value; thresholds[0]
    // is never read from the file and keeps its default.
    CXMLNodeList grades = bonus.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        int id = grades[i].GetAttributeInt("id", 0);
        if (id >= 1 && id <= 4)
            credit.thresholds[id] = grades[i].GetAttributeInt("start_at_amount", 0);
    }
    ResetCredit(credit);
    _credits[type] = credit;
    return type;
}

const CreditInfo* CBonusCreditStore::Find(int type) const
{
    auto it = _credits.find(type);
    return it == _credits.end() ? nullptr : &it->second;
}

CreditInfo* CBonusCreditStore::Find(int type)
{
    auto it = _credits.find(type);
    return it == _credits.end() ? nullptr : &it->second;
}

bool CBonusCreditStore::HasType(int type) const
{
    return Find(type) != nullptr;
}

int CBonusCreditStore::GetAmount(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit ? credit->amount : 0;
}

int CBonusCreditStore::GetGrade(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit ? credit->grade : 0;
}

bool CBonusCreditStore::IsActive(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit && credit->active;
}

bool CBonusCreditStore::IsEnabled(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit && credit->enabled;
}

int CBonusCreditStore::GetLowerBound(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit ? credit->lower_bound : 0;
}

int CBonusCreditStore::GetUpperBound(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit ? credit->upper_bound : 0;
}

std::array<int, 5> CBonusCreditStore::GetThresholds(int type) const
{
    const CreditInfo* credit = Find(type);
    return credit ? credit->thresholds : std::array<int, 5>{};
}

CreditState CBonusCreditStore::GetState(int type) const
{
    const CreditInfo* credit = Find(type);
    if (!credit)
        return {};
    return {credit->enabled, credit->active, credit->grade};
}

void CBonusCreditStore::SetEnabled(int type, bool enabled)
{
    if (CreditInfo* credit = Find(type))
        credit->enabled = enabled;
}

int CBonusCreditStore::GetProgress(int type, AGameValue* value) const
{
    // A null widget gives 0 and nothing is set; otherwise the widget shows the amount between the
    // bounds of the current band, and the upper bound is also returned.
    if (!value)
        return 0;
    int upper = GetUpperBound(type);
    value->SetValue(GetAmount(type));
    value->SetMinimum(GetLowerBound(type));
    value->SetMaximum(upper);
    return upper;
}

void CBonusCreditStore::Add(int type, int amount)
{
    CreditInfo* credit = Find(type);
    if (!credit)
        return;
    credit->amount += amount;
    // Regrade is not silent here, so a grade gained by adding plays the activation sound.
    Regrade(type, false);
}

void CBonusCreditStore::Sub(int type, int amount)
{
    CreditInfo* credit = Find(type);
    if (!credit)
        return;
    credit->amount -= amount;
    Regrade(type, false);
}

int CBonusCreditStore::Take(int type)
{
    CreditInfo* credit = Find(type);
    if (!credit)
        return 0;
    // Take does not call Regrade, so the saved amount and grade survive until GiveBack reads them
    // or the next change clears them.
    credit->saved_amount = credit->amount;
    credit->saved_grade = credit->grade;
    credit->amount = 0;
    credit->grade = 0;
    credit->active = false;
    credit->lower_bound = credit->thresholds[0];
    credit->upper_bound = credit->thresholds[1];
    return credit->saved_grade;
}

void CBonusCreditStore::GiveBack(int type, int grade)
{
    VERIFY(grade > 0);
    CreditInfo* credit = Find(type);
    if (!credit)
        return;
    // The saved amount must be read before Regrade clears it. With thresholds 0, 10, 25, 45 and
    // 70, an amount of 50 saved at grade 3 and given back at grade 1 loses 20 and then 15, leaving
    // 15, which regrades silently to grade 1.
    credit->amount = credit->saved_amount;
    // A bonus cancelled at a lower grade than the resource had was bought with what those grades cost,
    // and the player keeps that.
    for (int g = credit->saved_grade; g > grade && g > 0; --g)
        credit->amount -= credit->thresholds[g] - credit->thresholds[g - 1];
    Regrade(type, true);
}

void CBonusCreditStore::Regrade(int type, bool silent)
{
    CreditInfo* credit = Find(type);
    if (!credit)
        return;
    // Whatever changes the amount after a Take makes the taken amount stale; the give-back then restores
    // nothing. The field lets no chain start while a bonus waits for its click, so this does not happen
    // in play.
    credit->saved_amount = 0;
    credit->saved_grade = 0;

    // The grade is the number of thresholds from 1 to 4 that the amount reaches. With thresholds
    // 0, 10, 25, 45 and 70, an amount of 13 gives grade 1 and bounds 10 and 25; adding 100 makes
    // 113, which gives grade 4 and bounds 45 and 70, and the clamp below cuts it to 70.
    int grade = 0;
    while (grade < 4 && credit->amount >= credit->thresholds[grade + 1])
        ++grade;
    if (grade != credit->grade)
    {
        if (grade > credit->grade && !silent && g_SoundManager)
            g_SoundManager->PlaySound("bn_activate");
        credit->grade = grade;
        credit->active = grade > 0;
        int band = BandStart(grade);
        credit->lower_bound = credit->thresholds[band];
        credit->upper_bound = credit->thresholds[band + 1];
    }
    // The bounds change only with the grade, so when the grade is unchanged the amount is clamped
    // against the bounds it already had.
    if (credit->amount < credit->lower_bound)
        credit->amount = credit->lower_bound;
    else if (credit->amount > credit->upper_bound)
        credit->amount = credit->upper_bound;
}

void CBonusCreditStore::LoadFrom(const std::map<int, int>& table)
{
    // Every credit is reset first, so a type missing from the table ends at its defaults; types in
    // the table that the bonus file did not define are skipped.
    for (auto& entry : _credits)
        ResetCredit(entry.second);
    for (const auto& [type, amount] : table)
    {
        CreditInfo* credit = Find(type);
        if (!credit)
            continue;
        credit->amount = amount;
        credit->enabled = true;
        // Each loaded type is enabled and regraded silently, so loading plays no sound and clamps
        // the saved amount into its band.
        Regrade(type, true);
    }
}

void CBonusCreditStore::SaveTo(std::map<int, int>& table) const
{
    table.clear();
    // Unlike the resource store, this saves the zero amounts of enabled credits.
    for (const auto& [type, credit] : _credits)
        if (credit.enabled)
            table[type] = credit.amount;
}

bool CBonusCreditStore::HasUpgradable() const
{
    for (const auto& entry : _credits)
        if (entry.second.enabled && entry.second.grade < 4)
            return true;
    return false;
}

void CBonusCreditStore::GetUpgradableTypes(std::vector<int>& types) const
{
    types.clear();
    for (const auto& [type, credit] : _credits)
        if (credit.enabled && credit.grade < 4)
            types.push_back(type);
}
