#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_time.h"
#include "Engine/ulk.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_sound.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Project/GameField/Bonus/BonusHolder.h"
#include "Project/GameField/ChainSelection.h"
#include "Project/GameField/FieldAppearer.h"
#include "Project/GameField/FieldRecords.h"
#include "Project/GameField/MoveHint.h"
#include "Project/GameField/RegionOpening.h"
#include "Project/GameField/ScoreLabels.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Project/Statistics/User.h"

// A level file the game cannot play: its data failed a check of the level load. The text names the file and
// the element; the level is not started and the player goes back to where it was chosen.
class CLevelRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The samples of a chain dragged through the grid: a ball joins it, and a chain let go that does not resolve.
inline constexpr const char* kSelectSample = "it_select";
inline constexpr const char* kMismatchSample = "it_mismatch";

// The controller of one level: the grid of balls and the puzzle layers under it, the chain the player
// drags, the bonuses, the move hints, the floating amounts, the appear animation and the level's figures.
// It turns the mouse into chains and resolves them, keeps the grid settling and refilling after every
// change, and tells the level scene when the level is done; its drawing is CGameFieldView's. The level
// scene owns exactly one, draws it through its view and then calls Update every tick, HandleInput once per
// drawn tick, and runs its level sequences; the field asks the scene through g_GameScene. Needs the game
// model's globals (configurations, bases, depot, stores, g_User, g_GameTimer, g_MoveCounter, g_People)
// while a level is loaded.
class CGameField : public IBonusDataSource, ulk::noncopyable
{
public:
    CGameField();

    // Once per scene: the field's pictures and the appear settings.
    void Init();
    void Destroy() {}

    // Loads the level file; a level in progress in the player's slot is restored instead of a fresh one.
    // Throws CLevelRefused, with the field emptied, when the file's data fails a check.
    void StartLevel(const std::string& path, bool bonus_level);
    // The same level file again after a lost life.
    void ReloadLevel();
    void DestroyLevel();
    void SaveState(CSavedLevel& saved) const;

    // Ends the player's interaction: a waiting bonus, the chain and the highlight go.
    void Stop();
    // The level stopwatch, the tile waves and the level timer stop while the scene shows something else.
    void SetPaused(bool paused);

    // One tick of the game, after the field's view drew it: the grid settles and refills, the moves are
    // searched, the hints count down and a finished level starts the scene's finish sequence.
    void Update();
    // The mouse, once per drawn tick.
    void HandleInput();

    void ShowField();
    void HideField();
    // The level sequences: called once with true, then every frame with false until they return false.
    bool UpdateStartLevel(bool start);
    bool UpdateLeaveLevel(bool start);
    bool UpdateFinishLevel(bool start);
    // Steps of the level-complete sequence: one remaining move of a bonus level paid out, the city
    // resource a won level's time goes to, the upgrade levels a bonus level reached.
    void AwardMoveBonus();
    void ChooseLevelResource();
    void ComputeUpgradeLevels();

    bool IsGoalReached() const;
    int GetUpgradeLevel(int bonus_res_type) const;
    // Where the hint dialog of that id may stand now: false while the field is busy, when the hint does not
    // apply or nothing to point at fits; some ids leave the point alone.
    bool GetHintTarget(int hint_id, float& x, float& y, const HintRect& hint_rect, bool force);
    void OnHintShown(int hint_id);
    bool UseBonus(int bonus_type);
    bool CancelBonus();
    void OnBonusAcquired(const BonusEvent& event);
    void OnLivesChanged(int delta);
    // Asks the mouse for the named cursor and remembers it when the mouse has it.
    bool SetCursor(const std::string& name);

    // What the scene reads.
    bool IsSelectingChain() const { return _player_selecting_chain; }
    bool IsBonusWaitingForClick() const { return _bonus_waits_for_click; }
    bool IsResolving() const { return _resolving; }
    bool IsSettling() const { return _settling; }
    bool IsBonusRunning() const { return _bonus_running; }
    // Resolving, settling or running a bonus: the scene holds its hints and its time-out meanwhile.
    bool IsBusy() const { return _resolving || _settling || _bonus_running; }
    int GetWaitingBonusType() const { return _waiting_bonus_type; }
    bool IsBonusWaiting() const { return _waiting_bonus_type != 0; }
    int GetAppearMode() const { return _appearer.GetMode(); }
    bool IsBonusLevel() const { return _bonus_level; }
    bool IsFieldShown() const { return _field_shown; }
    int GetMovesCount() const { return _moves_count; }
    const std::string& GetCursorName() const { return _cursor_name; }
    const std::string& GetLevelFile() const { return _level_file; }
    CLevelStatistics& GetStatistics() { return _statistics; }
    const CLevelStatistics& GetStatistics() const { return _statistics; }
    const CBallsField& GetBalls() const { return _BallsField; }
    const CTilesField& GetTiles() const { return _tiles; }
    const CChainSelection& GetChain() const { return _chain; }
    const CCellHighlight& GetHighlight() const { return _highlight; }
    const CScoreLabels& GetScoreLabels() const { return _score_labels; }
    const CRegionOpening& GetRegionOpening() const { return _region; }
    bool IsRegionOpening() const { return _region_opening; }
    CBonusHolder& GetBonusHolder() { return _bonus_holder; }
    // The appear (or go-away) animation runs over the grid.
    bool IsAppearing() const { return _appearer.IsRunning(); }

    // What the field's view draws, in the order it draws them; drawing steps their own animations, so they
    // are handed out to change.
    struct Pictures
    {
        CTilesField& tiles;
        CCellHighlight& highlight;
        CBallsField& balls;
        CChainSelection& chain;
        CScoreLabels& score_labels;
        CMoveHint& finish_move_hint;
        CMoveHint& move_hint;
    };
    Pictures GetPictures()
    {
        return {_tiles, _highlight, _BallsField, _chain, _score_labels, _finish_move_hint, _move_hint};
    }
    // The field re-reads its level ball types from the depot.
    void RefreshBallTypes() { _BallsField.RefreshBallTypes(); }

    // The bonuses' view of the grid.
    void KillCell(int cell_index, int power, bool with_sound) override;
    void KillCellWithReward(int cell_index, int amount) override;
    bool FlyBalls(std::vector<BallMove>& flights) override { return _BallsField.FlyBalls(flights); }
    void MoveBalls(const std::vector<BallMove>& moves) override { _BallsField.MoveBalls(moves); }
    bool ChangeBallType(int cell_index, int graph_type) override;
    void AddTime(int seconds) override;
    void HitNeighbours(const std::vector<HitCell>& cells) override { HitNeighbours(cells, nullptr); }
    bool IsValid(int cell_index) const override { return _BallsField.IsValid(cell_index); }
    bool HasTile(int cell_index) const override { return _tiles.HasTile(cell_index); }
    bool HasBall(int cell_index) const override { return _BallsField.HasBall(cell_index); }
    bool IsSelectable(int cell_index) const override { return _BallsField.IsSelectable(cell_index); }
    bool IsFinisher(int cell_index) const override { return _BallsField.IsFinisher(cell_index); }
    bool IsMultiBall(int cell_index) const override { return _BallsField.IsMultiBall(cell_index); }
    bool IsLocked(int cell_index) const override { return _BallsField.IsLocked(cell_index); }
    bool IsBoxed(int cell_index) const override { return _BallsField.IsBoxed(cell_index); }
    bool HasWall(int cell_index) const override { return _BallsField.HasWall(cell_index); }
    void GetBallGroup(int cell_index, std::vector<int>& cells, int& colour) override;
    const BallDesc* FindBallType(int graph_type) const override
    {
        return _BallsField.FindBallType(graph_type);
    }
    int GetBallType(int cell_index) const override;
    int GetMultiBallType() const override { return _BallsField.GetMultiBallType(); }
    int GetCloverType() const override { return _clover_colour; }
    void Reserved(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t e) override;

    // What one chain pays per cell.
    struct ChainYieldInfo
    {
        int res_type = 0;
        int amount = 0;
        int score = 0;
    };

    // The chain at the mouse: a cell already in it shortens it, another joins it when it can.
    void AddToChain(float x, float y);
    // The highlight follows the mouse; false when the mouse is over no ball.
    bool UpdateHighlight(float x, float y);
    void GetAffectedCells(int cell_index, int bonus_type, std::vector<int>& cells) const;
    // The chain at release: discarded, refused or resolved.
    void FinishChain();
    ChainYieldInfo ChainYield(const CChainSelection& chain) const;
    bool AwardChainCell(const ChainYieldInfo& yield, int cell_index, ChainInfo* info);
    bool KillChainCell(int cell_index, ChainInfo* info, bool with_sound);
    void HitNeighbours(const std::vector<HitCell>& cells, ChainInfo* info);
    void OpenRegionStep();

private:
    // Tests set the field's flags directly to step it through each situation.
    friend struct ulk::test_access<CGameField>;

    void LoadLevel();
    // Loads the samples a chain plays as it is dragged and released, so the first drag of the level does not
    // wait on the sound files.
    static void LoadChainSamples();
    // false when the saved grid cannot be restored.
    bool LoadState(const CSavedLevel& saved);
    // The saved statistics under the level file's own description of the level, with a warning where the
    // two disagree.
    void RestoreStats(const CLevelStats& saved);
    // A saved count of puzzles broken past the level's puzzles is read from the restored grid.
    void MendPuzzlesBroken();
    void ResetForLevel();
    // No move search results, no chain or bonus under way, nothing settling, no region, the field hidden.
    void ClearPlay();
    // The level stopwatch, the tile waves and the level timer run only while the scene plays.
    void PauseWithScene(EGameMode mode);
    // A running bonus steps; the grid refills under the bonuses that ask for it, and settles once they end.
    void StepRunningBonus();
    // The grid refills after a chain or a bonus, and once every ball rests its next pass begins.
    void StepSettling();
    // A pass over a resting grid: ball types change, a region opens, the finisher sweep starts, or the grid
    // is settled and its moves are searched.
    void FinishSettlingPass();
    // The moves of the settled grid; without one the warning shows and the reshuffle counts down.
    void SearchMoves();
    // A grid without moves is reshuffled, a move hint shows, once their countdowns end.
    void ActOnHintCountdowns();
    void UpdateLevelStats();
    void TickHintCountdowns();
    // The field's appearing (or going away) over the pictures of every cell.
    void StartAppearer(bool appear);
    void CollectGraphObjects(std::vector<std::vector<CGraphObj*>>& cells) const;
    // The enabled cells without a ball; false in ready when one of them is empty or a ball is not at rest.
    std::vector<int> CollectEmptyCells(bool& ready) const;
    EGameMode SceneMode() const;
    int SceneCrossState() const;
    void RequestHint(int hint_id) const;
    // One hit on a cell, the chain's or a bonus's: a box, else a lock, else the ball and the puzzle under it.
    bool HitCellOnce(int cell_index, ChainInfo* info, bool with_sound);
    void StopMoveHint();
    void StartMoveHintCountdown();
    // Steps of a released chain: whether it resolves at all (a finisher chain needs every finisher ball);
    // its cells pay and break; a long chain leaves multiballs behind; the balls beyond it flow in.
    bool AcceptChain(const std::vector<HitCell>& cells);
    ChainInfo ResolveChainCells(const std::vector<HitCell>& cells);
    void PlaceChainMultiballs(std::vector<MovingChainEntry>& entries, int length);
    void StartChainFlow(const std::vector<HitCell>& cells, const std::vector<MovingChainEntry>& entries);

    // The search, the hints, the finisher sweep, the level's end and the bonuses on the grid.
    void FindMoves();
    // Per cell, the colours a chain could take its ball in; none where the player could not chain it.
    std::vector<std::vector<int>> ChainableColours() const;
    // Neighbouring balls of a colour form a group; the groups big enough are moves.
    void GroupMatchingBalls(const std::vector<std::vector<int>>& colours);
    void LinkBalls(const HitCell& cell, const HitCell& other, int colour);
    void MarkMoves();
    // The finisher balls that touch each other get their hint, held until the move is made.
    void MarkFinishingMove();
    void FindLongestPath(MoveGroup& group) const;
    // The colours a ball matches: its own, or every level ball type for a multiball. Throws without a ball.
    void GetBallColours(int cell_index, std::vector<int>& colours) const;
    void Reshuffle();
    void ShowMoveHint();
    bool IsBusyForHints() const;
    bool HintFits(float x, float y, const HintRect& hint_rect) const;
    // Of count spots, each given by spot (false: none there), the first from a random one where the hint
    // fits the screen and leaves the level's panels readable, else the first where it fits: its index, with
    // its point in (x, y); -1 when the hint fits at none.
    int PickHintSpot(int count, const std::function<bool(int, float&, float&)>& spot, float& x, float& y,
                     const HintRect& hint_rect) const;
    // A move of that colour (0: any) whose hint fits, picked as PickHintSpot picks; the any-colour one is
    // marked and held.
    bool MoveHintTarget(int colour, float& x, float& y, const HintRect& hint_rect);
    // A cell with the feature on whose centre the hint fits, picked as PickHintSpot picks.
    bool FindFeatureCell(const std::function<bool(int)>& feature, float& x, float& y,
                         const HintRect& hint_rect) const;
    bool BonusButtonTarget(int bonus_res_type, int grade, float& x, float& y,
                           const HintRect& hint_rect) const;
    // The hints that point at a panel (the level timer's bar, the mover) or at nothing.
    bool PanelHintTarget(int hint_id, float& x, float& y) const;
    // The hints that point at a cell: a puzzle, lock, box or wall of a strength, or a ball type.
    bool GridHintTarget(int hint_id, float& x, float& y, const HintRect& hint_rect) const;
    bool IsLevelDone() const;
    // Steps of the finish sequence: the level's end is booked and a bonus level pays its first move left;
    // the rest of the moves left are paid one by one; once the end sound is over, a bonus level reaches its
    // upgrade levels and a regular level picks its resource and starts the tally; the time left runs off
    // the bar into that resource.
    void StartFinishLevel();
    void PayMovesLeft();
    void StartLevelReward();
    void TallyTimeLeft();
    void PrepareFinishSweep();
    // false once no cell is left to sweep.
    bool StepFinishSweep();
    bool ApplyWaitingBonus(float x, float y);

    CBallsField _BallsField;
    CTilesField _tiles;
    CScoreLabels _score_labels;
    std::array<GraphicsDesc, 3> _resource_pictures;
    CStopwatch _level_watch;
    CChainSelection _chain;
    CCellHighlight _highlight;
    std::string _cursor_name = "default";
    CMoveHint _move_hint;
    CMoveHint _finish_move_hint;
    int _move_hint_countdown = 0;
    bool _move_hint_running = false;
    bool _move_hint_held = false;
    int _no_moves_countdown = 0;
    bool _no_moves_running = false;
    bool _no_moves_held = false;
    bool _need_move_search = false;
    // Group 0 is a placeholder and never a move.
    std::vector<MoveGroup> _move_groups;
    // Per cell: colour -> group; a multiball is in one group per colour.
    std::vector<std::map<int, int>> _cell_labels;
    int _moves_count = 0;
    int _multiball_chains = 0;
    bool _finisher_goal = false;
    bool _bonus_level = false;
    bool _player_selecting_chain = false;
    bool _bonus_waits_for_click = false;
    bool _resolving = false;
    bool _settling = false;
    bool _sweep_running = false;
    bool _bonus_running = false;
    bool _refill_during_bonus = false;
    bool _sweep_pending = false;
    bool _region_opening = false;
    CRegionOpening _region;
    int _waiting_bonus_type = 0;
    int _waiting_bonus_grade = 0;
    int _clover_colour = 0;
    CBonusHolder _bonus_holder;
    int _refill_excluded = 0;
    bool _field_shown = false;
    CFieldAppearer _appearer;
    CLevelStatistics _statistics;
    std::map<int, int> _upgrade_levels;
    CStopwatch _finish_watch;
    std::string _level_file;
    CSoundLoop _finish_sound;
    // Per cell: the ticks until the sweep reaches it, and whether it still has to.
    struct SweepEntry
    {
        int countdown = 0;
        bool active = false;
    };
    std::vector<SweepEntry> _sweep_table;
    // Cells, boxes, locks and puzzles the sweep met, so only some of them sound.
    std::array<int, 4> _sweep_sounds = {0, 0, 0, 0};
    // The steps of the start, leave and finish sequences; one field exists, so they are its own.
    int _start_phase = 0;
    int _leave_phase = 0;
    int _finish_phase = 0;
};

// Set once a valid chain has been made in this run; nothing clears it.
bool WasChainMade();
void SetChainMade(bool made);
