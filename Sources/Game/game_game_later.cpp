// What the level play scene gets from the scenes still to come: the city, which borrows the top panel, the
// pause and the help dialogs and owns the shop, and the epoch selector. Each waits here, in one place,
// until it exists.
#include "Game/game_game.h"

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

void CGameScene::LendSharedDialogs(bool lend)
{
    (void)lend; // the city borrows the top panel, the pause and the help dialogs
}

void CGameScene::PrepareSelectorRestart() {}

void CStartupShop::Load()
{
    CXMLFile file(kShopFile);
    _shop.Load(file.SelectNode("//Shop"));
}

// Until the city keeps the shop in step with the player's constructions, nothing counts as built.
bool CStartupShop::IsAllComplete() const
{
    return false;
}
