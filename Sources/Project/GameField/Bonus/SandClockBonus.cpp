/*
 * Reads each grade's seconds and the flight effect's start point, particle alias and speed from
 * the bonus settings, then on each use builds one delayed particle flyer per grade level along a
 * three-point curve to the timer bar. Tick moves the flyers a point a frame and reports whether
 * any is still waiting or moving; Finish adds the seconds, drops the particles and unfreezes the
 * timer that Prepare froze.
 */
#include "Project/GameField/Bonus/SandClockBonus.h"

#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_polygon.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Project/GameField/GameTimer.h"

CSandClockBonus::CSandClockBonus() : CFlightBonus("SandClock") {}

CSandClockBonus::~CSandClockBonus() = default;

void CSandClockBonus::LoadGrades(const CXMLNode& node)
{
    CFlightBonus::LoadGrades(node);
    const CXMLNodeList grades = node.SelectNodes("Grade");
    // Grades are keyed by their id attribute; a repeated id keeps the later value, and a missing
    // add_time gives 30.
    for (int i = 0; i < grades.GetCount(); ++i)
        _add_time[grades[i].GetAttributeInt("id", 0)] = grades[i].GetAttributeInt("add_time", 30);
    const CXMLNode pyro_fly_node = node.SelectNode("TimeFlyEffect").SelectNode("Pyro");
    // Loading throws when TimeFlyEffect has no Pyro element.
    VERIFY_THROW(pyro_fly_node.IsValid());
    _alias = pyro_fly_node.GetAttribute("alias", "");
    _start_x = pyro_fly_node.GetAttributeFloat("start_x", 0.0f);
    _start_y = pyro_fly_node.GetAttributeFloat("start_y", 0.0f);
    _speed = pyro_fly_node.GetAttributeFloat("speed", 0.0f);
    if (!(_speed > 0.0f))
    {
        // The speed samples the arc; without a usable one each flyer jumps straight onto the bar.
        GetLog().Warning(
            "Warning: %s, SandClock TimeFlyEffect Pyro: speed=\"%g\" is not above 0; the flyers jump "
            "to the time bar",
            g_BonusSettingsFile.c_str(), static_cast<double>(_speed));
    }
}

bool CSandClockBonus::Prepare()
{
    const auto add_time = _add_time.find(GetGrade());
    // An inactive bonus, or a grade with no add_time entry, prepares nothing and leaves the timer
    // running.
    if (!IsActive() || add_time == _add_time.end())
        return false;
    _time_to_add = add_time->second;
    _particles = std::make_shared<CPyro2>();
    _flyers.clear();
    for (int i = 0; i < GetGrade(); ++i)
    {
        const FloatPoint start(_start_x, _start_y);
        const FloatPoint end = g_GameTimer->GetBarPosition();
        FloatPoint half((end.x - start.x) * 0.5f, (end.y - start.y) * 0.5f);
        const float length = std::hypot(half.x, half.y);
        // Each flyer bends differently: the sideways push reaches from a sixth to three quarters
        // of half the distance (r1 up to half of it, r2 up to 1.5 times r1), turned by 220 to 320
        // degrees.
        const float r1 = RandomFloat(length * 0.16666667f, length * 0.5f);
        const float angle = RandomFloat(0.0f, 100.0f) + 220.0f;
        FloatPoint side = half;
        if (length > 0.0f)
            side = FloatPoint(half.x / length, half.y / length);
        RotateVector(side, NormalizeAngle(angle));
        const float r2 = RandomFloat(r1, r1 * 1.5f);
        // The middle of the straight way, pushed aside, bends the arc.
        const FloatPoint control(start.x + half.x + r2 * side.x, start.y + half.y + r2 * side.y);

        ClockFlyer flyer;
        flyer.emitter_id =
            _particles->AddEmitter(_alias, static_cast<int>(start.x), static_cast<int>(start.y));
        flyer.path.AddPoint(start);
        flyer.path.AddPoint(control);
        flyer.path.AddPoint(end);
        flyer.path.BuildPath(_speed * 0.01f);
        // Flyers leave 20 ticks apart: grade 3 gives delays 0, 20 and 40.
        flyer.delay = 20 * i;
        _flyers.push_back(std::move(flyer));
    }
    g_GameTimer->SetFrozen(true);
    return true;
}

bool CSandClockBonus::Tick()
{
    bool busy = false;
    for (ClockFlyer& flyer : _flyers)
    {
        if (flyer.done)
            continue;
        // A flyer with delay 20 counts down for 19 ticks and moves on the 20th, in the same tick
        // its delay reaches 0.
        if (flyer.delay > 0)
        {
            --flyer.delay;
            if (flyer.delay > 0)
            {
                busy = true;
                continue;
            }
        }
        float x = 0.0f;
        float y = 0.0f;
        if (flyer.path.GetPathPoint(static_cast<float>(flyer.path_index), x, y))
            _particles->SetEmitterPos(flyer.emitter_id, x, y);
        // The index runs one past the last sampled point, so the flyer finishes on the tick after
        // it reaches the end, sounding then and removing its emitter.
        if (flyer.path_index < flyer.path.GetPathPointCount())
        {
            ++flyer.path_index;
            busy = true;
        }
        else
        {
            flyer.done = true;
            flyer.running = false;
            PlaySample();
            _particles->KillEmitter(flyer.emitter_id);
        }
    }
    return busy;
}

void CSandClockBonus::Finish()
{
    GetSource()->AddTime(_time_to_add);
    _particles.reset();
    _flyers.clear();
    if (g_GameTimer)
        g_GameTimer->SetFrozen(false);
}

void CSandClockBonus::Draw()
{
    if (_particles)
        _particles->Render();
}
