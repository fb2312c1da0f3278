#include "Engine/engine_sound.h"

ISoundKeeper* g_SoundKeeper = nullptr;
