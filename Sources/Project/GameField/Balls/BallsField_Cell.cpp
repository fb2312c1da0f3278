/*
 * Implements the ball and the cell of the balls grid. A ball holds up to three pictures (ball,
 * lock and box) built from the balls, locks and boxes bases. A cell holds a shared ball, a wall
 * picture from the walls base, and a state taken from the ball picture. Cells reach the render
 * keeper, ball speed and geometry through their owning field, so Init must give a cell its owner
 * before any ball is created, changed or moved in it. Most cell operations forward to the ball and
 * then call UpdateState, so the cell's state follows the ball picture's state type and effect.
 */
#include "Project/GameField/Balls/BallsField.h"

#include <algorithm>
#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Project/Basis/SceneServices.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Graph/Effect.h"

namespace
{

// The state of a picture of a base; null when the base is missing or lacks it (the base logs the miss).
const GraphObjState* FindState(const CGraphObjBase* base, int graph_type, EGraphObjState state)
{
    return base ? base->FindState(graph_type, state) : nullptr;
}

// A picture breaking: the explosion its base names for it, at the middle of the cell-sized picture that
// stands at (x, y). A base without an explosion for it starts none.
void ExplodePicture(const CGraphObjBase* base, int graph_type, float x, float y)
{
    // Checking HasState first keeps a picture without an explosion away from FindState, whose
    // result is then used without a null check.
    if (!base || !base->HasState(graph_type, gosExplosion))
        return;
    const GraphObjState* explosion = base->FindState(graph_type, gosExplosion);
    // An empty alias or no game scene starts nothing. The centre is the picture's corner plus half
    // the cell size: a 60x60 cell at (100, 40) explodes at (130, 70).
    if (!explosion->expl_alias.empty() && g_GameScene)
        g_GameScene->Explode(explosion->expl_alias, x + CBallsField::CellWidth() / 2,
                             y + CBallsField::CellHeight() / 2);
}

// A lock or box picture of a level in its "DEFAULT" state, cell sized.
std::unique_ptr<CGraphObj> MakeCover(const CGraphObjBase* base, int level, CRenderKeeper* keeper, int layer)
{
    // The lock or box level is used as the graph type in its base, so each level is its own
    // picture.
    const GraphObjState* state = FindState(base, level, gosDefault);
    if (!state)
        return nullptr;
    return std::make_unique<CGraphObj>(state, CBallsField::CellWidth(), CBallsField::CellHeight(), keeper,
                                       layer);
}

} // namespace

const char* CellStateName(int state)
{
    switch (state)
    {
    case csNotValid:
        return "not valid";
    case csEmpty:
        return "empty";
    case csStable:
        return "stable";
    case csChanging:
        return "changing";
    case csMovingOut:
        return "moving out";
    case csMovingIn:
        return "moving in";
    default:
        return "???";
    }
}

CBall::CBall(float x, float y) : _x(x), _y(y) {}

void CBall::Init(const std::shared_ptr<CRenderKeeper>& render_manager, const BallDesc* ball_type,
                 EGraphObjState action_type, int tag, int lock, int box)
{
    VERIFY_THROW(render_manager.get() != NULL);
    VERIFY_THROW(ball_type != NULL);
    // Re-initialising a ball that already has pictures is reported, then starts again from a
    // cleared ball.
    if (_graph_obj)
    {
        VERIFY(_graph_obj.get() == NULL);
        Clear();
    }

    // A state missing from the balls base throws before the type is set.
    const GraphObjState* action = FindState(g_BallsBase, ball_type->graph_type, action_type);
    VERIFY_THROW(action != NULL);
    _ball_type = ball_type;
    const float side = CBallsField::BallSide();
    // The ball is a square of BallSide on layer 0, under the lock on layer 1 and the box on layer
    // 2.
    _graph_obj = std::make_unique<CGraphObj>(action, side, side, render_manager.get(), 0);

    // The readers warn about a level below 0; here it only means none.
    _lock = std::clamp(lock, 0, 2);
    if (_lock > 0)
    {
        _lock_obj = MakeCover(g_LocksBase, _lock, render_manager.get(), 1);
        VERIFY_THROW(_lock_obj.get() != NULL);
    }
    _box = std::clamp(box, 0, 2);
    if (_box > 0)
    {
        // A box covers the ball and its lock: their tags go to 0, and from then on only the box
        // picture follows SetTag.
        _box_obj = MakeCover(g_BoxesBase, _box, render_manager.get(), 2);
        VERIFY_THROW(_box_obj.get() != NULL);
        _graph_obj->SetTag(0);
        if (_lock_obj)
            _lock_obj->SetTag(0);
    }
    // A tag of 0 from the cell (a wall stands there) goes through SetTag, which marks only the box
    // when there is one. Any other tag leaves the tags the pictures were built with.
    if (tag == 0)
        SetTag(0);
    SetPos();
}

void CBall::ChangeType(const std::shared_ptr<CRenderKeeper>& render_manager, const BallDesc* new_ball_type)
{
    VERIFY_THROW(new_ball_type != NULL);
    VERIFY_THROW(render_manager.get() != NULL);
    // The current state type is kept so that the new picture shows the same state; a moving ball
    // keeps its move state.
    const int state_type = GetActionType();
    // The new picture is made from the base at full size; effects end at their final look first, so the
    // lock and box do not stay half faded.
    if (_graph_obj && _graph_obj->HasEffect())
        StopEffects();
    // A ball under a box or a wall stays marked as covered.
    const int tag = _graph_obj ? _graph_obj->GetTag() : (_box > 0 ? 0 : 1);
    _graph_obj.reset();
    _ball_type = new_ball_type;
    const GraphObjState* action =
        FindState(g_BallsBase, new_ball_type->graph_type, static_cast<EGraphObjState>(state_type));
    VERIFY_THROW(action != NULL);
    const float side = CBallsField::BallSide();
    // Only the ball picture is replaced. The lock and box pictures stay, and SetPos lines all
    // three up at the ball's position.
    _graph_obj = std::make_unique<CGraphObj>(action, side, side, render_manager.get(), 0);
    _graph_obj->SetTag(tag);
    SetPos();
}

void CBall::HitLock(const std::shared_ptr<CRenderKeeper>& render_manager)
{
    if (_lock == 0)
        return;
    VERIFY_THROW(_lock_obj.get() != NULL);
    // The explosion is that of the current level's picture, before the level drops: a level-2 lock
    // explodes as picture 2 and is then rebuilt as picture 1.
    ExplodePicture(g_LocksBase, _lock, _x, _y);
    _lock_obj->PlaySound(0);
    --_lock;
    if (_lock == 0)
    {
        _lock_obj.reset();
        return;
    }
    // The rebuilt cover is placed at the ball and, under a box, tagged as covered like the old
    // one.
    _lock_obj = MakeCover(g_LocksBase, _lock, render_manager.get(), 1);
    VERIFY_THROW(_lock_obj.get() != NULL);
    _lock_obj->SetPos(_x, _y);
    if (_box > 0)
        _lock_obj->SetTag(0);
}

bool CBall::HitBox(const std::shared_ptr<CRenderKeeper>& render_manager)
{
    if (_box == 0)
        return false;
    VERIFY_THROW(_box_obj.get() != NULL);
    ExplodePicture(g_BoxesBase, _box, _x, _y);
    _box_obj->PlaySound(0);
    --_box;
    if (_box == 0)
    {
        _box_obj.reset();
        // Once the box is gone, the ball and its lock show again, so their tags return to 1.
        SetTag(1);
        return true;
    }
    _box_obj = MakeCover(g_BoxesBase, _box, render_manager.get(), 2);
    VERIFY_THROW(_box_obj.get() != NULL);
    _box_obj->SetPos(_x, _y);
    // A box that only drops a level reports false, so only the last hit counts as breaking it.
    return false;
}

void CBall::RemoveLock()
{
    if (_lock == 0)
        return;
    VERIFY_THROW(_lock_obj.get() != NULL);
    // Removing a lock plays its sound but, unlike a hit, starts no explosion.
    _lock_obj->PlaySound(0);
    _lock = 0;
    _lock_obj.reset();
}

void CBall::RemoveBox()
{
    if (_box == 0)
        return;
    VERIFY_THROW(_box_obj.get() != NULL);
    // Removing a box plays no sound and starts no explosion; it only uncovers the ball and lock.
    _box = 0;
    _box_obj.reset();
    SetTag(1);
}

void CBall::SetTag(int tag)
{
    // While a box stands, it alone carries the tag, so the ball and lock keep the 0 they got when
    // the box was built.
    if (_box > 0)
    {
        if (_box_obj)
            _box_obj->SetTag(tag);
        return;
    }
    if (_graph_obj)
        _graph_obj->SetTag(tag);
    if (_lock_obj)
        _lock_obj->SetTag(tag);
}

// Takes a plain function pointer, so only captureless lambdas can be passed, as StopEffects and
// UpdateEffects do.
void CBall::ForEachPicture(void (*action)(CGraphObj&))
{
    for (CGraphObj* obj : {_graph_obj.get(), _lock_obj.get(), _box_obj.get()})
        if (obj)
            action(*obj);
}

void CBall::SetPos()
{
    for (CGraphObj* obj : {_graph_obj.get(), _lock_obj.get(), _box_obj.get()})
        if (obj)
            obj->SetPos(_x, _y);
}

void CBall::SetPos(float x, float y)
{
    _x = x;
    _y = y;
    SetPos();
}

bool CBall::MoveTowards(float x, float y, float step)
{
    if (!_graph_obj)
        return true;
    // Distances are measured from the ball picture, not from _x and _y, which stay at the cell the
    // ball left.
    const float dx = x - _graph_obj->GetX();
    const float dy = y - _graph_obj->GetY();
    const float distance = std::sqrt(dx * dx + dy * dy);
    // The lock and box go along by the same amount, so a ball that was made larger keeps them centred.
    float move_x = dx;
    float move_y = dy;
    // A point 30 px right and 40 px down is 50 px away. With a step of 10, every picture moves by
    // (6, 8); with a step of 50 or more, they move the whole way.
    const bool arrived = distance <= step;
    if (!arrived)
    {
        move_x = dx * step / distance;
        move_y = dy * step / distance;
    }
    for (CGraphObj* obj : {_graph_obj.get(), _lock_obj.get(), _box_obj.get()})
        if (obj)
            obj->MoveBy(move_x, move_y);
    // On arrival the ball picture is snapped to the exact point; the lock and box moved by the
    // same offset.
    if (arrived)
        _graph_obj->SetPos(x, y);
    return arrived;
}

bool CBall::IsNear(float x, float y, float limit) const
{
    if (!_graph_obj)
        return false;
    const float dx = x - _graph_obj->GetX();
    const float dy = y - _graph_obj->GetY();
    return std::sqrt(dx * dx + dy * dy) <= limit;
}

void CBall::SetEffect(std::unique_ptr<IBaseEffect> effect)
{
    VERIFY_THROW(effect.get() != NULL);
    // The clones are made first, because the effect itself is moved into the ball picture last.
    // Each clone is bound to its own picture.
    if (_lock_obj)
        _lock_obj->SetEffect(effect->Clone(_lock_obj.get()));
    if (_box_obj)
        _box_obj->SetEffect(effect->Clone(_box_obj.get()));
    if (_graph_obj)
        _graph_obj->SetEffect(std::move(effect));
}

void CBall::StopEffects()
{
    ForEachPicture([](CGraphObj& obj) { obj.StopEffect(); });
}

void CBall::UpdateEffects()
{
    ForEachPicture([](CGraphObj& obj) { obj.UpdateEffect(); });
}

void CBall::SetAlpha(unsigned alpha)
{
    for (CGraphObj* obj : {_graph_obj.get(), _lock_obj.get(), _box_obj.get()})
        if (obj)
            obj->SetAlpha(alpha);
}

void CBall::Resize(float width, float height, float dx, float dy)
{
    if (!_graph_obj)
        return;
    // Inflate takes the growth, the new size minus the current one, so resizing to the same size
    // only moves the picture. The lock and box keep their size and place.
    _graph_obj->Inflate(width - _graph_obj->GetWidth(), height - _graph_obj->GetHeight());
    _graph_obj->MoveBy(dx, dy);
}

int CBall::GetActionType() const
{
    if (!_graph_obj || !_graph_obj->GetState())
        return gosUnknown;
    return _graph_obj->GetState()->type;
}

bool CBall::HasEffect() const
{
    return _graph_obj && _graph_obj->HasEffect();
}

bool CBall::IsBonus() const
{
    VERIFY_THROW(_ball_type != NULL);
    return _ball_type->is_bonus;
}

void CBall::Clear()
{
    _ball_type = nullptr;
    _lock = 0;
    _box = 0;
    _graph_obj.reset();
    _lock_obj.reset();
    _box_obj.reset();
}

void CBallCell::Init(CBallsField* owner, int index, bool active, bool disable, int wall, bool keep_initial)
{
    _owner = owner;
    _index = index;
    _x = 0.0f;
    _y = 0.0f;
    // The position is the cell's grid rectangle shifted by the configured ball offset. Without
    // level configuration it starts at (0, 0); without game configuration it gets no offset.
    if (g_LevelCfg)
        g_LevelCfg->CellRect(index, _x, _y);
    if (g_GameCfg)
    {
        _x += g_GameCfg->GetBallOffsetX();
        _y += g_GameCfg->GetBallOffsetY();
    }
    _state = active ? csEmpty : csNotValid;
    // The readers warn about a wall below 0; here it only means none.
    _wall = std::clamp(wall, 0, 3);
    // HitWall and RemoveWall never change _enabled, so a cell that had a wall stays disabled until
    // the field enables it.
    _enabled = active && !disable && _wall == 0;
    if (!keep_initial)
        _initial_wall = _wall;
    _wall_obj.reset();
    if (_wall > 0)
    {
        // A wall built here uses layer 1; one rebuilt after a hit uses layer 2.
        MakeWallPicture(1);
        VERIFY_THROW(_wall_obj.get() != NULL);
    }
    _ball.reset();
}

bool CBallCell::CreateBall(const BallDesc* ball_type, EGraphObjState action_type, int lock, int box)
{
    VERIFY(_owner);
    if (!_owner || _state != csEmpty)
        return false;
    auto ball = std::make_shared<CBall>(_x, _y);
    // The new ball is marked as covered (tag 0) while the cell has a wall.
    ball->Init(_owner->GetRenderKeeper(), ball_type, action_type, _wall == 0 ? 1 : 0, lock, box);
    _ball = std::move(ball);
    // The cell turns from empty to stable, changing or moving out. A picture state that
    // UpdateState does not map leaves the cell marked empty although it holds a ball.
    UpdateState();
    return true;
}

void CBallCell::ClearBall()
{
    _ball.reset();
    // A cell that does not exist stays not valid.
    if (IsExists())
        _state = csEmpty;
}

bool CBallCell::ChangeBallType(const BallDesc* ball_type)
{
    if (!_ball)
        return false;
    VERIFY(_owner);
    if (!_owner)
        return false;
    _ball->ChangeType(_owner->GetRenderKeeper(), ball_type);
    UpdateState();
    return true;
}

void CBallCell::PutBall(std::shared_ptr<CBall> ball)
{
    _ball = std::move(ball);
    PlaceBall();
}

void CBallCell::SwapBalls(CBallCell& other)
{
    // Only the shared pointers are exchanged; each ball then moves its pictures to its new cell.
    // UpdateState returns early for an emptied cell, so that cell keeps its old state.
    std::swap(_ball, other._ball);
    PlaceBall();
    other.PlaceBall();
    UpdateState();
    other.UpdateState();
}

void CBallCell::SetBallAction(EGraphObjState action_type, int layer)
{
    VERIFY(HasBall());
    // A ball without type returns quietly after the VERIFY report.
    if (!_ball || !_ball->GetType())
        return;
    const GraphObjState* action = FindState(g_BallsBase, _ball->GetType()->graph_type, action_type);
    VERIFY_THROW(action != NULL);
    _ball->GetGraphObj()->ChangeState(action, layer);
    UpdateState();
}

void CBallCell::SetBallEffect(std::unique_ptr<IBaseEffect> effect)
{
    VERIFY(HasBall());
    if (!_ball)
        return;
    _ball->SetEffect(std::move(effect));
    // With an effect, a ball in its default or unknown state makes the cell changing.
    UpdateState();
}

void CBallCell::StopBallEffects()
{
    VERIFY(HasBall());
    if (!_ball)
        return;
    _ball->StopEffects();
    UpdateState();
}

void CBallCell::HitLock()
{
    VERIFY(HasBall());
    VERIFY(_owner);
    if (!_ball || !_owner)
        return;
    _ball->HitLock(_owner->GetRenderKeeper());
    UpdateState();
}

void CBallCell::RemoveLock()
{
    VERIFY(HasBall());
    if (!_ball)
        return;
    _ball->RemoveLock();
    UpdateState();
}

bool CBallCell::HitBox()
{
    VERIFY(HasBall());
    VERIFY(_owner);
    if (!_ball || !_owner)
        return false;
    const bool broke = _ball->HitBox(_owner->GetRenderKeeper());
    UpdateState();
    return broke;
}

void CBallCell::RemoveBox()
{
    VERIFY(HasBall());
    if (!_ball)
        return;
    _ball->RemoveBox();
    UpdateState();
}

int CBallCell::WallPictureOf(int initial_level, int level)
{
    // A wall shows its cracks as it falls: built at 2 it shows 3 then 2, built at 3 it shows 6, 5, 4.
    static constexpr int kBase[] = {0, 0, 1, 3};
    // Built at 3 with level 2: the max is 3, the base is 3, so the picture is 5. Built at 1 with
    // level 1: the base is 0, so the picture is 1. Taking the max uses the higher base when the
    // level exceeds the initial level.
    return kBase[std::clamp(std::max(initial_level, level), 0, 3)] + level;
}

int CBallCell::WallPicture() const
{
    return WallPictureOf(_initial_wall, _wall);
}

void CBallCell::MakeWallPicture(int layer)
{
    _wall_obj.reset();
    VERIFY(_owner);
    // Without that picture in the walls base, or without an owner, the cell is left with no wall
    // picture. HitWall and Init throw on that.
    const GraphObjState* state = FindState(g_WallsBase, WallPicture(), gosDefault);
    if (!state || !_owner)
        return;
    _wall_obj = std::make_unique<CGraphObj>(state, CBallsField::CellWidth(), CBallsField::CellHeight(),
                                            _owner->GetRenderKeeper().get(), layer);
    _wall_obj->SetPos(_x, _y);
}

void CBallCell::HitWall()
{
    if (_wall == 0)
        return;
    VERIFY_THROW(_wall_obj.get() != NULL);
    // The explosion uses the picture of the level being hit, taken before the level drops.
    ExplodePicture(g_WallsBase, WallPicture(), _x, _y);
    _wall_obj->PlaySound(0);
    --_wall;
    if (_wall == 0)
    {
        _wall_obj.reset();
        // When the last level falls, the ball beneath is uncovered; under a box, SetTag marks only
        // the box.
        if (_ball)
            _ball->SetTag(1);
        return;
    }
    MakeWallPicture(2);
    VERIFY_THROW(_wall_obj.get() != NULL);
}

void CBallCell::RemoveWall()
{
    if (_wall == 0)
        return;
    VERIFY_THROW(_wall_obj.get() != NULL);
    _wall = 0;
    _wall_obj.reset();
    if (_ball)
        _ball->SetTag(1);
}

void CBallCell::TickEffects()
{
    if (_ball)
    {
        _ball->UpdateEffects();
        // The state is taken again each tick, so a ball whose effect ended goes from changing back
        // to stable.
        UpdateState();
    }
    if (_wall_obj)
        _wall_obj->UpdateEffect();
}

void CBallCell::PlaceBall()
{
    if (_ball)
        _ball->SetPos(_x, _y);
}

bool CBallCell::MoveBallTo(const CBallCell& target, float step, float dx, float dy)
{
    VERIFY_THROW(_owner);
    VERIFY(HasBall());
    if (!_ball)
        return false;
    VERIFY(HasMovingBall());
    // The ball's own position stays at this cell until PutBall or PlaceBall in the target places
    // it there.
    return _ball->MoveTowards(target._x + dx, target._y + dy, step);
}

bool CBallCell::IsBallNear(const CBallCell& target) const
{
    VERIFY_THROW(_owner);
    VERIFY(HasBall());
    // The limit is one tick's travel at the field's ball speed.
    return _ball && _ball->IsNear(target._x, target._y, _owner->GetBallSpeed());
}

void CBallCell::UpdateState()
{
    if (!_ball)
        return;
    // No case yields moving in; the field sets that state through SetState.
    switch (_ball->GetActionType())
    {
    case gosUnknown:
    case gosDefault:
        _state = _ball->HasEffect() ? csChanging : csStable;
        break;
    case gosMove:
        _state = csMovingOut;
        break;
    case gosCreate:
    case gosDead:
    case gosExplosion:
        _state = csChanging;
        break;
    default:
        // Selection, hover, time-out and glow are looks of a ball at rest or on its way: the cell keeps
        // what it was doing.
        break;
    }
}

bool CBallCell::IsFinisher() const
{
    return _ball && _ball->GetType() && _ball->GetType()->is_finisher;
}

bool CBallCell::IsMultiBall() const
{
    return _ball && _ball->GetType() && _ball->GetType()->is_multiball;
}
