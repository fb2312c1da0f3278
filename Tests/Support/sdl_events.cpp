#include "Support/sdl_events.h"

#include <SDL.h>

bool PushRenderDeviceReset()
{
    // The events part of SDL stays running for the rest of the test program: stopping it would empty the
    // queue before anyone pumps it.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    SDL_Event event{};
    event.type = SDL_RENDER_DEVICE_RESET;
    return SDL_PushEvent(&event) == 1;
}
