/*
 * Keeps the player record's bookkeeping: per-level figures, slot state checks, score with lives
 * and titles, resource and bonus counts, and the moves of a game between the record and a profile.
 * City resource changes and score also feed the pending counters the level scene reads and clears.
 * Loading takes a profile's data and one slot into the record, and saving copies them back under
 * an alias without writing any file. Epoch restarts come from a save point slot, and listener
 * notices go to the scenes following the record.
 */
#include "Project/Statistics/User.h"

#include <algorithm>

#include "Engine/engine_log.h"
#include "Project/Basis/Promotions.h"
#include "Project/Config/GameCfg.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/Profiles.h"

CUser* g_User = nullptr;

const char* GetEpochStartSlot(int epoch_index)
{
    // The range matches the seven entries of kEpochStartSlots, so the check comes before the array
    // is indexed.
    VERIFY_THROW(epoch_index >= 0 && epoch_index <= 6);
    return kEpochStartSlots[static_cast<std::size_t>(epoch_index)];
}

void CLevelStats::AddChain(const ChainInfo& chain)
{
    // Example: chains of length 3 and then 5 give n_chains 2, total_chain_length 8 and
    // max_chain_length 5.
    n_moves += 1;
    n_chains += 1;
    total_chain_length += chain.length;
    total_chain_score += chain.score;
    max_chain_length = std::max(max_chain_length, chain.length);
    max_chain_score = std::max(max_chain_score, chain.score);
}

void CLevelStats::ResetResults()
{
    // The whole struct returns to its defaults, so the description is copied out first and put
    // back after.
    CLevelInfo kept = info;
    *this = CLevelStats();
    info = kept;
}

void CLevelStatistics::ResetDisplay()
{
    CLevelStats kept = stats;
    *this = CLevelStatistics();
    stats = kept;
}

void CGameSlot::Reset()
{
    // Only the alias survives. The game state becomes ugsNew rather than the default ugsNone, and
    // both backgrounds become 0 rather than -999, the value that marks none chosen.
    std::string kept = alias;
    *this = CGameSlot();
    alias = kept;
    game_state = ugsNew;
    background = 0;
    bonus_background = 0;
}

bool CGameSlot::IsRegularLevel() const
{
    // A ready level counts as a regular level but not as a started one; only playing and complete
    // do.
    return play_state == upsLevelReady || play_state == upsLevelPlaying || play_state == upsLevelComplete;
}

bool CGameSlot::IsRegularLevelStarted() const
{
    return play_state == upsLevelPlaying || play_state == upsLevelComplete;
}

bool CGameSlot::IsBonusLevel() const
{
    return play_state == upsBonusReady || play_state == upsBonusPlaying || play_state == upsBonusComplete;
}

bool CGameSlot::IsBonusLevelStarted() const
{
    return play_state == upsBonusPlaying || play_state == upsBonusComplete;
}

void CGameSlot::SetMusic(const MusicTrack& track)
{
    music = track;
    music_plays = 0;
}

namespace
{

// The counter the level scene rolls for a city resource type; other types have none.
int* PendingFor(int type, int& money, int& staff, int& food)
{
    // The types are money 1, staff 2 and food 3.
    switch (type)
    {
    case 1:
        return &money;
    case 2:
        return &staff;
    case 3:
        return &food;
    default:
        return nullptr;
    }
}

CPromotions& Promotions()
{
    VERIFY_THROW(g_Promotions != nullptr);
    return *g_Promotions;
}

int StartLives()
{
    VERIFY_THROW(g_GameCfg != nullptr);
    return g_GameCfg->Get<int>("start_lives");
}

// Named as the record's field, so that a failed check names what it guards.
int ScoreForLife()
{
    VERIFY_THROW(g_GameCfg != nullptr);
    const int _score_for_life = g_GameCfg->Get<int>("score_for_life");
    // AddScore divides by this value, so zero is refused here.
    VERIFY_THROW(_score_for_life != 0);
    return _score_for_life;
}

} // namespace

void CUser::AddScore(int points)
{
    const int old_score = _slot.score;
    const int new_score = old_score + points;
    // Example: a score per life of 20000, a score of 19500 and 1000 points give before 0 and after
    // 1, so one life. Negative points never take lives away.
    const int before = old_score / _score_for_life;
    const int after = new_score / _score_for_life;
    if (after > before)
    {
        _slot.lives += after - before;
        // This is assigned, not added, so a grant the scene has not read yet is replaced by the
        // latest one.
        _lives_granted = after - before;
    }
    _slot.score = new_score;
    _pending_score += points;
}

int CUser::GetTotalScore() const
{
    int total = 0;
    for (const auto& [id, construction] : _slot.constructions)
        if (construction.bought)
            total += 500 + construction.upgrade;
    return total + 25 * _title_index;
}

bool CUser::IsPromotionDue() const
{
    // Without titles the ladder answers -1: there is nothing to be promoted to.
    const int index = Promotions().IndexForScore(_slot.score);
    return index >= 0 && _title_index < index;
}

bool CUser::CheckPromotion()
{
    if (!IsPromotionDue())
        return false;
    // Only one step per call, even when the score has passed several titles. A caller wanting all
    // of them calls again while it returns true.
    ++_title_index;
    _title = Promotions().GetTitle(_title_index);
    return true;
}

void CUser::SetCollected(int type, int amount)
{
    // Setting a count moves no pending counter; only Add and Sub do.
    _slot.collect[type] = amount;
}

void CUser::AddCollected(int type, int amount)
{
    _slot.collect[type] += amount;
    if (int* pending = PendingFor(type, _pending_money, _pending_staff, _pending_food))
        *pending += amount;
}

void CUser::SubCollected(int type, int amount)
{
    _slot.collect[type] -= amount;
    if (int* pending = PendingFor(type, _pending_money, _pending_staff, _pending_food))
        *pending -= amount;
}

int CUser::GetCollected(int type) const
{
    auto it = _slot.collect.find(type);
    // A missing type reads as 0 without adding an entry.
    return it == _slot.collect.end() ? 0 : it->second;
}

void CUser::SetBonusAmount(int type, int amount)
{
    _slot.bonus[type] = amount;
}

void CUser::AddBonusAmount(int type, int amount)
{
    _slot.bonus[type] += amount;
}

void CUser::SubBonusAmount(int type, int amount)
{
    _slot.bonus[type] -= amount;
}

int CUser::GetBonusAmount(int type)
{
    // operator[] adds a zero entry for a type not yet held.
    return _slot.bonus[type];
}

void CUser::BuyConstruction(int id)
{
    // The first purchase stores bought with upgrade 0; each later purchase of the same id adds one
    // upgrade.
    auto [it, added] = _slot.constructions.try_emplace(id, ConstructionState{true, 0});
    if (!added)
        ++it->second.upgrade;
}

int CUser::GetConstructionUpgrade(int id) const
{
    auto it = _slot.constructions.find(id);
    return it == _slot.constructions.end() ? 0 : it->second.upgrade;
}

bool CUser::IsHintShown(int id) const
{
    auto it = _data.shown_hints.find(id);
    return it != _data.shown_hints.end() && it->second;
}

void CUser::SetHintShown(int id)
{
    _data.shown_hints[id] = true;
}

void CUser::ClearPending()
{
    _pending_score = 0;
    _pending_money = 0;
    _pending_staff = 0;
    _pending_food = 0;
}

void CUser::NewGame()
{
    // Every check runs before the slot is reset, so a failed one leaves the record as it was.
    const int start_lives = StartLives();
    const int score_for_life = ScoreForLife();
    const std::string title = Promotions().GetTitleForScore(0);
    const int title_index = Promotions().IndexForScore(0);

    _slot.Reset();
    _slot.alias = kCurrentGameSlot;
    _pending_score = 0;
    _lives_granted = 0;
    _slot.lives = start_lives;
    _score_for_life = score_for_life;
    _title = title;
    // An empty ladder answers -1; the player then simply has no title.
    _title_index = std::max(title_index, 0);
}

void CUser::StartAtEpoch(int epoch, const CProfile& own)
{
    VERIFY_THROW(epoch >= 0 && epoch <= 6);
    if (epoch == 0)
        NewGame();
    else
    {
        LoadFromProfile(own, GetEpochStartSlot(epoch));
        // The save point is loaded under its own alias and renamed, so a later save goes to the
        // current game, not the save point. Lives start over from the configuration.
        _slot.alias = kCurrentGameSlot;
        _slot.lives = StartLives();
    }
    // Both branches end at a new game with no play state.
    _slot.game_state = ugsNew;
    _slot.play_state = upsNone;
}

void CUser::StartAtEpoch(int epoch)
{
    GetEpochStartSlot(epoch); // checks the index before anything changes
    if (epoch == 0)
    {
        // Epoch 0 needs no profile, so g_Profiles is not required here.
        StartAtEpoch(0, CProfile());
        return;
    }
    VERIFY_THROW(g_Profiles);
    StartAtEpoch(epoch, g_Profiles->GetProfile(_name));
}

bool CUser::HasEpochStart(int epoch) const
{
    GetEpochStartSlot(epoch);
    if (epoch == 0)
        return true;
    VERIFY_THROW(g_Profiles);
    return HasEpochStart(epoch, g_Profiles->GetProfile(_name));
}

void CUser::SaveGame(CProfiles& profiles, const std::string& alias)
{
    SaveToProfile(profiles.GetProfile(_name), alias);
}

bool CUser::HasEpochStart(int epoch, const CProfile& own) const
{
    const char* slot = GetEpochStartSlot(epoch);
    // The slot lookup checks the index even for epoch 0, which always has a start.
    return epoch == 0 || own.HasGame(slot);
}

void CUser::LoadFromProfile(const CProfile& profile, const std::string& alias)
{
    // A missing alias yields a default slot, which has title 0.
    CGameSlot slot = profile.HasGame(alias) ? profile.GetGame(alias) : CGameSlot();

    // The title comes back from the file: an index outside the ladder takes the nearest title.
    int title_index = slot.title;
    const int count = Promotions().GetCount();
    // Example: a ladder of 5 titles and a stored title 7 gives 4; an empty ladder clamps
    // everything to 0.
    const int nearest = std::clamp(title_index, 0, std::max(count - 1, 0));
    if (nearest != title_index)
    {
        GetLog().Warning("Warning: game slot \"%s\" of \"%s\" has title %d of %d; title %d is taken.",
                         alias.c_str(), profile.GetName().c_str(), title_index, count, nearest);
        title_index = nearest;
    }

    // Read before any member is assigned, so a failed check changes nothing.
    const int score_for_life = ScoreForLife();

    _name = profile.GetName();
    _data = profile.GetData();
    _slot = std::move(slot);
    _title_index = title_index;
    _title = Promotions().GetTitle(title_index);
    _pending_score = 0;
    _lives_granted = 0;
    _score_for_life = score_for_life;
}

void CUser::SaveToProfile(CProfile& profile, const std::string& alias)
{
    VERIFY_THROW(!Empty());
    VERIFY_THROW(_name == profile.GetName());
    // The people rules' live state is copied into the slot first, so the stored copy carries it.
    if (g_People)
        g_People->SaveTo(_slot.people);
    profile.GetData() = _data;
    // SetGame gives the stored copy the alias; the record's own slot keeps its alias.
    profile.SetGame(_slot, alias);
    GetLog().InfoBold("Update profile \"%s\" (game slot \"%s\").", _name.c_str(), alias.c_str());
}

void CUserListeners::Add(IUserListener* listener)
{
    // Null and already listed listeners are ignored, which keeps each listener once.
    if (listener && std::find(_list.begin(), _list.end(), listener) == _list.end())
        _list.push_back(listener);
}

void CUserListeners::Remove(IUserListener* listener)
{
    std::erase(_list, listener);
}

void NotifyProfileChanged(CUser& user)
{
    // A copy: a scene that hears the news may stop listening.
    const std::vector<IUserListener*> listeners = user.GetListeners();
    for (IUserListener* listener : listeners)
        listener->OnProfileChanged(user);
}

void NotifyGameChanged(CUser& user)
{
    const std::vector<IUserListener*> listeners = user.GetListeners();
    for (IUserListener* listener : listeners)
        listener->OnGameChanged(user);
}
