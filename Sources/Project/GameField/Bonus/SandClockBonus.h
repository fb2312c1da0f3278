#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_curve.h"
#include "Project/GameField/Bonus/BonusStages.h"

class CPyro2;

// One trail of sand on its way to the time bar: it waits its turn, then follows its sampled arc one point a
// frame.
struct ClockFlyer
{
    int delay = 0;
    bool running = true;
    bool done = false;
    int emitter_id = 0;
    CCurve path;
    int path_index = 0;
};

// The sand clock: one flyer per grade level arcs from a fixed point of the screen to the end of the level
// timer's bar, each arrival sounding; the timer stands still while they fly, and once the last has arrived
// the grade's seconds are added to it.
class CSandClockBonus : public CFlightBonus
{
public:
    CSandClockBonus();
    ~CSandClockBonus() override;

    void Draw() override;

    const std::vector<ClockFlyer>& GetFlyers() const { return _flyers; }

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    bool Tick() override;
    void Finish() override;

private:
    std::vector<ClockFlyer> _flyers;
    std::shared_ptr<CPyro2> _particles;
    int _time_to_add = 0;
    std::map<int, int> _add_time;
    std::string _alias;
    float _start_x = 0.0f;
    float _start_y = 0.0f;
    float _speed = 0.0f;
};
