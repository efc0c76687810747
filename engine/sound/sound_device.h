// Sound device and its 50 slots.
#pragma once

// Opens the mixer at the configured format. False leaves the game silent.
bool SoundStart();
void SoundShutdown();
