#pragma once

#include <map>
#include <optional>
#include <vector>

#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Bonus/BonusStages.h"

// The mixer: picks a share of the free balls at random and, wave by wave, flies each wave's balls among
// that wave's own cells, so they end up shuffled. With a chance per ball it lands the ball next to one of its
// colour when the wave still has such a place free. The balls field flies and places the balls; the mixer
// draws nothing itself.
class CMixerBonus : public CStageBonus
{
public:
    // What one grade mixes: the share of the free balls and the chance in per cent of a helpful landing.
    struct GradeDesc
    {
        int mix_percent = 25;
        int mix_benefactor = 0;
    };
    // A ball to mix and its colour.
    struct Chosen
    {
        int cell = -1;
        int graph_type = 0;
    };

    CMixerBonus();

    const std::vector<Chosen>& GetChosen() const { return _chosen; }
    const std::vector<BallMove>& GetMoves() const { return _moves; }

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    int GetRecordCount() const override { return static_cast<int>(_chosen.size()); }
    std::optional<int> GetStageTarget(int stage, int count) const override;
    void Release(int first, int last) override;
    int GetStageDelay(int stage) const override { return stage >= 2 ? 10 : 0; }
    bool Tick() override;
    void Finish() override;

private:
    std::vector<Chosen> _chosen;
    // The colour of each cell's ball as the mixer sees it: 0 for a chosen ball until its new place is known.
    std::vector<int> _snapshot;
    std::vector<BallMove> _moves;
    int _divisor = 100;
    int _benefactor = 0;
    std::map<int, GradeDesc> _grades;
    int _enlarge_factor = 0;
};
