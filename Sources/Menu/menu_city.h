#pragma once

#include <string>
#include <vector>

#include "Cross/cross_fader.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"
#include "Menu/menu_city_dialogs.h"
#include "Menu/menu_relax.h"
#include "Project/City/Fireworks.h"
#include "Project/City/Shop.h"

class CGameTopPanel;
class CPauseDialog;
class CGameHelpDialog;
class CXMLNode;

// How the city's automatic scroll speeds up and brakes, from the "Scroll" element of the shop file.
struct CityScrollParams
{
    float min_speed = 1.0f;
    float inc_speed = 1.0f;
    float dec_speed = 1.0f;
    float max_speed = 50.0f;
    float brake_at_percent = 10.0f;
};

// The most the speed changes in a frame, in pixels a frame.
inline constexpr float kMaxSpeedChange = 100.0f;

// The scroll that brings a new construction into view: it speeds up by inc_speed a frame, brakes by
// dec_speed over the last part of the way and lands exactly on the target.
struct CityAutoScroll
{
    bool active = false;
    float total = 0.0f;
    float remaining = 0.0f;
    float speed = 0.0f;
    float accumulator = 0.0f;
};

// Reads the scroll tuning found from the shop element; missing values take their defaults, then each is
// clamped into its sensible range.
CityScrollParams ReadScrollParams(const CXMLNode& shop);
// Starts a scroll over the distance (nothing for 0; a new start replaces a running one).
void StartAutoScroll(CityAutoScroll& scroll, const CityScrollParams& params, float distance);
// The step of this frame, already taken off the remaining distance; the scroll ends when none is left.
float StepAutoScroll(CityAutoScroll& scroll, const CityScrollParams& params);

// The levels read the music, backgrounds and help limits of the city's shop through this view.
class CCityShopInfo : public IShopInfo
{
public:
    explicit CCityShopInfo(const CShop& shop) : _shop(shop) {}

    int GetBackground(int i_epoch, int i_construct) const override
    {
        return _shop.GetBackground(i_epoch, i_construct);
    }
    int GetBonusBackground(int i_epoch, int i_construct) const override
    {
        return _shop.GetBonusBackground(i_epoch, i_construct);
    }
    MusicTrack GetMusic(int i_epoch, int i_construct) const override
    {
        return _shop.GetMusic(i_epoch, i_construct);
    }
    MusicTrack GetBonusMusic(int i_epoch, int i_construct) const override
    {
        return _shop.GetBonusMusic(i_epoch, i_construct);
    }
    int GetHelpLimit01(int epoch) const override { return _shop.GetHelpLimit01(epoch); }
    int GetHelpLimit03(int epoch) const override { return _shop.GetHelpLimit03(epoch); }
    int GetHelpDefaultPage01(int epoch) const override { return _shop.GetHelpDefaultPage01(epoch); }
    int GetHelpDefaultPage03(int epoch) const override { return _shop.GetHelpDefaultPage03(epoch); }
    bool IsAllComplete() const override { return _shop.IsAllComplete(); }

private:
    const CShop& _shop;
};

// The city between levels, under the alias "City": the city view over its background, the shop panel in
// which the player buys the current epoch's constructions, the relax view, the fireworks of a completed
// epoch and the two endings of the game. It owns the shop model and borrows the level scene's top panel,
// pause and help dialogs. Every change of mode goes through a cross-state that starts once and then runs
// each frame until it sets the next mode, starts another cross-state or ends the scene.
class CCityScene : public AScene, public IUserListener
{
public:
    enum ECityMode
    {
        cmNone = 0,
        cmCross = 1,
        cmEnter = 2,
        cmRelax = 3,
        cmShop = 4,
        cmPause = 5,
        cmHelp = 6,
    };

    enum ECityCrossState
    {
        crsNone = 0,
        crsStartRelax = 1,
        crsStartShop = 2,
        crsShopToRelax = 3,
        crsRelaxToShop = 4,
        crsShopToNextLevel = 5,
        crsRelaxToNextScene = 6,
        crsShopToPause = 7,
        crsPauseToShop = 8,
        crsPauseToHelp = 9,
        crsPauseToMenu = 10,
        crsHelpToShop = 11,
        crsBuyConstruct = 12,
        crsToNextEpoch = 13,
        crsAfterBuiltAllEpoches = 14,
        crsBuildBonusConstruct = 15,
        crsGameComplete = 16,
        crsGameWon = 17,
        crsCount = 18,
    };

    // What the application does when the city hands over.
    enum ECityExitState
    {
        cesNone = 0,
        cesNextLevel = 1,
        cesGameComplete = 2,
        cesGameWon = 3,
    };

    // The medal values kept in the profile.
    static constexpr int kMedalComplete = 1;
    static constexpr int kMedalWon = 777;

    CCityScene();
    ~CCityScene() override;

    bool Init() override;
    void Destroy() override;
    void OnEnter() override;
    void OnLeave() override;
    void AfterFrame() override;
    void OnKeyDown(int virtualKey) override;
    void OnFrame() override;

    // The level scene lends its top panel, pause and help dialogs (nulls take them back).
    void SetSharedDialogs(CGameTopPanel* top_panel, CPauseDialog* pause, CGameHelpDialog* help);
    void OnProfileChanged(CUser& user) override;
    void OnGameChanged(CUser& user) override;
    // Ignored while another cross-state runs and for id 0.
    void StartCrossState(int id);

    // Reads "Shop.xml" into the shop model and builds the city from it.
    void LoadShop();
    void LoadScrollParams(const CXMLNode& shop);
    void ScrollToConstruction(int id);
    void UpdateScroll();

    void BuySelectedConstruction();
    void FillShopPanel();
    bool BuyBonusConstruction();

    CShop& GetShop() { return _shop; }
    const CShop& GetShop() const { return _shop; }
    ECityMode GetMode() const { return _mode; }
    int GetCrossState() const { return _cross_state; }
    int GetMouseScrollStep() const { return _mouse_scroll; }
    const CityAutoScroll& GetAutoScroll() const { return _auto_scroll; }
    const CityScrollParams& GetScrollParams() const { return _scroll_params; }
    CShopPanel& GetShopPanel() { return _shop_panel; }
    CRelaxDialog& GetRelaxDialog() { return _relax_dialog; }
    CEpochCompletePanel& GetEpochCompletePanel() { return _epoch_complete; }
    CEpochAllCompletePanel& GetAllEpochsPanel() { return _all_epochs; }
    CWarningDialog& GetWarningDialog() { return _warning; }
    CGameCompleteDialog& GetGameCompleteDialog() { return _game_complete; }
    CGameWonDialog& GetGameWonDialog() { return _game_won; }
    CFireworks& GetFireworks() { return _fireworks; }
    const CCrossFader& GetFader1() const { return _fader1; }
    const CCrossFader& GetFader2() const { return _fader2; }
    const MusicTrack& GetCityMusic() const { return _city_music; }

private:
    void SetMode(ECityMode mode);
    void RunCrossState(int id, bool start);
    void TickDialogs();
    void PlayCityMusic();
    // Ends the scene toward another one.
    void EndScene(const std::string& alias, int exit_state);
    // The screen fades out toward a level: the next one after the shop, or the level the player left to
    // look at the city.
    bool IsFadingToLevel() const;
    // A cross-state whose precondition fails goes back to the mode before it.
    void Abandon();
    void ShowShop();
    void HideShop();
    void HideShopNow();
    void EnableShopInput(bool enable);
    bool IsShopShown() const;
    bool IsShopHidden() const;
    void HidePause();
    // Saves the player's game under the alias and writes the profiles file.
    void SaveGame(const std::string& alias);
    void PrepareSelectorForNextEpoch();
    void BuildAndEnable(int id);

    void CrsStartRelax(bool start);
    void CrsStartShop(bool start);
    void CrsShopToRelax(bool start);
    void CrsRelaxToShop(bool start);
    void CrsShopToNextLevel(bool start);
    void CrsRelaxToNextScene(bool start);
    void CrsShopToPause(bool start);
    void CrsPauseToShop(bool start);
    void CrsPauseToHelp(bool start);
    void CrsPauseToMenu(bool start);
    void CrsHelpToShop(bool start);
    void CrsBuyConstruct(bool start);
    void CrsToNextEpoch(bool start);
    void CrsAfterBuiltAllEpoches(bool start);
    void CrsBuildBonusConstruct(bool start);
    void CrsEnding(int id, bool start);

    ECityMode _mode = cmNone;
    int _cross_state = 0;
    ECityMode _previous_mode = cmNone;
    int _after_relax = crsRelaxToNextScene;
    CShopPanel _shop_panel;
    CRelaxDialog _relax_dialog;
    CEpochCompletePanel _epoch_complete;
    CEpochAllCompletePanel _all_epochs;
    CWarningDialog _warning;
    CGameCompleteDialog _game_complete;
    CGameWonDialog _game_won;
    CGameTopPanel* _top_panel = nullptr;
    CPauseDialog* _pause = nullptr;
    CGameHelpDialog* _help = nullptr;
    CFireworks _fireworks;
    CCrossFader _fader1;
    CCrossFader _fader2;
    MusicTrack _city_music;
    int _mouse_scroll = 0;
    CityAutoScroll _auto_scroll;
    CityScrollParams _scroll_params;
    CShop _shop;
    // Each cross-state's sub-step: 0 while it does not run.
    int _step[crsCount] = {};
};

// The city scene, null while none exists.
extern CCityScene* g_CityScene;
