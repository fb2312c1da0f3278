#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/ulk.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/Graph/GraphObj.h"

class CBallsField;
class CRenderKeeper;
class CXMLNode;
class IBaseEffect;
struct CLevelInfo;
struct CSavedLevel;

// What a cell of the balls grid is doing; the names are those of the log.
enum ECellState
{
    csNotValid = 0,  // the cell does not exist
    csEmpty = 1,     // exists and waits for a ball
    csStable = 2,    // holds a ball at rest
    csChanging = 3,  // holds a ball that is being created, dies, explodes or runs an effect
    csMovingOut = 4, // holds a ball that moves along the moving chain
    csMovingIn = 5   // on the moving chain, waiting for a ball to arrive
};

// "not valid", "empty", ... ; "???" for any other value.
const char* CellStateName(int state);

// One ball flight of a bonus that rearranges balls: the bonus fills from, to and speed; the field walks the
// rest while the ball lifts, glides and lands.
struct BallMove
{
    int from = -1;
    int to = -1;
    bool done = false;
    bool arrived = false;
    float speed = 1.0f; // pixels per tick, slowing as the ball glides
    int step = 0;       // 0 lift, 1 hover, 2 glide, 3 hover, 4 land, 5 over
    int wait = 0;       // ticks left of a hover
};

// One cell of a moving chain, in path order: balls flow from lower entries towards higher ones. A locked
// entry keeps its ball where it is and splits the flow.
struct MovingChainEntry
{
    int cell_index = -1;
    bool locked = false;
    bool multiball_placed = false;
};

// One ball of the grid: its type (an entry of its field's level ball types), its lock and box, and the up to
// three pictures that show them, all standing at the ball's position. Cells share and exchange balls by
// pointer; the field's render keeper draws the pictures and must outlive the ball.
class CBall : ulk::noncopyable
{
public:
    // A ball without type, lock, box or pictures at that position.
    CBall(float x, float y);

    // Builds the pictures: the type's state of the action, and the lock and box (levels above 2 count as
    // 2, below 0 as none). A tag of 0 marks the ball as covered (it lies under a wall).
    void Init(const std::shared_ptr<CRenderKeeper>& render_manager, const BallDesc* ball_type,
              EGraphObjState action_type, int tag, int lock, int box);
    // Another type showing the same state; the lock and box stay.
    void ChangeType(const std::shared_ptr<CRenderKeeper>& render_manager, const BallDesc* new_ball_type);

    // One hit: the picture's explosion and sound, then one level down.
    void HitLock(const std::shared_ptr<CRenderKeeper>& render_manager);
    // Returns whether the box broke.
    bool HitBox(const std::shared_ptr<CRenderKeeper>& render_manager);
    void RemoveLock();
    void RemoveBox();

    // Marks the top pictures: the box while it stands, else the ball and its lock.
    void SetTag(int tag);
    // All pictures to the ball's position, or to a new one, which becomes the ball's.
    void SetPos();
    void SetPos(float x, float y);
    // One step of the pictures towards a point; true when they reached it. The ball's position stays.
    bool MoveTowards(float x, float y, float step);
    bool IsNear(float x, float y, float limit) const;

    // The lock and box pictures take clones; the ball picture the effect itself.
    void SetEffect(std::unique_ptr<IBaseEffect> effect);
    void StopEffects();
    void UpdateEffects();
    void SetAlpha(unsigned alpha);
    // The ball picture at that size about its centre, then moved by (dx, dy).
    void Resize(float width, float height, float dx, float dy);

    // The ball picture's state type, -1 without picture or state.
    int GetActionType() const;
    bool HasEffect() const;
    bool IsBonus() const;
    // Back to no type, no lock, no box, no pictures.
    void Clear();

    float GetX() const { return _x; }
    float GetY() const { return _y; }
    const BallDesc* GetType() const { return _ball_type; }
    int GetLockLevel() const { return _lock; }
    int GetBoxLevel() const { return _box; }
    CGraphObj* GetGraphObj() const { return _graph_obj.get(); }
    CGraphObj* GetLockObj() const { return _lock_obj.get(); }
    CGraphObj* GetBoxObj() const { return _box_obj.get(); }

private:
    void ForEachPicture(void (*action)(CGraphObj&));

    float _x = 0.0f;
    float _y = 0.0f;
    const BallDesc* _ball_type = nullptr;
    int _lock = 0;
    int _box = 0;
    std::unique_ptr<CGraphObj> _graph_obj;
    std::unique_ptr<CGraphObj> _lock_obj;
    std::unique_ptr<CGraphObj> _box_obj;
};

// One cell of the balls grid: whether it exists and is enabled, its wall, and its ball. A value in its
// field's list, living as long as the level's grid.
class CBallCell
{
public:
    // Sets the cell up afresh without a ball: it exists when active and is enabled only without a wall and
    // unless disabled. A wall above 3 counts as 3; unless keep_initial, the wall is also the one a reset
    // restores.
    void Init(CBallsField* owner, int index, bool active, bool disable, int wall, bool keep_initial);
    // A new ball at the cell's position when the cell is empty; false otherwise.
    bool CreateBall(const BallDesc* ball_type, EGraphObjState action_type, int lock, int box);
    // Drops the ball; a cell that exists becomes empty.
    void ClearBall();
    bool ChangeBallType(const BallDesc* ball_type);
    // Exchanges the two balls and places each in its new cell; an emptied cell keeps its state.
    void SwapBalls(CBallCell& other);
    // The ball picture shows another state where it stood, on a drawing layer.
    void SetBallAction(EGraphObjState action_type, int layer);
    void SetBallEffect(std::unique_ptr<IBaseEffect> effect);
    void StopBallEffects();
    void HitLock();
    void RemoveLock();
    bool HitBox();
    void RemoveBox();
    // One hit: the wall's explosion and sound, then one level down. The cell stays disabled.
    void HitWall();
    void RemoveWall();
    // One tick of the ball's and the wall's effects.
    void TickEffects();
    // The ball's position becomes the cell's.
    void PlaceBall();
    // One step of the ball towards the target cell's position plus an offset; true when it arrived.
    bool MoveBallTo(const CBallCell& target, float step, float dx = 0.0f, float dy = 0.0f);
    // Whether the ball is within one step of the ball speed of the target cell's position.
    bool IsBallNear(const CBallCell& target) const;
    // The state follows the ball picture's state and effect.
    void UpdateState();

    int GetIndex() const { return _index; }
    float GetX() const { return _x; }
    float GetY() const { return _y; }
    ECellState GetState() const { return _state; }
    void SetState(ECellState state) { _state = state; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    bool HasBall() const { return _ball != nullptr; }
    bool IsExists() const { return _state != csNotValid; }
    bool IsEnabled() const { return IsExists() && _enabled; }
    bool IsEmpty() const { return _state == csEmpty; }
    bool HasMovingBall() const { return _state == csMovingOut || _state == csMovingIn; }
    bool IsFinisher() const;
    bool IsMultiBall() const;
    int GetLockLevel() const { return _ball ? _ball->GetLockLevel() : 0; }
    int GetBoxLevel() const { return _ball ? _ball->GetBoxLevel() : 0; }
    int GetWallLevel() const { return _wall; }
    int GetInitialWallLevel() const { return _initial_wall; }
    CBall* GetBall() const { return _ball.get(); }
    const std::shared_ptr<CBall>& ShareBall() const { return _ball; }
    // Takes a ball (or none) and places it, leaving the state alone.
    void PutBall(std::shared_ptr<CBall> ball);
    CGraphObj* GetWallObj() const { return _wall_obj.get(); }
    // The picture of "Bases\Walls.xml" a wall built at a level shows at a current level.
    static int WallPictureOf(int initial_level, int level);

private:
    // The wall picture of the current level in its "DEFAULT" state.
    void MakeWallPicture(int layer);
    int WallPicture() const;

    CBallsField* _owner = nullptr;
    int _index = -1;
    float _x = 0.0f;
    float _y = 0.0f;
    ECellState _state = csNotValid;
    bool _enabled = true;
    std::shared_ptr<CBall> _ball;
    int _initial_wall = 0;
    int _wall = 0;
    std::unique_ptr<CGraphObj> _wall_obj;
};

// The grid of balls of the level being played: the level's ball types, one cell per cell of the grid with
// its ball, lock, box and wall, and the render keeper that draws them all. It loads a level's cells and
// balls from the level file, saves and restores them with the game, moves balls along a moving chain and
// in flights, refills empty cells and turns balls of one type into another. The game field embeds one for
// the game's life and steps it every tick (Update, then Draw, which also ticks the pictures' effects).
// Balls point into the level ball types, so that list never changes its size while balls exist.
class CBallsField : ulk::noncopyable
{
public:
    CBallsField();
    ~CBallsField();

    // Geometry shared by the cells and their balls, from the game configuration.
    static float CellWidth();
    static float CellHeight();
    // The side of a ball's square picture, to the nearest whole pixel.
    static float BallSide();

    // A grid of that many cells that do not exist yet, the ball speed and grow time of the game
    // configuration, and no level ball types.
    void Init(int cell_count);
    // Builds the level from the level file: its ball types, its cells and the balls it places, noting
    // what it holds in the level description.
    void Load(int cell_count, const CXMLNode& root, CLevelInfo& info);
    void LoadBalls(const CXMLNode& balls, CLevelInfo& info);
    // Every cell set up again as not existing, with its level-file wall or none; the moves are dropped.
    void ResetCells(bool keep_walls);
    // Frees the level: cells, level ball types and moves.
    void Clear();
    // The level's types, cells and balls into the saved level, and back. Restoring reports false, with a
    // warning and the field unchanged, when the save names a ball type the game no longer knows, so that
    // the caller loads the level afresh.
    void SaveState(CSavedLevel& saved) const;
    bool LoadState(const CSavedLevel& saved);
    // Re-reads every level ball type from the depot, after the people rules changed what a type yields.
    void RefreshBallTypes();
    void GetAvailGraphTypes(std::vector<int>& graph_types) const;
    // The ball's pictures and the wall's, for the field's appear and disappear.
    std::vector<CGraphObj*> GetCellGraphObjects(int cell_index) const;

    // Queries by cell index: false, 0 or -1 for an index outside the grid, unless said otherwise.
    bool InField(int cell_index) const;
    bool IsValid(int cell_index) const;
    bool IsEnabled(int cell_index) const;
    // True also outside the grid and for a cell that does not exist.
    bool IsClosed(int cell_index) const;
    bool HasFreePlace(int cell_index) const;
    bool HasBall(int cell_index) const;
    bool IsSelectable(int cell_index) const;
    bool HasMovingBall(int cell_index) const;
    // True outside the grid, for a cell that does not exist and for a ball at rest.
    bool IsAtRest(int cell_index) const;
    bool IsFinisher(int cell_index) const;
    bool IsMultiBall(int cell_index) const;
    bool IsLocked(int cell_index) const;
    bool IsDoubleLocked(int cell_index) const;
    int GetLockLevel(int cell_index) const;
    bool IsBoxed(int cell_index) const;
    bool IsDoubleBoxed(int cell_index) const;
    int GetBoxLevel(int cell_index) const;
    bool HasWall(int cell_index) const;
    bool HasDoubleWall(int cell_index) const;
    bool HasTripleWall(int cell_index) const;
    int GetWallLevel(int cell_index) const;
    ECellState GetCellState(int cell_index) const;
    const char* GetCellStateName(int cell_index) const;
    // These three throw outside the grid.
    int GetBallGraphType(int cell_index) const;
    const BallDesc* GetBallType(int cell_index) const;
    int GetBallAction(int cell_index) const;
    // Throws without a ball.
    void GetBallResource(int cell_index, int& res_type, int& amount) const;

    // The level ball types.
    const BallDesc* FindBallType(int graph_type) const;
    bool IsBallTypeAvailable(int graph_type) const;
    // The i-th type when the balls base can show it (a miss is logged); null otherwise.
    const BallDesc* GetAvailBallType(int i) const;
    int GetAvailBallTypeCount() const { return static_cast<int>(_avail_ball_types.size()); }
    int GetMultiBallType() const;
    int GetFinisherType() const;
    // Every bonus type's resource is at the top grade; true without bonus types.
    bool AllBonusTypesMaxed() const;
    bool HasBallInAction(int action_type) const;

    // Operations by cell index.
    // A start effect of -1 is none, 1 fades the ball in.
    bool CreateBall(int cell_index, const BallDesc* ball_type, int lock, int box, EGraphObjState action_type,
                    int start_effect);
    bool CreateBall(int cell_index, int graph_type, int lock, int box, EGraphObjState action_type,
                    int start_effect);
    void RemoveBall(int cell_index);
    // The ball shows the state with its effect, its sound of that number (-1: none) and its explosion.
    bool PlayBallAction(int cell_index, EGraphObjState action_type, int sound, int layer);
    // 1 fades the ball in; 3 and 4 shrink it away over the grow time; other kinds do nothing.
    void StartBallEffect(int cell_index, int kind);
    void PlayStateSound(const GraphObjState* action, int n) const;
    void PlayStateExplosion(int cell_index, const GraphObjState* action) const;
    void HitLock(int cell_index);
    void RemoveLock(int cell_index);
    bool HitBox(int cell_index);
    void RemoveBox(int cell_index);
    // Nothing outside the grid.
    void HitWall(int cell_index);
    void RemoveWall(int cell_index);
    void EnableCell(int cell_index);
    void OpenCell(int cell_index, const std::string& explosion_alias);
    void DisableCell(int cell_index);
    void SwapBalls(int from_index, int to_index);
    bool ChangeBallType(int cell_index, int graph_type);
    void ChangeToRandomType(int cell_index);
    void ResizeBall(int cell_index, float width, float height, float dx, float dy);
    void StopAllBallEffects();

    // The moving chain: after a chain, the balls behind it slide along a path into the cells it emptied.
    void StartMovingChain(const std::vector<MovingChainEntry>& entries);
    // One tick of it; false once nothing on it moves.
    bool UpdateMovingChain();
    bool HasMovingChain() const { return !_moving_chain.empty(); }
    // One-step moves completed on the next tick.
    void QueueMoves(const std::vector<BallMove>& moves);
    void UpdateQueuedMoves();
    void UpdateMoves();
    bool HasMovingBalls() const { return !_queued_moves.empty(); }
    // One tick of every flight; true while some flight was handled.
    bool FlyBalls(std::vector<BallMove>& flights);
    // The balls of the from cells go to their to cells at once.
    void MoveBalls(const std::vector<BallMove>& moves);

    // Refill: new balls in those of the cells that exist and are empty. Mode bit 0 fades them in, bit 1
    // takes multiball types only; the excluded graph type (0: none) is never chosen.
    void FillCells(const std::vector<int>& cells, int forced, int locks, int mode, int excluded);
    // A uniform pick, a bonus with the probability when the list holds both kinds; null for an empty list.
    const BallDesc* ChooseFillType(const std::vector<const BallDesc*>& avail_ball_types, int bonuses,
                                   int probability) const;
    void QueueTypeChange(int graph_type, int new_graph_type);
    // On a bonus level, queues a replacement for every bonus type whose resource reached the top grade.
    bool RegradeMaxedBonusTypes();
    bool NeedsTypeChanges() const;
    // Rewrites the level types whose picture changed and rebuilds their balls.
    void ApplyTypeChanges();

    // One tick of the game step: the moves, then balls that finished appearing or vanishing.
    void Update();
    // Draws every picture and ticks their effects.
    void Draw();

    const std::shared_ptr<CRenderKeeper>& GetRenderKeeper() const { return _render_manager; }
    float GetBallSpeed() const { return _ball_speed; }
    float GetGrowTime() const { return _grow_time; }
    const std::vector<BallDesc>& GetAvailBallTypes() const { return _avail_ball_types; }
    const std::vector<MovingChainEntry>& GetMovingChain() const { return _moving_chain; }

private:
    struct TypeChange
    {
        int graph_type = 0;
        int new_graph_type = 0;
    };

    CBallCell* Cell(int cell_index);
    const CBallCell* Cell(int cell_index) const;
    // Steps of the moving chain: the chain's own balls still bursting hold it; each ball on the path follows
    // the one ahead, into its cell once near; the gaps at the path's start and after locks are refilled.
    bool IsChainBursting() const;
    bool FlowMovingChain();
    void MoveBallAhead(CBallCell& cell, CBallCell& next);
    void LeaveGapsToRefill();
    CBallCell& CellWithBall(int cell_index);
    bool OnMovingChain(int cell_index) const;
    // A bonus level whose ball types leave the refill nothing to choose takes the ordinary types the player
    // has instead.
    void AddFallbackTypes();
    // Throws, naming the element, when the level's ball types or its refill chances need a picture the
    // bases lack or the chances leave no room for a plain ball.
    void CheckRefillPictures() const;
    // Starts an explosion at the middle of the cell's square.
    void ExplodeAtCell(const CBallCell& cell, const std::string& alias) const;

    std::vector<BallDesc> _avail_ball_types;
    std::vector<CBallCell> _field;
    float _ball_speed = 10.5f;
    float _grow_time = 10.0f;
    std::vector<MovingChainEntry> _moving_chain;
    bool _wait_chain = false;
    std::vector<BallMove> _queued_moves;
    std::vector<TypeChange> _type_changes;
    std::shared_ptr<CRenderKeeper> _render_manager;
};
