#pragma once

// Puts a "the renderer's device was reset" event into SDL's queue, as a desktop does when the graphics
// driver restarts; the next pump of SDL's events meets it. False when SDL cannot queue it.
bool PushRenderDeviceReset();
