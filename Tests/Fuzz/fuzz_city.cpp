// Feeds arbitrary bytes to the city view's reader as "City.xml", over the game's own constructions, shop
// and particle effects on the headless engine, and plays the city the way its scene does: the shop's
// purchases synced in, every placed construction built with its show, the view scrolled both ways, and the
// mouse swept across the screen (the highlight and the help page follow it) with a right click on the way.
// A file the reader refuses ends there; once one loaded, nothing may crash or upset a sanitizer.
#include <cstdint>
#include <exception>
#include <map>
#include <vector>

#include "Engine/engine_xml.h"
#include "Project/City/City.h"
#include "Project/City/Construction.h"
#include "Project/City/Shop.h"
#include "fuzz_world.h"

namespace
{

fuzz::World* g_World = nullptr;
CShop* g_Shop = nullptr;

void Frame(CCity& city, int x, int y, bool right)
{
    g_World->input.mouse.MoveTo(x, y);
    g_World->input.mouse.right = right;
    g_World->Frame(
        [&]
        {
            city.UpdateConstructions();
            city.Update();
        });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static fuzz::World world("city");
    InitParticleLibrary(world.game.Engine().GetDevice(), fuzz::kParticleFile);
    world.depot->Load();
    static CShop shop;
    CXMLFile file(kShopFile);
    shop.Load(file.SelectNode("//Shop"));
    // Everything bought, one level up: the city builds every construction it places.
    std::map<int, ConstructionState> bought;
    for (std::size_t epoch = 0; epoch < shop.GetEpochCount(); ++epoch)
        for (std::size_t i = 0; i < shop.GetConstructCount(epoch); ++i)
            bought[shop.GetConstruct(epoch, i).id] = ConstructionState{true, 1};
    for (std::size_t i = 0; i < shop.GetBonusConstructCount(); ++i)
        bought[shop.GetBonusConstruct(i).id] = ConstructionState{true, 1};
    shop.SyncWithUser(bought);
    g_World = &world;
    g_Shop = &shop;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WriteDataFile(kCityFile, data, size))
        return 0;
    CCity city;
    try
    {
        city.Reset();
    }
    catch (const std::exception&)
    {
        city.Destroy();
        return 0;
    }
    try
    {
        city.SyncWithShop(*g_Shop);
    }
    catch (const std::exception&)
    {
        // The city refuses a bought construction its file does not place, as the city scene's start does.
    }
    std::vector<int> ids;
    for (const auto& [id, construction] : city.GetConstructions())
        if (ids.size() < 8)
            ids.push_back(id);
    for (int id : ids)
    {
        city.GetScrollToShow(id);
        try
        {
            city.BuildConstruction(id, true);
        }
        catch (const std::exception&)
        {
            // A place the depot has no type for is refused by the depot.
        }
    }
    for (float dx : {-400.0f, 250.5f, 0.0f, 4000.0f, -8000.0f})
    {
        city.ScrollBy(dx, 0.0f);
        Frame(city, 400, 300, false);
    }
    const int w = g_World->game.Engine().GetScreenWidth();
    const int h = g_World->game.Engine().GetScreenHeight();
    for (int step = 0; step < 12; ++step)
        Frame(city, step * w / 11, (step * 7 % 12) * h / 11, step == 6);
    city.IsConstructionShowing();
    city.Destroy();
    return 0;
}
