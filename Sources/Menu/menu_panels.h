#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Cross/cross_fader.h"
#include "Gui/gui_slide.h"
#include "Project/Config/Settings.h"
#include "Menu/menu_relax.h"

class CGameIndicator;
class CMenuImage;
class CXMLNode;

// What the main panel answers when one of its buttons, or one of its bars' or medal panel's, is clicked.
enum EMainDialogResult
{
    mdrNone = 0,
    mdrSelectProfile = 5,
    mdrOptions = 6,
    mdrStart = 7,
    mdrRelax = 8,
    mdrMedal = 9,
    mdrExit = 11,
};

// One of the main menu's sliding bars: a strip of buttons and game indicators that slides 100 pixels into
// place with the panel sounds. A click is kept as the bar's last clicked control with result 1, for the
// main panel to take over. A plain member of the main panel.
class CMenuDialog : public CSlideableBaseDialog
{
public:
    ~CMenuDialog() override;

    void OnClick(CBaseControl* control) override;
    void DrawOverlay() override;
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;

    // Appends an indicator for every "Indicators/Indicator" of the element.
    void LoadIndicators(const CXMLNode& node);

    CBaseControl* GetClicked() const { return _clicked; }
    const std::vector<std::shared_ptr<CGameIndicator>>& GetIndicators() const { return _indicators; }

private:
    std::vector<std::shared_ptr<CGameIndicator>> _indicators;
    CBaseControl* _clicked = nullptr;
};

// The medal panel of the main menu: the silver medal of a completed game or the gold one of a won game.
// It creeps in at 2 pixels a frame and leaves at 5. A click is kept like a bar's. A plain member of the
// main panel.
class CVictoryDialog : public CSlideableBaseDialog
{
public:
    ~CVictoryDialog() override;

    void OnClick(CBaseControl* control) override;
    bool Load(const CXMLNode& node) override;
    void Show() override;
    void Hide() override;

    CBaseControl* GetClicked() const { return _clicked; }

private:
    CBaseControl* _clicked = nullptr;
};

// The main menu's panel with its top and bottom bars and the medal panel, which it ticks, draws and shows
// itself: a button on any of them answers as the panel's own would (EMainDialogResult). The top bar holds
// the player's button, named after the player, and the title icon the title help hovers on. Owned by the
// menu scene for its whole life.
class CMainDialog : public CBaseDialog
{
public:
    CMainDialog();
    ~CMainDialog() override;

    void OnClick(CBaseControl* control) override;
    void DrawOverlay() override;
    void OnInput() override;
    // Reads "MenuMainDialog", "BestCityDialog", "MenuMainTopDialog" and "MenuMainBottomDialog" of the node;
    // the medal panel must hold "ID_SILVER" and "ID_GOLD" ("Control not found" otherwise).
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;
    void EnableInput(bool enable) override;
    void Update() override;
    bool IsMouseOverControl() const override;

    void ShowPanel();
    // As ShowPanel, but the panel and its bars stand in place at once; the medal panel still slides.
    void ShowPanelNow();
    // Slides the bars and the medal panel out; the panel's own controls stay.
    void HidePanel();
    void HidePanelNow();
    bool IsPanelShown() const;
    bool IsIconUnderMouse() const;
    void SetUserName(const std::string& name);
    // The player's medal: 0 none, 1 silver, 777 gold; any other value changes nothing.
    void SetMedal(int value);

    bool HasMedal() const { return _has_medal; }
    CVictoryDialog& GetVictoryDialog() { return _victory_dialog; }
    CMenuDialog& GetTopBar() { return _top_bar; }
    CMenuDialog& GetBottomBar() { return _bottom_bar; }

private:
    // The medal panel is ticked while the player has a medal, or while it still comes or goes.
    bool IsMedalActive() const;

    CVictoryDialog _victory_dialog;
    CMenuDialog _top_bar;
    CMenuDialog _bottom_bar;
    CMenuImage* _user_icon = nullptr;
    bool _has_medal = false;
};

// The help about the player titles: page n of "ID_PAGES" describes title n. The scene turns it with
// ShowPage. Owned by the menu scene.
class CUserTitleHelpDialog : public CBaseDialog
{
public:
    ~CUserTitleHelpDialog() override;
};

// The options: sound and music volume, gamma and mouse sensitivity, heard and seen as the bars move, and
// the window mode, switched when the dialog goes. Whatever the player did, the settings are written to
// "Config.xml" each time it hides. "ID_BACK" answers 3. Owned by the menu scene.
class COptionsDialog : public CSlideableBaseDialog
{
public:
    ~COptionsDialog() override;

    // The four track bars and the check box must be there with their kind ("Control not found", "Bad
    // control cast" otherwise).
    bool Load(const CXMLNode& node) override;
    void OnClick(CBaseControl* control) override;
    void OnValueChanged(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;
    void Update() override;

    // Takes the settings into the copy and the controls.
    void Refresh();
    // Puts the copy into effect and saves it.
    void Apply();

    const SettingsData& GetSettings() const { return _settings; }

private:
    SettingsData _settings;
    bool _windowed_changed = false;
    bool _refreshing = false;
};

// The yes/no question: "ID_YES" answers 1, "ID_NO" 2. A plain member of the dialog that asks it.
class CConfirmationDialog : public CSlideableBaseDialog
{
public:
    ~CConfirmationDialog() override;

    void OnClick(CBaseControl* control) override;
};

// Asked when the player starts while a game is saved: "ID_CONTINUE" answers 1, "ID_BACK_TO_MENU" 3, and
// "ID_NEW_GAME" asks again over a dim layer, answering 4 once the player confirms. "ID_EPOCH" names the
// level and the epoch the saved game goes on at. Owned by the menu scene.
class CContinueGameDialog : public CSlideableBaseDialog
{
public:
    CContinueGameDialog();
    ~CContinueGameDialog() override;

    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    // The question, when open, leaves with the dialog.
    void OnHide(bool immediate) override;
    void PostTick() override;
    // Reads "ContinueGameDialog" and "NewGameConfirmationDialog" of the node.
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;

    // Esc may close the dialog: never while the question comes or goes.
    bool CanEscape() const;

    CConfirmationDialog& GetConfirmation() { return _confirmation; }
    const CCrossFader& GetFader() const { return _fader; }
    int GetNestedState() const { return _nested_state; }

private:
    CConfirmationDialog _confirmation;
    CCrossFader _fader;
    int _nested_state = 0;
};
