#pragma once

#include <array>
#include <string>
#include <vector>

class CXMLNode;

inline constexpr const char* kBallsFile = "Settings\\Balls.xml";

// A ball type as the balls field keeps it: its picture, its kind, its score and what one ball of it yields.
// A plain value; a cell's ball points at its field's copy.
struct BallDesc
{
    // The picture in "Bases\Balls.xml"; it names the type.
    int graph_type = 0;
    bool is_bonus = false;
    bool is_finisher = false;
    bool is_multiball = false;
    int score = 0;
    // The EResType one ball yields (0: none) and how much of it; the people rules change the amount.
    int res_type = 0;
    int amount = 0;
    // As the ball types file gives them.
    int default_res_type = 0;
    int default_amount = 0;
};

// One ball type of the catalogue, with what the player's progress changes about it.
struct BallType
{
    BallDesc desc;
    bool default_available = false;
    // Entry 0 is the type's own picture; entries 1 to 4 the bonus ball's picture at its resource's grade.
    std::array<int, 5> grade_graph_types = {};
    // The explosion shown where a ball turns into this type; empty for none.
    std::string explosion_when_change;
    // The player has the type; a fresh one was granted and has not been on a level yet.
    bool available = false;
    bool fresh = false;
    // Scratch key of the bonus choice.
    int sort_key = 0;
    // How often the type was a level's bonus type since its list last gained a type.
    int use_count = 1;
};

// The catalogue of every ball type the game knows, read from the ball types file: ordinary balls, bonus
// balls, multiballs and finishers, each list in file order. It answers questions by graph type, keeps which
// types the player has (granted by the city), what one ball yields (changed by the people rules) and which
// types are fresh, and chooses each level's ball types. Loading it creates the bonus resources in
// g_BonusCredits, so that store must exist first. The game's one instance is built by the start-up code
// after the picture bases and lives until shut-down; main thread only.
class BallsDepot
{
public:
    // Reads the file at once; a missing or broken file throws from the XML layer.
    explicit BallsDepot(const std::string& path = kBallsFile);

    // Replaces the catalogue by the file's. Data the game cannot tell apart (a graph type 0, one graph type
    // on two records, grade thresholds that do not rise) is reported with a warning and kept.
    void Load(const std::string& path);
    // Every type back to the file's availability; the city resets its constructions with it.
    void ResetAvailability();
    // Every type back to the file's amount; the people rules restore their state after it.
    void ResetAmounts();

    // Grants or withdraws a type; a granted type is fresh and restarts its list's use counts. A bonus
    // type also enables or disables its resource. An unknown graph type is logged and changes nothing.
    void SetAvailable(int graph_type, bool available);
    // false, with an error in the log, for an unknown graph type.
    bool SetAmount(int graph_type, int amount);
    void SetFresh(int graph_type, bool fresh);
    void CountUse(int graph_type);

    // Copies a type's description; a bonus asked for by a grade picture answers with that picture. false,
    // with the output untouched, for an unknown graph type.
    bool GetBallDesc(int graph_type, BallDesc& desc) const;
    // The resource of an ordinary or bonus type; 0 otherwise.
    int GetResType(int graph_type) const;
    // The picture a ball of the type shows now: a bonus shows its resource's grade; 0 for an unknown type.
    int GetCurrentGraphType(int graph_type) const;
    // The first type of any list that yields the resource; 0 for none.
    int FindGraphTypeByRes(int res_type) const;
    // Ordinary and bonus types only; empty otherwise.
    std::string GetExplosionWhenChange(int graph_type) const;
    // Every ordinary type that yields nothing, had or not, in file order.
    void GetPlainBallTypes(std::vector<int>& types) const;

    // The ball types of the level about to load: ordinary types spread over the resources, the bonus types,
    // then the first multiball and the first finisher. Draws from the shared generator. A level that allows
    // no ball type, or more bonus types than ball types, throws.
    void ChooseBallTypes(std::vector<BallDesc>& types, bool bonus_level);

    const std::vector<BallType>& GetBalls() const { return _balls; }
    const std::vector<BallType>& GetBonuses() const { return _bonuses; }
    const std::vector<BallType>& GetMultiballs() const { return _multiballs; }
    const std::vector<BallType>& GetFinishers() const { return _finishers; }

private:
    // The first record of the lists, in order, that shows the graph type; a bonus also by its grade
    // pictures. Null for none.
    const BallType* Find(int graph_type) const;
    BallType* Find(int graph_type);
    // The list that holds a record.
    std::vector<BallType>& ListOf(const BallType& record);
    // Warns about records the game cannot tell apart.
    void CheckRecords(const std::string& path) const;
    // The bonus types a level may get, in the order it takes them.
    std::vector<BallType*> OrderBonusCandidates(bool bonus_level);
    // The first count candidates join the level at their resource's grade.
    void AddBonusTypes(const std::vector<BallType*>& candidates, int count, std::vector<BallDesc>& types);

    std::vector<BallType> _balls;
    std::vector<BallType> _bonuses;
    std::vector<BallType> _multiballs;
    std::vector<BallType> _finishers;
};

// Set by the start-up code once the depot exists; null before and after.
extern BallsDepot* g_BallsDepot;
