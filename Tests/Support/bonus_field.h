#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Project/GameField/Bonus/BaseBonus.h"
#include "Support/game_field_level.h"
#include "Support/scoped_global.h"

// A game field playing test levels with the real bonuses: the bonus credits at chosen grades, clicks and
// ticks that also draw the running bonuses as the level scene does (some bonuses wait for their pictures to
// play on screen), and bonus settings of the test's own when it writes them.
class BonusField : public GameFieldPlay
{
protected:
    void SetUp() override
    {
        GameFieldPlay::SetUp();
        for (const char* name : {"default", "1", "3", "5", "7"})
            input.mouse.known_cursors.insert(name);
        for (const char* bonus : {"clover_", "bag_", "dynamite_", "burner_"})
            for (int grade = 1; grade <= 4; ++grade)
                input.mouse.known_cursors.insert(bonus + std::to_string(grade));
    }

    // The credit that pays for the bonus reaches exactly that grade.
    void SetGrade(int bonus_type, int grade)
    {
        const int resource = BonusResourceType(bonus_type);
        credits.SetEnabled(resource, true);
        credits.Take(resource);
        for (int i = 0; i < 16 && credits.GetGrade(resource) < grade; ++i)
            credits.Add(resource, 200);
        ASSERT_EQ(credits.GetGrade(resource), grade);
    }

    // The bonuses read this settings text instead of the game's.
    void UseSettings(const std::string& xml)
    {
        WriteFileText(dir.File("bonuses.xml"), xml);
        settings.emplace(g_BonusSettingsFile, dir.File("bonuses.xml"));
    }

    // A left click on the cell: pressed on one tick, released on the next.
    void Click(int column, int row)
    {
        MoveToCell(column, row);
        input.mouse.left = true;
        input.mouse.left_pressed = true;
        Tick();
        input.mouse.left = false;
        input.mouse.left_pressed = false;
        Tick();
    }

    // Ticks while a bonus runs; the ticks it took, or -1 when it never ends.
    int RunBonus(int limit = 2000)
    {
        for (int tick = 0; tick < limit; ++tick)
        {
            if (!field.IsBonusRunning())
                return tick;
            Tick();
        }
        return -1;
    }

    std::optional<ScopedValue<std::string>> settings;
};
