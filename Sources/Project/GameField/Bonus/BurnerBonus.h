#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Project/GameField/Bonus/BonusStages.h"

class CPyro2;
class CSprite;
class IBonusDataSource;

// One flame of the burner: it starts on a burned cell and runs along the row, burning each ball it enters,
// until it meets a wall, a finisher or the grid's edge. Owned by its burner.
struct BurnerFlame
{
    int column = 0;
    int row = 0;
    int dx = 0;
    int dy = 0;
    int last_cell = -1;
    bool moving = true;
    std::shared_ptr<CSprite> sprite;
    std::shared_ptr<CPyro2> particles;
    bool has_emitter = false;
    int emitter_id = 0;
    IBonusDataSource* source = nullptr;

    // Five pixels further; false once the flame has stopped.
    void Tick();
};

// The burner: burns a segment of the clicked cell's column and sends a flame left and right from every
// burned cell. Made for one use by the bonus holder; its flames stay with it until it is deleted.
class CBurnerBonus : public CFlightBonus
{
public:
    // A grade: the rows burned above and below the target, and the pictures and particles of the flames
    // running left (backward) and right (forward).
    struct Grade
    {
        int up_lines = 0;
        int down_lines = 0;
        GraphicsDesc backward;
        std::string backward_alias;
        GraphicsDesc forward;
        std::string forward_alias;
    };

    CBurnerBonus() : CFlightBonus("Burner") {}

    // A ball to burn: the cell holds one and it is not the level's finisher.
    bool CanApply(int grade, int cell_index) override;
    void Draw() override;
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const override;

    const std::vector<BurnerFlame>& GetFlames() const { return _flames; }

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    bool Tick() override;
    void Finish() override;

private:
    void AddFlame(int column, int row, int dx, const GraphicsDesc& effect, const std::string& alias);

    std::shared_ptr<CPyro2> _particles;
    std::vector<BurnerFlame> _flames;
    std::map<int, Grade> _grades;
};
