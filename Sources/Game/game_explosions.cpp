/*
 * Keeps one process-wide explosion manager, made on demand by GetExplosionManager and deleted by
 * DestroyExplosionManager or at program exit. CExplosion reads the explosion descriptions into a
 * map keyed by alias. Start turns an alias into one of two things: a particle emitter in the
 * CPyro2 set, or a one-shot sprite drawn through the render keeper. Update renders both each
 * frame, then drops sprites whose animation has stopped and emitter ids the particle set no longer
 * knows. Init must run before any other member, because it creates the particle set and the render
 * keeper that every other call uses.
 */
#include "Game/game_explosions.h"

#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"

namespace
{

const char kExplosionsFile[] = "Settings\\Explosions.xml";

// A manager the level never gave back goes when the game ends.
struct ExplosionManagerAtExit
{
    // Runs during static destruction. Deleting a null pointer does nothing, so a manager that the
    // level already destroyed is not deleted a second time.
    ~ExplosionManagerAtExit() { DestroyExplosionManager(); }
} s_explosionManagerAtExit;

} // namespace

// Owning raw pointer: only GetExplosionManager sets it to a new object and only
// DestroyExplosionManager deletes it.
IExplosionManager* g_ExplosionManager = nullptr;

IExplosionManager* GetExplosionManager()
{
    if (!g_ExplosionManager)
    {
        // If Init throws, for example while Load reads the XML file, the unique_ptr deletes the
        // half-built manager and the global stays null, so the next call tries again from scratch.
        auto manager = std::make_unique<CExplosion>();
        manager->Init();
        // Ownership passes to the global only after Init has returned normally.
        g_ExplosionManager = manager.release();
    }
    return g_ExplosionManager;
}

void DestroyExplosionManager()
{
    delete g_ExplosionManager;
    // Reset to null so repeated calls, and the at-exit destructor, delete nothing further.
    g_ExplosionManager = nullptr;
}

CExplosion::CExplosion() = default;
CExplosion::~CExplosion() = default;

void CExplosion::Init()
{
    _pyro = std::make_shared<CPyro2>();
    _render_keeper = std::make_unique<CRenderKeeper>();
    // Load fills the render keeper with batches, so the keeper must exist first.
    Load();
}

void CExplosion::Load()
{
    CXMLFile file(kExplosionsFile);
    // Cleared so that a second Load replaces the descriptions instead of adding to them.
    _descs.clear();
    CXMLNodeList nodes = file.SelectNodes("//Explosions/Explosion");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        const CXMLNode node = nodes[i];
        ExplosionDesc desc;
        LoadGraphicsDesc(node, desc.graphics);
        desc.is_pyro = node.GetAttributeBool("is_pyro", false);
        // An entry without an alias is stored under the empty key, which Start never looks up
        // because it returns early on an empty alias.
        const std::string alias = node.GetAttribute("alias", "");
        if (!desc.is_pyro)
        {
            desc.animation.Assign(desc.graphics);
            if (!desc.graphics.animation_file.empty())
                desc.animation.Restart();
            // The batch exists before the first burst, so a level's first chain does not load a texture.
            _render_keeper->GetRenderer(desc.graphics);
        }
        // emplace does not overwrite an existing key, so a later duplicate is built and then
        // discarded.
        _descs.emplace(alias, std::move(desc));
    }
}

const ExplosionDesc* CExplosion::FindDesc(const std::string& alias) const
{
    auto it = _descs.find(alias);
    // The pointer refers into the map and stays valid until Load clears it or the manager is
    // deleted.
    return it == _descs.end() ? nullptr : &it->second;
}

void CExplosion::Clear()
{
    _pyro->Clear();
    _sprites.clear();
    // Sprites are released here without DetachRenderer, unlike in RemoveFinished.
    _emitters.clear();
}

void CExplosion::Start(const std::string& alias, float x, float y)
{
    if (alias.empty())
        return;
    const ExplosionDesc* desc = FindDesc(alias);
    if (!desc)
    {
        GetLog().Error("Explosion alias not found: '%s'", alias.c_str());
        return;
    }
    // The emitter is named by the alias itself; its coordinates are truncated toward zero.
    if (desc->is_pyro)
        _emitters.push_back(_pyro->AddEmitter(alias, static_cast<int>(x), static_cast<int>(y)));
    else
        StartSprite(*desc, x, y);
}

void CExplosion::StartSprite(const ExplosionDesc& desc, float x, float y)
{
    // Centres the sprite on the point. Width and height are halved by integer division, then the
    // corner is truncated toward zero, e.g. x 100.7 and width 33 give 100.7 - 16 = 84.7, so left
    // is 84.
    const float left = static_cast<float>(static_cast<int>(x - static_cast<float>(desc.graphics.width / 2)));
    const float top = static_cast<float>(static_cast<int>(y - static_cast<float>(desc.graphics.height / 2)));
    auto sprite = std::make_shared<CSprite>(left, top, desc.graphics, *_render_keeper, 0);
    sprite->PlayAnimation(1);
    _sprites.push_back(std::move(sprite));
}

void CExplosion::Update()
{
    _pyro->Render();
    // Removal comes after drawing, so a sprite's final frame is still drawn once.
    _render_keeper->Draw();
    RemoveFinished();
}

void CExplosion::RemoveFinished()
{
    for (auto it = _sprites.begin(); it != _sprites.end();)
    {
        if ((*it)->IsAnimationPlaying())
        {
            ++it;
            continue;
        }
        (*it)->DetachRenderer();
        it = _sprites.erase(it);
    }
    // Prunes ids whose emitter the particle set has already finished or removed.
    _emitters.remove_if([this](int id) { return !_pyro->HasEmitter(id); });
}

int CExplosion::StartEmitter(const std::string& name, float x, float y)
{
    // Emitters started here are not added to _emitters, so RemoveFinished does not track them; the
    // caller keeps the id.
    return _pyro->AddEmitter(name, static_cast<int>(x), static_cast<int>(y));
}

void CExplosion::SetEmitterPos(int id, float x, float y)
{
    _pyro->SetEmitterPos(id, x, y);
}

void CExplosion::MoveEmitter(int id, float dx, float dy)
{
    _pyro->MoveEmitter(id, dx, dy);
}

bool CExplosion::GetEmitterPos(int id, float& x, float& y) const
{
    return _pyro->GetEmitterPos(id, x, y);
}

bool CExplosion::HasEmitter(int id) const
{
    return _pyro->HasEmitter(id);
}

void CExplosion::KillEmitter(int id)
{
    _pyro->KillEmitter(id);
}

void CExplosion::RenderKeepList(const std::vector<int>& ids)
{
    _pyro->RenderKeepList(ids);
}

void CExplosion::RenderKeep(int id)
{
    _pyro->RenderKeep(id);
}
