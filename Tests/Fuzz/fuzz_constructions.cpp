// Feeds arbitrary bytes to the two readers of the city's construction files, which share the running game
// they need: the first byte picks one, the rest is the file. Even: the construction depot's file; every type
// it lists is built on the headless engine at its first level, raised through its levels with the show, and
// drawn for a few frames at each with the highlight coming and going. Odd: the construction prices, asked
// for every type and level the file names and checked against the player's resources. A file a reader
// refuses ends there; once one loaded, nothing may crash or upset a sanitizer.
#include <cstdint>
#include <exception>
#include <set>
#include <vector>

#include "Engine/engine_xml.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Construction.h"
#include "fuzz_world.h"

namespace
{

fuzz::World* g_World = nullptr;

// The ids of the file's entries, a few at most: every one costs frames.
std::set<int> NamedIds(const char* file, const char* pattern, const char* attribute)
{
    std::set<int> ids;
    try
    {
        CXMLFile xml(file);
        CXMLNodeList nodes = xml.SelectNodes(pattern);
        for (int i = 0; i < nodes.GetCount() && ids.size() < 6; ++i)
            ids.insert(nodes[i].GetAttributeInt(attribute, 0));
    }
    catch (const std::exception&)
    {
    }
    return ids;
}

void PlayConstruction(int id)
{
    CConstruction construction;
    try
    {
        construction.Create(id, 0, 400.0f, 300.0f, false);
        for (int level = 0; level < 4; ++level)
        {
            construction.Upgrade(true);
            for (int frame = 0; frame < 6; ++frame)
            {
                construction.SetHighlightWanted(frame < 3);
                g_World->Frame([&] { construction.Draw(); });
                construction.UpdateAnimation();
            }
            construction.MoveBy(-30.0f, 0.0f);
        }
    }
    catch (const std::exception&)
    {
        // A layer naming an animation file that is missing or broken is refused as it is built; what was
        // built before must still go cleanly.
    }
    construction.Clear();
}

void ReadDepot()
{
    *g_World->depot = CConstructDepot();
    try
    {
        g_World->depot->Load();
    }
    catch (const std::exception&)
    {
        return;
    }
    for (int id : NamedIds(kConstructDepotFile, "//Constructions/Construction", "type"))
    {
        ConstructionType info;
        if (g_World->depot->GetConstructionInfo(id, info) && !info.upgrades.empty())
            PlayConstruction(id);
    }
}

void ReadPrices()
{
    try
    {
        CConstructionPrices prices(kConstructionPricesFile);
        for (int id : NamedIds(kConstructionPricesFile, "//Resources/ResConstructoin", "type"))
            for (int upgrade = -1; upgrade < 4; ++upgrade)
            {
                try
                {
                    prices.GetPrice(id, upgrade);
                    prices.CanAfford(id, upgrade);
                }
                catch (const std::exception&)
                {
                }
            }
    }
    catch (const std::exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static fuzz::World world("constructions");
    InitParticleLibrary(world.game.Engine().GetDevice(), fuzz::kParticleFile);
    g_World = &world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool prices = (data[0] & 1) != 0;
    if (!fuzz::WriteDataFile(prices ? kConstructionPricesFile : kConstructDepotFile, data + 1, size - 1))
        return 0;
    if (prices)
        ReadPrices();
    else
        ReadDepot();
    return 0;
}
