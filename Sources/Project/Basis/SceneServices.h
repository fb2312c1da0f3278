#pragma once

#include <array>
#include <string>
#include <vector>

#include "Engine/engine_types.h"
#include "Engine/ulk.h"
#include "Gui/gui_sound.h"

class CGameField;

// What the level play scene is doing this frame. The game field steps and takes the mouse only in gmPlay.
enum EGameMode
{
    gmNone = 0,  // constructed, no level entered yet
    gmCross = 1, // a cross-state is running
    gmEnter = 2,
    gmPlay = 3,
    gmPause = 4,
    gmHint = 5,
    gmHelp = 6,
};

// The transitions of the level play scene, by the ids passed to StartCrossState.
enum EGameCrossState
{
    crsNone = 0,
    ssDefault = 1,
    ssHelp = 2,
    ssPaused = 3,
    ssHint = 4,
    crsStartLevel = 5,
    crsDie = 6,
    crsLivesOut = 7,
    crsFinishLevel = 8,
    crsFinishBonusLevel = 9,
    crsPauseToMenu = 10,
    crsFinishToShop = 11,
    crsGameToRelax = 12,
};

// The level's four rolling counters, by the numbers the scene's counter queries take: the score, then the
// city resources by their resource types.
enum EGameCounter
{
    gcScore = 0,
    gcMoney = 1,
    gcStaff = 2,
    gcFood = 3,
};

// What the level play scene asks of the application when it hands over: written with the next scene's alias.
enum EGameExitState
{
    gesRelax = 1,     // a look at the city, the level held
    gesShop = 2,      // the city's shop after a level
    gesNextLevel = 3, // the application moves to the next level first
    gesMenu = 4,
    gesLivesOut = 5,
    gesLevelRefused = 6, // the level's file failed its checks: back to where the level was chosen
};

// Plays the short effects of a level by alias (a ball, lock, box, wall or tile layer breaking, a bonus
// acting) at a point of the screen, and runs emitters that its callers move and stop by id. The level play
// scene holds one while a level is loaded (GetExplosionManager, DestroyExplosionManager).
class IExplosionManager : ulk::noncopyable
{
public:
    virtual ~IExplosionManager() = default;

    // Stops and removes every running explosion at once.
    virtual void Clear() = 0;
    // Starts the explosion of that alias at the screen point; nothing for an empty alias.
    virtual void Start(const std::string& alias, float x, float y) = 0;
    // One frame: draws the running explosions and drops the finished ones.
    virtual void Update() = 0;

    // An emitter of the particle file that the caller manages by the returned id; the frame draws it, but
    // it is not one of the explosions Update drops.
    virtual int StartEmitter(const std::string& name, float x, float y) = 0;
    virtual void SetEmitterPos(int id, float x, float y) = 0;
    virtual void MoveEmitter(int id, float dx, float dy) = 0;
    virtual bool GetEmitterPos(int id, float& x, float& y) const = 0;
    virtual bool HasEmitter(int id) const = 0;
    virtual void KillEmitter(int id) = 0;
    virtual void RenderKeepList(const std::vector<int>& ids) = 0;
    virtual void RenderKeep(int id) = 0;

protected:
    IExplosionManager() = default;
};

// What the game model asks of the scene that plays a level: its mode and running transition, the end of
// the level, the music, its hints, its panels and its explosions. The scene publishes itself through
// g_GameScene while it exists; without a published scene the model asks nothing of it.
class IGameScene
{
public:
    virtual ~IGameScene() = default;

    virtual EGameMode GetMode() const = 0;
    // The id of the running cross-state, 0 when none runs.
    virtual int GetCrossState() const = 0;
    // Ignored while another cross-state runs and for id 0.
    virtual void StartCrossState(int id) = 0;
    // Fades the music now audible down (up) to the volume within a second, when it is louder (quieter).
    virtual void LimitMusicVolume(int volume) = 0;
    virtual void RaiseMusicVolume(int volume) = 0;
    // The running level re-reads its ball types from the depot.
    virtual void RefreshBallTypes() = 0;
    // The explosion manager's Start when the scene has one; nothing otherwise.
    virtual void Explode(const std::string& alias, float x, float y) = 0;
    // Null while the level has none.
    virtual IExplosionManager* GetExplosionManager() = 0;
    // Queues a hint for display when it is still pending for the player.
    virtual void RequestHint(int hint_id) = 0;
    // A hint was closed for good: the countdown to the next one restarts with its delay. Also told of the
    // city's hints, which the scene leaves alone.
    virtual void OnHintClosed(int hint_id) { (void)hint_id; }
    // The screen point (x + width / 2, y) of the bonus panel's ready image for that bonus resource type;
    // (0, 0) when no row has it.
    virtual FloatPoint GetBonusButtonPos(int bonus_res_type) = 0;
    // The screen boxes of the level's panels now on screen (the top panel, the bonus panel), which the
    // field's hints keep clear of where they can; none by default.
    virtual std::vector<FloatRect> GetPanelRects() const { return {}; }
    // The timer panel's bonus-resource effect and sound, when a won level's time tally starts.
    virtual void PlayBonusResourceEffect() = 0;
    // The figure a counter (EGameCounter) shows now, rolling toward the player's total; 0 for another number.
    virtual float GetCounterValue(int counter) const = 0;
    // The four counters roll one step toward their targets; the city rolls them while it shows the top panel.
    virtual void UpdateCounters() {}
    // The player's increments not yet rolled move into the counters' targets, landed at once with snap.
    virtual void ApplyCounterIncrements(bool snap) { (void)snap; }
    // The top panel's blink state of a city resource (1 money, 2 staff, 3 food); false for any other type.
    virtual bool GetTopPanelBlink(int type) const = 0;
    // The game field the scene embeds.
    virtual const CGameField& GetField() const = 0;
    // The player asked for the pause while a scene faded out toward the level (the city, the menu, the
    // selector, or the level toward the next one): the pause opens as soon as the level it enters next comes
    // into play, before any hint.
    virtual void AskForPauseAtEntry() {}
    // Another scene comes before the level after all: the press asked for above goes with that fade.
    virtual void DropPauseAtEntry() {}
    // A bonus resources reel (0, 1 or 2) wrapped: draws its new resource type among the enabled city
    // resource types, keeps it in the level result and returns it.
    virtual int RerollBonusResource(int reel) = 0;
    // The reels stopped: the multipliers of the three reels from their final types, kept in the level
    // result and returned.
    virtual std::array<int, 3> ApplyBonusResourceDuplicates() = 0;
};

// The scene playing a level, null while none exists.
extern IGameScene* g_GameScene;

// A key pressed while a scene is on its way into a level: the menu, the selector or the city fading out
// toward it, or a won level's last dialog sliding away and the screen darkening toward the next. An Esc there
// belongs to the level, which is what the player sees next: the level takes it and pauses as it comes into
// play. True when the level took the press; false for another key or when no level comes next.
bool HandEscToLevel(int key, bool toward_level);

// The city shop's flag that every epoch is built: the level then goes straight on to the next one, and the
// music and backgrounds rotate.
bool IsEveryEpochBuilt();
// What a level reads of the city's shop: the music and background of an epoch's levels (or of the levels
// after one of its constructions), the help pages the player's epoch opens and whether every epoch is built.
// The city publishes it through g_ShopInfo while it exists.
class IShopInfo
{
public:
    virtual ~IShopInfo() = default;

    // The epoch's own music and background when i_construct is no construction of it (-1); -999 and an
    // empty music for an epoch the shop does not have.
    virtual int GetBackground(int i_epoch, int i_construct) const = 0;
    virtual int GetBonusBackground(int i_epoch, int i_construct) const = 0;
    virtual MusicTrack GetMusic(int i_epoch, int i_construct) const = 0;
    virtual MusicTrack GetBonusMusic(int i_epoch, int i_construct) const = 0;
    // How many pages of the play (01) and field (03) help sections the epoch opens.
    virtual int GetHelpLimit01(int epoch) const = 0;
    virtual int GetHelpLimit03(int epoch) const = 0;
    // The pages those sections open at.
    virtual int GetHelpDefaultPage01(int epoch) const = 0;
    virtual int GetHelpDefaultPage03(int epoch) const = 0;
    virtual bool IsAllComplete() const = 0;
};

// Null while there is no shop: a level then plays the first background without music, the help limits
// neither section and opens both at page 0, and the city does not count as complete.
extern IShopInfo* g_ShopInfo;

// The moves panel of a bonus level: a column of sprites, one per move left, that loses one with an
// explosion at every move. The move counter drives it.
class IMoverPanel
{
public:
    virtual ~IMoverPanel() = default;

    // Rebuilds the body with one sprite per remaining move.
    virtual void SetMoves(int moves) = 0;
    // Removes one move; queued while the explosion of an earlier one runs.
    virtual void DecrementMoves() = 0;
    // At the level's end the remaining moves go quickly.
    virtual void SetFast(bool fast) = 0;
    // A removed move is still playing or moves are queued.
    virtual bool IsBusy() const = 0;
    // The head image's position; (0, 0) without one.
    virtual FloatPoint GetHeadPos() const = 0;
    // The middle body sprite's position; (0, 0) when the body is empty.
    virtual FloatPoint GetBodyMiddlePos() const = 0;
};
