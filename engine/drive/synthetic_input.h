// Synthetic input for the test driver.
//
// Queues events for the main window as if the player made them;
// PumpOneMessage delivers them through the window procedure like real ones.
// Positions are logical pixels, placed at the centre of that pixel in the
// window as it is shown now (any size, full screen included). Each returns
// false when there is no window. Keys, text, the focus and the game pads
// are the platform's (synthetic_events.h, included here); the close is the
// platform's own (WindowQueueClose, platform/window.h).
#pragma once

#include <cstdint>

#include "engine/platform/synthetic_events.h"

bool WindowSendPointer(int16_t logicalX, int16_t logicalY);
// MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE, where the last pointer event sent
// put the pointer (before any: where the input queues have it).
bool WindowSendButton(uint32_t button, bool down);
