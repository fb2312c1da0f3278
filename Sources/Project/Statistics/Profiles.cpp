#include "Project/Statistics/Profiles.h"

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

CGameSlot& CProfile::GetGame(const std::string& alias)
{
    auto pos = _games.find(alias);
    VERIFY_THROW(pos != _games.end());
    return pos->second;
}

const CGameSlot& CProfile::GetGame(const std::string& alias) const
{
    auto pos = _games.find(alias);
    VERIFY_THROW(pos != _games.end());
    return pos->second;
}

void CProfile::SetGame(const CGameSlot& slot, const std::string& alias)
{
    CGameSlot& stored = _games[alias];
    stored = slot;
    stored.alias = alias;
}
