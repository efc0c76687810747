/*
 * Applies display and window requests either to the running display or to the stored records. The
 * display keys and the web page call go through SetDisplayMode, which turns the special mode
 * numbers 0 and 4 into a real mode before it passes anything on.
 */
#include "engine/app/display_settings.h"

#include "engine/app/input.h"
#include "engine/app/subsystems.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"

void SetDisplayMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode) {
  const uint8_t current = Settings().windowMode;
  uint8_t mode = windowMode;
  if (mode == 0) mode = current;
  // From mode 2 the toggle gives 1; from any other current mode it gives 2.
  if (mode == 4) mode = current == 2 ? 1 : 2;
  EngineSubsystems& subsystems = Subsystems();
  if (subsystems.displayExists && subsystems.displayExists()) {
    subsystems.displaySetMode(width, height, bitsPerPixel, mode);
    return;
  }
  // With no display to carry out the switch, both records are written: the toggle above reads the
  // settings, HandleDisplayKeys the window state.
  SettingsNoteDisplayMode(width, height, bitsPerPixel, mode);
  Window().windowMode = mode;
}

void SetWindowNames(const char* title, const char* className) {
  WindowState& window = Window();
  // The strict comparison leaves room for the ending zero. Each name is judged alone, so one may
  // change while the other stays.
  if (TextLength(title) < size_t(WINDOW_TITLE_CAPACITY)) TextCopy(window.title, sizeof window.title, title);
  if (TextLength(className) < size_t(WINDOW_CLASS_CAPACITY))
    TextCopy(window.className, sizeof window.className, className);
}

void HideSystemCursor() { Window().systemCursorShown = false; }

void OpenWebPage(const char* address) {
  const EngineSettings& settings = Settings();
  SetDisplayMode(settings.displayWidth, settings.displayHeight, settings.bitsPerPixel, 1);
  Os().OsOpenUrl(address);
}

void HandleDisplayKeys(uint32_t virtualKey) {
  const uint32_t code = KeyCodeFromVirtualKey(virtualKey);
  const EngineSettings& s = Settings();
  if (code == KEY_F6) {
    SetDisplayMode(s.displayWidth, s.displayHeight, s.bitsPerPixel, 4);
  } else if ((code == KEY_F7 || code == KEY_F8) && Window().windowMode == 1) {
    // At a logical size of 640 by 480, F8 asks for 1280 by 960 and F7 for 640 by 480.
    const int32_t factor = code == KEY_F8 ? 2 : 1;
    AnimateWindowSize(int32_t(s.displayWidth) * factor, int32_t(s.displayHeight) * factor);
  }
}
