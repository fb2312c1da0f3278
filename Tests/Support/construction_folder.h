#pragma once

#include "Engine/engine_filesys.h"
#include "Engine/engine_pyro2.h"
#include "Engine/ulk.h"
#include "Project/City/ConstructDepot.h"
#include "Support/fake_input.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// What the city's constructions are tried against: a folder of the test's own that the process works in,
// its file system (the tests write loose files into it), the particle library, an empty construction depot
// and a mouse the test moves, published for the holder's life. A fixture takes it after the engine.
struct ConstructionFolder
{
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    CFileSystem files{"Data.pak"};
    ScopedGlobal<CFileSystem> useFiles{g_FileSystem, &files};
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    CConstructDepot depot;
    ScopedGlobal<CConstructDepot> useDepot{g_ConstructDepot, &depot};
    FakeInput input;
};
