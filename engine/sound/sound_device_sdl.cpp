/*
 * Sound entry points without a device: starting returns false, shutdown does nothing.
 */
#include "engine/sound/sound_device.h"

bool SoundStart() { return false; }
void SoundShutdown() {}
