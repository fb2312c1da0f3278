/*
 * Each game value's Update here pulls one figure from a global source at the moment it runs and
 * hands it to its AGameValue base through SetValue, SetState, SetText or the minimum and maximum
 * setters. The sources are g_GameScene (counters, top panel blink, field upgrade levels and level
 * statistics), g_User and its slot, and g_BonusCredits. Each of these pointers is tested on every
 * call, so a value can update before a level scene or a player exists and then reports a fixed
 * default. The helpers in the unnamed namespace hold those tests and defaults, and values that
 * share a helper show the same figure. CreateGameValues builds one instance of each class and
 * hands them back as owned pointers.
 */
#include "Project/Statistics/GameValues.h"

#include <string>

#include "Engine/engine_helpers.h"
#include "Project/Basis/SceneServices.h"
#include "Project/Basis/Resource.h"
#include "Project/GameField/GameField.h"
#include "Project/Statistics/User.h"

namespace
{

// A counter's rolling figure cut toward zero, as the panels show whole numbers.
int CounterFigure(int counter)
{
    // With no level scene, as in the menus, every counter figure is 0; ParamValue wraps the
    // counter's raw value and GetInt gives the whole number the panel shows.
    return g_GameScene ? ParamValue(g_GameScene->GetCounterValue(counter)).GetInt() : 0;
}

// Whether the top panel signals the given counter; false when there is no level scene. The callers
// turn it into state 1 for blinking and 0 for steady.
bool TopPanelBlink(int type)
{
    return g_GameScene && g_GameScene->GetTopPanelBlink(type);
}

// The slot figures are read afresh every time, so a new game or a level change shows at once.
int SlotLives()
{
    return g_User ? g_User->GetSlot().lives : 0;
}

int SlotLevel()
{
    // -1 stands for no player, one below level index 0, so the number shown (index plus one) comes
    // out 0: level index 4 shows as 5, no player as 0.
    return g_User ? g_User->GetSlot().level : -1;
}

int SlotBonusLevel()
{
    return g_User ? g_User->GetSlot().bonus_level : -1;
}

int SlotEpoch()
{
    // Epoch 0 when there is no player, so the epoch looks cannot tell that apart from a slot whose
    // epoch is 0.
    return g_User ? g_User->GetSlot().epoch : 0;
}

std::string UserName()
{
    // An empty text when there is no player; the title helpers below follow the same rule, with
    // rank 0.
    return g_User ? g_User->GetName() : std::string();
}

std::string UserTitle()
{
    return g_User ? g_User->GetTitle() : std::string();
}

int UserTitleIndex()
{
    return g_User ? g_User->GetTitleIndex() : 0;
}

int UpgradeLevel(int bonus_res_type)
{
    // Upgrade level 0 with no level scene, so the upgrade looks fall back to state 0 outside a
    // level.
    return g_GameScene ? g_GameScene->GetField().GetUpgradeLevel(bonus_res_type) : 0;
}

// Written on every call, so the range is flagged only the first time.
void ShowGrade(AGameValue& value, int bonus_res_type)
{
    // No bonus credit store gives grade 0, still drawn over the full 0 to 4 range so the indicator
    // keeps its scale.
    value.SetValue(g_BonusCredits ? g_BonusCredits->GetGrade(bonus_res_type) : 0);
    value.SetMinimum(0);
    value.SetMaximum(4);
}

void ShowAmount(AGameValue& value, int bonus_res_type)
{
    // The store fills the value through the AGameValue pointer; only without a store are value,
    // minimum and maximum all set to 0 here.
    if (g_BonusCredits)
    {
        g_BonusCredits->GetProgress(bonus_res_type, &value);
        return;
    }
    value.SetValue(0);
    value.SetMinimum(0);
    value.SetMaximum(0);
}

void ShowLevelBonusResource(AGameValue& value)
{
    // Without a level scene both the amount and the resource type fall to 0, so state 0 stands
    // both for no scene and for a resource type numbered 0.
    if (!g_GameScene)
    {
        value.SetValue(0);
        value.SetState(0);
        return;
    }
    // Read from the field's level statistics, so the figure is whatever the field has recorded for
    // this level so far.
    const CLevelStats& stats = g_GameScene->GetField().GetStatistics().stats;
    value.SetValue(stats.bonus_res_amount);
    value.SetState(stats.bonus_res_type);
}

} // namespace

CGvScore::CGvScore() : AGameValue("VAL_SCORE") {}

void CGvScore::Update()
{
    SetValue(CounterFigure(gcScore));
}

CGvScore2::CGvScore2() : AGameValue("VAL_SCORE_2") {}

void CGvScore2::Update()
{
    SetValue(CounterFigure(gcScore));
}

CGvLives::CGvLives() : AGameValue("VAL_LIVES") {}

void CGvLives::Update()
{
    SetValue(SlotLives());
}

CGvLives2::CGvLives2() : AGameValue("VAL_LIVES_2") {}

void CGvLives2::Update()
{
    SetValue(SlotLives());
}

CGvLevel::CGvLevel() : AGameValue("VAL_LEVEL") {}

void CGvLevel::Update()
{
    // One more than the slot's level index: level index 0 is shown as 1.
    SetValue(SlotLevel() + 1);
}

CGvLevel2::CGvLevel2() : AGameValue("VAL_LEVEL_2") {}

void CGvLevel2::Update()
{
    SetValue(SlotLevel() + 1);
}

CGvBonusLevel::CGvBonusLevel() : AGameValue("VAL_BONUS_LEVEL") {}

void CGvBonusLevel::Update()
{
    // The same offset for bonus levels: a bonus level of -1, or no player, shows as 0.
    SetValue(SlotBonusLevel() + 1);
}

CGvMoney::CGvMoney() : AGameValue("VAL_MONEY") {}

void CGvMoney::Update()
{
    SetValue(CounterFigure(gcMoney));
    // State 1 while the top panel signals money, 0 otherwise; the figure and the state are set
    // separately on every update.
    SetState(TopPanelBlink(gcMoney) ? 1 : 0);
}

CGvFood::CGvFood() : AGameValue("VAL_FOOD") {}

void CGvFood::Update()
{
    SetValue(CounterFigure(gcFood));
    SetState(TopPanelBlink(gcFood) ? 1 : 0);
}

CGvStaff::CGvStaff() : AGameValue("VAL_STAFF") {}

void CGvStaff::Update()
{
    SetValue(CounterFigure(gcStaff));
    SetState(TopPanelBlink(gcStaff) ? 1 : 0);
}

CGvBonusDynamite::CGvBonusDynamite() : AGameValue("VAL_BONUS_DYNAMITE") {}

void CGvBonusDynamite::Update()
{
    // The plain and the Grade value of each bonus both call ShowGrade with the same type, so they
    // always show the same grade.
    ShowGrade(*this, rtDynamite);
}

CGvBonusDynamiteAmount::CGvBonusDynamiteAmount() : AGameValue("VAL_BONUS_DYNAMITE_AMOUNT") {}

void CGvBonusDynamiteAmount::Update()
{
    ShowAmount(*this, rtDynamite);
}

CGvBonusDynamiteGrade::CGvBonusDynamiteGrade() : AGameValue("VAL_BONUS_DYNAMITE_GRADE") {}

void CGvBonusDynamiteGrade::Update()
{
    ShowGrade(*this, rtDynamite);
}

CGvBonusMagicwand::CGvBonusMagicwand() : AGameValue("VAL_BONUS_MAGICWAND") {}

void CGvBonusMagicwand::Update()
{
    ShowGrade(*this, rtMagicWand);
}

CGvBonusMagicwandAmount::CGvBonusMagicwandAmount() : AGameValue("VAL_BONUS_MAGICWAND_AMOUNT") {}

void CGvBonusMagicwandAmount::Update()
{
    ShowAmount(*this, rtMagicWand);
}

CGvBonusMagicwandGrade::CGvBonusMagicwandGrade() : AGameValue("VAL_BONUS_MAGICWAND_GRADE") {}

void CGvBonusMagicwandGrade::Update()
{
    ShowGrade(*this, rtMagicWand);
}

CGvBonusLightning::CGvBonusLightning() : AGameValue("VAL_BONUS_LIGHTNING") {}

void CGvBonusLightning::Update()
{
    ShowGrade(*this, rtLightning);
}

CGvBonusLightningAmount::CGvBonusLightningAmount() : AGameValue("VAL_BONUS_LIGHTNING_AMOUNT") {}

void CGvBonusLightningAmount::Update()
{
    ShowAmount(*this, rtLightning);
}

CGvBonusLightningGrade::CGvBonusLightningGrade() : AGameValue("VAL_BONUS_LIGHTNING_GRADE") {}

void CGvBonusLightningGrade::Update()
{
    ShowGrade(*this, rtLightning);
}

CGvBonusSword::CGvBonusSword() : AGameValue("VAL_BONUS_SWORD") {}

void CGvBonusSword::Update()
{
    // The Sword values read rtBurner, the Star values rtClover and the Plus values rtBag; the
    // value names and the resource names differ, so a change to either side must keep these pairs
    // together.
    ShowGrade(*this, rtBurner);
}

CGvBonusSwordAmount::CGvBonusSwordAmount() : AGameValue("VAL_BONUS_SWORD_AMOUNT") {}

void CGvBonusSwordAmount::Update()
{
    ShowAmount(*this, rtBurner);
}

CGvBonusSwordGrade::CGvBonusSwordGrade() : AGameValue("VAL_BONUS_SWORD_GRADE") {}

void CGvBonusSwordGrade::Update()
{
    ShowGrade(*this, rtBurner);
}

CGvBonusSandclock::CGvBonusSandclock() : AGameValue("VAL_BONUS_SANDCLOCK") {}

void CGvBonusSandclock::Update()
{
    ShowGrade(*this, rtSandClock);
}

CGvBonusSandclockAmount::CGvBonusSandclockAmount() : AGameValue("VAL_BONUS_SANDCLOCK_AMOUNT") {}

void CGvBonusSandclockAmount::Update()
{
    ShowAmount(*this, rtSandClock);
}

CGvBonusSandclockGrade::CGvBonusSandclockGrade() : AGameValue("VAL_BONUS_SANDCLOCK_GRADE") {}

void CGvBonusSandclockGrade::Update()
{
    ShowGrade(*this, rtSandClock);
}

CGvBonusStar::CGvBonusStar() : AGameValue("VAL_BONUS_STAR") {}

void CGvBonusStar::Update()
{
    ShowGrade(*this, rtClover);
}

CGvBonusStarAmount::CGvBonusStarAmount() : AGameValue("VAL_BONUS_STAR_AMOUNT") {}

void CGvBonusStarAmount::Update()
{
    ShowAmount(*this, rtClover);
}

CGvBonusStarGrade::CGvBonusStarGrade() : AGameValue("VAL_BONUS_STAR_GRADE") {}

void CGvBonusStarGrade::Update()
{
    ShowGrade(*this, rtClover);
}

CGvBonusMixer::CGvBonusMixer() : AGameValue("VAL_BONUS_MIXER") {}

void CGvBonusMixer::Update()
{
    ShowGrade(*this, rtMixer);
}

CGvBonusMixerAmount::CGvBonusMixerAmount() : AGameValue("VAL_BONUS_MIXER_AMOUNT") {}

void CGvBonusMixerAmount::Update()
{
    ShowAmount(*this, rtMixer);
}

CGvBonusMixerGrade::CGvBonusMixerGrade() : AGameValue("VAL_BONUS_MIXER_GRADE") {}

void CGvBonusMixerGrade::Update()
{
    ShowGrade(*this, rtMixer);
}

CGvBonusPlus::CGvBonusPlus() : AGameValue("VAL_BONUS_PLUS") {}

void CGvBonusPlus::Update()
{
    ShowGrade(*this, rtBag);
}

CGvBonusPlusAmount::CGvBonusPlusAmount() : AGameValue("VAL_BONUS_PLUS_AMOUNT") {}

void CGvBonusPlusAmount::Update()
{
    ShowAmount(*this, rtBag);
}

CGvBonusPlusGrade::CGvBonusPlusGrade() : AGameValue("VAL_BONUS_PLUS_GRADE") {}

void CGvBonusPlusGrade::Update()
{
    ShowGrade(*this, rtBag);
}

CGvBonusResource::CGvBonusResource() : AGameValue("VAL_BONUS_RESOURCE") {}

void CGvBonusResource::Update()
{
    ShowLevelBonusResource(*this);
}

CGvBonusResource2::CGvBonusResource2() : AGameValue("VAL_BONUS_RESOURCE_2") {}

void CGvBonusResource2::Update()
{
    ShowLevelBonusResource(*this);
}

CGvUserName::CGvUserName() : AGameValue("VAL_USER_NAME") {}

void CGvUserName::Update()
{
    SetText(UserName());
}

CGvPublicStatus::CGvPublicStatus() : AGameValue("VAL_PUBLIC_STATUS") {}

void CGvPublicStatus::Update()
{
    SetText(UserName());
    // The text is the player's name and the look is the slot's epoch, both set on each update.
    SetState(SlotEpoch());
}

CGvTitle::CGvTitle() : AGameValue("VAL_TITLE") {}

void CGvTitle::Update()
{
    SetText(UserTitle());
    SetState(UserTitleIndex());
}

CGvTitle2::CGvTitle2() : AGameValue("VAL_TITLE_2") {}

void CGvTitle2::Update()
{
    SetText(UserTitle());
    SetState(UserTitleIndex());
}

CGvTitle3::CGvTitle3() : AGameValue("VAL_TITLE_3") {}

void CGvTitle3::Update()
{
    // Only the state is set; text and value are never touched here, which is what leaves this
    // value as look only.
    SetState(UserTitleIndex());
}

CGvTitle4::CGvTitle4() : AGameValue("VAL_TITLE_4") {}

void CGvTitle4::Update()
{
    SetText(UserTitle());
    SetState(UserTitleIndex());
}

CGvTitle5::CGvTitle5() : AGameValue("VAL_TITLE_5") {}

void CGvTitle5::Update()
{
    SetText(UserTitle());
    SetState(UserTitleIndex());
}

CGvEpoch::CGvEpoch() : AGameValue("VAL_EPOCH") {}

void CGvEpoch::Update()
{
    // The value stays 0 so only the state moves: with the slot at epoch 2 the state is 2, and 3
    // once IsEveryEpochBuilt reports true.
    SetValue(0);
    SetState(SlotEpoch() + (IsEveryEpochBuilt() ? 1 : 0));
}

CGvUpgBonusDynamite::CGvUpgBonusDynamite() : AGameValue("VAL_UPG_BONUS_DYNAMITE") {}

void CGvUpgBonusDynamite::Update()
{
    // Value fixed at 0 while the state carries the field's upgrade level for this bonus; outside a
    // level scene the state is 0.
    SetValue(0);
    SetState(UpgradeLevel(rtDynamite));
}

CGvUpgBonusMagicwand::CGvUpgBonusMagicwand() : AGameValue("VAL_UPG_BONUS_MAGICWAND") {}

void CGvUpgBonusMagicwand::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtMagicWand));
}

CGvUpgBonusLightning::CGvUpgBonusLightning() : AGameValue("VAL_UPG_BONUS_LIGHTNING") {}

void CGvUpgBonusLightning::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtLightning));
}

CGvUpgBonusStar::CGvUpgBonusStar() : AGameValue("VAL_UPG_BONUS_STAR") {}

void CGvUpgBonusStar::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtClover));
}

CGvUpgBonusSandclock::CGvUpgBonusSandclock() : AGameValue("VAL_UPG_BONUS_SANDCLOCK") {}

void CGvUpgBonusSandclock::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtSandClock));
}

CGvUpgBonusSword::CGvUpgBonusSword() : AGameValue("VAL_UPG_BONUS_SWORD") {}

void CGvUpgBonusSword::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtBurner));
}

CGvUpgBonusPlus::CGvUpgBonusPlus() : AGameValue("VAL_UPG_BONUS_PLUS") {}

void CGvUpgBonusPlus::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtBag));
}

CGvUpgBonusMixer::CGvUpgBonusMixer() : AGameValue("VAL_UPG_BONUS_MIXER") {}

void CGvUpgBonusMixer::Update()
{
    SetValue(0);
    SetState(UpgradeLevel(rtMixer));
}

// Each call builds a fresh set of values; the order of the pushes is the order the caller receives
// them in.
std::vector<std::unique_ptr<AGameValue>> CreateGameValues()
{
    std::vector<std::unique_ptr<AGameValue>> values;
    // Matches the 52 values pushed below; a further value without raising this only costs a
    // reallocation, as the vector holds pointers and the values themselves do not move.
    values.reserve(52);
    values.push_back(std::make_unique<CGvScore>());
    values.push_back(std::make_unique<CGvScore2>());
    values.push_back(std::make_unique<CGvLives>());
    values.push_back(std::make_unique<CGvLives2>());
    values.push_back(std::make_unique<CGvLevel>());
    values.push_back(std::make_unique<CGvLevel2>());
    values.push_back(std::make_unique<CGvBonusLevel>());
    values.push_back(std::make_unique<CGvMoney>());
    values.push_back(std::make_unique<CGvFood>());
    values.push_back(std::make_unique<CGvStaff>());
    values.push_back(std::make_unique<CGvBonusDynamite>());
    values.push_back(std::make_unique<CGvBonusDynamiteAmount>());
    values.push_back(std::make_unique<CGvBonusDynamiteGrade>());
    values.push_back(std::make_unique<CGvBonusMagicwand>());
    values.push_back(std::make_unique<CGvBonusMagicwandAmount>());
    values.push_back(std::make_unique<CGvBonusMagicwandGrade>());
    values.push_back(std::make_unique<CGvBonusLightning>());
    values.push_back(std::make_unique<CGvBonusLightningAmount>());
    values.push_back(std::make_unique<CGvBonusLightningGrade>());
    values.push_back(std::make_unique<CGvBonusSword>());
    values.push_back(std::make_unique<CGvBonusSwordAmount>());
    values.push_back(std::make_unique<CGvBonusSwordGrade>());
    values.push_back(std::make_unique<CGvBonusSandclock>());
    values.push_back(std::make_unique<CGvBonusSandclockAmount>());
    values.push_back(std::make_unique<CGvBonusSandclockGrade>());
    values.push_back(std::make_unique<CGvBonusStar>());
    values.push_back(std::make_unique<CGvBonusStarAmount>());
    values.push_back(std::make_unique<CGvBonusStarGrade>());
    values.push_back(std::make_unique<CGvBonusMixer>());
    values.push_back(std::make_unique<CGvBonusMixerAmount>());
    values.push_back(std::make_unique<CGvBonusMixerGrade>());
    values.push_back(std::make_unique<CGvBonusPlus>());
    values.push_back(std::make_unique<CGvBonusPlusAmount>());
    values.push_back(std::make_unique<CGvBonusPlusGrade>());
    values.push_back(std::make_unique<CGvBonusResource>());
    values.push_back(std::make_unique<CGvBonusResource2>());
    values.push_back(std::make_unique<CGvUserName>());
    values.push_back(std::make_unique<CGvPublicStatus>());
    values.push_back(std::make_unique<CGvTitle>());
    values.push_back(std::make_unique<CGvTitle2>());
    values.push_back(std::make_unique<CGvTitle3>());
    values.push_back(std::make_unique<CGvTitle4>());
    values.push_back(std::make_unique<CGvTitle5>());
    values.push_back(std::make_unique<CGvEpoch>());
    values.push_back(std::make_unique<CGvUpgBonusDynamite>());
    values.push_back(std::make_unique<CGvUpgBonusMagicwand>());
    values.push_back(std::make_unique<CGvUpgBonusLightning>());
    values.push_back(std::make_unique<CGvUpgBonusStar>());
    values.push_back(std::make_unique<CGvUpgBonusSandclock>());
    values.push_back(std::make_unique<CGvUpgBonusSword>());
    values.push_back(std::make_unique<CGvUpgBonusPlus>());
    values.push_back(std::make_unique<CGvUpgBonusMixer>());
    return values;
}
