#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_slide.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/GameFieldView.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/User.h"
#include "Support/fake_game_scene.h"
#include "Support/fake_input.h"
#include "Support/game_model.h"
#include "Support/headless_engine.h"
#include "Support/manual_clock.h"
#include "Support/scoped_global.h"

// The field takes a chain: nothing resolves, settles or runs, no chain moves and every ball is at rest.
inline bool IsFieldResting(const CGameField& field, const CLevelCfg& level)
{
    if (field.IsBusy() || field.GetBalls().HasMovingChain())
        return false;
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        if (field.GetBalls().IsEnabled(cell) && !field.GetBalls().IsAtRest(cell))
            return false;
    return true;
}

// What a level needs besides the game model, published for the holder's life: the test's clock (a level
// seeds the shared generator from it, so it plays the same every run), a mouse and keyboard the test moves,
// a player record, the level timer, the move counter and the people rules.
struct LevelGlobals
{
    ManualClock clock{50000};
    ScopedClock useClock{clock};
    FakeInput input;
    CUser user;
    ScopedGlobal<CUser> useUser{g_User, &user};
    CGameTimer timer;
    ScopedGlobal<CGameTimer> useTimer{g_GameTimer, &timer};
    CMoveCounter moves;
    ScopedGlobal<CMoveCounter> useMoves{g_MoveCounter, &moves};
    CPeople people;
    ScopedGlobal<CPeople> usePeople{g_People, &people};
};

// A game field over the game's content on a headless engine, driven the way the level scene drives it, with
// the level timer bound to the game's "TimerDialog" and a recording scene. The clock moves 16 ms a tick.
class GameFieldTest : public HeadlessEngineTest, protected GameModel, protected LevelGlobals
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        // The scene's loop sets the frame time every tick; particle effects age by it.
        engine.SetFrameTime(0.016f);
        config.Load();
        CXMLFile file("Settings\\DialogsGame.xml");
        ASSERT_TRUE(timer_dialog.Load(file.SelectNode("//Dialogs/TimerDialog")));
        timer.BindControls(timer_dialog);
        field.Init();
    }
    void TearDown() override
    {
        field.DestroyLevel();
        timer.Unbind();
        timer_dialog.ClearControls();
    }

    // Loads a level of the game and runs its start sequence until the field has appeared; then the scene
    // plays.
    void Start(const std::string& level_file, bool bonus_level = false)
    {
        field.StartLevel(level_file, bonus_level);
        scene.mode = gmCross;
        scene.cross_state = crsStartLevel;
        ASSERT_TRUE(field.UpdateStartLevel(true));
        int ticks = 0;
        while (field.UpdateStartLevel(false))
        {
            Tick();
            ASSERT_LT(++ticks, 600) << "the field never appeared";
        }
        scene.mode = gmPlay;
        scene.cross_state = 0;
        // The first frame of play searches the moves of the grid as it appeared.
        Tick();
    }

    // One tick as the scene runs it: the timer on a regular level, the field's drawn update and its running
    // bonuses, the mouse.
    void Tick()
    {
        clock.Advance(16);
        if (!field.IsBonusLevel())
            timer.Update();
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        DrawAndUpdateField();
        field.GetBonusHolder().DrawActive();
        ASSERT_TRUE(engine.EndScene());
        field.HandleInput();
        soundManager.Update();
    }

    // Ticks until the field is not busy and every ball rests; false when that takes too long.
    bool Settle(int limit = 1000)
    {
        for (int tick = 0; tick < limit; ++tick)
        {
            if (IsResting())
                return true;
            Tick();
        }
        return IsResting();
    }

    bool IsResting() const { return IsFieldResting(field, level); }

    int Cell(int column, int row) const
    {
        return level.CellIndex(static_cast<float>(column), static_cast<float>(row));
    }

    void MoveToCell(int column, int row)
    {
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(level.CellCenter(Cell(column, row), x, y));
        input.mouse.MoveTo(static_cast<int>(x), static_cast<int>(y));
    }

    // Holds the left button over each cell in turn, a tick each, then releases it on the next tick.
    void Drag(const std::vector<std::pair<int, int>>& cells)
    {
        input.mouse.left = true;
        for (const auto& [column, row] : cells)
        {
            MoveToCell(column, row);
            Tick();
        }
        input.mouse.left = false;
        Tick();
    }

    // The field's tick as the level scene runs it: drawn through its view, then stepped.
    void DrawAndUpdateField()
    {
        view.Draw(scene.mode, scene.cross_state);
        field.Update();
    }

    FakeGameScene scene;
    CSlideableBaseDialog timer_dialog;
    CGameField field;
    CGameFieldView view{field};
};
