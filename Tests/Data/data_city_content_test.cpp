// The city's constructions as the game ships them: every construction the shop sells is in the depot with
// pictures inside their textures, a price at each of its levels and the particle effects the game has.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_texture.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Shop.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

class DataCityContent : public HeadlessEngineTest
{
protected:
    void ExpectInside(const GraphicsDesc& graphics)
    {
        SCOPED_TRACE(graphics.texture);
        TexturePtr t = textures.GetTexture(graphics.texture);
        ASSERT_NE(t->GetDeviceTexture(), nullptr);
        EXPECT_GT(graphics.tex_rect.Width(), 0.0f);
        EXPECT_GT(graphics.tex_rect.Height(), 0.0f);
        EXPECT_GE(graphics.tex_rect.left, 0.0f);
        EXPECT_GE(graphics.tex_rect.top, 0.0f);
        EXPECT_LE(graphics.tex_rect.right, t->GetWidth());
        EXPECT_LE(graphics.tex_rect.bottom, t->GetHeight());
    }
};

std::set<std::string> EmitterNames()
{
    std::set<std::string> names;
    CXMLNodeList emitters = CXMLFile("Settings\\Particles.xml").SelectNodes("//Emitter");
    for (int i = 0; i < emitters.GetCount(); ++i)
        names.insert(emitters[i].GetAttribute("name", ""));
    return names;
}

} // namespace

// Everything the shop sells: in the depot, priced at each level, drawn from pictures inside their textures
// with an icon, a help page, a highlight and an outline to pick it by; an epoch's construction has a second
// level, and the first of each epoch brings in a ball type a new game does not have.
TEST_F(DataCityContent, EveryShopConstructionIsBuiltPricedAndDrawable)
{
    InGameFolder game;
    LogWatch watch;
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText(g_TextKeeper, &text);
    text.SelectLanguage(0);
    CConstructDepot depot;
    ScopedGlobal<CConstructDepot> useDepot(g_ConstructDepot, &depot);
    depot.Load();
    CConstructionPrices prices;
    CShop shop;
    shop.Load(CXMLFile(kShopFile).SelectNode("//Shop"));
    const std::set<std::string> emitters = EmitterNames();

    std::set<int> unavailable;
    CXMLNodeList balls = CXMLFile("Settings\\Balls.xml").SelectNodes("//Balls/*[@available='0']");
    for (int i = 0; i < balls.GetCount(); ++i)
        unavailable.insert(balls[i].GetAttributeInt("graph_type", 0));

    std::vector<std::pair<int, bool>> sold; // id, is an epoch's construction
    ASSERT_EQ(shop.GetEpochCount(), 6u);
    std::set<int> granted;
    for (std::size_t epoch = 0; epoch < shop.GetEpochCount(); ++epoch)
    {
        ASSERT_EQ(shop.GetConstructCount(epoch), 4u) << epoch;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const ShopConstruct& construct = shop.GetConstruct(epoch, i);
            sold.emplace_back(construct.id, true);
            EXPECT_EQ(construct.has_ball, i == 0) << construct.id;
            if (construct.has_ball)
            {
                EXPECT_TRUE(construct.ball_available);
                EXPECT_EQ(unavailable.count(construct.ball_graph_type), 1u) << construct.ball_graph_type;
                EXPECT_TRUE(granted.insert(construct.ball_graph_type).second) << "granted twice";
            }
        }
    }
    ASSERT_EQ(shop.GetBonusConstructCount(), 1u);
    sold.emplace_back(shop.GetBonusConstruct(0).id, false);

    std::set<int> pages;
    for (const auto& [id, in_epoch] : sold)
    {
        SCOPED_TRACE(id);
        ConstructionType info;
        ASSERT_TRUE(depot.GetConstructionInfo(id, info));
        ASSERT_EQ(info.upgrades.size(), in_epoch ? 2u : 1u);
        for (std::size_t level = 0; level < info.upgrades.size(); ++level)
        {
            SCOPED_TRACE(level);
            const ConstructionUpgrade& upgrade = info.upgrades[level];
            EXPECT_FALSE(prices.GetPrice(id, static_cast<int>(level)).empty());
            ExpectInside(upgrade.icon);
            EXPECT_GT(upgrade.help_page, 0);
            pages.insert(upgrade.help_page);
            std::set<int> types;
            bool pickable = false;
            for (const ConstructionLayer& layer : upgrade.layers)
            {
                types.insert(layer.type);
                // The mouse finds a construction by the hit polygon of its picture.
                if (layer.type == 0 && !layer.graphics.animation_file.empty())
                    pickable = pickable || CAnimation(layer.graphics).IsPolygonLoaded();
                if (!layer.graphics.texture.empty())
                    ExpectInside(layer.graphics);
                if (!layer.pyro_alias.empty())
                {
                    EXPECT_EQ(emitters.count(layer.pyro_alias), 1u) << layer.pyro_alias;
                }
            }
            EXPECT_EQ(types, (std::set<int>{0, 1, 2}));
            EXPECT_TRUE(pickable);
        }
        // Its label names it in the shop and the help.
        EXPECT_NE(text.GetLabel("CONSTRUCTION_" + std::to_string(id)).text, "");
    }
    EXPECT_EQ(pages.size(), sold.size()) << "one help page per construction";
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
