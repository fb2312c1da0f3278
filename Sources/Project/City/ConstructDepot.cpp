/*
 * Loads the construction types of the depot file into a map by type, each with its ball grant and
 * an ordered list of upgrades, and hands out copies of them. ReadUpgrade builds one upgrade from
 * an Update node: its Resource entries as type and amount pairs, an optional icon, its layers,
 * then its layouts and its help page. Layouts come after the layers because each layout finds its
 * layers by id and stores them by index. GetUpgrade throws for a type or level the depot lacks,
 * while the other getters return false.
 */
#include "Project/City/ConstructDepot.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

CConstructDepot* g_ConstructDepot = nullptr;

namespace
{

// Layer ids and types may be written with a fraction ("3.7"); the fraction is dropped. Values past the
// int range are held at its ends.
int ReadWholeNumber(const CXMLNode& node, const char* name)
{
    // The attribute comes back as a float, so large values are rounded before the clamp:
    // "2147483647" reads as 2147483648, which the INT_MAX test catches. "3.7" gives 3 and "-3.7"
    // gives -3.
    const double value = std::trunc(static_cast<double>(node.GetAttributeFloat(name, 0.0f)));
    // NaN passes neither comparison below, so it is caught first. An infinity is held at the
    // matching end.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

ConstructionLayer ReadConstructionLayer(const CXMLNode& node)
{
    ConstructionLayer layer;
    layer.id = ReadWholeNumber(node, "id");
    layer.type = ReadWholeNumber(node, "type");
    layer.offset_x = node.GetAttributeFloat("offset_x", 0.0f);
    layer.offset_y = node.GetAttributeFloat("offset_y", 0.0f);
    LoadGraphicsDesc(node, layer.graphics);
    layer.pyro_alias = node.SelectNode("Pyro").GetAttribute("alias", "");
    CXMLNode move = node.SelectNode("move");
    layer.curve_file = move.GetAttribute("curve_file", "");
    // Only a layer with a curve file moves. back_after_end is read only then and stays false
    // otherwise.
    if (!layer.curve_file.empty())
    {
        layer.has_move = true;
        layer.back_after_end = move.GetAttributeBool("back_after_end", false);
    }
    return layer;
}

void ReadLayouts(const CXMLNode& node, int type, int level, ConstructionUpgrade& upgrade)
{
    // A repeated layer id names the later layer.
    std::map<int, int> index_of_id;
    // Maps each layer id to its position in upgrade.layers. Example: layers with ids 5 and 7 map 5
    // to 0 and 7 to 1.
    for (std::size_t i = 0; i < upgrade.layers.size(); ++i)
        index_of_id[upgrade.layers[i].id] = static_cast<int>(i);

    ConstructionLayouts& layouts = upgrade.layouts;
    CXMLNodeList layout_nodes = node.SelectNodes("Layout");
    for (int i = 0; i < layout_nodes.GetCount(); ++i)
    {
        CXMLNode layout_node = layout_nodes[i];
        ConstructionLayout layout;
        layout.group_id = layout_node.GetAttributeInt("group_id", 0);
        layout.base = layout_node.GetAttributeBool("base", false);
        layout.probability = layout_node.GetAttributeInt("probability", 0);
        layout.min_cycles = layout_node.GetAttributeInt("min_cycles", 0);
        layout.max_cycles = layout_node.GetAttributeInt("max_cycles", 0);
        CXMLNodeList layer_nodes = layout_node.SelectNodes("layer");
        for (int l = 0; l < layer_nodes.GetCount(); ++l)
        {
            const int id = layer_nodes[l].GetAttributeInt("id", 0);
            auto found = index_of_id.find(id);
            if (found != index_of_id.end())
            {
                // The slot is the layer's index and holds its id, so a layout naming 7 in that
                // example sets layer_ids[1] = 7.
                layout.layer_ids[found->second] = id;
                continue;
            }
            // An unknown id falls back to the first layer; an upgrade without layers has none to show.
            if (upgrade.layers.empty())
            {
                GetLog().Warning(
                    "Warning: %s, Construction type=\"%d\", Update %d: Layout layer id=\"%d\" names "
                    "no Layer; skipped",
                    kConstructDepotFile, type, level, id);
                continue;
            }
            // The unknown id itself, not the first layer's id, goes into slot 0, replacing
            // whatever an earlier element put there.
            layout.layer_ids[0] = id;
        }
        // group_ids keeps each group id once, in the order in which layouts first name it.
        bool known_group = false;
        for (int group_id : layouts.group_ids)
            known_group = known_group || group_id == layout.group_id;
        if (!known_group)
            layouts.group_ids.push_back(layout.group_id);
        layouts.layouts.push_back(std::move(layout));
    }
    // A Layouts node with no Layout children leaves has_layouts false. start_group_id is read
    // either way.
    layouts.has_layouts = !layouts.layouts.empty();
    layouts.start_group_id = node.GetAttributeInt("start_group_id", 0);
}

ConstructionUpgrade ReadUpgrade(const CXMLNode& node, int type, int level)
{
    ConstructionUpgrade upgrade;
    upgrade.offset_x = node.GetAttributeFloat("offset_x", 0.0f);
    upgrade.offset_y = node.GetAttributeFloat("offset_y", 0.0f);
    CXMLNodeList resource_nodes = node.SelectNodes("Resource");
    for (int i = 0; i < resource_nodes.GetCount(); ++i)
        upgrade.resources.emplace_back(resource_nodes[i].GetAttributeInt("type", 0),
                                       resource_nodes[i].GetAttributeInt("amount", 0));
    CXMLNode icon = node.SelectNode("Ico");
    if (icon.IsValid())
        LoadGraphicsDesc(icon, upgrade.icon);
    CXMLNodeList layer_nodes = node.SelectNodes("Layer");
    for (int i = 0; i < layer_nodes.GetCount(); ++i)
        upgrade.layers.push_back(ReadConstructionLayer(layer_nodes[i]));
    CXMLNode layouts = node.SelectNode("Layouts");
    if (layouts.IsValid())
        ReadLayouts(layouts, type, level, upgrade);
    upgrade.help_page = node.SelectNode("Description").GetAttributeInt("page", 0);
    return upgrade;
}

} // namespace

void CConstructDepot::Load()
{
    CXMLFile file(kConstructDepotFile);
    // _types is not cleared. An entry whose type is already held, from this file or an earlier
    // Load, appends its upgrades after the ones the type has and rewrites its ball fields.
    CXMLNodeList construction_nodes = file.SelectNodes("//Constructions/Construction");
    for (int i = 0; i < construction_nodes.GetCount(); ++i)
    {
        CXMLNode node = construction_nodes[i];
        const int type = node.GetAttributeInt("type", 0);
        // Type 0 is no construction: its entry is read and dropped.
        ConstructionType* construction = nullptr;
        if (type != 0)
        {
            construction = &_types[type];
            CXMLNode ball = node.SelectNode("Ball");
            construction->has_ball = ball.IsValid();
            if (ball.IsValid())
            {
                construction->ball_graph_type = ball.GetAttributeInt("graph_type", 0);
                construction->ball_available = ball.GetAttributeBool("available", false);
            }
        }
        CXMLNodeList update_nodes = node.SelectNodes("Update");
        for (int u = 0; u < update_nodes.GetCount(); ++u)
        {
            // The level given to the warnings is the index the upgrade takes in its type, counting
            // upgrades already held. For type 0 it is the position within this entry.
            const int level = construction ? static_cast<int>(construction->upgrades.size()) : u;
            // Type 0's upgrades are still read, so their layout warnings appear, and are then
            // discarded.
            ConstructionUpgrade upgrade = ReadUpgrade(update_nodes[u], type, level);
            if (construction)
                construction->upgrades.push_back(std::move(upgrade));
        }
    }
}

ConstructionUpgrade CConstructDepot::GetUpgrade(int type, int level) const
{
    auto found = _types.find(type);
    // Logs and throws for an unknown type or a level outside 0 to count - 1. A type with three
    // upgrades accepts 0, 1 and 2.
    if (found == _types.end() || level < 0 || level >= static_cast<int>(found->second.upgrades.size()))
    {
        GetLog().ErrorAt(__LINE__, __FILE__, "Can't get construction upgrade data (id %d, upgrade %d)", type,
                         level);
        throw std::runtime_error("Can't get construction upgrade data");
    }
    return found->second.upgrades[static_cast<std::size_t>(level)];
}

bool CConstructDepot::GetBallGrant(int type, bool& has_ball, int& ball_graph_type, bool& ball_available) const
{
    auto found = _types.find(type);
    // An unknown type returns false and leaves the three outputs as the caller set them.
    if (found == _types.end())
        return false;
    has_ball = found->second.has_ball;
    ball_graph_type = found->second.ball_graph_type;
    ball_available = found->second.ball_available;
    return true;
}

bool CConstructDepot::GetConstructionInfo(int type, ConstructionType& info) const
{
    auto found = _types.find(type);
    if (found == _types.end())
        return false;
    // The whole type is copied, including every upgrade with its layers and layouts.
    info = found->second;
    return true;
}
