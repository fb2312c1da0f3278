#pragma once

#include <cstdint>
#include <vector>

#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/FieldRecords.h"

struct BallDesc;

// What a bonus may ask of the grid and do to it. A bonus never touches the balls or the tiles directly:
// the game field implements this and every query and change goes through it.
class IBonusDataSource
{
public:
    virtual ~IBonusDataSource() = default;

    // Hits the cell up to power times; the hits stop at the first that breaks nothing.
    virtual void KillCell(int cell_index, int power, bool with_sound) = 0;
    // Pays the ball's resource (0: the type's own amount) and hits the cell once.
    virtual void KillCellWithReward(int cell_index, int amount) = 0;
    // One tick of the flights; true while any flies.
    virtual bool FlyBalls(std::vector<BallMove>& flights) = 0;
    virtual void MoveBalls(const std::vector<BallMove>& moves) = 0;
    // Throws for a cell without ball or a graph type the level does not use.
    virtual bool ChangeBallType(int cell_index, int graph_type) = 0;
    virtual void AddTime(int seconds) = 0;
    virtual void HitNeighbours(const std::vector<HitCell>& cells) = 0;
    virtual bool IsValid(int cell_index) const = 0;
    virtual bool HasTile(int cell_index) const = 0;
    virtual bool HasBall(int cell_index) const = 0;
    virtual bool IsSelectable(int cell_index) const = 0;
    virtual bool IsFinisher(int cell_index) const = 0;
    virtual bool IsMultiBall(int cell_index) const = 0;
    virtual bool IsLocked(int cell_index) const = 0;
    virtual bool IsBoxed(int cell_index) const = 0;
    virtual bool HasWall(int cell_index) const = 0;
    // The group of like balls the cell's ball belongs to, and its colour.
    virtual void GetBallGroup(int cell_index, std::vector<int>& cells, int& colour) = 0;
    virtual const BallDesc* FindBallType(int graph_type) const = 0;
    // The cell's ball graph type, 0 without a ball; throws outside the grid.
    virtual int GetBallType(int cell_index) const = 0;
    virtual int GetMultiBallType() const = 0;
    virtual int GetCloverType() const = 0;
    // Kept free for later use; nothing calls it.
    virtual void Reserved(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          std::uint32_t e) = 0;
};
