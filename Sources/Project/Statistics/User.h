#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Gui/gui_sound.h"
#include "Project/GameField/FieldRecords.h"
#include "Project/GameField/People.h"

class CProfile;
class CProfiles;

inline constexpr const char* kProfilesFileName = "Profiles.xml";
inline constexpr const char* kCurrentGameSlot = "current_game";
inline constexpr const char* kBestGameSlot = "best_game";
// The save point at the start of epoch index 0 .. 6 is the slot numbered one more.
inline constexpr std::array<const char*, 7> kEpochStartSlots = {
    "epoch_start_1", "epoch_start_2", "epoch_start_3", "epoch_start_4",
    "epoch_start_5", "epoch_start_6", "epoch_start_7"};
// Never handed out: an epoch index outside 0 .. 6 fails its check first.
inline constexpr const char* kEpochStartError = "epoch_start_error";

// The alias of the save point at the start of an epoch; an index outside 0 .. 6 fails its check.
const char* GetEpochStartSlot(int epoch_index);

// Where a game stands as a whole.
enum EUserGameState
{
    ugsNone = 0, // the profile has no game yet
    ugsNew = 1,  // started or restarted at an epoch, first level not begun
    ugsPlaying = 2,
    ugsComplete = 3, // the last level was passed, or the game was completed or won in the city
};

// Where a game stands between and within levels.
enum EUserPlayState
{
    upsNone = 0,
    upsNextLevel = 1,
    upsLevelReady = 2,
    upsLevelPlaying = 3,
    upsLevelComplete = 4,
    upsNextBonus = 5,
    upsBonusReady = 6,
    upsBonusPlaying = 7,
    upsBonusComplete = 8,
    upsInCity = 9,
};

// What a profile keeps apart from its games: the medal and total score of the best finished game, a
// number kept for later, the player's hint settings and which hints were shown.
struct ProfileData
{
    int w_param_1 = 0; // medal: 0 none, 1 completed, 777 won
    int w_param_2 = 0; // total score of that game
    int w_param_3 = 0;
    bool not_show_hints = false;
    // Set once the player has finished a valid chain; the idle-move hint is not offered after that.
    bool pass_smart_test = false;
    std::map<int, bool> shown_hints;

    bool operator==(const ProfileData&) const = default;
};

// A city construction in the player's game: bought, and how many upgrades were bought after it.
struct ConstructionState
{
    bool bought = false;
    int upgrade = 0;

    bool operator==(const ConstructionState&) const = default;
};

// A level as it was loaded: its number and what the level file put on the grid.
struct CLevelInfo
{
    int i_level = -999;
    bool is_bonus_level = false;
    int time_cap = 0;
    int moves_cap = 0;
    int n_puzzles = 0;
    int n_finishers = 0;
    bool was_double_puzzles = false;
    bool was_locks = false;
    bool was_double_locks = false;
    bool was_boxes = false;
    bool was_double_boxes = false;
    bool was_walls = false;
    bool was_double_walls = false;
    bool was_triple_walls = false;
    bool was_disable_areas = false;
    bool was_finishers = false;

    void Reset() { *this = CLevelInfo(); }

    bool operator==(const CLevelInfo&) const = default;
};

// One bonus gained or used during a level: its bonus resource type, when, and at which grade.
struct BonusEvent
{
    int type = 0;
    int time = 0;
    int grade = 0;

    bool operator==(const BonusEvent&) const = default;
};

// The figures of one level as it is played: the level's description, then what the player did on it.
struct CLevelStats
{
    CLevelInfo info;
    int score = 0;
    int time = 0; // milliseconds played
    int n_moves = 0;
    int n_puzzles_broke = 0;
    std::map<int, int> collect; // resource type to amount
    int n_lives_gain = 0;
    int n_lives_loss = 0;
    bool was_time_alert = false;
    bool was_finish_move = false;
    int bonus_res_type = 0;
    int bonus_res_amount = 0;
    int max_chain_length = 0;
    int max_chain_score = 0;
    int total_chain_length = 0;
    int total_chain_score = 0;
    int n_chains = 0;
    std::vector<BonusEvent> bonus_gains;
    std::vector<BonusEvent> bonus_uses;

    // A resolved chain is a move; the longest and the best scoring chains are kept apart.
    void AddChain(const ChainInfo& chain);
    void AddLivesGained(int n) { n_lives_gain += n; }
    void AddLivesLost(int n) { n_lives_loss += n; }
    void AddBonusGain(const BonusEvent& event) { bonus_gains.push_back(event); }
    void AddBonusUse(const BonusEvent& event) { bonus_uses.push_back(event); }
    // Everything after the level's description back to its start.
    void ResetResults();
    void Reset() { *this = CLevelStats(); }

    bool operator==(const CLevelStats&) const = default;
};

// The result of a level as the statistics and promotion dialogs show it.
struct CLevelStatistics
{
    CLevelStats stats;
    // Won on top of what was collected, paid by the people rules at the level's end.
    std::map<int, int> extra;
    // A promotion's prize: each entry pays amount times multiplier of its resource type.
    std::array<int, 3> prize_types = {1, 1, 1};
    std::array<int, 3> prize_amounts = {0, 0, 0};
    std::array<int, 3> prize_multipliers = {1, 1, 1};
    std::string best_time_name;
    int best_time = 0;
    std::string best_score_name;
    int best_score = 0;
    // Bonus resource type to the upgrade level reached on a bonus level.
    std::map<int, int> upgrades;

    void Reset() { *this = CLevelStatistics(); }
    // Only what the dialogs add; the level's own figures stay.
    void ResetDisplay();

    bool operator==(const CLevelStatistics&) const = default;
};

// A cell with more than one puzzle layer, and the index of the layer it shows.
struct SavedTile
{
    float x = 0;
    float y = 0;
    int puzzle = 0;

    bool operator==(const SavedTile&) const = default;
};

// An existing cell: whether it is switched off and its wall level.
struct SavedPlace
{
    float x = 0;
    float y = 0;
    bool disable = false;
    int wall = 0;

    bool operator==(const SavedPlace&) const = default;
};

// A ball on the grid; graph type 0 is a ball without a type.
struct SavedBall
{
    float x = 0;
    float y = 0;
    int graph_type = 0;
    int box = 0;
    int lock = 0;

    bool operator==(const SavedBall&) const = default;
};

// The level in progress inside a game slot, so that a player who leaves a started level finds it again.
// Coordinates are cell columns and rows.
struct CSavedLevel
{
    bool has_level = false;
    int moves_left = 0;
    int elapsed_time = 0;
    int remained_time = 0;
    CLevelStats stats;
    std::vector<SavedTile> tiles;
    std::vector<int> ball_types;
    std::vector<SavedPlace> places;
    std::vector<SavedBall> balls;

    void Clear() { *this = CSavedLevel(); }

    bool operator==(const CSavedLevel&) const = default;
};

// One saved game: where it stands, the city's resources and constructions, the people rules' memory and
// the level in progress. A profile keeps any number of them under aliases; the player record works on one.
struct CGameSlot
{
    std::string alias;
    int game_state = ugsNone;
    int play_state = upsNone;
    int episode = 0;
    int epoch = 0;
    int level = -1;
    int bonus_level = -1;
    int title = 0;
    // -999: none chosen yet, the level scene picks one.
    int background = -999;
    int bonus_background = -999;
    int bg_shows = 0;
    MusicTrack music;
    MusicTrack bonus_music;
    int music_plays = 0;
    int lives = 3;
    int score = 0;
    std::map<int, int> collect; // city resource type (money 1, staff 2, food 3) to amount
    std::map<int, int> bonus;   // bonus resource type (10 .. 17) to amount
    std::map<int, ConstructionState> constructions;
    std::map<int, CPeopleRuleState> people; // by construction id
    CSavedLevel saved_level;

    // A fresh game under the same alias.
    void Reset();

    bool IsRegularLevel() const;
    bool IsRegularLevelStarted() const;
    bool IsBonusLevel() const;
    bool IsBonusLevelStarted() const;
    // Whether the slot carries its saved level into the profiles file: only a started level has one.
    bool HasStartedLevel() const { return IsRegularLevelStarted() || IsBonusLevelStarted(); }

    // A new level music starts its count of plays again.
    void SetMusic(const MusicTrack& track);
    void SetBonusMusic(const MusicTrack& track) { bonus_music = track; }

    bool operator==(const CGameSlot&) const = default;
};

class CUser;

// A scene that follows the player record: it hears when a new player or a new game is loaded into it.
class IUserListener
{
public:
    virtual ~IUserListener() = default;

    virtual void OnProfileChanged(CUser& user) = 0;
    virtual void OnGameChanged(CUser& user) = 0;
};

// The scenes that follow a player record. They belong to the record, not to the player in it: a record
// given another player (emptied when the last profile goes, or assigned a copy) keeps its listeners, and a
// copy of a record starts with none.
class CUserListeners
{
public:
    CUserListeners() = default;
    CUserListeners(const CUserListeners&) {}
    CUserListeners& operator=(const CUserListeners&) { return *this; }

    // Each listener once, in the order they were added.
    void Add(IUserListener* listener);
    void Remove(IUserListener* listener);
    const std::vector<IUserListener*>& Get() const { return _list; }

private:
    std::vector<IUserListener*> _list;
};

// The person now playing: a copy of the active profile's data, the game in progress, the title reached
// and the increments the level scene has not rolled its counters by yet. The game model books score,
// lives, resources and purchases into it directly. One object for the whole run, built by the start-up
// sequence and destroyed at exit without saving anything.
class CUser
{
public:
    CUser() = default;

    int GetPlayState() const { return _slot.play_state; }
    // No player is loaded.
    bool Empty() const { return _name.empty(); }
    CGameSlot& GetSlot() { return _slot; }
    const CGameSlot& GetSlot() const { return _slot; }
    const std::string& GetName() const { return _name; }
    ProfileData& GetProfileData() { return _data; }
    const ProfileData& GetProfileData() const { return _data; }

    // Adds to the game's score; every multiple of the score per life passed gives one life.
    void AddScore(int points);
    // The bought constructions, their upgrades and the title reached.
    int GetTotalScore() const;
    // Raises the title by at most one when the score has reached a higher one.
    bool CheckPromotion();
    // Whether CheckPromotion would raise the title now.
    bool IsPromotionDue() const;
    const std::string& GetTitle() const { return _title; }
    int GetTitleIndex() const { return _title_index; }

    // The city resources; money, staff and food also move the counters still to roll.
    void SetCollected(int type, int amount);
    void AddCollected(int type, int amount);
    void SubCollected(int type, int amount);
    int GetCollected(int type) const;

    // The bonus resources.
    void SetBonusAmount(int type, int amount);
    void AddBonusAmount(int type, int amount);
    void SubBonusAmount(int type, int amount);
    int GetBonusAmount(int type);

    // A new construction is bought at upgrade 0; buying a known one again is an upgrade.
    void BuyConstruction(int id);
    int GetConstructionUpgrade(int id) const;

    bool IsHintShown(int id) const;
    void SetHintShown(int id);

    MusicTrack GetMusic() const { return _slot.music; }
    MusicTrack GetBonusMusic() const { return _slot.bonus_music; }
    void SetPlayingMusic(const MusicTrack& track) { _playing_music = track; }
    MusicTrack GetPlayingMusic() const { return _playing_music; }

    // What the level scene has not shown yet; it reads them and clears them as its counters roll.
    int GetPendingScore() const { return _pending_score; }
    int GetPendingMoney() const { return _pending_money; }
    int GetPendingStaff() const { return _pending_staff; }
    int GetPendingFood() const { return _pending_food; }
    void ClearPending();
    int GetLivesGranted() const { return _lives_granted; }
    void ClearLivesGranted() { _lives_granted = 0; }

    // A fresh game in the current slot; the name and profile data stay.
    void NewGame();
    // Restarts at an epoch: epoch 0 is a new game, a later one the player's save point from the profile.
    // Above epoch 0 the player's own profile must be in g_Profiles.
    void StartAtEpoch(int epoch);
    bool HasEpochStart(int epoch) const;
    // The same with the player's own profile handed in.
    void StartAtEpoch(int epoch, const CProfile& own);
    bool HasEpochStart(int epoch, const CProfile& own) const;

    // Takes the profile's name and data and its slot of that alias (a fresh slot when it has none).
    void LoadFromProfile(const CProfile& profile, const std::string& alias);
    // Stores the profile data and a copy of the slot under the alias into the player's own profile.
    void SaveToProfile(CProfile& profile, const std::string& alias);
    // SaveToProfile into the player's own profile of the list, which must exist; the file is not written.
    void SaveGame(CProfiles& profiles, const std::string& alias);

    // The scenes that hear of a new player or game, told in the order they were added; each once.
    void AddListener(IUserListener* listener) { _listeners.Add(listener); }
    void RemoveListener(IUserListener* listener) { _listeners.Remove(listener); }
    const std::vector<IUserListener*>& GetListeners() const { return _listeners.Get(); }

private:
    ProfileData _data;
    CGameSlot _slot;
    std::string _name;
    std::string _title;
    int _title_index = 0;
    int _pending_score = 0;
    int _pending_money = 0;
    int _pending_staff = 0;
    int _pending_food = 0;
    int _score_for_life = 20000;
    int _lives_granted = 0;
    MusicTrack _playing_music;
    CUserListeners _listeners;
};

// A new player or a new game was loaded into the player record: every listening scene hears of it.
void NotifyProfileChanged(CUser& user);
void NotifyGameChanged(CUser& user);

// Set by the start-up sequence while the player record exists; null before and after.
extern CUser* g_User;
