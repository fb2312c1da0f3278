// Every bonus at every grade, as the game's settings give them, used on a level of the game's content the
// way the bonus panel uses it, so a broken "bonuses.xml" shows here.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Project/GameField/Bonus/BaseBonus.h"
#include "Support/game_field_fixture.h"
#include "Support/log_watch.h"

namespace
{

class DataBonusApply : public GameFieldTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        GameFieldTest::SetUp();
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
        // The grades' cursors and the clover's colour cursors are the game's own.
        CXMLNodeList cursors = CXMLFile("Settings\\Mouse.xml").SelectNodes("//Mouse/Cursor");
        for (int i = 0; i < cursors.GetCount(); ++i)
            input.mouse.known_cursors.insert(cursors[i].GetAttribute("name", ""));
    }
    void TearDown() override
    {
        GameFieldTest::TearDown();
        ShutdownParticleLibrary();
    }

    // Raises the bonus's credit to the grade.
    void GiveCredit(int type, int grade)
    {
        const int resource = BonusResourceType(type);
        credits.SetEnabled(resource, true);
        for (int i = 0; i < 16 && credits.GetGrade(resource) < grade; ++i)
            credits.Add(resource, 200);
        ASSERT_EQ(credits.GetGrade(resource), grade);
    }

    // A left click on the cell, pressed on one tick and released on the next.
    void Click(int cell_index)
    {
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(level.CellCenter(cell_index, x, y));
        input.mouse.MoveTo(static_cast<int>(x), static_cast<int>(y));
        input.mouse.left = true;
        input.mouse.left_pressed = true;
        Tick();
        input.mouse.left = false;
        input.mouse.left_pressed = false;
        Tick();
    }

    // Clicks the cells the waiting bonus accepts until it runs (the clover takes its colour first).
    void ClickTargets(int type, int grade)
    {
        for (int cell = 0; cell < level.GetCellCount() && field.IsBonusWaiting(); ++cell)
            if (field.GetBonusHolder().CanApply(type, grade, cell))
                Click(cell);
    }

    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
};

TEST_P(DataBonusApply, EveryGradeRunsToItsEndWithACleanLog)
{
    const int type = GetParam();
    std::unique_ptr<IBaseBonus> made(CreateBonus(type));
    if (!made)
        GTEST_SKIP() << "no bonus of type " << type << " exists yet";
    made.reset();
    for (int grade = 1; grade <= 4; ++grade)
    {
        SCOPED_TRACE(grade);
        Start("Settings\\Levels\\Level05.xml");
        ASSERT_TRUE(Settle());
        GiveCredit(type, grade);
        const size_t uses = field.GetStatistics().stats.bonus_uses.size();
        LogWatch watch;
        ASSERT_TRUE(field.UseBonus(type));
        if (IsTargetedBonus(type))
            ClickTargets(type, grade);
        ASSERT_EQ(field.GetStatistics().stats.bonus_uses.size(), uses + 1) << "the bonus never started";
        EXPECT_TRUE(Settle(3000)) << "the bonus never ended";
        EXPECT_FALSE(field.IsBonusRunning());
        EXPECT_FALSE(field.GetBonusHolder().HasActive());
        EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    }
}

std::string TypeName(const testing::TestParamInfo<int>& param)
{
    return "Type" + std::to_string(param.param);
}

INSTANTIATE_TEST_SUITE_P(DataEveryType, DataBonusApply, testing::Range(1, 9), TypeName);

} // namespace
