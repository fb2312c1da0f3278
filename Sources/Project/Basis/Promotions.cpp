/*
 * Reads two settings files into lookup tables: the title ladder, where a score picks the highest
 * rung it reaches and each rung is then read by index, and the construction prices, found by
 * construction and upgrade and checked against the city resource store. Each constructor reads its
 * whole file at once; after that the tables are only read.
 */
#include "Project/Basis/Promotions.h"

#include <stdexcept>

#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/Resource.h"

CPromotions* g_Promotions = nullptr;
CConstructionPrices* g_ConstructionPrices = nullptr;

CPromotions::CPromotions(const std::string& file)
{
    CXMLFile xml(file);
    // Every Promotion element anywhere in the file becomes a rung, in document order; a missing
    // attribute reads as 0 or an empty alias.
    CXMLNodeList nodes = xml.SelectNodes("//Promotion");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        CXMLNode node = nodes[i];
        PromotionDesc promotion;
        promotion.title_alias = node.GetAttribute("title_alias", "");
        promotion.score = node.GetAttributeInt("score", 0);
        promotion.prize_amount = node.GetAttributeInt("prize_amount", 0);
        promotion.help_limit = node.GetAttributeInt("help_limit_02", 0);
        promotion.help_default_page = node.GetAttributeInt("help_default_page_02", 0);
        _promotions.push_back(promotion);
    }
}

// Returns the rung before the first one whose score exceeds the given score. With scores 0, 100
// and 300, a score of 150 stops at 300 and gives 1, a score of 500 passes all of them and gives 2,
// and a negative score gives 0 because the first rung already exceeds it.
int CPromotions::IndexForScore(int score) const
{
    for (std::size_t i = 0; i < _promotions.size(); ++i)
        if (_promotions[i].score > score)
            return i == 0 ? 0 : static_cast<int>(i) - 1;
    return static_cast<int>(_promotions.size()) - 1;
}

const PromotionDesc* CPromotions::Find(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &_promotions[static_cast<std::size_t>(index)];
}

std::string CPromotions::GetTitle(int index) const
{
    const PromotionDesc* promotion = Find(index);
    // Without the text keeper the title is empty, just as it is for an index outside the ladder.
    if (!promotion || !g_TextKeeper)
        return "";
    return g_TextKeeper->GetLabel(promotion->title_alias).text;
}

int CPromotions::GetPrizeAmount(int index) const
{
    const PromotionDesc* promotion = Find(index);
    return promotion ? promotion->prize_amount : 0;
}

int CPromotions::GetHelpLimit(int index) const
{
    const PromotionDesc* promotion = Find(index);
    return promotion ? promotion->help_limit : 0;
}

int CPromotions::GetHelpDefaultPage(int index) const
{
    const PromotionDesc* promotion = Find(index);
    return promotion ? promotion->help_default_page : 0;
}

CConstructionPrices::CConstructionPrices(const std::string& file)
{
    CXMLFile xml(file);
    CXMLNodeList nodes = xml.SelectNodes("//Resources/ResConstructoin");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        CXMLNode node = nodes[i];
        ConstructionPrice price;
        price.id = node.GetAttributeInt("type", 0);
        price.upgrade = node.GetAttributeInt("update_id", 0);
        // The Resource children become the type and amount pairs in file order; a construction
        // without any gets an empty price.
        CXMLNodeList resources = node.SelectNodes("Resource");
        for (int r = 0; r < resources.GetCount(); ++r)
            price.price.emplace_back(resources[r].GetAttributeInt("type", 0),
                                     resources[r].GetAttributeInt("amount", 0));
        _prices.push_back(std::move(price));
    }
}

const std::vector<std::pair<int, int>>& CConstructionPrices::GetPrice(int id, int upgrade) const
{
    // A linear search; the returned reference points into _prices and stays valid for as long as
    // this object.
    for (const ConstructionPrice& price : _prices)
        if (price.id == id && price.upgrade == upgrade)
            return price.price;
    GetLog().ErrorAt(__LINE__, __FILE__, "Can't get price for construction id %d, upgrade %d", id, upgrade);
    throw std::runtime_error("Can't get price for construction");
}

bool CConstructionPrices::CanAfford(int id, int upgrade) const
{
    // The price is fetched before the resource store is checked, so a missing price throws even
    // when the store is absent.
    const std::vector<std::pair<int, int>>& price = GetPrice(id, upgrade);
    VERIFY_THROW(g_Resources != nullptr);
    for (const auto& [type, amount] : price)
        if (g_Resources->GetAmount(type) < amount)
            return false;
    return true;
}
