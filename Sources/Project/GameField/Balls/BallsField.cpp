/*
 * Holds a level's balls field: one cell per index, each with at most one ball, its lock and box,
 * and the cell's wall. Load sizes the cells through Init, takes the level's ball types from
 * g_BallsDepot, refuses levels whose pictures or chances cannot be played, then builds the
 * Field/Cell cells and places the Balls/Cell balls. A ball points at its description inside
 * _avail_ball_types, so every path clears or resets the cells before that list changes. SaveState
 * and LoadState write and restore the same places, balls and types, and LoadState relies on the
 * walls a prior Load gave each cell. Each frame Update advances the queued moves and finishes
 * balls whose create or dead effect has ended, and Draw renders the keeper's batches and then
 * ticks the cells' effects.
 */
#include "Project/GameField/Balls/BallsField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Graph/Effect.h"
#include "Project/Statistics/User.h"

namespace
{

// A level below 0 is not level data: the cell or ball is read without it, with a warning naming where.
int NotBelowZero(int value, const char* what, const char* name, int x, int y)
{
    // Zero and above pass unchanged; wall="-2" logs one warning and reads as 0.
    if (value >= 0)
        return value;
    GetLog().Warning("Warning: %s (%d , %d): %s=\"%d\" is below 0; read as 0", what, x, y, name, value);
    return 0;
}

// The refusal of a level whose element asks for a picture the game's bases do not have: play would reach
// for it the moment the ball, lock, box or wall shows or changes.
void NeedPicture(const CGraphObjBase* base, const char* file, int graph_type, EGraphObjState state,
                 const std::string& element)
{
    // A base that was never loaded (null) counts as missing, so the level is refused as well.
    if (base && base->FindState(graph_type, state))
        return;
    // The text names the element, the picture number, its state and the base file.
    throw std::runtime_error(element + " needs picture " + std::to_string(graph_type) + " \"" +
                             StateTypeName(state) + "\" of \"" + file + "\", which is missing");
}

// Every picture a cover shows from its level down to its last hit.
void NeedCovers(const CGraphObjBase* base, const char* file, int level, const std::string& element)
{
    // Level 0 checks nothing; level 2 checks pictures 1 and 2.
    for (int picture = 1; picture <= level; ++picture)
        NeedPicture(base, file, picture, gosDefault, element);
}

// Gives text such as "Field/Cell (3 , 5)" for the refusal and warning messages.
std::string CellElement(const char* path, int x, int y)
{
    return std::string(path) + " (" + std::to_string(x) + " , " + std::to_string(y) + ")";
}

} // namespace

// The cells' pictures are drawn through this keeper's batches, which Draw renders.
CBallsField::CBallsField() : _render_manager(std::make_shared<CRenderKeeper>()) {}

CBallsField::~CBallsField()
{
    // The pictures leave the keeper's batches before the keeper goes.
    _field.clear();
}

float CBallsField::CellWidth()
{
    // 0 while no game config exists; the same holds for the other two sizes.
    return g_GameCfg ? g_GameCfg->GetCellWidth() : 0.0f;
}

float CBallsField::CellHeight()
{
    return g_GameCfg ? g_GameCfg->GetCellHeight() : 0.0f;
}

float CBallsField::BallSide()
{
    // The ball height is rounded to a whole number, so every ball is drawn at the same integral
    // side.
    return g_GameCfg ? std::round(g_GameCfg->GetBallHeight()) : 0.0f;
}

// Leaves cell_count fresh cells with no walls, empty move chains and no ball types; Load and
// LoadState both build on this state.
void CBallsField::Init(int cell_count)
{
    // The balls go before the types they point at.
    _field.clear();
    // Clearing first means every cell is default-built again, not kept from the last level; a
    // negative count gives no cells.
    _field.resize(static_cast<std::size_t>(std::max(cell_count, 0)));
    if (g_GameCfg)
    {
        // Without a game config, the speed and grow time of the last Init stay in force.
        _ball_speed = g_GameCfg->Get<float>("move_ball_speed");
        _grow_time = g_GameCfg->Get<float>("ball_grow_time");
    }
    ResetCells(false);
    _avail_ball_types.clear();
}

void CBallsField::Load(int cell_count, const CXMLNode& root, CLevelInfo& info)
{
    VERIFY_THROW(g_LevelCfg != NULL);
    VERIFY_THROW(g_BallsDepot != NULL);
    Init(cell_count);
    // Both default to 0 when the config lacks them, so a level config without allow_ball_types is
    // refused. For example, allow_ball_types="3" with allow_bonus_types="4" throws here, with a
    // message naming the config.
    int allow_ball_types = 0;
    int allow_bonus_types = 0;
    g_LevelCfg->GetInt("allow_ball_types", allow_ball_types);
    g_LevelCfg->GetInt("allow_bonus_types", allow_bonus_types);
    if (allow_ball_types <= 0 || allow_bonus_types > allow_ball_types)
        throw std::runtime_error("Config allow_ball_types=\"" + std::to_string(allow_ball_types) +
                                 "\" allow_bonus_types=\"" + std::to_string(allow_bonus_types) +
                                 "\": the level needs ball types, and no more bonus types than ball types");
    g_BallsDepot->ChooseBallTypes(_avail_ball_types, info.is_bonus_level);
    // Only a bonus level can end up with no type to refill with; AddFallbackTypes mends that where
    // the depot allows.
    if (info.is_bonus_level)
        AddFallbackTypes();
    if (_avail_ball_types.empty())
        throw std::runtime_error("Config: no ball type to fill the field with");
    // Runs before any cell is built, so a refused level stops with fresh, empty cells.
    CheckRefillPictures();

    bool disable_seen = false;
    int highest_wall = 0;
    CXMLNodeList cells = root.SelectNodes("Field/Cell");
    for (int i = 0; i < cells.GetCount(); ++i)
    {
        const CXMLNode cell = cells[i];
        // Missing coordinates read as 0, and cells outside the field are skipped without a
        // warning.
        const int x = cell.GetAttributeInt("x", 0);
        const int y = cell.GetAttributeInt("y", 0);
        const int index = g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y));
        if (!InField(index))
            continue;
        const bool disable = cell.GetAttributeBool("disable", false);
        const int wall = NotBelowZero(cell.GetAttributeInt("wall", 0), "level Field/Cell", "wall", x, y);
        // Walls above 3 check the pictures of a triple wall; for wall="2", pictures
        // WallPictureOf(2, 1) and WallPictureOf(2, 2) must exist.
        const int built = std::min(wall, 3);
        for (int level = 1; level <= built; ++level)
            NeedPicture(g_WallsBase, kWallsBaseFile, CBallCell::WallPictureOf(built, level), gosDefault,
                        CellElement("Field/Cell", x, y) + " wall=\"" + std::to_string(wall) + "\"");
        _field[static_cast<std::size_t>(index)].Init(this, index, cell.GetAttributeBool("active", false),
                                                     disable, wall, false);
        disable_seen = disable_seen || disable;
        // The highest wall is read back from the cell, so the level flags follow the level the
        // cell actually kept.
        highest_wall = std::max(highest_wall, _field[static_cast<std::size_t>(index)].GetWallLevel());
    }
    // highest_wall 2, for example, sets was_walls and was_double_walls but not was_triple_walls.
    info.was_disable_areas = disable_seen;
    info.was_walls = highest_wall > 0;
    info.was_double_walls = highest_wall > 1;
    info.was_triple_walls = highest_wall > 2;

    // A level without a Balls node starts with no balls placed.
    CXMLNode balls = root.SelectNode("Balls");
    if (balls.IsValid())
        LoadBalls(balls, info);
}

// Any chosen type that is neither a finisher nor a multiball (an ordinary or a bonus type) ends
// this at once, so the list is left alone.
void CBallsField::AddFallbackTypes()
{
    for (const BallDesc& type : _avail_ball_types)
        if (!type.is_finisher && !type.is_multiball)
            return;
    // Without a plain type and with every bonus at the top grade, the refill would have nothing to put in
    // and the level could never be played, let alone passed.
    int allow_ball_types = 0;
    g_LevelCfg->GetInt("allow_ball_types", allow_ball_types);
    // Takes the depot's ordinary types the player has, in file order, up to allow_ball_types: with
    // 3 allowed and 5 held, the first 3 are taken.
    std::vector<BallDesc> fallback;
    for (const BallType& record : g_BallsDepot->GetBalls())
        if (record.available && static_cast<int>(fallback.size()) < allow_ball_types)
            fallback.push_back(record.desc);
    // With no ordinary type held, nothing is added and the level keeps only its multiball and
    // finisher types.
    if (fallback.empty())
        return;
    GetLog().Warning("Warning: bonus level: no plain ball type and no bonus below the top grade to refill "
                     "with; the level takes %d ordinary ball types",
                     static_cast<int>(fallback.size()));
    // Inserted at the front, so the ordinary types come first and the multiball and finisher
    // follow, as ChooseBallTypes orders them.
    _avail_ball_types.insert(_avail_ball_types.begin(), fallback.begin(), fallback.end());
}

void CBallsField::CheckRefillPictures() const
{
    // Every ball type the level chose shows at rest, on the move and bursting.
    for (const BallDesc& type : _avail_ball_types)
        for (EGraphObjState state : {gosDefault, gosMove, gosDead})
            NeedPicture(g_BallsBase, kBallsBaseFile, type.graph_type, state,
                        "ball type " + std::to_string(type.graph_type) + " of the level");

    // The refill draws its locks and boxes by the level's chances, which must leave room for a plain ball.
    struct Chances
    {
        const char* ordinary;
        const char* twice;
        const CGraphObjBase* base;
        const char* file;
    };
    for (const Chances& chances :
         {Chances{"ordinary_locked_probability", "double_locked_probability", g_LocksBase, kLocksBaseFile},
          Chances{"ordinary_boxed_probability", "double_boxed_probability", g_BoxesBase, kBoxesBaseFile}})
    {
        int ordinary = 0;
        int twice = 0;
        g_LevelCfg->GetInt(chances.ordinary, ordinary);
        g_LevelCfg->GetInt(chances.twice, twice);
        const std::string element = std::string("Config ") + chances.ordinary + "=\"" +
                                    std::to_string(ordinary) + "\" " + chances.twice + "=\"" +
                                    std::to_string(twice) + "\"";
        // ordinary="60" with twice="40" is refused, since together they reach 100 and leave no
        // chance of an uncovered ball.
        if (ordinary < 0 || twice < 0 || ordinary + twice >= 100)
            throw std::runtime_error(element + ": each must be 0 or more and together below 100");
        // A double chance needs both cover pictures; an ordinary chance alone needs picture 1; no
        // chance needs none.
        NeedCovers(chances.base, chances.file, twice > 0 ? 2 : (ordinary > 0 ? 1 : 0), element);
    }
}

void CBallsField::LoadBalls(const CXMLNode& balls, CLevelInfo& info)
{
    VERIFY_THROW(g_LevelCfg != NULL);
    // A ball of a type the level did not choose becomes the level's first type of the same yield.
    std::map<int, std::vector<int>> by_resource;
    for (const BallDesc& type : _avail_ball_types)
        by_resource[type.res_type].push_back(type.graph_type);

    int highest_lock = 0;
    int highest_box = 0;
    int finishers = 0;
    CXMLNodeList cells = balls.SelectNodes("Cell");
    for (int i = 0; i < cells.GetCount(); ++i)
    {
        const CXMLNode cell = cells[i];
        // Missing coordinates read as -1 rather than 0, unlike the Field/Cell pass.
        const int x = cell.GetAttributeInt("x", -1);
        const int y = cell.GetAttributeInt("y", -1);
        const int cell_index = g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y));
        if (!InField(cell_index))
        {
            GetLog().Warning("CBallsField: Cell outside a field - (%d , %d)", x, y);
            continue;
        }
        const std::string element = CellElement("Balls/Cell", x, y);
        // Refuses the whole level, unlike a cell outside the field, which only warns.
        if (!HasFreePlace(cell_index))
            throw std::runtime_error(element + ": no active Field/Cell there, or a second ball for it");
        const int lock = NotBelowZero(cell.GetAttributeInt("lock", 0), "level Balls/Cell", "lock", x, y);
        const int box = NotBelowZero(cell.GetAttributeInt("box", 0), "level Balls/Cell", "box", x, y);
        // Only the cover pictures up to 2 are checked; the lock and box values themselves go to
        // the ball unchanged.
        NeedCovers(g_LocksBase, kLocksBaseFile, std::min(lock, 2),
                   element + " lock=\"" + std::to_string(lock) + "\"");
        NeedCovers(g_BoxesBase, kBoxesBaseFile, std::min(box, 2),
                   element + " box=\"" + std::to_string(box) + "\"");
        CXMLNode ball = cell.SelectNode("Ball");
        // A Cell without a Ball leaves the cell empty, and its lock and box are not applied.
        if (!ball.IsValid())
            continue;
        const int graph_type = ball.GetAttributeInt("graph_type", 0);
        const BallDesc* type = FindBallType(graph_type);
        if (!type && g_BallsDepot)
        {
            auto group = by_resource.find(g_BallsDepot->GetResType(graph_type));
            if (group != by_resource.end())
                type = FindBallType(group->second.front());
        }
        if (!type)
        {
            GetLog().Warning("CBallsField: not find ball with graph type %d  in base. Cell (%d , %d)",
                             graph_type, x, y);
            continue;
        }
        // -1 starts no effect, so loaded balls appear at rest at once.
        CreateBall(cell_index, type, lock, box, gosDefault, -1);
        highest_lock = std::max(highest_lock, lock);
        highest_box = std::max(highest_box, box);
        if (type->is_finisher)
            ++finishers;
    }
    // The flags follow the highest lock and box levels: a box of 2 sets was_boxes and
    // was_double_boxes.
    info.n_finishers = finishers;
    info.was_finishers = finishers > 0;
    info.was_locks = highest_lock > 0;
    info.was_double_locks = highest_lock > 1;
    info.was_boxes = highest_box > 0;
    info.was_double_boxes = highest_box > 1;
}

// Every cell is built again as inactive and enabled; with keep_walls each cell goes back to the
// wall the level file gave it, otherwise to none. The chains are dropped because they name cells
// that no longer hold what they named.
void CBallsField::ResetCells(bool keep_walls)
{
    for (std::size_t i = 0; i < _field.size(); ++i)
    {
        CBallCell& cell = _field[i];
        cell.Init(this, static_cast<int>(i), false, false, keep_walls ? cell.GetInitialWallLevel() : 0,
                  false);
    }
    _moving_chain.clear();
    _wait_chain = false;
    _queued_moves.clear();
}

// Unlike Init, leaves no cells at all; the chains go first, then the cells, then the types the
// balls pointed at.
void CBallsField::Clear()
{
    _moving_chain.clear();
    _wait_chain = false;
    _queued_moves.clear();
    _field.clear();
    _avail_ball_types.clear();
}

// The types are written even without a level config; places and balls are written only for
// existing cells that map to a position.
void CBallsField::SaveState(CSavedLevel& saved) const
{
    saved.ball_types.clear();
    saved.places.clear();
    saved.balls.clear();
    for (const BallDesc& type : _avail_ball_types)
        saved.ball_types.push_back(type.graph_type);
    if (!g_LevelCfg)
        return;
    for (const CBallCell& cell : _field)
    {
        float column = 0.0f;
        float row = 0.0f;
        if (!cell.IsExists() || !g_LevelCfg->CellToPos(cell.GetIndex(), column, row))
            continue;
        // A place stores "disable" as the cell not being enabled, so a walled cell saves as
        // disabled too.
        saved.places.push_back(SavedPlace{column, row, !cell.IsEnabled(), cell.GetWallLevel()});
        if (const CBall* ball = cell.GetBall())
            saved.balls.push_back(SavedBall{column, row, ball->GetType() ? ball->GetType()->graph_type : 0,
                                            ball->GetBoxLevel(), ball->GetLockLevel()});
    }
}

// Every saved type is checked before the field is touched, so a false return leaves the field as
// it was. The cells reset with the walls of the level file, so the level must have been loaded
// into this field first.
bool CBallsField::LoadState(const CSavedLevel& saved)
{
    VERIFY_THROW(g_LevelCfg != NULL);
    VERIFY_THROW(g_BallsDepot != NULL);
    // A save whose types the game no longer knows would leave the refill with too few or no types; the
    // level is better started afresh.
    std::vector<BallDesc> types;
    for (int graph_type : saved.ball_types)
    {
        BallDesc desc;
        if (!g_BallsDepot->GetBallDesc(graph_type, desc))
        {
            GetLog().Warning(
                "Warning: saved level: Available_ball graph_type=\"%d\" is no ball type of \"%s\"; "
                "the level starts afresh",
                graph_type, kBallsFile);
            return false;
        }
        types.push_back(desc);
    }
    if (types.empty())
    {
        GetLog().Warning("Warning: saved level: no Available_ball; the level starts afresh");
        return false;
    }

    ResetCells(true);
    // Replaced after ResetCells, so no ball still points at the old descriptions when they go.
    _avail_ball_types = std::move(types);

    for (const SavedPlace& place : saved.places)
    {
        const int x = static_cast<int>(place.x);
        const int y = static_cast<int>(place.y);
        const int index = g_LevelCfg->CellIndex(place.x, place.y);
        if (!InField(index))
        {
            GetLog().Warning("CBalls: Cell outside a field - %d , %d", x, y);
            continue;
        }
        CBallCell& cell = _field[static_cast<std::size_t>(index)];
        // Walls only ever break: a saved wall higher than the level file's would show a picture the wall
        // never had.
        int wall = NotBelowZero(place.wall, "saved level Place", "wall", x, y);
        // Saved walls at or below the level's are kept as broken walls; a saved 3 over a level's 2
        // reads as 2.
        if (wall > cell.GetInitialWallLevel())
        {
            GetLog().Warning("Warning: saved level Place (%d , %d): wall=\"%d\" is above the level's %d; the "
                             "level's is kept",
                             x, y, wall, cell.GetInitialWallLevel());
            wall = cell.GetInitialWallLevel();
        }
        // Only the saved places become active again; every other cell stays as ResetCells left it.
        cell.Init(this, index, true, place.disable, wall, true);
    }

    for (const SavedBall& saved_ball : saved.balls)
    {
        // Looked up in the saved types just restored, so a ball of any other type is skipped.
        const BallDesc* type = FindBallType(saved_ball.graph_type);
        if (!type)
        {
            GetLog().Warning("CBalls: Ball type %d not available in save", saved_ball.graph_type);
            continue;
        }
        const int x = static_cast<int>(saved_ball.x);
        const int y = static_cast<int>(saved_ball.y);
        const int index = g_LevelCfg->CellIndex(saved_ball.x, saved_ball.y);
        if (!InField(index))
        {
            GetLog().Warning("CBalls: Ball outside a field - %d , %d", x, y);
            continue;
        }
        const int lock = NotBelowZero(saved_ball.lock, "saved level Ball", "lock", x, y);
        const int box = NotBelowZero(saved_ball.box, "saved level Ball", "box", x, y);
        CBallCell& cell = _field[static_cast<std::size_t>(index)];
        // A second saved ball for the same cell is dropped without a warning.
        if (cell.IsEmpty())
            cell.CreateBall(type, gosDefault, lock, box);
    }
    return true;
}

// Each chosen type takes the depot's current description in place, picking up changed amounts; a
// type the depot no longer knows keeps its old one. The list is not resized, so balls pointing
// into it stay valid and see the change at once.
void CBallsField::RefreshBallTypes()
{
    if (!g_BallsDepot)
        return;
    for (BallDesc& type : _avail_ball_types)
    {
        BallDesc desc;
        if (g_BallsDepot->GetBallDesc(type.graph_type, desc))
            type = desc;
    }
}

// Appends without clearing; a chosen type whose picture the balls base lacks makes
// GetAvailBallType answer null and throws here.
void CBallsField::GetAvailGraphTypes(std::vector<int>& graph_types) const
{
    for (int i = 0; i < GetAvailBallTypeCount(); ++i)
    {
        const BallDesc* ball_type = GetAvailBallType(i);
        VERIFY_THROW(ball_type != NULL);
        graph_types.push_back(ball_type->graph_type);
    }
}

// Gives the ball, its lock and box pictures, then the wall, skipping any the cell lacks; empty
// outside the field.
std::vector<CGraphObj*> CBallsField::GetCellGraphObjects(int cell_index) const
{
    std::vector<CGraphObj*> objects;
    const CBallCell* cell = Cell(cell_index);
    if (!cell)
        return objects;
    if (const CBall* ball = cell->GetBall())
        for (CGraphObj* obj : {ball->GetGraphObj(), ball->GetLockObj(), ball->GetBoxObj()})
            if (obj)
                objects.push_back(obj);
    if (cell->GetWallObj())
        objects.push_back(cell->GetWallObj());
    return objects;
}

CBallCell* CBallsField::Cell(int cell_index)
{
    return InField(cell_index) ? &_field[static_cast<std::size_t>(cell_index)] : nullptr;
}

const CBallCell* CBallsField::Cell(int cell_index) const
{
    return InField(cell_index) ? &_field[static_cast<std::size_t>(cell_index)] : nullptr;
}

// Throws unless the cell holds a ball; the hit, remove and action methods below go through it.
CBallCell& CBallsField::CellWithBall(int cell_index)
{
    VERIFY_THROW(HasBall(cell_index));
    return _field[static_cast<std::size_t>(cell_index)];
}

bool CBallsField::InField(int cell_index) const
{
    // Rejects negatives before the unsigned compare.
    return cell_index >= 0 && static_cast<std::size_t>(cell_index) < _field.size();
}

bool CBallsField::IsValid(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->IsExists();
}

bool CBallsField::IsEnabled(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->IsEnabled();
}

bool CBallsField::IsClosed(int cell_index) const
{
    return !IsEnabled(cell_index);
}

bool CBallsField::HasFreePlace(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->IsEmpty();
}

bool CBallsField::HasBall(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->HasBall();
}

bool CBallsField::IsSelectable(int cell_index) const
{
    return HasBall(cell_index) && IsEnabled(cell_index);
}

bool CBallsField::HasMovingBall(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->HasMovingBall();
}

// A missing or non-existing cell counts as at rest; an existing one must hold a stable ball, so an
// empty existing cell is not at rest.
bool CBallsField::IsAtRest(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    if (!cell || !cell->IsExists())
        return true;
    return cell->HasBall() && cell->GetState() == csStable;
}

bool CBallsField::IsFinisher(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->IsFinisher();
}

bool CBallsField::IsMultiBall(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell && cell->IsMultiBall();
}

bool CBallsField::IsLocked(int cell_index) const
{
    return GetLockLevel(cell_index) > 0;
}

bool CBallsField::IsDoubleLocked(int cell_index) const
{
    return GetLockLevel(cell_index) > 1;
}

// Outside the field every level reads 0, so each lock, box and wall query above answers false
// there.
int CBallsField::GetLockLevel(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell ? cell->GetLockLevel() : 0;
}

bool CBallsField::IsBoxed(int cell_index) const
{
    return GetBoxLevel(cell_index) > 0;
}

bool CBallsField::IsDoubleBoxed(int cell_index) const
{
    return GetBoxLevel(cell_index) > 1;
}

int CBallsField::GetBoxLevel(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell ? cell->GetBoxLevel() : 0;
}

bool CBallsField::HasWall(int cell_index) const
{
    return GetWallLevel(cell_index) > 0;
}

bool CBallsField::HasDoubleWall(int cell_index) const
{
    return GetWallLevel(cell_index) > 1;
}

bool CBallsField::HasTripleWall(int cell_index) const
{
    return GetWallLevel(cell_index) > 2;
}

int CBallsField::GetWallLevel(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell ? cell->GetWallLevel() : 0;
}

ECellState CBallsField::GetCellState(int cell_index) const
{
    const CBallCell* cell = Cell(cell_index);
    return cell ? cell->GetState() : csNotValid;
}

const char* CBallsField::GetCellStateName(int cell_index) const
{
    return CellStateName(GetCellState(cell_index));
}

int CBallsField::GetBallGraphType(int cell_index) const
{
    const BallDesc* type = GetBallType(cell_index);
    return type ? type->graph_type : 0;
}

// Throws outside the field, unlike the queries above; null for an empty cell.
const BallDesc* CBallsField::GetBallType(int cell_index) const
{
    VERIFY_THROW(InField(cell_index));
    const CBall* ball = _field[static_cast<std::size_t>(cell_index)].GetBall();
    return ball ? ball->GetType() : nullptr;
}

int CBallsField::GetBallAction(int cell_index) const
{
    VERIFY_THROW(InField(cell_index));
    const CBall* ball = _field[static_cast<std::size_t>(cell_index)].GetBall();
    // gosUnknown for an empty cell.
    return ball ? ball->GetActionType() : gosUnknown;
}

// Throws without a ball; a ball without a type yields 0 of resource 0.
void CBallsField::GetBallResource(int cell_index, int& res_type, int& amount) const
{
    VERIFY_THROW(HasBall(cell_index));
    const BallDesc* type = _field[static_cast<std::size_t>(cell_index)].GetBall()->GetType();
    res_type = type ? type->res_type : 0;
    amount = type ? type->amount : 0;
}

// The first chosen type with the graph type; the pointer stays valid only until the list is
// cleared or replaced.
const BallDesc* CBallsField::FindBallType(int graph_type) const
{
    for (const BallDesc& type : _avail_ball_types)
        if (type.graph_type == graph_type)
            return &type;
    return nullptr;
}

bool CBallsField::IsBallTypeAvailable(int graph_type) const
{
    return FindBallType(graph_type) != nullptr;
}

// Null also when the balls base has no picture for the type, so a type can be chosen yet not
// offered here.
const BallDesc* CBallsField::GetAvailBallType(int i) const
{
    if (i < 0 || i >= GetAvailBallTypeCount())
        return nullptr;
    const BallDesc& type = _avail_ball_types[static_cast<std::size_t>(i)];
    if (!g_BallsBase || !g_BallsBase->FindObject(type.graph_type))
        return nullptr;
    return &type;
}

// The first chosen multiball, or 0; GetFinisherType below does the same for finishers.
int CBallsField::GetMultiBallType() const
{
    for (const BallDesc& type : _avail_ball_types)
        if (type.is_multiball)
            return type.graph_type;
    return 0;
}

int CBallsField::GetFinisherType() const
{
    for (const BallDesc& type : _avail_ball_types)
        if (type.is_finisher)
            return type.graph_type;
    return 0;
}

// True for a list with no bonus type. Grade 4 is the top grade; without g_BonusCredits any bonus
// counts as not at the top.
bool CBallsField::AllBonusTypesMaxed() const
{
    for (const BallDesc& type : _avail_ball_types)
        if (type.is_bonus && (!g_BonusCredits || g_BonusCredits->GetGrade(type.res_type) < 4))
            return false;
    return true;
}

bool CBallsField::HasBallInAction(int action_type) const
{
    for (const CBallCell& cell : _field)
        if (cell.GetBall() && cell.GetBall()->GetActionType() == action_type)
            return true;
    return false;
}

// False when the cell is outside the field, is not empty or refuses the ball; a null type throws,
// so the graph-type overload throws for a type the level did not choose.
bool CBallsField::CreateBall(int cell_index, const BallDesc* ball_type, int lock, int box,
                             EGraphObjState action_type, int start_effect)
{
    VERIFY_THROW(ball_type != NULL);
    CBallCell* cell = Cell(cell_index);
    if (!cell || !cell->IsEmpty())
        return false;
    if (!cell->CreateBall(ball_type, action_type, lock, box))
        return false;
    if (start_effect != -1)
        StartBallEffect(cell_index, start_effect);
    return true;
}

bool CBallsField::CreateBall(int cell_index, int graph_type, int lock, int box, EGraphObjState action_type,
                             int start_effect)
{
    return CreateBall(cell_index, FindBallType(graph_type), lock, box, action_type, start_effect);
}

// A linear scan of the chain; it is short, holding only the cells a move passes.
bool CBallsField::OnMovingChain(int cell_index) const
{
    for (const MovingChainEntry& entry : _moving_chain)
        if (entry.cell_index == cell_index)
            return true;
    return false;
}

void CBallsField::RemoveBall(int cell_index)
{
    // The unsigned cast turns a negative index into a huge one, so it fails this check too.
    VERIFY_THROW((size_t)cell_index < _field.size());
    CBallCell& cell = _field[static_cast<std::size_t>(cell_index)];
    cell.ClearBall();
    // A gap on the moving chain waits for the ball behind it.
    if (cell.IsExists() && OnMovingChain(cell_index))
        cell.SetState(csMovingIn);
}

// Throws when the ball's picture lacks the state. The action is set first, so the effect, sound
// and explosion that follow belong to the new state; the answer is always true.
bool CBallsField::PlayBallAction(int cell_index, EGraphObjState action_type, int sound, int layer)
{
    CBallCell& cell = CellWithBall(cell_index);
    const GraphObjState* action =
        g_BallsBase ? g_BallsBase->FindState(cell.GetBall()->GetType()->graph_type, action_type) : nullptr;
    VERIFY_THROW(action != NULL);
    cell.SetBallAction(action_type, layer);
    StartBallEffect(cell_index, action_type);
    PlayStateSound(action, sound);
    PlayStateExplosion(cell_index, action);
    return true;
}

// Only create, dead and explosion start an effect; other kinds leave the ball's current effect
// alone.
void CBallsField::StartBallEffect(int cell_index, int kind)
{
    CBallCell& cell = CellWithBall(cell_index);
    CBall* ball = cell.GetBall();
    // The grow time counts whole ticks; below one tick the effect's own check refuses it.
    const std::uint32_t interval = _grow_time >= 1.0f ? static_cast<std::uint32_t>(_grow_time) : 0u;
    if (kind == gosCreate)
    {
        // A created ball starts invisible and fades in to full alpha over the interval.
        ball->SetAlpha(0);
        auto effect = std::make_unique<CAlphaEffect>();
        effect->Start(ball->GetGraphObj(), 255, interval);
        cell.SetBallEffect(std::move(effect));
    }
    else if (kind == gosDead || kind == gosExplosion)
    {
        auto effect = std::make_unique<CScaleEffect>();
        // Scaling from 1 to 1 keeps the size and only holds the ball for the interval; Update
        // removes a dead ball once it ends.
        effect->Start(ball->GetGraphObj(), 1.0f, 1.0f, interval);
        cell.SetBallEffect(std::move(effect));
    }
}

void CBallsField::PlayStateSound(const GraphObjState* action, int n) const
{
    VERIFY_THROW(action != NULL);
    // Callers ask for no sound with -1, which as an index is past every list.
    if (static_cast<unsigned>(n) < action->sounds.size() && g_SoundManager)
        g_SoundManager->PlaySound(action->sounds[static_cast<std::size_t>(n)]);
}

// Explodes at the cell's centre only when the state names an explosion and the level config can
// place the cell.
void CBallsField::PlayStateExplosion(int cell_index, const GraphObjState* action) const
{
    VERIFY_THROW(action != NULL);
    float x = 0.0f;
    float y = 0.0f;
    if (!action->expl_alias.empty() && InField(cell_index) && g_LevelCfg &&
        g_LevelCfg->CellCenter(cell_index, x, y) && g_GameScene)
        g_GameScene->Explode(action->expl_alias, x, y);
}

// The centre is the cell's corner plus half a cell in each direction; an empty alias explodes
// nothing.
void CBallsField::ExplodeAtCell(const CBallCell& cell, const std::string& alias) const
{
    if (!alias.empty() && g_GameScene)
        g_GameScene->Explode(alias, cell.GetX() + CellWidth() / 2, cell.GetY() + CellHeight() / 2);
}

// Throws without a ball, as do RemoveLock, HitBox and RemoveBox; HitBox passes on the cell's
// answer.
void CBallsField::HitLock(int cell_index)
{
    CellWithBall(cell_index).HitLock();
}

void CBallsField::RemoveLock(int cell_index)
{
    CellWithBall(cell_index).RemoveLock();
}

bool CBallsField::HitBox(int cell_index)
{
    return CellWithBall(cell_index).HitBox();
}

void CBallsField::RemoveBox(int cell_index)
{
    CellWithBall(cell_index).RemoveBox();
}

// Outside the field the wall calls do nothing, since a wall needs no ball.
void CBallsField::HitWall(int cell_index)
{
    if (CBallCell* cell = Cell(cell_index))
        cell->HitWall();
}

void CBallsField::RemoveWall(int cell_index)
{
    if (CBallCell* cell = Cell(cell_index))
        cell->RemoveWall();
}

// A walled cell stays disabled until its wall is gone.
void CBallsField::EnableCell(int cell_index)
{
    CBallCell* cell = Cell(cell_index);
    if (cell && cell->IsExists() && cell->GetWallLevel() == 0)
        cell->SetEnabled(true);
}

// The explosion shows even when the cell stays closed behind a wall.
void CBallsField::OpenCell(int cell_index, const std::string& explosion_alias)
{
    EnableCell(cell_index);
    if (const CBallCell* cell = Cell(cell_index))
        ExplodeAtCell(*cell, explosion_alias);
}

void CBallsField::DisableCell(int cell_index)
{
    if (CBallCell* cell = Cell(cell_index))
        cell->SetEnabled(false);
}

// Both cells must hold balls, or this throws.
void CBallsField::SwapBalls(int from_index, int to_index)
{
    VERIFY_THROW(HasBall(from_index));
    VERIFY_THROW(HasBall(to_index));
    _field[static_cast<std::size_t>(from_index)].SwapBalls(_field[static_cast<std::size_t>(to_index)]);
}

// Throws without a ball or for a type the level did not choose; always true otherwise.
bool CBallsField::ChangeBallType(int cell_index, int graph_type)
{
    CBallCell& cell = CellWithBall(cell_index);
    const BallDesc* new_ball_type = FindBallType(graph_type);
    VERIFY_THROW(new_ball_type != NULL);
    cell.ChangeBallType(new_ball_type);
    return true;
}

// Picks uniformly from index 0 to count - 1 over all chosen types, bonus, multiball and finisher
// included; this throws when no type is chosen.
void CBallsField::ChangeToRandomType(int cell_index)
{
    VERIFY_THROW(_avail_ball_types.size());
    const int i = RandomInt(0, GetAvailBallTypeCount() - 1);
    ChangeBallType(cell_index, _avail_ball_types[static_cast<std::size_t>(i)].graph_type);
}

// Throws without a ball.
void CBallsField::ResizeBall(int cell_index, float width, float height, float dx, float dy)
{
    CellWithBall(cell_index).GetBall()->Resize(width, height, dx, dy);
}

void CBallsField::StopAllBallEffects()
{
    for (CBallCell& cell : _field)
        if (cell.HasBall())
            cell.StopBallEffects();
}

// Moves advance first. Then each ball whose effect has ended is finished: a created ball goes to
// its default state with sound 0, which starts no new effect, and a dead ball leaves its cell.
void CBallsField::Update()
{
    UpdateMoves();
    for (std::size_t i = 0; i < _field.size(); ++i)
    {
        const CBall* ball = _field[i].GetBall();
        if (!ball || ball->HasEffect())
            continue;
        const int index = static_cast<int>(i);
        if (ball->GetActionType() == gosCreate)
            PlayBallAction(index, gosDefault, 0, 0);
        else if (ball->GetActionType() == gosDead)
            RemoveBall(index);
    }
}

// The effects tick after the frame is drawn, so a new effect's start state is shown for one frame.
void CBallsField::Draw()
{
    _render_manager->Draw();
    for (CBallCell& cell : _field)
        cell.TickEffects();
}
