#include "Engine/engine_pyro2.h"

// No particle library is loaded yet, so there is nothing to release or restore.
void ReleaseParticleDevice() {}

void RestoreParticleDevice() {}
