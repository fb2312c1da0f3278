#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_animation.h"
#include "Engine/engine_helpers.h"
#include "Engine/ulk.h"
#include "Project/Basis/SceneServices.h"

class CPyro2;
class CRenderKeeper;
class CSprite;

// How one explosion of "Explosions.xml" looks: a sprite animation played once at a point, or the particle
// emitter of the same name.
struct ExplosionDesc
{
    GraphicsDesc graphics;
    bool is_pyro = false;
    CAnimation animation;
};

// The level's explosion manager: the explosions of "Explosions.xml" by alias, the sprites and emitters
// running now, and the emitters its callers start by name. Made by GetExplosionManager when a level is set
// up and deleted by DestroyExplosionManager when it is torn down, so each level reads the file afresh.
class CExplosion : public IExplosionManager
{
public:
    CExplosion();
    ~CExplosion() override;

    // A fresh emitter set and render keeper, then Load.
    void Init();
    // Reads "Settings\Explosions.xml" into the descriptions; of two explosions with one alias the first
    // counts.
    void Load();

    void Clear() override;
    void Start(const std::string& alias, float x, float y) override;
    void Update() override;

    int StartEmitter(const std::string& name, float x, float y) override;
    void SetEmitterPos(int id, float x, float y) override;
    void MoveEmitter(int id, float dx, float dy) override;
    bool GetEmitterPos(int id, float& x, float& y) const override;
    bool HasEmitter(int id) const override;
    void KillEmitter(int id) override;
    void RenderKeepList(const std::vector<int>& ids) override;
    void RenderKeep(int id) override;

    // Null for an alias without a description.
    const ExplosionDesc* FindDesc(const std::string& alias) const;
    const std::map<std::string, ExplosionDesc>& GetDescs() const { return _descs; }
    const std::list<std::shared_ptr<CSprite>>& GetRunningSprites() const { return _sprites; }
    const std::list<int>& GetRunningEmitters() const { return _emitters; }
    const std::shared_ptr<CPyro2>& GetEmitterSet() const { return _pyro; }

private:
    void StartSprite(const ExplosionDesc& desc, float x, float y);
    void RemoveFinished();

    std::shared_ptr<CPyro2> _pyro;
    std::unique_ptr<CRenderKeeper> _render_keeper;
    std::map<std::string, ExplosionDesc> _descs;
    std::list<std::shared_ptr<CSprite>> _sprites;
    std::list<int> _emitters;
};

// The one explosion manager, null while none exists.
extern IExplosionManager* g_ExplosionManager;

// The manager, made and loaded on the first call after none existed.
IExplosionManager* GetExplosionManager();
// Deletes the manager; the next GetExplosionManager makes a new one.
void DestroyExplosionManager();
