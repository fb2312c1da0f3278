#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Project/Basis/Promotions.h"
#include "Support/city_scenes.h"
#include "Support/game_scene_fixture.h"

// The city scene over the game's content on a headless engine, next to the level scene that lends it its
// top panel, pause and help dialogs, with the player "Ann". Frames run by hand on the test's clock.
class CitySceneFixture : public GameSceneFixture, protected CityScenes
{
protected:
    void SetUp() override
    {
        GameSceneFixture::SetUp();
        variables.SetInt("city_start_state", 4);
        variables.SetString("city_caller_scene", kGameSceneAlias);
        user.GetSlot().play_state = upsInCity;
        ASSERT_TRUE(Start(engine, scene));
    }
    void TearDown() override
    {
        city.Destroy();
        GameSceneFixture::TearDown();
    }

    // One frame of the scene the test drives (the city unless the test says otherwise).
    void CityFrame()
    {
        clock.Advance(16);
        ASSERT_TRUE(engine.BeginScene());
        driven->OnFrame();
        ASSERT_TRUE(engine.EndScene());
        driven->AfterFrame();
        input.mouse.left_pressed = false;
    }

    template <typename Condition> bool Until(Condition condition, int limit = 3000)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            if (condition())
                return true;
            CityFrame();
        }
        return condition();
    }

    bool Ended() const { return driven->GetExitCode() == seNextScene; }

    // Enters the city and waits for the shop, closing the first visit's hint as the player would.
    void EnterShop()
    {
        city.OnEnter();
        ASSERT_TRUE(Until(
            [&]
            {
                if (hints.IsShown())
                    hints.CloseActive();
                return city.GetMode() == CCityScene::cmShop;
            }));
    }

    void Click(CBaseDialog& dialog, const std::string& id)
    {
        ClickWith(dialog, id, [this] { CityFrame(); });
    }

    // Exactly the price of the level of a construction, nothing more.
    void HoldPriceOf(int id, int upgrade)
    {
        for (int type = 1; type <= 3; ++type)
            resources.Take(type, resources.GetAmount(type));
        for (const auto& [type, amount] : prices->GetPrice(id, upgrade))
            resources.Add(type, amount);
    }

    // Buys every construction of the epochs below `epoch` and the first `bought` of that epoch.
    // The first epoch owns three of its constructions and the shop buys the fourth at its exact price: the
    // epoch is complete and its fireworks are about to start.
    void BuyTheFirstEpochsLastConstruction()
    {
        OwnCity(0, 3);
        EnterShop();
        HoldPriceOf(city.GetShop().GetConstruct(0, 3).id, 0);
        city.FillShopPanel();
        Click(city.GetShopPanel(), "ID_BUY_R_3");
    }

    void OwnCity(int epoch, int bought)
    {
        const CShop& shop = city.GetShop();
        for (int e = 0; e <= epoch && e < static_cast<int>(shop.GetEpochCount()); ++e)
            for (std::size_t i = 0; i < shop.GetConstructCount(static_cast<std::size_t>(e)); ++i)
                if (e < epoch || static_cast<int>(i) < bought)
                    user.BuyConstruction(shop.GetConstruct(static_cast<std::size_t>(e), i).id);
        user.GetSlot().epoch = std::min(epoch, static_cast<int>(shop.GetEpochCount()) - 1);
        city.OnGameChanged(user);
    }

    AScene* driven = &city;
};
