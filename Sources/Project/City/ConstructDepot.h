#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/engine_helpers.h"

// The depot's file, in the settings folder.
inline constexpr const char* kConstructDepotFile = "Settings\\Bases\\Constructions.xml";

// One picture or effect of a construction at one upgrade level.
struct ConstructionLayer
{
    // Layer types the city draws: the base picture, the picture shown while the construction is highlighted
    // or being shown, and the effect played when it is built or upgraded.
    static constexpr int kBase = 0;
    static constexpr int kHighlight = 1;
    static constexpr int kShowEffect = 2;

    // The id the layouts name the layer by.
    int id = 0;
    int type = kBase;
    // From the upgrade's offset.
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    // An empty texture name: the layer has no picture.
    GraphicsDesc graphics;
    // Emitter name in the particle file; empty: no particles.
    std::string pyro_alias;
    // The curve the layer may follow and whether it comes back along it; kept with the layer, the city moves
    // no layer along it.
    bool has_move = false;
    std::string curve_file;
    bool back_after_end = false;
};

// A set of layers that play together for a few cycles; the city picks the next layout of a group by its
// probability.
struct ConstructionLayout
{
    int group_id = 0;
    bool base = false;
    int probability = 0;
    int min_cycles = 0;
    int max_cycles = 0;
    // The layers active while this layout plays: layer index to layer id.
    std::map<int, int> layer_ids;
};

struct ConstructionLayouts
{
    bool has_layouts = false;
    std::vector<ConstructionLayout> layouts;
    // The distinct group ids, in order of first appearance.
    std::vector<int> group_ids;
    // Kept as read; the city starts with the first group of group_ids.
    int start_group_id = 0;
};

// A construction at one upgrade level: what the city draws for it and what its shop item shows.
struct ConstructionUpgrade
{
    // Of every layer from the construction's position.
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    // Resource type and amount, as listed; buying is priced elsewhere.
    std::vector<std::pair<int, int>> resources;
    // The shop panel item.
    GraphicsDesc icon;
    std::vector<ConstructionLayer> layers;
    ConstructionLayouts layouts;
    // The help page of the construction and its shop item; 0: none.
    int help_page = 0;
};

// A construction type: the ball type that building it grants and its upgrade levels (0 is the construction
// as first built).
struct ConstructionType
{
    bool has_ball = false;
    int ball_graph_type = -1;
    bool ball_available = false;
    std::vector<ConstructionUpgrade> upgrades;
};

// Every construction type of the city by its id. Built empty by the start-up, filled once from
// "Settings\Bases\Constructions.xml" when the city starts and read-only after that; the shop, the city
// view and the city's shop panel read it. Lives until shut-down.
class CConstructDepot
{
public:
    // Adds the types of the depot's file; throws when the file is missing or broken.
    void Load();

    // A copy of the type's upgrade level; logs and throws "Can't get construction upgrade data" when the
    // depot has no such type or level.
    ConstructionUpgrade GetUpgrade(int type, int level) const;
    // False for a type the depot does not know.
    bool GetBallGrant(int type, bool& has_ball, int& ball_graph_type, bool& ball_available) const;
    // The ball grant and every upgrade level of the type; false for a type the depot does not know.
    bool GetConstructionInfo(int type, ConstructionType& info) const;

private:
    std::map<int, ConstructionType> _types;
};

extern CConstructDepot* g_ConstructDepot;
