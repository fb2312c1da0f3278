#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "Cross/cross_fader.h"
#include "Gui/gui_dialog.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"

class CPyro2;
class CXMLNode;

// What the application does when the epoch selector hands over.
enum ESelectorExitState
{
    sesNone = 0,
    sesNextLevel = 1, // the application advances to the next level first
    sesStartGame = 2, // a new or restarted game: the application initialises the game data first
};

inline constexpr const char* kDialogsSelectorFile = "Settings\\DialogsSelector.xml";

// The controls of one epoch row of the selector dialog. Every one of them is optional: a dialog that lacks
// a name simply shows less of that row.
struct EpochControlIds
{
    int index;
    const char* button;       // chooses the epoch for a new game
    const char* locked;       // the emblem before the epoch is reached
    const char* open;         // the emblem once it is reached
    const char* highlight;    // the ring round the current epoch
    const char* locked_title; // the title before the epoch is reached
    const char* open_title;   // the title once it is reached
    const char* effect;       // the "ActivateEffect" that plays when the epoch opens
};

// Six epochs of the shop and the completed city after them; the row of index -1 ends every walk.
extern const std::array<EpochControlIds, 8> g_EpochControlIds;

// Where an epoch's opening effect plays: an emitter of the particle file at a point of the screen.
struct ActivateEffectDesc
{
    std::string pyro;
    float left = 0.0f;
    float top = 0.0f;
};

// The rows of the epochs, each locked or open, with a ring round the current one, and the buttons that
// leave the selector. For a new game after a medal the player picks the starting epoch with the rows'
// buttons; after an epoch is completed the new one fades in with its effect. The selector scene owns it,
// lays it out before each run and reads its result: 1 to go on, 3 back to the menu.
class CSelectEpochDialog : public CBaseDialog
{
public:
    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override { (void)immediate; }
    void DrawOverlay() override;
    // Reads the controls, the "ActivateEffect" entries and the "Sound" element, then lays out a new game.
    bool Load(const CXMLNode& node) override;
    // Also drops a row's effect still burning, so nothing of the particle library outlives the scene.
    void ClearControls() override;
    // One step of the running animation a frame.
    void Update() override;

    // A new game at the selected epoch; with choice the player may pick another.
    void LayoutNewGame();
    // The selected epoch has just opened: it fades in over the one before.
    void LayoutNextEpoch();
    // The game restarts at the selected epoch: it is shown again.
    void LayoutRestart();
    // Starts the fade a next-epoch or restart layout asked for; nothing otherwise.
    void StartEpochChange();
    // The player picks an epoch: the ring moves there.
    void SelectEpoch(int epoch);

    void SetEpoch(int epoch) { _epoch = epoch; }
    int GetEpoch() const { return _epoch; }
    int GetPrevEpoch() const { return _prev_epoch; }
    void SetChoice(bool choice) { _choice = choice; }
    bool HasChoice() const { return _choice; }
    bool IsChanging() const { return _changing; }
    bool IsActivating() const { return _activating; }
    const std::shared_ptr<CPyro2>& GetEffect() const { return _effect; }
    const std::map<std::string, ActivateEffectDesc>& GetEffects() const { return _effects; }
    const std::string& GetChangeSound() const { return _change_sound; }

private:
    void LayoutRows();
    void ShowButtons(bool back, bool start, bool menu, bool cont, bool restart);
    void StartEffect();
    // One step of each animation; false once no alpha changed.
    bool StepChange();
    bool StepActivate();

    int _prev_epoch = 0;
    int _epoch = 0;
    bool _choice = false;
    bool _change_pending = false;
    bool _changing = false;
    bool _activating = false;
    bool _step_armed = false; // the running animation takes its next step on the next frame
    std::map<std::string, ActivateEffectDesc> _effects;
    std::shared_ptr<CPyro2> _effect;
    std::string _change_sound;
};

// "Selector": the epochs of the game between the other scenes. The menu prepares it for a new game, the
// city after an epoch is complete and the level scene after the lives ran out; each caller lays it out and
// switches here, and the application acts on the exit state it leaves. Built empty by the start-up, loaded
// once by Init and cleared by Destroy.
class CSelectorScene : public AScene, public IUserListener
{
public:
    enum ESelectorMode
    {
        smCross = 1,  // a cross-state runs
        smChoose = 2, // the dialog takes input
    };
    enum ESelectorCrossState
    {
        crsStart = 1,
        crsEpochChange = 2,
        crsFinish = 3,
        crsCount
    };

    CSelectorScene();
    ~CSelectorScene() override;

    void OnEnter() override;
    void OnLeave() override;
    void OnFrame() override;
    // Esc while the selector fades out toward a level is the level's: it pauses as it comes into play.
    void OnKeyDown(int virtualKey) override;
    bool Init() override;
    void Destroy() override;

    void PrepareNewGame();
    void PrepareNextEpoch();
    void PrepareRestart();
    void SetMusic(const MusicTrack& music) { _music = music; }
    const MusicTrack& GetMusic() const { return _music; }
    void OnProfileChanged(CUser& user) override { (void)user; }
    void OnGameChanged(CUser& user) override { (void)user; }
    void StartCrossState(int id);

    CSelectEpochDialog& GetDialog() { return _dialog; }
    int GetMode() const { return _mode; }
    int GetCrossState() const { return _cross_state; }
    const std::string& GetStartAlias() const { return _start_alias; }
    const std::string& GetBackAlias() const { return _back_alias; }
    const CCrossFader& GetFader() const { return _fader; }

private:
    void StartMusic();
    void HandleDialog();
    void RunCrossState(int id, bool start);
    void SetMode(ESelectorMode mode);
    void CrossStart(bool start);
    void CrossEpochChange(bool start);
    void CrossFinish(bool start);
    static void SendToCityShop();

    CSelectEpochDialog _dialog;
    int _mode = smChoose;
    int _cross_state = 0;
    int _prev_mode = smChoose;
    std::array<int, crsCount> _step{};
    std::string _start_alias;
    std::string _back_alias;
    bool _new_game = false;
    bool _to_city = false;
    bool _next_level = false;
    bool _auto_change = false;
    MusicTrack _music;
    CCrossFader _fader;
};

extern CSelectorScene* g_SelectorScene;
