#pragma once

// The particle library's device objects are released before the graphics device is reset or switched and
// restored afterwards.
void ReleaseParticleDevice();
void RestoreParticleDevice();
