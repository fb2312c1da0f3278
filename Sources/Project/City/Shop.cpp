/*
 * Loads the city's epochs and bonus constructions from XML, keeps a map from each construction id
 * to where it sits, and tracks what is bought, at which upgrade level, and which epoch the player
 * is building. Load must run first: it fills the lists and the id map, copies upgrade counts and
 * ball data from g_ConstructDepot into the epoch constructions, and works out progress.
 * SyncWithUser then replaces purchases with the player's table, and BuyConstruction books single
 * purchases through the id map. PayForConstruction takes the resources for a purchase without
 * booking it. The look and help getters fall back from a construction to its epoch, and from an
 * epoch to fixed answers.
 */
#include "Project/City/Shop.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Project/City/ConstructDepot.h"

CShop* g_Shop = nullptr;

namespace
{

std::string LabelText(const std::string& alias)
{
    // Without a text keeper, every title is empty.
    return g_TextKeeper ? g_TextKeeper->GetLabel(alias).text : std::string();
}

// A missing element leaves the track as it was.
void ReadMusic(const CXMLNode& parent, const char* name, MusicTrack& track)
{
    CXMLNode node = parent.SelectNode(name);
    if (!node.IsValid())
        return;
    // A Music element without an alias leaves an empty alias, which ApplyLevelLook treats as no
    // music.
    track.alias = node.GetAttribute("alias", "");
    track.track = node.GetAttributeInt("track", 0);
}

ShopConstruct ReadConstruct(const CXMLNode& node)
{
    ShopConstruct construct;
    construct.id = node.GetAttributeInt("id", 0);
    // When the attribute is missing, kNoBackground makes ApplyLevelLook leave the slot's
    // background alone.
    construct.background = node.GetAttributeInt("background", ShopConstruct::kNoBackground);
    construct.bonus_background = node.GetAttributeInt("bonus_background", ShopConstruct::kNoBackground);
    ReadMusic(node, "Music", construct.music);
    ReadMusic(node, "BonusMusic", construct.bonus_music);
    construct.bought = node.GetAttributeBool("buy", false);
    // Taken from the file here, but SyncWithUser and ResetPurchases overwrite it.
    construct.upgrade = node.GetAttributeInt("upgrade_id", 0);
    return construct;
}

bool EveryConstructBought(const ShopEpoch& epoch)
{
    // An epoch with no constructions counts as complete, since all_of over an empty range is true.
    return std::all_of(epoch.constructs.begin(), epoch.constructs.end(),
                       [](const ShopConstruct& construct) { return construct.bought; });
}

} // namespace

void CShop::Load(const CXMLNode& node)
{
    // Load may run again, so everything from an earlier read is dropped first and old ids and
    // positions cannot mix with new ones.
    _epoches.clear();
    _bonus_constructs.clear();
    _construct_index.clear();
    _current_epoch = 0;
    _all_complete = false;

    CXMLNodeList episode_nodes = node.SelectNodes("Episode");
    VERIFY_THROW(episode_nodes.IsValid());
    // The epoch being built is looked up by index, so the city needs at least one.
    if (episode_nodes.GetCount() == 0)
        ERROR_THROW("The shop has no Episode!");
    // The city saves a save point at the start of every epoch and one after the last, and the player
    // record has seven: a seventh epoch's purchases could never be saved.
    if (episode_nodes.GetCount() > kMaxEpochs)
    {
        const std::string text = "The shop has " + std::to_string(episode_nodes.GetCount()) +
                                 " Episodes, at most " + std::to_string(kMaxEpochs) + " are played!";
        GetLog().ErrorAt(__LINE__, __FILE__, "Error: %s", text.c_str());
        throw std::runtime_error(text);
    }
    for (int i = 0; i < episode_nodes.GetCount(); ++i)
    {
        CXMLNode episode = episode_nodes[i];
        ShopEpoch epoch;
        epoch.title = LabelText(episode.GetAttribute("epoch_title", ""));
        epoch.background = episode.GetAttributeInt("background", ShopConstruct::kNoBackground);
        epoch.bonus_background = episode.GetAttributeInt("bonus_background", ShopConstruct::kNoBackground);
        ReadMusic(episode, "Music", epoch.music);
        ReadMusic(episode, "BonusMusic", epoch.bonus_music);
        epoch.help_limit_01 = episode.GetAttributeInt("help_limit_01", 0);
        epoch.help_limit_03 = episode.GetAttributeInt("help_limit_03", 0);
        epoch.help_default_page_01 = episode.GetAttributeInt("help_default_page_01", 0);
        epoch.help_default_page_03 = episode.GetAttributeInt("help_default_page_03", 0);
        CXMLNodeList construct_nodes = episode.SelectNodes("Construction");
        for (int c = 0; c < construct_nodes.GetCount(); ++c)
        {
            epoch.constructs.push_back(ReadConstruct(construct_nodes[c]));
            // Kind 0, epoch i, position c. An id that appears twice in the file keeps only its
            // last entry, so BuyConstruction reaches only that one.
            _construct_index[epoch.constructs.back().id] = {0, i, c};
        }
        _epoches.push_back(std::move(epoch));
    }

    CXMLNodeList bonus_nodes = node.SelectNodes("Bonus");
    VERIFY_THROW(bonus_nodes.IsValid());
    for (int i = 0; i < bonus_nodes.GetCount(); ++i)
    {
        CXMLNode bonus = bonus_nodes[i];
        // With several Bonus nodes the last one's title wins, while all their constructions go
        // into one list.
        _bonus_title = LabelText(bonus.GetAttribute("epoch_title", ""));
        CXMLNodeList construct_nodes = bonus.SelectNodes("Construction");
        for (int c = 0; c < construct_nodes.GetCount(); ++c)
        {
            // A bonus construction is only an id and whether it is built.
            ShopConstruct construct;
            construct.id = construct_nodes[c].GetAttributeInt("id", 0);
            construct.bought = construct_nodes[c].GetAttributeBool("buy", false);
            // The position counts across all Bonus nodes together: with two constructions in the
            // first node, the first construction of the second node gets position 2.
            _construct_index[construct.id] = {kBonusKind, 0, static_cast<int>(_bonus_constructs.size())};
            _bonus_constructs.push_back(construct);
        }
    }

    // Only epoch constructions are looked up in the depot. Bonus constructions keep upgrade_count
    // -1, so BuyConstruction never raises their level.
    for (ShopEpoch& epoch : _epoches)
        for (ShopConstruct& construct : epoch.constructs)
            LookUpDepot(construct);
    UpdateProgress();
}

void CShop::LookUpDepot(ShopConstruct& construct) const
{
    // A type the depot does not know (or no depot yet) keeps upgrade_count -1 and grants no ball.
    ConstructionType info;
    if (!g_ConstructDepot || !g_ConstructDepot->GetConstructionInfo(construct.id, info))
        return;
    construct.has_ball = info.has_ball;
    construct.ball_graph_type = info.ball_graph_type;
    construct.ball_available = info.ball_available;
    construct.upgrade_count = static_cast<int>(info.upgrades.size());
}

void CShop::UpdateProgress()
{
    _current_epoch = 0;
    _all_complete = false;
    // Only a shop that was never loaded has no epochs.
    if (_epoches.empty())
        return;
    for (std::size_t i = 0; i < _epoches.size(); ++i)
    {
        ShopEpoch& epoch = _epoches[i];
        epoch.complete = EveryConstructBought(epoch);
        // The last epoch where anything is bought is the one being built.
        if (std::any_of(epoch.constructs.begin(), epoch.constructs.end(),
                        [](const ShopConstruct& construct) { return construct.bought; }))
            _current_epoch = static_cast<int>(i);
    }
    // With three epochs: epoch 0 fully bought and one construction of epoch 1 bought gives 1,
    // which stays because epoch 1 is incomplete; with epoch 1 complete too it becomes 2. Nothing
    // bought leaves 0, unless epoch 0 has no constructions and so counts as complete, which gives
    // 1.
    if (_epoches[static_cast<std::size_t>(_current_epoch)].complete)
        ++_current_epoch;
    // When every epoch is complete the index lands one past the last, e.g. 3 of 3; it is held at 2
    // and the city is marked finished.
    if (_current_epoch >= static_cast<int>(_epoches.size()))
    {
        _current_epoch = static_cast<int>(_epoches.size()) - 1;
        _all_complete = true;
    }
}

void CShop::SyncWithUser(const std::map<int, ConstructionState>& table)
{
    // Because of this reset, a construction missing from the table ends up unbought at level 0
    // instead of keeping its earlier state.
    ResetPurchases();
    auto take = [&table](ShopConstruct& construct)
    {
        auto found = table.find(construct.id);
        if (found == table.end())
            return;
        construct.bought = found->second.bought;
        construct.upgrade = found->second.upgrade;
        // A game saved with other constructions (or raised past its last level by a rule) names a level the
        // depot does not have; the city would fail to draw it.
        const int last = std::max(construct.upgrade_count - 1, 0);
        if (construct.upgrade < 0 || (construct.upgrade_count > 0 && construct.upgrade > last))
        {
            GetLog().Warning("Warning: construction %d has no upgrade %d, upgrade %d is used.", construct.id,
                             construct.upgrade, std::clamp(construct.upgrade, 0, last));
            construct.upgrade = std::clamp(construct.upgrade, 0, last);
        }
    };
    for (ShopEpoch& epoch : _epoches)
        std::for_each(epoch.constructs.begin(), epoch.constructs.end(), take);
    // Bonus constructions take the bought flag and level by id in the same way.
    std::for_each(_bonus_constructs.begin(), _bonus_constructs.end(), take);
    UpdateProgress();
}

void CShop::ResetPurchases()
{
    auto reset = [](ShopConstruct& construct)
    {
        construct.bought = false;
        // Level 0 here, not the -1 a freshly made ShopConstruct has.
        construct.upgrade = 0;
    };
    for (ShopEpoch& epoch : _epoches)
    {
        std::for_each(epoch.constructs.begin(), epoch.constructs.end(), reset);
        epoch.complete = false;
    }
    std::for_each(_bonus_constructs.begin(), _bonus_constructs.end(), reset);
    // Every epoch flag is false here, even for an epoch with no constructions, until
    // UpdateProgress runs again as SyncWithUser does.
    _current_epoch = 0;
    _all_complete = false;
}

bool CShop::BuyConstruction(int id)
{
    auto found = _construct_index.find(id);
    if (found == _construct_index.end())
    {
        GetLog().Warning("Warning: the shop has no construction %d to buy.", id);
        return false;
    }
    const ShopIndexEntry& entry = found->second;
    const bool is_bonus = entry.kind == kBonusKind;
    // A bonus construction belongs to no epoch, so buying it changes no epoch's completeness.
    ShopEpoch* epoch = is_bonus ? nullptr : &_epoches[static_cast<std::size_t>(entry.epoch)];
    ShopConstruct& construct = is_bonus ? _bonus_constructs[static_cast<std::size_t>(entry.position)]
                                        : epoch->constructs[static_cast<std::size_t>(entry.position)];
    if (construct.bought)
    {
        // A type without a further level, or one the depot does not know, stays at its level.
        if (construct.upgrade + 1 >= construct.upgrade_count)
            return false;
        ++construct.upgrade;
        return true;
    }
    construct.bought = true;
    construct.upgrade = 0;
    if (epoch)
        epoch->complete = EveryConstructBought(*epoch);
    // Recomputed over every epoch's stored flag, including flags set earlier by Load or
    // SyncWithUser.
    _all_complete =
        std::all_of(_epoches.begin(), _epoches.end(), [](const ShopEpoch& e) { return e.complete; });
    return true;
}

const ShopConstruct& CShop::GetConstruct(std::size_t i_epoch, std::size_t i_construct) const
{
    const std::vector<ShopEpoch>& epoches = _epoches;
    // Indices out of range are checked with VERIFY_THROW before indexing.
    VERIFY_THROW(i_epoch < epoches.size());
    VERIFY_THROW(i_construct < epoches[i_epoch].constructs.size());
    return epoches[i_epoch].constructs[i_construct];
}

const ShopConstruct& CShop::GetBonusConstruct(std::size_t i_construct) const
{
    const std::vector<ShopConstruct>& bonus_constructs = _bonus_constructs;
    VERIFY_THROW(i_construct < bonus_constructs.size());
    return bonus_constructs[i_construct];
}

bool CShop::IsEpochComplete(std::size_t i_epoch) const
{
    const std::vector<ShopEpoch>& epoches = _epoches;
    VERIFY_THROW(i_epoch < epoches.size());
    return epoches[i_epoch].complete;
}

std::size_t CShop::GetConstructCount(std::size_t i_epoch) const
{
    // Unlike GetConstruct, an epoch index out of range answers 0 here instead of failing.
    return i_epoch < _epoches.size() ? _epoches[i_epoch].constructs.size() : 0;
}

const ShopEpoch* CShop::FindEpoch(int i_epoch) const
{
    // Negative indices count as outside too, so GetEpochTitle(-1) gives the bonus title.
    if (i_epoch < 0 || i_epoch >= static_cast<int>(_epoches.size()))
        return nullptr;
    return &_epoches[static_cast<std::size_t>(i_epoch)];
}

const ShopConstruct* CShop::FindConstruct(const ShopEpoch& epoch, int i_construct)
{
    if (i_construct < 0 || i_construct >= static_cast<int>(epoch.constructs.size()))
        return nullptr;
    return &epoch.constructs[static_cast<std::size_t>(i_construct)];
}

template <typename T>
T CShop::PickLook(int i_epoch, int i_construct, T ShopEpoch::*of_epoch, T ShopConstruct::*of_construct,
                  const T& outside) const
{
    const ShopEpoch* epoch = FindEpoch(i_epoch);
    if (!epoch)
        return outside;
    const ShopConstruct* construct = FindConstruct(*epoch, i_construct);
    // GetBackground(1, -1) gives epoch 1's background. GetBackground(1, 0) gives its first
    // construction's, even when that is kNoBackground, because a found construction never falls
    // back to the epoch's value.
    return construct ? construct->*of_construct : epoch->*of_epoch;
}

int CShop::GetBackground(int i_epoch, int i_construct) const
{
    return PickLook(i_epoch, i_construct, &ShopEpoch::background, &ShopConstruct::background,
                    ShopConstruct::kNoBackground);
}

int CShop::GetBonusBackground(int i_epoch, int i_construct) const
{
    return PickLook(i_epoch, i_construct, &ShopEpoch::bonus_background, &ShopConstruct::bonus_background,
                    ShopConstruct::kNoBackground);
}

MusicTrack CShop::GetMusic(int i_epoch, int i_construct) const
{
    return PickLook(i_epoch, i_construct, &ShopEpoch::music, &ShopConstruct::music, MusicTrack());
}

MusicTrack CShop::GetBonusMusic(int i_epoch, int i_construct) const
{
    return PickLook(i_epoch, i_construct, &ShopEpoch::bonus_music, &ShopConstruct::bonus_music, MusicTrack());
}

int CShop::GetHelpValue(int i_epoch, int ShopEpoch::*value) const
{
    const ShopEpoch* epoch = FindEpoch(i_epoch);
    // Outside the epochs the answer is 1, not 0.
    return epoch ? epoch->*value : 1;
}

int CShop::GetHelpLimit01(int i_epoch) const
{
    return GetHelpValue(i_epoch, &ShopEpoch::help_limit_01);
}

int CShop::GetHelpLimit03(int i_epoch) const
{
    return GetHelpValue(i_epoch, &ShopEpoch::help_limit_03);
}

int CShop::GetHelpDefaultPage01(int i_epoch) const
{
    return GetHelpValue(i_epoch, &ShopEpoch::help_default_page_01);
}

int CShop::GetHelpDefaultPage03(int i_epoch) const
{
    return GetHelpValue(i_epoch, &ShopEpoch::help_default_page_03);
}

const std::string& CShop::GetEpochTitle(int i_epoch) const
{
    const ShopEpoch* epoch = FindEpoch(i_epoch);
    return epoch ? epoch->title : _bonus_title;
}

int CShop::PurchaseLevel(const ShopConstruct& construct)
{
    if (!construct.bought)
        return 0;
    // With upgrade_count 3, a construction bought at level 1 gives 2 and one at level 2 gives -1.
    // For a type the depot does not know (count -1), the answer is -1 once it is bought.
    const int level = construct.upgrade + 1;
    return level < construct.upgrade_count ? level : -1;
}

int CShop::OfferedLevel(const ShopConstruct& construct)
{
    // With upgrade_count 3, level 0 offers 1 and level 2 offers 2. A count of -1 makes the min -2,
    // which the max raises to 0.
    return construct.bought ? std::max(std::min(construct.upgrade + 1, construct.upgrade_count - 1), 0) : 0;
}

bool CShop::CanAffordOffer(const ShopConstruct& construct)
{
    // The level comes from OfferedLevel, so a fully built construction is still priced at its top
    // level.
    return g_ConstructionPrices->CanAfford(construct.id, OfferedLevel(construct));
}

bool CShop::CanAffordAnyConstruction() const
{
    // Only the epoch being built counts, and only its unbought constructions at level-0 prices;
    // upgrades of bought ones are not considered.
    const auto epoch = static_cast<std::size_t>(_current_epoch);
    if (IsEpochComplete(epoch))
        return false;
    for (std::size_t i = 0; i < GetConstructCount(epoch); ++i)
    {
        const ShopConstruct& construct = GetConstruct(epoch, i);
        if (!construct.bought && g_ConstructionPrices->CanAfford(construct.id, 0))
            return true;
    }
    return false;
}

std::optional<ShopConstruct> CShop::PayForConstruction(std::size_t i_construct) const
{
    // The caller gets back this copy, taken before anything is paid; the shop's own data is not
    // changed here.
    const ShopConstruct construct = GetConstruct(static_cast<std::size_t>(_current_epoch), i_construct);
    const int level = PurchaseLevel(construct);
    if (level < 0)
        return std::nullopt;
    if (!g_ConstructionPrices->CanAfford(construct.id, level))
    {
        GetLog().Warning("Warning: try to buy construction when not sufficient resources.");
        return std::nullopt;
    }
    // CanAfford has checked the whole price, then each resource type of that level's price is
    // taken from g_Resources in turn.
    for (const auto& [type, amount] : g_ConstructionPrices->GetPrice(construct.id, level))
        g_Resources->Take(type, amount);
    return construct;
}

std::optional<int> CShop::NextBonusConstruction() const
{
    // Bonus constructions are checked in the order the file listed them.
    for (const ShopConstruct& construct : _bonus_constructs)
        if (!construct.bought)
            return construct.id;
    return std::nullopt;
}

void CShop::ApplyLevelLook(const ShopConstruct& construct, CGameSlot& slot)
{
    if (construct.background != ShopConstruct::kNoBackground)
    {
        // A new background restarts bg_shows at 0.
        slot.background = construct.background;
        slot.bg_shows = 0;
    }
    if (construct.bonus_background != ShopConstruct::kNoBackground)
        slot.bonus_background = construct.bonus_background;
    // An empty alias means the construction has no music of its own, and the slot keeps its
    // current music.
    if (!construct.music.alias.empty())
        slot.SetMusic(construct.music);
    if (!construct.bonus_music.alias.empty())
        slot.SetBonusMusic(construct.bonus_music);
}
