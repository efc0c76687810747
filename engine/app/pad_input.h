// Game pads as the screens read them: a ring of pad events, the pads that
// are connected, and the directions of the D-pad and the left stick with
// their repeat.
//
// The platform's reports (through the sink) come to the On* handlers
// below, which fill one ring of EVENT_QUEUE_CAPACITY events like the key
// ring: a full ring drops new events, and every screen switch empties it.
// Buttons press and release. The left stick pushed past PAD_STICK_PRESS
// presses one of four stick directions (the axis pushed furthest); let back
// under PAD_STICK_RELEASE it releases it, so a stick resting near the
// threshold does not chatter. A direction held on the D-pad or the stick
// presses again after PAD_REPEAT_DELAY_MS and then every
// PAD_REPEAT_INTERVAL_MS, as a held key repeats, so a cursor glides on.
// Up to PAD_SLOTS pads are followed at once, each in a slot of its own;
// more are ignored until one goes.
#pragma once

#include <cstdint>

#include "engine/app/input.h"

// Pad event kinds besides EVENT_PRESS and EVENT_RELEASE.
constexpr uint16_t EVENT_PAD_CONNECTED = 16;
constexpr uint16_t EVENT_PAD_DISCONNECTED = 32;

// The left stick's four directions, pressed and released like buttons.
constexpr uint32_t PAD_STICK_UP = 16;
constexpr uint32_t PAD_STICK_DOWN = 17;
constexpr uint32_t PAD_STICK_LEFT = 18;
constexpr uint32_t PAD_STICK_RIGHT = 19;

constexpr int PAD_SLOTS = 4;
// Stick thresholds, of the axis range 32767: half way presses, under about
// a third lets go. Resting sticks read up to a few thousand.
constexpr int16_t PAD_STICK_PRESS = 16384;
constexpr int16_t PAD_STICK_RELEASE = 11000;
// The repeat of a held direction: a tap (under a tenth of a second) never
// repeats, and a held one crosses the nine cells of a board row in about a
// second, slow enough to let go on the cell wanted.
constexpr uint32_t PAD_REPEAT_DELAY_MS = 350;
constexpr uint32_t PAD_REPEAT_INTERVAL_MS = 110;

// Pad events in the ring (InputEvent of input.h):
//   code: the button (PAD_A ... PAD_DPAD_RIGHT, PAD_STICK_*); 0 for a
//         connection or disconnection
//   value: 0 for a press, the milliseconds held for a release
//   kind: EVENT_PRESS (a repeat is a press too), EVENT_RELEASE,
//         EVENT_PAD_CONNECTED, EVENT_PAD_DISCONNECTED
//   x: the pad's slot, 0 to PAD_SLOTS - 1; modifiers and y are 0

// --- handlers (the platform's reports, through the sink) ---------------------------
// pad: the platform's number for a connected pad.
void OnPadConnected(int32_t pad);
// Its held buttons and directions let go silently; the event follows.
void OnPadDisconnected(int32_t pad);
void OnPadButton(int32_t pad, uint32_t button, bool down);
void OnPadAxis(int32_t pad, uint32_t axis, int16_t value);

// --- reading ----------------------------------------------------------------------
// The oldest event of the ring; when the ring is empty, one repeat of a
// held direction that is due (ElapsedMs()); kind EVENT_NONE when neither.
void PopPadEvent(InputEvent* event);
// Empties the ring (held directions keep repeating).
void ClearPadEvents();
// Pads connected now.
int PadsConnected();
// True while the button (or stick direction) is held on any pad.
bool PadButtonHeld(uint32_t button);

// Back to the state of program load: no pads, empty ring (tests only).
void PadInputResetForTest();
