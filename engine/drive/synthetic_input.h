// Synthetic input for the test driver.
//
// Queues events for the main window as if the player made them;
// PumpOneMessage delivers them through the window procedure like real ones.
// Positions are logical pixels, placed at the centre of that pixel in the
// window as it is shown now (any size, full screen included). Each returns
// false when there is no window. The close is the platform's own
// (WindowQueueClose, platform/window.h).
#pragma once

#include <cstdint>

bool WindowSendPointer(int16_t logicalX, int16_t logicalY);
bool WindowSendButton(uint32_t button, bool down);  // MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE
bool WindowSendWheel(int32_t notches);              // positive: forward
// A key by its SDL name ("Return", "Escape", "F6", "A", "Space"...); false
// for an unknown name.
bool WindowSendKey(const char* keyName, bool down);
// True when name is a key WindowSendKey knows.
bool WindowKeyNameKnown(const char* keyName);
bool WindowSendText(const char* utf8);
bool WindowSendFocus(bool gained);
