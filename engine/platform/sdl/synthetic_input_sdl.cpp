// Synthetic events on SDL2: events pushed into SDL's queue for the main
// window, in the window pixels the real ones would have.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/platform/platform_sink.h"
#include "engine/platform/synthetic_events.h"
#include "engine/platform/window_state.h"

namespace {

SDL_Window* MainSdlWindow() { return static_cast<SDL_Window*>(Window().window); }

// SDL_PushEvent gives 1 when queued, 0 when an event filter drops the event and a negative value
// on error, so only 1 counts as sent.
bool PushEvent(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

}  // namespace

// Must run before SDL starts video and audio, since the drivers are chosen then. The last argument
// replaces values already in the environment.
void SyntheticEventsPrepare() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The dummy video driver gives no window the keyboard focus, without
  // which SDL holds pad events back.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
}

// Takes window pixels, not picture pixels: the window procedure subtracts the picture's corner, so
// x 150 with the picture at 100 is reported as 50.
bool WindowPushPointer(int32_t x, int32_t y) {
  SDL_Window* window = MainSdlWindow();
  if (!window) return false;
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window);
  e.motion.x = x;
  e.motion.y = y;
  return PushEvent(e);
}

bool WindowPushButton(uint32_t button, bool down, int32_t x, int32_t y) {
  SDL_Window* window = MainSdlWindow();
  if (!window) return false;
  uint8_t sdlButton = button == MOUSE_LEFT ? SDL_BUTTON_LEFT : button == MOUSE_RIGHT ? SDL_BUTTON_RIGHT
                                                                : button == MOUSE_MIDDLE ? SDL_BUTTON_MIDDLE : 0;
  // Zero is no SDL button; other button values, the wheel's included, are refused here.
  if (!sdlButton) return false;
  SDL_Event e = {};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = sdlButton;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return PushEvent(e);
}

// Positive notches turn the wheel forward, negative backward. The window procedure looks only at
// the sign, so one call gives one wheel press and release whatever the count.
bool WindowSendWheel(int32_t notches) {
  SDL_Window* window = MainSdlWindow();
  if (!window) return false;
  SDL_Event e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SDL_GetWindowID(window);
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return PushEvent(e);
}

// Sends the key alone, with no text event. The window procedure makes characters itself only for
// Backspace, Tab, Enter and Escape; other characters need WindowSendText.
bool WindowSendKey(const char* keyName, bool down) {
  SDL_Window* window = MainSdlWindow();
  if (!window || !keyName) return false;
  SDL_Keycode key = SDL_GetKeyFromName(keyName);
  if (key == SDLK_UNKNOWN) return false;
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return PushEvent(e);
}

bool WindowKeyNameKnown(const char* keyName) { return keyName && SDL_GetKeyFromName(keyName) != SDLK_UNKNOWN; }

// Splits long text over several events. An empty string sends nothing and succeeds; if a push
// fails, the pieces before it stay queued.
bool WindowSendText(const char* utf8) {
  SDL_Window* window = MainSdlWindow();
  if (!window || !utf8) return false;
  // One event holds up to 31 bytes; cut only between UTF-8 sequences.
  const size_t room = sizeof(SDL_TextInputEvent::text) - 1;
  size_t length = strlen(utf8), at = 0;
  while (at < length) {
    // With 30 ASCII bytes and then a two-byte character, n starts at 31, byte 31 is a continuation
    // byte, so n drops to 30 and the character goes whole into the next event.
    size_t n = length - at < room ? length - at : room;
    while (n > 0 && at + n < length && (uint8_t(utf8[at + n]) & 0xC0) == 0x80) --n;
    // No boundary was found, which valid UTF-8 cannot cause; going on with n at 0 would loop
    // forever.
    if (n == 0) return false;
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window);
    // The event was zeroed and n is at most 31, so the text stays terminated.
    memcpy(e.text.text, utf8 + at, n);
    if (!PushEvent(e)) return false;
    at += n;
  }
  return true;
}

// Only reports a focus change; SDL's own idea of which window has the focus stays as it was.
bool WindowSendFocus(bool gained) {
  SDL_Window* window = MainSdlWindow();
  if (!window) return false;
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return PushEvent(e);
}

// --- game pads -------------------------------------------------------------------

namespace {

// The standard layout's buttons and axes, in SDL's order, so that button
// and axis numbers of the virtual joystick are SDL's own.
constexpr int VIRTUAL_PAD_BUTTONS = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int VIRTUAL_PAD_AXES = SDL_CONTROLLER_AXIS_TRIGGERRIGHT + 1;

struct VirtualPad {
  int number = 0;               // 0: the slot is free
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

VirtualPad g_virtualPads[SYNTHETIC_PAD_CAPACITY];
// Never counted down, so a number is not given again after its pad has gone.
int g_padsAttached = 0;         // numbers given so far

VirtualPad* PadNumbered(int number) {
  for (VirtualPad& p : g_virtualPads)
    if (p.number != 0 && p.number == number) return &p;
  return nullptr;
}

}  // namespace

// Returns the new pad's number, or 0 on failure. The free slot is found before anything is
// attached, so a full table leaves no stray device.
int WindowPadConnect() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return 0;
  VirtualPad* free = nullptr;
  for (VirtualPad& p : g_virtualPads)
    if (p.number == 0 && !free) free = &p;
  if (!free) return 0;
  SDL_VirtualJoystickDesc desc = {};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = VIRTUAL_PAD_AXES;
  desc.nbuttons = VIRTUAL_PAD_BUTTONS;
  // One bit for each button: 15 buttons give 0x7FFF, and 6 axes below give 0x3F.
  desc.button_mask = (1u << VIRTUAL_PAD_BUTTONS) - 1;
  desc.axis_mask = (1u << VIRTUAL_PAD_AXES) - 1;
  desc.name = "Virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return 0;
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) {
    // Without an open joystick the pad could not be driven, so the device is taken away again.
    SDL_JoystickDetachVirtual(index);
    return 0;
  }
  free->number = ++g_padsAttached;
  free->joystick = joystick;
  free->id = SDL_JoystickInstanceID(joystick);
  return free->number;
}

// The slot is freed even when the device is no longer listed; the result is then false.
bool WindowPadDisconnect(int number) {
  VirtualPad* pad = PadNumbered(number);
  if (!pad) return false;
  // Detached by its device index of now, which moves as other pads go.
  int index = -1;
  for (int i = 0; i < SDL_NumJoysticks() && index < 0; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == pad->id) index = i;
  SDL_JoystickClose(pad->joystick);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  *pad = VirtualPad();
  return index >= 0;
}

// Numbers only grow, so the highest one attached is the newest: with 1, 2 and 3 connected and 3
// gone, this gives 2. No pads give 0.
int WindowPadLatest() {
  int latest = 0;
  for (const VirtualPad& p : g_virtualPads)
    if (p.number > latest) latest = p.number;
  return latest;
}

bool WindowSendPadButton(int number, const char* buttonName, bool down) {
  VirtualPad* pad = PadNumbered(number);
  if (!pad || !WindowPadButtonNameKnown(buttonName)) return false;
  const int button = SDL_GameControllerGetButtonFromString(buttonName);
  if (SDL_JoystickSetVirtualButton(pad->joystick, button, down ? SDL_PRESSED : SDL_RELEASED) != 0) return false;
  // The call above only stores the state; the update turns the change into SDL events.
  SDL_JoystickUpdate();
  return true;
}

bool WindowSendPadAxis(int number, const char* axisName, int16_t value) {
  VirtualPad* pad = PadNumbered(number);
  if (!pad || !WindowPadAxisNameKnown(axisName)) return false;
  const int axis = SDL_GameControllerGetAxisFromString(axisName);
  if (SDL_JoystickSetVirtualAxis(pad->joystick, axis, value) != 0) return false;
  SDL_JoystickUpdate();
  return true;
}

// Unknown names give -1. The upper bound also refuses names SDL knows but the virtual pad lacks,
// those beyond the direction pad's right button.
bool WindowPadButtonNameKnown(const char* buttonName) {
  if (!buttonName) return false;
  const int button = SDL_GameControllerGetButtonFromString(buttonName);
  return button >= 0 && button < VIRTUAL_PAD_BUTTONS;
}

bool WindowPadAxisNameKnown(const char* axisName) {
  if (!axisName) return false;
  const int axis = SDL_GameControllerGetAxisFromString(axisName);
  return axis >= 0 && axis < VIRTUAL_PAD_AXES;
}
