// Feeds arbitrary bytes to the shop reader as the "Shop" element of the shop file, over the game's own
// construction depot, and plays the shop the way the city does: the scroll tuning and a scroll across the
// city, the player's table synced in, every construction bought to its top level, and every epoch's looks
// asked for. A shop the reader refuses ends there; once one loaded, nothing may crash, and every scroll
// must land in a bounded number of frames.
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <vector>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Engine/ulk.h"
#include "Menu/menu_city.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Shop.h"
#include "fuzz_folder.h"

namespace
{

void Scroll(const CityScrollParams& params, float distance)
{
    CityAutoScroll scroll;
    StartAutoScroll(scroll, params, distance);
    // The widest city is a few screens; a scroll still running after this many frames never ends.
    for (int frame = 0; scroll.active; ++frame)
    {
        if (frame > 100000)
            __builtin_trap();
        const float step = StepAutoScroll(scroll, params);
        if (!std::isfinite(step))
            __builtin_trap();
    }
}

void AskEveryLook(const CShop& shop)
{
    const int epochs = static_cast<int>(shop.GetEpochCount());
    for (int epoch = -1; epoch <= epochs + 1; ++epoch)
    {
        const int constructs =
            epoch >= 0 && epoch < epochs ? static_cast<int>(shop.GetConstructCount(epoch)) : 0;
        for (int construct = -1; construct <= constructs; ++construct)
        {
            shop.GetBackground(epoch, construct);
            shop.GetBonusBackground(epoch, construct);
            shop.GetMusic(epoch, construct);
            shop.GetBonusMusic(epoch, construct);
        }
        shop.GetHelpLimit01(epoch);
        shop.GetHelpLimit03(epoch);
        shop.GetHelpDefaultPage01(epoch);
        shop.GetHelpDefaultPage03(epoch);
        shop.GetEpochTitle(epoch);
        if (epoch >= 0 && epoch < epochs)
            shop.IsEpochComplete(static_cast<std::size_t>(epoch));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeProcessFolder("shop");
    std::filesystem::current_path(KEL_GAME_DIR);
    static ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system", "Data.pak");
    static ulk::global_slot<CConstructDepot> depot(g_ConstructDepot, "the construction depot");
    depot->Load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CShop shop;
    CXMLNode root;
    CXMLFile file;
    try
    {
        file.LoadXML(reinterpret_cast<const char*>(data), size);
        root = file.SelectNode("//Shop");
        shop.Load(root);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    const CityScrollParams params = ReadScrollParams(root);
    for (float distance : {0.0f, 1.0f, -800.0f, 2400.0f})
        Scroll(params, distance);

    std::map<int, ConstructionState> table;
    std::vector<int> ids;
    for (std::size_t epoch = 0; epoch < shop.GetEpochCount(); ++epoch)
        for (std::size_t i = 0; i < shop.GetConstructCount(epoch); ++i)
            ids.push_back(shop.GetConstruct(epoch, i).id);
    for (std::size_t i = 0; i < shop.GetBonusConstructCount(); ++i)
        ids.push_back(shop.GetBonusConstruct(i).id);
    for (int id : ids)
        table[id] = ConstructionState{true, 7};
    table[-5] = ConstructionState{true, -3};
    shop.SyncWithUser(table);
    AskEveryLook(shop);

    shop.ResetPurchases();
    for (int round = 0; round < 4; ++round)
        for (int id : ids)
            shop.BuyConstruction(id);
    shop.BuyConstruction(-12345);
    AskEveryLook(shop);
    return 0;
}
