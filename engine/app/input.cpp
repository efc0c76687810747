/*
 * Turns window reports into a current input state and three event rings, and tests points against
 * a table of rectangles. The handlers update the shared state and push events; the Pop functions
 * hand these out oldest first, and EditTextLine drains the character ring into a text. Pointer
 * moves change only the state, while button events carry the position known at that moment. The
 * hit regions live in their own allocated block and meet the input state only in HitTestMouse.
 */
#include "engine/app/input.h"

#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/platform/window_state.h"
#include "engine/storage/mem_block.h"

namespace {

// Windows virtual-key code of each engine key code.
constexpr uint8_t VIRTUAL_KEYS[KEY_CODE_COUNT] = {
    1,   2,   3,   4,   8,   9,   12,  13,  16,  17,  18,  19,  20,  27,            // 0-13
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,                                // 14-23
    45,  46,  47,                                                                   // 24-26
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,                                // 27-36 digits
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,                 // 37-49 A-M
    78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,                 // 50-62 N-Z
    91,  92,  93,                                                                   // 63-65
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,                               // 66-75 keypad
    106, 107, 13,  109, 110, 111,                                                   // 76-81
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,                     // 82-93 F1-F12
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135,                     // 94-105 F13-F24
    144, 145, 160, 161, 162, 163, 164, 165,                                         // 106-113
    189, 187, 219, 221, 186, 192, 223, 188, 190, 191, 222, 220,                     // 114-125
};
static_assert(sizeof VIRTUAL_KEYS == KEY_CODE_COUNT, "one virtual key per engine key code");

// For keys the press time doubles as the down flag, so it must never be 0 while a key is held.
// Buttons have a separate flag, so their press time may be 0.
struct InputState {
  uint32_t keyPressTime[KEY_CODE_COUNT] = {};  // ElapsedMs of the press, 0 while up
  uint8_t buttonDown[MOUSE_BUTTON_COUNT] = {};
  uint32_t buttonPressTime[MOUSE_BUTTON_COUNT] = {};
  int16_t mouseX = 0, mouseY = 0;
  uint8_t focus = FOCUS_ACTIVE;
  uint32_t mouseActivity = 0;  // pointer moves and button presses seen
  uint32_t lastInputMs = 0;    // ElapsedMs of the last input of any kind; 0 before any
};

struct HitRegion {
  int32_t left, top, right, bottom;  // right and bottom inclusive
  uint8_t active;
};

InputState g_input;
EventQueue g_keyQueue;
EventQueue g_charQueue;
EventQueue g_mouseQueue;
HitRegion* g_regions = nullptr;
int16_t g_regionCount = 0;

void Push(EventQueue& queue, const InputEvent& event) {
  // An event of this kind would leave its slot looking empty while the write index moved on, and
  // Pop would stop there.
  if (event.kind == EVENT_NONE) return;
  InputEvent& slot = queue.slots[queue.write];
  // No count is kept: the rings fill in order, so an occupied slot at the write index means all 50
  // are in use.
  if (slot.kind != EVENT_NONE) return;  // full: the new event is lost
  slot = event;
  queue.write = (queue.write + 1) % EVENT_QUEUE_CAPACITY;
}

void Pop(EventQueue& queue, InputEvent* event) {
  // The slot is copied out even when empty, so the caller then receives a default event with kind
  // EVENT_NONE and code 0.
  InputEvent& slot = queue.slots[queue.read];
  *event = slot;
  if (slot.kind == EVENT_NONE) return;
  // Emptying the slot is what lets Push use it again.
  slot = InputEvent();
  queue.read = (queue.read + 1) % EVENT_QUEUE_CAPACITY;
}

void Clear(EventQueue& queue) { queue = EventQueue(); }

// Computed from the key states before the event changes them, so Shift
// alone is pressed without and released with the Shift bit.
uint16_t Modifiers() {
  const uint32_t* t = g_input.keyPressTime;
  uint16_t modifiers = 0;
  if (t[KEY_LEFT_SHIFT] || t[KEY_RIGHT_SHIFT] || t[KEY_SHIFT]) modifiers |= MOD_SHIFT;
  if (t[KEY_LEFT_CONTROL] || t[KEY_RIGHT_CONTROL] || t[KEY_CONTROL]) modifiers |= MOD_CONTROL;
  return modifiers;
}

// Logical pixel of a pointer position given in pixels of the picture area.
int16_t ScaleAxis(int16_t position, int16_t areaSize, uint16_t logicalSize) {
  int32_t v = position;
  if (areaSize != int32_t(logicalSize) && logicalSize > 0) {
    // With an area 1280 wide and a logical width of 640 the ratio is 2, so position 801 becomes
    // 400.
    float ratio = float(areaSize) / float(logicalSize);
    // An area of size 0 gives ratio 0; the test avoids dividing by it and keeps the position
    // unscaled.
    if (ratio > 0.0f) v = int32_t(float(v) / ratio);
  }
  int32_t limit = int32_t(logicalSize) - 1;
  // The upper limit comes first: a logical size of 0 makes it -1, which the next check raises to
  // 0.
  if (v > limit) v = limit;
  if (v < 0) v = 0;
  return int16_t(v);
}

}  // namespace

uint32_t KeyCodeFromVirtualKey(uint32_t virtualKey) {
  // The search runs downwards because virtual key 13 stands in the table twice, at codes 7 and 78;
  // Return must give 78.
  for (int code = KEY_CODE_COUNT - 1; code >= 0; --code)
    if (VIRTUAL_KEYS[code] == virtualKey) return uint32_t(code);
  return KEY_NONE;
}

uint32_t VirtualKeyFromKeyCode(uint32_t keyCode) {
  return keyCode < uint32_t(KEY_CODE_COUNT) ? VIRTUAL_KEYS[keyCode] : 0;
}

void NoteInput() { g_input.lastInputMs = ElapsedMs(); }

void OnKeyDown(uint32_t virtualKey) {
  NoteInput();
  uint32_t code = KeyCodeFromVirtualKey(virtualKey);
  if (code == KEY_NONE) return;
  InputEvent event;
  event.modifiers = Modifiers();
  // A press at clock 0 would read as "up"; 1 ms later is indistinguishable.
  if (g_input.keyPressTime[code] == 0) {
    uint32_t now = ElapsedMs();
    g_input.keyPressTime[code] = now ? now : 1;
  }
  // A repeat while the key is held still pushes a press, but the time of the first press stays, so
  // the release reports the whole hold.
  event.code = code;
  event.kind = EVENT_PRESS;
  Push(g_keyQueue, event);
}

void OnKeyUp(uint32_t virtualKey) {
  NoteInput();
  uint32_t code = KeyCodeFromVirtualKey(virtualKey);
  if (code == KEY_NONE) return;
  InputEvent event;
  event.modifiers = Modifiers();
  if (g_input.keyPressTime[code] == 0) return;
  event.code = code;
  // Must be computed before the press time is cleared below. A key pressed at 1000 and released at
  // 1250 reports 250.
  event.value = int32_t(ElapsedMs() - g_input.keyPressTime[code]);
  event.kind = EVENT_RELEASE;
  g_input.keyPressTime[code] = 0;
  Push(g_keyQueue, event);
}

void OnCharacter(uint32_t character) {
  NoteInput();
  InputEvent event;
  // Higher bits are dropped: 0x141 arrives as 0x41.
  event.code = character & 0xFF;
  event.kind = EVENT_PRESS;
  Push(g_charQueue, event);
}

void OnMouseMove(int16_t x, int16_t y) {
  const EngineSettings& settings = Settings();
  const WindowState& window = Window();
  const int16_t mx = ScaleAxis(x, window.pictureWidth, settings.displayWidth);
  const int16_t my = ScaleAxis(y, window.pictureHeight, settings.displayHeight);
  // Compared after scaling, so movement inside one logical pixel neither counts as activity nor
  // renews the last input time.
  if (mx != g_input.mouseX || my != g_input.mouseY) {
    ++g_input.mouseActivity;
    NoteInput();
  }
  g_input.mouseX = mx;
  g_input.mouseY = my;
}

void OnMouseDown(uint32_t button) {
  NoteInput();
  InputEvent event;
  event.modifiers = Modifiers();
  // Must stand before the button arrays are indexed. A dropped button has still renewed the last
  // input time.
  if (button >= MOUSE_BUTTON_COUNT) return;
  if (button <= MOUSE_MIDDLE) ++g_input.mouseActivity;
  // A second press without a release keeps the first press time, yet its event is still pushed.
  if (!g_input.buttonDown[button]) {
    g_input.buttonDown[button] = 1;
    g_input.buttonPressTime[button] = ElapsedMs();
  }
  event.code = button;
  event.kind = EVENT_PRESS;
  event.x = g_input.mouseX;
  event.y = g_input.mouseY;
  Push(g_mouseQueue, event);
}

void OnMouseUp(uint32_t button) {
  NoteInput();
  InputEvent event;
  event.modifiers = Modifiers();
  // The range test comes first to guard the array access; a release with no recorded press gives
  // no event.
  if (button >= MOUSE_BUTTON_COUNT || !g_input.buttonDown[button]) return;
  g_input.buttonDown[button] = 0;
  event.code = button;
  event.value = int32_t(ElapsedMs() - g_input.buttonPressTime[button]);
  event.kind = EVENT_RELEASE;
  event.x = g_input.mouseX;
  event.y = g_input.mouseY;
  Push(g_mouseQueue, event);
}

void OnFocus(uint8_t kind) {
  NoteInput();
  InputEvent event;
  event.kind = kind;
  // Focus changes share the mouse ring, so a reader sees them in order with the clicks around
  // them.
  Push(g_mouseQueue, event);
  // The event kinds and the focus states use the same numbers, 8 for active and 4 for lost, so the
  // kind is stored directly. The state changes even when a full ring dropped the event.
  g_input.focus = kind;
}

void PopKeyEvent(InputEvent* event) { Pop(g_keyQueue, event); }
void PopMouseEvent(InputEvent* event) { Pop(g_mouseQueue, event); }
void PopCharEvent(InputEvent* event) { Pop(g_charQueue, event); }
void ClearKeyEvents() { Clear(g_keyQueue); }
void ClearCharEvents() { Clear(g_charQueue); }
void ClearMouseEvents() { Clear(g_mouseQueue); }

bool EditTextLine(char* text, int maxLength) {
  for (;;) {
    InputEvent event;
    PopCharEvent(&event);
    const uint8_t c = uint8_t(event.code & 0xFF);
    // An empty ring yields code 0, which ends the loop; a typed character 0 ends it too.
    if (c == 0) return true;
    // Measured again for each character, as the previous one may have lengthened or shortened the
    // text.
    int len = 0;
    while (text[len]) ++len;
    if (c == 8 || c == '=' || c == '\\') {
      if (len > 0) text[len - 1] = 0;
    } else if (c == 13) {
      return false;
    } else if (c > 31 && (c < 127 || c > 159) && len < maxLength) {
      // With maxLength 8, the eighth character goes to index 7 and the ending zero to index 8, the
      // last byte of the buffer.
      text[len] = char(c);
      text[len + 1] = 0;
    }
  }
}

void MousePosition(int16_t* x, int16_t* y) {
  if (x) *x = g_input.mouseX;
  if (y) *y = g_input.mouseY;
}

int16_t MouseX() { return g_input.mouseX; }
int16_t MouseY() { return g_input.mouseY; }
bool MouseButtonDown(uint32_t button) { return button < MOUSE_BUTTON_COUNT && g_input.buttonDown[button]; }
uint8_t InputFocusState() { return g_input.focus; }
uint32_t MouseActivity() { return g_input.mouseActivity; }
uint32_t LastInputMs() { return g_input.lastInputMs; }

bool HitRegionsCreate(int16_t capacity) {
  // The old table goes before anything is checked, so a refused capacity or a failed allocation
  // leaves no table rather than the former one.
  HitRegionsFree();
  if (capacity <= 0) return false;
  // Zeroed memory makes every region start inactive.
  void* block = MemAlloc(uint32_t(capacity) * uint32_t(sizeof(HitRegion)), MEM_ZERO);
  if (!block) return false;
  g_regions = static_cast<HitRegion*>(block);
  g_regionCount = capacity;
  return true;
}

void HitRegionsFree() {
  if (g_regions) MemFree(g_regions);
  // Pointer and count are reset together, so a repeated call does nothing and the hit tests find
  // no table.
  g_regions = nullptr;
  g_regionCount = 0;
}

void SetHitRegion(int16_t index, int16_t x, int16_t y, uint16_t width, uint16_t height) {
  if (!g_regions || index < 0 || index >= g_regionCount) return;
  HitRegion& region = g_regions[index];
  region.left = x;
  region.top = y;
  // Widened before adding, since the sum can exceed 16 bits: 32767 + 65535 is 98302.
  region.right = int32_t(x) + int32_t(width);
  region.bottom = int32_t(y) + int32_t(height);
  region.active = 1;
}

void ClearHitRegions() {
  for (int16_t i = 0; g_regions && i < g_regionCount; ++i) g_regions[i].active = 0;
}

int16_t HitTest(uint16_t x, uint16_t y, uint8_t wantLast) {
  int16_t found = -1;
  const int32_t px = x, py = y;
  for (int16_t i = 0; g_regions && i < g_regionCount; ++i) {
    const HitRegion& r = g_regions[i];
    // Both edges belong to the region: left 10 with width 20 accepts x from 10 to 30.
    if (!r.active || r.left > px || px > r.right || r.top > py || py > r.bottom) continue;
    // If regions 2 and 5 both contain the point, the answer is 2, or 5 when wantLast is 1; any
    // other value of wantLast acts like 0.
    if (wantLast != 1) return i;
    found = i;
  }
  return found;
}

// ScaleAxis has already raised negative positions to 0, so a pointer left of the picture does not
// turn into a large unsigned value here.
int16_t HitTestMouse(uint8_t wantLast) { return HitTest(uint16_t(g_input.mouseX), uint16_t(g_input.mouseY), wantLast); }

void InputResetForTest() {
  g_input = InputState();
  Clear(g_keyQueue);
  Clear(g_charQueue);
  Clear(g_mouseQueue);
}
