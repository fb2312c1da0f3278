#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"

class CXMLNode;

// The shop's file; its "Shop" node is what CShop::Load reads.
inline constexpr const char* kShopFile = "Settings\\Shop.xml";

// A construction the shop offers: where it stands in the player's game, its upgrade levels and ball grant
// as the construction depot knows them, and the backgrounds and music of the levels played after it.
struct ShopConstruct
{
    static constexpr int kNoBackground = -999;

    int id = -1;
    // -1 while the depot does not know the type.
    int upgrade_count = -1;
    bool has_ball = false;
    int ball_graph_type = -1;
    bool ball_available = false;
    int background = kNoBackground;
    int bonus_background = kNoBackground;
    MusicTrack music;
    MusicTrack bonus_music;
    bool bought = false;
    // 0 is the first level.
    int upgrade = -1;
};

// One epoch of the city: its title, its constructions and what its levels look and sound like.
struct ShopEpoch
{
    std::string title;
    // Every construction is bought; an epoch without constructions is complete.
    bool complete = false;
    int background = ShopConstruct::kNoBackground;
    MusicTrack music;
    int bonus_background = ShopConstruct::kNoBackground;
    MusicTrack bonus_music;
    // How many pages of the play (01) and field (03) help sections the epoch opens, and where they open.
    int help_limit_01 = 0;
    int help_limit_03 = 0;
    int help_default_page_01 = 0;
    int help_default_page_03 = 0;
    std::vector<ShopConstruct> constructs;
};

// Where a construction id lives: kind 0 is a construction of an epoch, kind 1 a bonus construction
// (epoch 0); position is its index in the epoch's or the bonus list.
struct ShopIndexEntry
{
    int kind = 0;
    int epoch = 0;
    int position = 0;
};

// The city's shop: the epochs and their constructions, the bonus constructions, what is bought and at
// which level, and the epoch the player is building. Read from the "Shop" node of "Settings\Shop.xml" and
// kept in step with the player's construction table; it never writes that table. The city owns the one
// shop for its own lifetime; the level scene asks it for backgrounds, music and help pages.
class CShop
{
public:
    static constexpr int kBonusKind = 1;
    // The player record keeps a save point for the start of each epoch and one for the finished city.
    static constexpr int kMaxEpochs = static_cast<int>(kEpochStartSlots.size()) - 1;

    // Reads the "Shop" node; a shop without any "Episode" or with more than kMaxEpochs is refused with a
    // thrown error.
    void Load(const CXMLNode& node);
    // Takes bought flags and upgrade levels from the player's construction table by id, then works out
    // again which epochs are complete and which epoch the player builds.
    void SyncWithUser(const std::map<int, ConstructionState>& table);
    // Nothing bought, back at the first epoch.
    void ResetPurchases();
    // Books one purchase: a construction not yet bought is bought at level 0, a bought one goes up one
    // level while it has levels left. The current epoch stays; the city raises it. An id the shop does not
    // list is reported and changes nothing. False when nothing changed.
    bool BuyConstruction(int id);

    // The buying rules, at the prices of g_ConstructionPrices against the city resources of g_Resources.
    // The level a purchase of the construction builds: 0 before it is bought, then one up; -1 once every
    // level is built.
    static int PurchaseLevel(const ShopConstruct& construct);
    // The level the shop offers for the construction: the next one, or the top one once all are built.
    static int OfferedLevel(const ShopConstruct& construct);
    // Whether the player can pay for the construction's offered level now.
    static bool CanAffordOffer(const ShopConstruct& construct);
    // Any construction of the current epoch not bought yet that the player can pay for.
    bool CanAffordAnyConstruction() const;
    // Pays for the construction at i_construct of the current epoch from the city resources and gives it as
    // it was before the purchase; nothing when every level is built or the player cannot pay (logged). The
    // purchase is booked by BuyConstruction when the city builds it.
    std::optional<ShopConstruct> PayForConstruction(std::size_t i_construct) const;
    // The id of the first bonus construction not bought yet; nothing once all are.
    std::optional<int> NextBonusConstruction() const;
    // The levels played after a bought construction take its background and music, where it has them.
    static void ApplyLevelLook(const ShopConstruct& construct, CGameSlot& slot);

    const ShopConstruct& GetConstruct(std::size_t i_epoch, std::size_t i_construct) const;
    const ShopConstruct& GetBonusConstruct(std::size_t i_construct) const;
    bool IsEpochComplete(std::size_t i_epoch) const;

    // The background and music of the levels of an epoch after the construction at i_construct was
    // bought; a position the epoch does not have (as -1) gives the epoch's own. Outside the epochs: no
    // background (-999) and no music.
    int GetBackground(int i_epoch, int i_construct) const;
    int GetBonusBackground(int i_epoch, int i_construct) const;
    MusicTrack GetMusic(int i_epoch, int i_construct) const;
    MusicTrack GetBonusMusic(int i_epoch, int i_construct) const;

    // The help pages of an epoch; 1 outside the epochs.
    int GetHelpLimit01(int i_epoch) const;
    int GetHelpLimit03(int i_epoch) const;
    int GetHelpDefaultPage01(int i_epoch) const;
    int GetHelpDefaultPage03(int i_epoch) const;

    // The epoch's title; any index past the epochs (a finished city) gives the bonus title.
    const std::string& GetEpochTitle(int i_epoch) const;

    int GetCurrentEpoch() const { return _current_epoch; }
    void SetCurrentEpoch(int epoch) { _current_epoch = epoch; }
    bool IsAllComplete() const { return _all_complete; }
    std::size_t GetEpochCount() const { return _epoches.size(); }
    std::size_t GetConstructCount(std::size_t i_epoch) const;
    std::size_t GetBonusConstructCount() const { return _bonus_constructs.size(); }

private:
    const ShopEpoch* FindEpoch(int i_epoch) const;
    // The construction at i_construct of the epoch, or null for a position the epoch does not have.
    static const ShopConstruct* FindConstruct(const ShopEpoch& epoch, int i_construct);
    // The construction's value when the epoch has that position, else the epoch's; outside the epochs the
    // given answer.
    template <typename T>
    T PickLook(int i_epoch, int i_construct, T ShopEpoch::*of_epoch, T ShopConstruct::*of_construct,
               const T& outside) const;
    // The epoch's help value, 1 outside the epochs.
    int GetHelpValue(int i_epoch, int ShopEpoch::*value) const;
    // Completeness of every epoch and the epoch being built, from what is bought.
    void UpdateProgress();
    void LookUpDepot(ShopConstruct& construct) const;

    std::vector<ShopEpoch> _epoches;
    std::vector<ShopConstruct> _bonus_constructs;
    std::string _bonus_title;
    std::map<int, ShopIndexEntry> _construct_index;
    int _current_epoch = 0;
    bool _all_complete = false;
};

// The shop of the city scene, published by the scene once it has read the shop, for the game model's own
// purchases: a people rule's free upgrade is booked here as the shop panel books a bought one. Null while
// there is no city scene.
extern CShop* g_Shop;
