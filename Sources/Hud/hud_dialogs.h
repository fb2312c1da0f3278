#pragma once

#include <memory>
#include <string>

#include "Cross/cross_fader.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_types.h"
#include "Gui/gui_dialog.h"
#include "Gui/gui_slide.h"
#include "Project/Config/Settings.h"

class CMenuPageControl;
class CPyro2;
class CSprite;
class CXMLNode;

// The question "leave the level?" that the pause dialog opens over itself: "ID_LEAVE" answers 1,
// "ID_CANCEL" 3. It slides and sounds as every dialog does by default; the pause dialog owns it, reads its
// answer and closes it.
class CLeaveGameDialog : public CSlideableBaseDialog
{
public:
    void OnClick(CBaseControl* control) override;
};

// The pause of a level: the sound and music volumes (heard as the bars move, saved to the settings file
// when the dialog goes), back to the game ("ID_GAME", result 2), the help ("ID_HELP", result 4) and the
// main menu ("ID_MENU"), which first asks through the nested leave question and answers 1 once the player
// agrees. A dim layer darkens the pause dialog behind the question. The level scene owns it; the city
// borrows it while its shop is open.
class CPauseDialog : public CSlideableBaseDialog
{
public:
    // Reads its own "PauseDialog" child of the dialogs element, and the question from
    // "LeaveGameConfirmationDialog".
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;
    void OnClick(CBaseControl* control) override;
    void OnValueChanged(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;
    void PostTick() override;

    // Whether Esc may close the dialog now: never while the question slides in or out.
    bool CanEscape() const;

    CLeaveGameDialog& GetLeaveDialog() { return _leave; }
    const CCrossFader& GetDimLayer() const { return _dim; }
    bool IsConfirming() const { return _confirmation != 0; }
    const SettingsData& GetSettings() const { return _settings; }

private:
    // Takes the settings into the dialog's copy and the bars.
    void SyncSettings();
    void ApplyVolumes() const;
    void CloseConfirmation();

    CLeaveGameDialog _leave;
    CCrossFader _dim;
    int _confirmation = 0;
    SettingsData _settings;
};

// A picture of the help dialog's opening or closing: it flies from a start point to an end point and
// grows from a start size to an end size over as many frames as its animation lasts.
class CHelpEffect
{
public:
    // Missing attributes are 0; an element without graphics makes an empty effect.
    void Load(const CXMLNode& node);
    void Start();
    // While running: one frame of flight and growth, drawn; the effect ends with its animation.
    void Draw();
    bool IsRunning() const { return _state == kRunning; }

private:
    enum
    {
        kReady = 1,
        kRunning = 2
    };

    GraphicsDesc _graphics;
    FloatPoint _start;
    FloatPoint _end;
    FloatPoint _start_size;
    FloatPoint _end_size;
    FloatPoint _step;
    FloatPoint _grow;
    std::shared_ptr<CSprite> _sprite;
    int _state = kReady;
};

// The level's help: five sections of pages (play, bonuses, titles, field, keys), each a page control
// "ID_PAGES_n" with its mark "ID_SELECT_n", chosen by "ID_GOTO_n" and turned by "ID_FORWARD" and
// "ID_BACKWARD" with a page-turn picture, particles and a sound. The play and field sections open as far as
// the player's epoch allows, the titles section as far as the player's title allows. Opening and closing
// play their effects before the dialog shows or goes. "ID_CONTINUE" answers 1, "ID_EXIT" 2. The level scene
// owns it; the city borrows it.
class CGameHelpDialog : public CBaseDialog
{
public:
    CGameHelpDialog();
    ~CGameHelpDialog() override;

    bool Load(const CXMLNode& node) override;
    // Also releases the page turns' particles: they must be gone before the particle library stops.
    void ClearControls() override;
    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;
    void UpdateTransition() override;
    void DrawOverlay() override;
    void EndDraw() override;

    // Shows section 1 .. 5 at its default page at once.
    void SelectSection(int section);
    // Aims at a page of the current section, kept inside what the section allows; immediate shows it at
    // once, otherwise the page turns first.
    void GoToPage(int page, bool immediate);

    int GetShownPage() const { return _shown_page; }
    int GetTargetPage() const { return _target_page; }
    CMenuPageControl* GetCurrentPages() const { return _pages; }
    bool IsTurning() const;

private:
    // A page-turn direction's picture, particles and sound.
    struct PageTurn
    {
        std::shared_ptr<CSprite> sprite;
        std::unique_ptr<CPyro2> pyro;
        std::string pyro_alias;
        FloatPoint emitter;
        FloatPoint drift;
        std::string sound;
    };

    void LoadPageTurn(const CXMLNode& node, const FloatPoint& origin, PageTurn& turn);
    void StartTurn(PageTurn& turn);
    void StopTurns();
    void ApplyPage();
    // How many pages of the current section the player may see.
    int CountPages() const;

    CMenuPageControl* _pages = nullptr;
    int _shown_page = 0;
    int _target_page = 0;
    CHelpEffect _open_effect;
    CHelpEffect _close_effect;
    PageTurn _backward;
    PageTurn _forward;
};
