// The main window on SDL2: creation, geometry, and the window procedure that
// turns SDL events into the reports of the platform sink.
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/platform/display.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/platform_sink.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"
#include "engine/platform/window_system.h"

namespace {

constexpr int ICON_SIZE = 32;             // pixels square
constexpr int ANIMATE_STEP_LIMIT = 400;   // a window manager that refuses sizes cannot hang us
constexpr size_t ERROR_CAPACITY = 256;

char g_error[ERROR_CAPACITY] = "";

void StopWaking();  // below, with the wait

SDL_Window* MainSdlWindow() { return static_cast<SDL_Window*>(Window().window); }

void NoteError(const char* what) { TextFormat(g_error, sizeof g_error, "%s: %s", what, SDL_GetError()); }

int16_t ToInt16(int32_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// --- the window's icon -----------------------------------------------------------

// A cream egg, lit from the upper left, drawn with 4 x 4 samples a pixel so
// its outline is smooth at 32 pixels.
void SetEggIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, ICON_SIZE, ICON_SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  uint32_t* pixels = static_cast<uint32_t*>(icon->pixels);
  const int stride = icon->pitch / 4;
  const float lx = -0.45f, ly = -0.55f, lz = 0.70f;  // light direction, roughly unit length
  for (int py = 0; py < ICON_SIZE; ++py) {
    for (int px = 0; px < ICON_SIZE; ++px) {
      float coverage = 0, shade = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          // -1..1 across, -1 (top) .. 1 (bottom); the egg is wider below.
          float x = ((px + (sx + 0.5f) / 4.0f) / ICON_SIZE) * 2.0f - 1.0f;
          float y = ((py + (sy + 0.5f) / 4.0f) / ICON_SIZE) * 2.0f - 1.0f;
          float ex = x / (0.70f * (1.0f + 0.16f * y)), ey = y / 0.94f;
          float r2 = ex * ex + ey * ey;
          if (r2 > 1.0f) continue;
          float nz = std::sqrt(1.0f - r2);
          float light = ex * lx + ey * ly + nz * lz;
          coverage += 1.0f / 16.0f;
          shade += (0.55f + 0.45f * (light > 0 ? light : 0)) / 16.0f;
        }
      }
      uint32_t value = 0;
      if (coverage > 0) {
        float s = shade / coverage;
        uint32_t r = uint32_t(255.0f * s), g = uint32_t(238.0f * s), b = uint32_t(205.0f * s);
        uint32_t a = uint32_t(255.0f * coverage + 0.5f);  // NOLINT(bugprone-incorrect-roundings): coverage is 0 to 1
        value = (a << 24) | (r << 16) | (g << 8) | b;
      }
      pixels[py * stride + px] = value;
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// --- geometry ----------------------------------------------------------------------

// The usable part of the display the window is on (without panels), or of
// the first display before the window exists.
void ReadScreenArea() {
  SDL_Window* window = MainSdlWindow();
  int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (index < 0) index = 0;
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
  WindowState& w = Window();
  w.screenLeft = ToInt16(bounds.x);
  w.screenTop = ToInt16(bounds.y);
  w.screenWidth = ToInt16(bounds.w);
  w.screenHeight = ToInt16(bounds.h);
}

void ReadFrameSize() {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Window* window = MainSdlWindow();
  if (!window || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
  WindowState& w = Window();
  w.frameWidth = left + right;
  w.frameHeight = top + bottom;
}

// Client position of a window whose outer corner is at (outerX, outerY).
void ClientPosition(int32_t outerX, int32_t outerY, int* clientX, int* clientY) {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Window* window = MainSdlWindow();
  if (window) SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
  *clientX = outerX + left;
  *clientY = outerY + top;
}

// The picture keeps its proportions in any window: the largest fit, centred.
void UpdatePictureArea() {
  WindowState& w = Window();
  SDL_Window* window = MainSdlWindow();
  if (!window) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const EngineSettings& s = Settings();
  const PictureRect fit = FitPicture(width, height, s.displayWidth, s.displayHeight);
  w.pictureX = ToInt16(fit.x);
  w.pictureY = ToInt16(fit.y);
  w.pictureWidth = ToInt16(fit.width);
  w.pictureHeight = ToInt16(fit.height);
}

// --- the window procedure --------------------------------------------------------

void CloseWindowNow() {
  const PlatformSink& sink = PlatformSinks();
  if (sink.windowClosed)
    sink.windowClosed();
  else
    DestroyMainWindow();
}

void ReportKeyDown(uint32_t virtualKey) {
  if (PlatformSinks().keyDown) PlatformSinks().keyDown(virtualKey);
}
void ReportKeyUp(uint32_t virtualKey) {
  if (PlatformSinks().keyUp) PlatformSinks().keyUp(virtualKey);
}
void ReportCharacter(uint32_t character) {
  if (PlatformSinks().character) PlatformSinks().character(character);
}
void ReportMouseDown(uint32_t button) {
  if (PlatformSinks().mouseDown) PlatformSinks().mouseDown(button);
}
void ReportMouseUp(uint32_t button) {
  if (PlatformSinks().mouseUp) PlatformSinks().mouseUp(button);
}
void ReportFocus(bool gained) {
  if (PlatformSinks().focus) PlatformSinks().focus(gained);
}

// Pads: opened as SDL reports them (device index), closed and reported gone
// by their pad number; buttons and axes of open pads only.
void HandlePadEvent(const SDL_Event& e) {
  const PlatformSink& sink = PlatformSinks();
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      const int32_t pad = PadOpen(e.cdevice.which);
      if (pad >= 0 && sink.padConnected) sink.padConnected(pad);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      if (PadClose(e.cdevice.which) && sink.padDisconnected) sink.padDisconnected(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (PadIsOpen(e.cbutton.which) && e.cbutton.button < PAD_BUTTON_COUNT && sink.padButton)
        sink.padButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (PadIsOpen(e.caxis.which) && e.caxis.axis < PAD_AXIS_COUNT && sink.padAxis)
        sink.padAxis(e.caxis.which, e.caxis.axis, e.caxis.value);
      break;
    default:
      break;
  }
}

// Code points up to 255 become that byte; others, and broken sequences, are
// dropped.
void TypeUtf8(const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    uint32_t c = *p, extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      c &= 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      c &= 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      c &= 0x07, extra = 3;
    } else {
      ++p;
      continue;
    }
    ++p;
    bool broken = false;
    for (uint32_t i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) {
        broken = true;
        break;
      }
      c = (c << 6) | (*p & 0x3F);
    }
    if (!broken && c >= 1 && c <= 255) ReportCharacter(c);
  }
}

// Windows sends these characters for the keys as well as the key messages.
uint32_t CharacterOfKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

// Where the pointer was last seen over this window, in window pixels.
bool g_pointerSeen = false;
int32_t g_pointerX = 0, g_pointerY = 0;

void PointerAt(int32_t x, int32_t y) {
  const WindowState& w = Window();
  g_pointerSeen = true;
  g_pointerX = x;
  g_pointerY = y;
  if (PlatformSinks().mouseMove) PlatformSinks().mouseMove(ToInt16(x - w.pictureX), ToInt16(y - w.pictureY));
}

// The bars beside a picture that does not fill the window are not part of
// the game: presses and wheel turns there do nothing. (A release always
// counts: it ends a press made on the picture.)
bool PointerOnPicture() {
  const WindowState& w = Window();
  if (!g_pointerSeen) return true;
  return g_pointerX >= w.pictureX && g_pointerX < w.pictureX + w.pictureWidth && g_pointerY >= w.pictureY &&
         g_pointerY < w.pictureY + w.pictureHeight;
}

int ButtonNumber(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return int(MOUSE_LEFT);
    case SDL_BUTTON_RIGHT: return int(MOUSE_RIGHT);
    case SDL_BUTTON_MIDDLE: return int(MOUSE_MIDDLE);
    default: return -1;
  }
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
  WindowState& w = Window();
  switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      UpdateWindowGeometry();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      w.visible = false;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      w.visible = true;
      UpdateWindowGeometry();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      ReportFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      ReportFocus(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      PresentWhole();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      CloseWindowNow();
      break;
    default:
      break;
  }
}

void MainWindowProc(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_QUIT:
      CloseWindowNow();
      break;
    case SDL_KEYDOWN: {
      uint32_t vk = VirtualKeyFromSdlKey(e.key.keysym.sym);
      if (vk) ReportKeyDown(vk);
      uint32_t c = CharacterOfKey(e.key.keysym.sym);
      if (c) ReportCharacter(c);
      break;
    }
    case SDL_KEYUP: {
      uint32_t vk = VirtualKeyFromSdlKey(e.key.keysym.sym);
      if (vk) ReportKeyUp(vk);
      break;
    }
    case SDL_TEXTINPUT:
      TypeUtf8(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      PointerAt(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = ButtonNumber(e.button.button);
      if (button < 0) break;
      // The press or release happens where the pointer is now, even when no
      // motion was reported just before it.
      PointerAt(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONUP)
        ReportMouseUp(uint32_t(button));
      else if (PointerOnPicture())
        ReportMouseDown(uint32_t(button));
      break;
    }
    case SDL_MOUSEWHEEL: {
      int32_t delta = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      if (e.wheel.y == 0 && e.wheel.x != 0) break;  // a sideways wheel is not this wheel
      if (!PointerOnPicture()) break;
      uint32_t button = delta > 0 ? MOUSE_WHEEL_FORWARD : MOUSE_WHEEL_BACKWARD;
      ReportMouseDown(button);
      ReportMouseUp(button);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      HandlePadEvent(e);
      break;
    case SDL_SYSWMEVENT:
      if (WindowSystemTable().windowDestroyed(e.syswm.msg)) CloseWindowNow();
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      DisplayDeviceLost();
      break;
    default:
      break;
  }
}

void SetTitle(const char* text) {
  SDL_Window* window = MainSdlWindow();
  if (window && text) SDL_SetWindowTitle(window, text);
}

}  // namespace

// --- keys ------------------------------------------------------------------------------

uint32_t VirtualKeyFromSdlKey(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return uint32_t(65 + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return uint32_t(48 + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return uint32_t(112 + (key - SDLK_F1));
  if (key >= SDLK_F13 && key <= SDLK_F24) return uint32_t(124 + (key - SDLK_F13));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return uint32_t(97 + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_CLEAR: return 12;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;  // a window hears the generic Shift, Control, Alt
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_SELECT: return 41;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_HELP: return 47;
    case SDLK_LGUI: return 91;
    case SDLK_RGUI: return 92;
    case SDLK_APPLICATION: return 93;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

// --- the window ---------------------------------------------------------------------

const char* WindowError() { return g_error; }

bool CreateMainWindow() {
  WindowState& w = Window();
  g_error[0] = 0;
  ReadScreenArea();
  FitWindowToScreen(w);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (w.windowMode == 2) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (WindowSystemTable().drawsAtPixelDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  int x, y;
  ClientPosition(w.windowX, w.windowY, &x, &y);
  SDL_Window* window = SDL_CreateWindow(w.title, x, y, w.clientWidth, w.clientHeight, flags);
  if (!window) {
    NoteError("no window could be created");
    return false;
  }
  w.window = window;
  g_pointerSeen = false;
  WindowSystemTable().watchWindow(window);
  SetEggIcon(window);
  OsSetWindowTitleFunction(SetTitle);
  SDL_ShowCursor(w.systemCursorShown ? SDL_ENABLE : SDL_DISABLE);
  switch (w.showCommand) {
    case 0:  // hidden
      w.visible = false;
      break;
    case 2:
    case 6:
    case 7:  // minimised
      SDL_ShowWindow(window);
      SDL_MinimizeWindow(window);
      break;
    case 3:  // maximised
      SDL_ShowWindow(window);
      SDL_MaximizeWindow(window);
      break;
    default:
      SDL_ShowWindow(window);
      break;
  }
  ReadScreenArea();
  ReadFrameSize();
  SDL_RaiseWindow(window);
  UpdateWindowGeometry();
  SDL_StartTextInput();
  return true;
}

void DestroyMainWindow() {
  Display().running = false;  // nothing can be shown without the window
  StopWaking();
  DisplayReleaseDevice();
  WindowState& w = Window();
  if (w.window) {
    OsSetWindowTitleFunction(nullptr);
    SDL_DestroyWindow(MainSdlWindow());
    WindowSystemTable().forgetWindow();
  }
  // Unlike a window handle, a destroyed SDL window must not be touched again.
  w.window = nullptr;
}

void WindowApplyMode() {
  SDL_Window* window = MainSdlWindow();
  if (!window) return;
  WindowState& w = Window();
  if (w.windowMode == 2) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Rect display;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) == 0)
      WindowSystemTable().coverWithoutWindowManager(window, display.x, display.y, display.w, display.h);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    int x, y;
    ClientPosition(w.windowX, w.windowY, &x, &y);
    SDL_SetWindowSize(window, w.clientWidth, w.clientHeight);
    SDL_SetWindowPosition(window, x, y);
  }
  SDL_ShowWindow(window);
  UpdateWindowGeometry();
}

void UpdateWindowGeometry() {
  WindowState& w = Window();
  SDL_Window* window = MainSdlWindow();
  if (!window) return;
  if (w.windowMode == 1 && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &cw, &ch);
    w.windowX = ToInt16(x - left);
    w.windowY = ToInt16(y - top);
    w.clientWidth = ToInt16(cw);
    w.clientHeight = ToInt16(ch);
    w.windowRect = {x - left, y - top, x + cw + right, y + ch + bottom};
    w.clientRect = {x, y, x + cw, y + ch};
  }
  UpdatePictureArea();
}

void AnimateWindowSize(int32_t width, int32_t height) {
  WindowState& w = Window();
  SDL_Window* window = MainSdlWindow();
  if (!window) return;
  ReadScreenArea();
  ReadFrameSize();
  const int32_t targetWidth = Min(width, w.screenWidth - w.frameWidth);
  const int32_t targetHeight = Min(height, w.screenHeight - w.frameHeight);
  if (targetWidth <= 0 || targetHeight <= 0) return;
  // The steps follow the sizes asked for, so a window manager that keeps
  // the window at another size cannot make the animation run forever.
  int32_t cw = w.clientWidth, ch = w.clientHeight;
  for (int step = 0; step < ANIMATE_STEP_LIMIT && (cw != targetWidth || ch != targetHeight); ++step) {
    cw = WindowAnimateStep(cw, targetWidth);
    ch = WindowAnimateStep(ch, targetHeight);
    int x, y;
    ClientPosition(w.screenLeft + (w.screenWidth - (cw + w.frameWidth)) / 2,
                   w.screenTop + (w.screenHeight - (ch + w.frameHeight)) / 2, &x, &y);
    SDL_SetWindowSize(window, cw, ch);
    SDL_SetWindowPosition(window, x, y);
    UpdateWindowGeometry();
    Present();
  }
}

bool WindowPumpEvent() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  SDL_Event e;
  if (SDL_PollEvent(&e) == 0) return false;
  MainWindowProc(e);
  return true;
}

// --- waiting for the next event -----------------------------------------------------
//
// SDL's wait does not come back for a signal (it waits on again after one),
// so a wake request goes through a helper thread: WindowWakeWait only posts
// a semaphore (SDL's is a POSIX one on Linux, whose post may be called in a
// signal handler), and the thread, asleep on it, pushes a wake event into
// SDL's queue, which ends SDL's wait. With a joystick or sensor open SDL's
// wait would look at it every millisecond; the wait then looks every
// PAD_WAIT_STEP_MS itself.

namespace {

constexpr int32_t PAD_WAIT_STEP_MS = 100;
constexpr int32_t UNWAKEABLE_WAIT_MS = 1000;  // the longest wait when no helper thread can run

// Made on the first wait and kept for the whole process: a signal may post
// it at any time.
std::atomic<SDL_sem*> g_wakeSemaphore{nullptr};
SDL_Thread* g_wakeThread = nullptr;
std::atomic<bool> g_wakeThreadStop{false};
Uint32 g_wakeEventType = 0;  // 0: none registered yet

int WakeThreadMain(void*) {
  SDL_sem* semaphore = g_wakeSemaphore.load();
  while (SDL_SemWait(semaphore) == 0 && !g_wakeThreadStop.load()) {
    SDL_Event e = {};
    e.type = g_wakeEventType;
    SDL_PushEvent(&e);
  }
  return 0;
}

// True when a wake request can end SDL's wait.
bool StartWaking() {
  if (!g_wakeSemaphore.load()) {
    SDL_sem* semaphore = SDL_CreateSemaphore(0);
    if (!semaphore) return false;
    g_wakeSemaphore.store(semaphore);
  }
  if (g_wakeEventType == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == Uint32(-1)) return false;
    g_wakeEventType = type;
  }
  if (!g_wakeThread) {
    g_wakeThreadStop.store(false);
    g_wakeThread = SDL_CreateThread(WakeThreadMain, "YolkshaperWake", nullptr);
  }
  return g_wakeThread != nullptr;
}

// Before SDL's video goes: the thread must not push into a queue that is gone.
void StopWaking() {
  if (!g_wakeThread) return;
  g_wakeThreadStop.store(true);
  SDL_SemPost(g_wakeSemaphore.load());
  SDL_WaitThread(g_wakeThread, nullptr);
  g_wakeThread = nullptr;
}

bool IsWakeEvent(const SDL_Event& e) { return g_wakeEventType != 0 && e.type == g_wakeEventType; }

bool PollingDevicesOpen() {
  return (SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0) ||
         (SDL_WasInit(SDL_INIT_SENSOR) && SDL_NumSensors() > 0);
}

// The wait in steps of PAD_WAIT_STEP_MS, each ended early by a wake request.
bool WaitInSteps(int32_t timeoutMs, bool wakeable) {
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
      if (IsWakeEvent(e)) return false;
      MainWindowProc(e);
      return true;
    }
    int32_t step = PAD_WAIT_STEP_MS;
    if (timeoutMs >= 0) {
      const int32_t left = timeoutMs - int32_t(SDL_GetTicks() - start);
      if (left <= 0) return false;
      step = Min(step, left);
    }
    if (!wakeable) {
      SDL_Delay(Uint32(step));
    } else if (SDL_SemWaitTimeout(g_wakeSemaphore.load(), Uint32(step)) == 0) {
      return false;
    }
  }
}

}  // namespace

bool WindowWaitEvent(int32_t timeoutMs) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  const bool wakeable = StartWaking();
  // Without the helper a signal could not end the wait: it ends by itself
  // at least every UNWAKEABLE_WAIT_MS then, so the loop sees the request.
  if (!wakeable && (timeoutMs < 0 || timeoutMs > UNWAKEABLE_WAIT_MS)) timeoutMs = UNWAKEABLE_WAIT_MS;
  if (PollingDevicesOpen()) return WaitInSteps(timeoutMs, wakeable);
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeoutMs < 0 ? -1 : int(timeoutMs)) == 0) return false;
  if (IsWakeEvent(e)) return false;
  MainWindowProc(e);
  return true;
}

void WindowWakeWait() {
  SDL_sem* semaphore = g_wakeSemaphore.load();
  if (semaphore) SDL_SemPost(semaphore);
}

bool WindowQueueClose() {
  SDL_Window* window = MainSdlWindow();
  if (!window) return false;
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  return SDL_PushEvent(&e) == 1;
}

void WindowPostClose() {
  if (!WindowQueueClose()) CloseWindowNow();  // no window to post to: close at once
}

bool WindowSetClipboardText(const char* text) {
  if (!text || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // Latin-1 bytes to UTF-8: one or two bytes each.
  std::string utf8;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) {
      utf8 += char(*p);
    } else {
      utf8 += char(0xC0 | (*p >> 6));
      utf8 += char(0x80 | (*p & 0x3F));
    }
  }
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool WindowClipboardText(char* text, size_t capacity) {
  if (!text || capacity == 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  size_t at = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p && at + 1 < capacity;) {
    uint32_t c = *p++;
    if (c >= 0xC0 && c < 0xE0 && (*p & 0xC0) == 0x80) {
      c = (c & 0x1F) << 6 | (*p++ & 0x3F);
    } else if (c >= 0x80) {
      while ((*p & 0xC0) == 0x80) ++p;  // the rest of a character beyond two bytes
      c = '?';
    }
    text[at++] = char(c > 0xFF ? '?' : c);
  }
  text[at] = '\0';
  SDL_free(utf8);
  return true;
}
