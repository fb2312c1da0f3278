#pragma once

#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kPromotionsFile = "Settings\\Promotions.xml";
inline constexpr const char* kConstructionPricesFile = "Settings\\Bases\\ConstructionRes.xml";

// One rung of the title ladder: the label of its title, the score from which it applies, its prize and
// the help shown at that rank.
struct PromotionDesc
{
    std::string title_alias;
    int score = 0;
    int prize_amount = 0;
    int help_limit = 0;
    int help_default_page = 0;
};

// The titles the player earns with the score of the current game, in file order; the scores are meant to
// rise and nothing sorts them. Built by the start-up sequence, which reads the file at once; lives until
// shut-down.
class CPromotions
{
public:
    // A missing or broken file throws from the XML layer.
    explicit CPromotions(const std::string& file = kPromotionsFile);

    // The last title the score has reached, the first one also below its own score; -1 without titles.
    int IndexForScore(int score) const;
    // The title's text in the current language; an index outside the ladder has none.
    std::string GetTitle(int index) const;
    std::string GetTitleForScore(int score) const { return GetTitle(IndexForScore(score)); }
    // The fields of a rung; 0 outside the ladder.
    int GetPrizeAmount(int index) const;
    int GetHelpLimit(int index) const;
    int GetHelpDefaultPage(int index) const;
    int GetCount() const { return static_cast<int>(_promotions.size()); }

private:
    const PromotionDesc* Find(int index) const;

    std::vector<PromotionDesc> _promotions;
};

// What a city construction costs at one upgrade level: resource type and amount pairs, in file order.
struct ConstructionPrice
{
    int id = 0;
    int upgrade = 0;
    std::vector<std::pair<int, int>> price;
};

// The price of every construction at every upgrade level, and whether the city resources can pay it.
// Built by the start-up sequence, which reads the file at once; lives until shut-down.
class CConstructionPrices
{
public:
    // A missing or broken file throws from the XML layer.
    explicit CConstructionPrices(const std::string& file = kConstructionPricesFile);

    // The first price in the file for that construction and upgrade; a missing one is logged and throws
    // "Can't get price for construction".
    const std::vector<std::pair<int, int>>& GetPrice(int id, int upgrade) const;
    // Whether the city resources cover every pair of the price; an empty price is always affordable.
    bool CanAfford(int id, int upgrade) const;

private:
    std::vector<ConstructionPrice> _prices;
};

// Set by the start-up sequence while they exist; null before and after.
extern CPromotions* g_Promotions;
extern CConstructionPrices* g_ConstructionPrices;
