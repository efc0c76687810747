// Synthetic events for the test driver: what the platform back end queues
// for the main window as if the player made it.
//
// Defined by the back end that owns the window (engine/platform/sdl: pushed
// into SDL's queue), linked only by the driver. PumpOneMessage delivers
// these through the window procedure like real ones. Positions are window
// pixels; the driver's side (engine/drive/synthetic_input.h) speaks in
// logical pixels. Each returns false when there is no window.
#pragma once

#include <cstdint>

// Before the display starts: the headless video and sound drivers (nothing
// shown, nothing heard) and pad events without the keyboard focus.
void SyntheticEventsPrepare();

bool WindowPushPointer(int32_t x, int32_t y);
// MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE (platform_sink.h), at (x, y).
bool WindowPushButton(uint32_t button, bool down, int32_t x, int32_t y);
bool WindowSendWheel(int32_t notches);              // positive: forward
// A key by its SDL name ("Return", "Escape", "F6", "A", "Space"...); false
// for an unknown name.
bool WindowSendKey(const char* keyName, bool down);
// True when name is a key WindowSendKey knows.
bool WindowKeyNameKnown(const char* keyName);
bool WindowSendText(const char* utf8);
bool WindowSendFocus(bool gained);

// --- game pads ----------------------------------------------------------------
// Virtual pads attached through SDL's virtual joystick, in the standard
// layout, so the game opens and reads them as it does real ones (hot-plug
// included). Pads are numbered from 1 in the order they were attached in
// this run; a number is never given twice.
constexpr int SYNTHETIC_PAD_CAPACITY = 4;  // attached at once

// Attaches a new pad; its number, or 0 when none can be attached (the game
// did not start its pads, or SYNTHETIC_PAD_CAPACITY are attached).
int WindowPadConnect();
// Detaches pad n; false when it is not attached.
bool WindowPadDisconnect(int pad);
// The pad attached last that is still attached; 0 when none is.
int WindowPadLatest();
// A button by SDL's name for it ("a", "b", "x", "y", "back", "guide",
// "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
// "dpup", "dpdown", "dpleft", "dpright"), applied at once, so that a press
// and a release sent one after the other both reach the game. False for an
// unknown name or a pad that is not attached.
bool WindowSendPadButton(int pad, const char* buttonName, bool down);
// An axis by SDL's name ("leftx", "lefty", "rightx", "righty",
// "lefttrigger", "righttrigger"), -32768 to 32767 as the pad's own
// joystick reports it; it stays until changed.
bool WindowSendPadAxis(int pad, const char* axisName, int16_t value);
bool WindowPadButtonNameKnown(const char* buttonName);
bool WindowPadAxisNameKnown(const char* axisName);
