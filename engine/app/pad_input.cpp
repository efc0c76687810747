#include "engine/app/pad_input.h"

#include "engine/core/clock.h"

namespace {

constexpr uint32_t PAD_CODES = PAD_STICK_RIGHT + 1;  // buttons and stick directions
constexpr uint32_t NO_DIRECTION = PAD_CODES;

struct PadSlot {
  bool used = false;
  int32_t pad = 0;                     // the platform's number
  uint32_t pressTime[PAD_CODES] = {};  // ElapsedMs of the press, 0 while up
  uint32_t nextRepeat[PAD_CODES] = {}; // when a held direction presses again
  int16_t stickX = 0, stickY = 0;
  uint32_t stick = NO_DIRECTION;       // the stick direction held
};

PadSlot g_slots[PAD_SLOTS];
EventQueue g_padQueue;

bool Repeats(uint32_t code) { return (code >= PAD_DPAD_UP && code <= PAD_DPAD_RIGHT) || code >= PAD_STICK_UP; }

void Push(const InputEvent& event) {
  InputEvent& slot = g_padQueue.slots[g_padQueue.write];
  if (slot.kind != EVENT_NONE) return;  // full: the new event is lost
  slot = event;
  g_padQueue.write = (g_padQueue.write + 1) % EVENT_QUEUE_CAPACITY;
}

// Every pad event is input (a stick's small moves are not events: only its
// presses and releases of a direction are).
void PushEvent(int slot, uint32_t code, uint16_t kind, int32_t value) {
  NoteInput();
  InputEvent event;
  event.code = code;
  event.kind = kind;
  event.value = value;
  event.x = int16_t(slot);
  Push(event);
}

int SlotOf(int32_t pad) {
  for (int i = 0; i < PAD_SLOTS; ++i)
    if (g_slots[i].used && g_slots[i].pad == pad) return i;
  return -1;
}

void Press(int slot, uint32_t code) {
  PadSlot& s = g_slots[slot];
  if (s.pressTime[code] != 0) return;
  // A press at clock 0 would read as "up"; 1 ms later is indistinguishable.
  const uint32_t now = ElapsedMs() ? ElapsedMs() : 1;
  s.pressTime[code] = now;
  s.nextRepeat[code] = now + PAD_REPEAT_DELAY_MS;
  PushEvent(slot, code, EVENT_PRESS, 0);
}

void Release(int slot, uint32_t code) {
  PadSlot& s = g_slots[slot];
  if (s.pressTime[code] == 0) return;
  const int32_t held = int32_t(ElapsedMs() - s.pressTime[code]);
  s.pressTime[code] = 0;
  PushEvent(slot, code, EVENT_RELEASE, held);
}

int32_t Magnitude(int16_t v) { return v < 0 ? -int32_t(v) : int32_t(v); }

// How far the stick is pushed towards a direction (negative: away from it).
int32_t Towards(const PadSlot& s, uint32_t direction) {
  switch (direction) {
    case PAD_STICK_UP: return -int32_t(s.stickY);
    case PAD_STICK_DOWN: return s.stickY;
    case PAD_STICK_LEFT: return -int32_t(s.stickX);
    case PAD_STICK_RIGHT: return s.stickX;
    default: return 0;
  }
}

// The direction the stick presses: the axis pushed furthest, once past the
// press threshold; the one held stays held until it falls under the
// release threshold.
void UpdateStick(int slot) {
  PadSlot& s = g_slots[slot];
  uint32_t want = NO_DIRECTION;
  const int32_t ax = Magnitude(s.stickX), ay = Magnitude(s.stickY);
  if (ax >= PAD_STICK_PRESS || ay >= PAD_STICK_PRESS) {
    if (ax > ay)
      want = s.stickX > 0 ? PAD_STICK_RIGHT : PAD_STICK_LEFT;
    else
      want = s.stickY > 0 ? PAD_STICK_DOWN : PAD_STICK_UP;
  } else if (s.stick != NO_DIRECTION && Towards(s, s.stick) >= PAD_STICK_RELEASE) {
    want = s.stick;
  }
  if (want == s.stick) return;
  if (s.stick != NO_DIRECTION) Release(slot, s.stick);
  s.stick = want;
  if (want != NO_DIRECTION) Press(slot, want);
}

// The held direction whose repeat is due first, as a press; false when none
// is due.
bool DueRepeat(InputEvent* event) {
  const uint32_t now = ElapsedMs();
  int bestSlot = -1;
  uint32_t bestCode = 0;
  int32_t bestLate = -1;
  for (int i = 0; i < PAD_SLOTS; ++i) {
    const PadSlot& s = g_slots[i];
    if (!s.used) continue;
    for (uint32_t code = 0; code < PAD_CODES; ++code) {
      if (s.pressTime[code] == 0 || !Repeats(code)) continue;
      const int32_t late = int32_t(now - s.nextRepeat[code]);
      if (late >= 0 && late > bestLate) {
        bestLate = late;
        bestSlot = i;
        bestCode = code;
      }
    }
  }
  if (bestSlot < 0) return false;
  // Counted from now, not from when it was due: a screen that read no pad
  // events for a while gets one repeat, not a burst.
  g_slots[bestSlot].nextRepeat[bestCode] = now + PAD_REPEAT_INTERVAL_MS;
  NoteInput();  // a direction still held is the player still playing
  *event = InputEvent();
  event->code = bestCode;
  event->kind = EVENT_PRESS;
  event->x = int16_t(bestSlot);
  return true;
}

}  // namespace

void OnPadConnected(int32_t pad) {
  if (SlotOf(pad) >= 0) return;
  for (int i = 0; i < PAD_SLOTS; ++i) {
    if (g_slots[i].used) continue;
    g_slots[i] = PadSlot();
    g_slots[i].used = true;
    g_slots[i].pad = pad;
    PushEvent(i, 0, EVENT_PAD_CONNECTED, 0);
    return;
  }
}

void OnPadDisconnected(int32_t pad) {
  const int slot = SlotOf(pad);
  if (slot < 0) return;
  g_slots[slot] = PadSlot();
  PushEvent(slot, 0, EVENT_PAD_DISCONNECTED, 0);
}

void OnPadButton(int32_t pad, uint32_t button, bool down) {
  const int slot = SlotOf(pad);
  if (slot < 0 || button >= PAD_BUTTON_COUNT) return;
  if (down)
    Press(slot, button);
  else
    Release(slot, button);
}

void OnPadAxis(int32_t pad, uint32_t axis, int16_t value) {
  const int slot = SlotOf(pad);
  if (slot < 0) return;
  if (axis == PAD_AXIS_LEFT_X)
    g_slots[slot].stickX = value;
  else if (axis == PAD_AXIS_LEFT_Y)
    g_slots[slot].stickY = value;
  else
    return;
  UpdateStick(slot);
}

void PopPadEvent(InputEvent* event) {
  InputEvent& slot = g_padQueue.slots[g_padQueue.read];
  if (slot.kind != EVENT_NONE) {
    *event = slot;
    slot = InputEvent();
    g_padQueue.read = (g_padQueue.read + 1) % EVENT_QUEUE_CAPACITY;
    return;
  }
  if (!DueRepeat(event)) *event = InputEvent();
}

void ClearPadEvents() { g_padQueue = EventQueue(); }

int PadsConnected() {
  int n = 0;
  for (const PadSlot& s : g_slots) n += s.used ? 1 : 0;
  return n;
}

bool PadButtonHeld(uint32_t button) {
  if (button >= PAD_CODES) return false;
  for (const PadSlot& s : g_slots)
    if (s.used && s.pressTime[button] != 0) return true;
  return false;
}

void PadInputResetForTest() {
  for (PadSlot& s : g_slots) s = PadSlot();
  ClearPadEvents();
}
