// Game pads on SDL's game controller interface.
//
// Every pad SDL has a standard mapping for (most pads, through SDL's own
// database) is opened when it appears and closed when it goes, so pads can
// be plugged in and out while the game runs, several at once. The window
// procedure reports their buttons and axes through the platform sink in the
// standard layout (PAD_* of platform_sink.h); joysticks without a mapping
// are left alone.
#pragma once

#include <cstdint>

constexpr int PAD_OPEN_CAPACITY = 8;  // pads open at once; further ones are not opened

// Starts the game controller subsystem. The pads plugged in already appear
// as connections in the event queue, like ones plugged in later. False
// when it cannot start: the game then runs without pads.
bool PadsStart();
// Closes every open pad and stops the subsystem.
void PadsStop();

// Opens the pad at SDL's device index; its pad number (SDL's instance id),
// or -1 when it cannot be opened, is open already or the table is full.
int32_t PadOpen(int32_t deviceIndex);
// Closes the pad; false when it was not open.
bool PadClose(int32_t pad);
bool PadIsOpen(int32_t pad);
