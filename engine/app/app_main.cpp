#include "engine/app/app_main.h"

#include <cstdio>
#include <cstring>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/pad_input.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/platform/platform_sink.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"

namespace {

constexpr size_t FOLDER_CAPACITY = 4096;

int g_argumentCount = 0;  // words after the program name
char** g_arguments = nullptr;
// The folder the program was started in, before it changed to its own; ""
// when unknown (a start that did not go through AppMain).
char g_startFolder[FOLDER_CAPACITY] = "";

// --- what the platform reports ------------------------------------------------

void OnWindowKeyDown(uint32_t virtualKey) {
  OnKeyDown(virtualKey);
  HandleDisplayKeys(virtualKey);
}

void OnWindowFocus(bool gained) { OnFocus(gained ? EVENT_FOCUS_GAINED : EVENT_FOCUS_LOST); }

// The window's close handling: the engine stops, the window goes, and the
// main loop ends.
void OnWindowClosed() {
  EngineStop();
  DestroyMainWindow();
  SetRunning(false);
}

// The display server is gone: the release runs (the exit hook keeps a game
// in progress and the settings); the display is not stopped, as nothing may
// touch it any more.
void OnDisplayServerLost() { EngineRelease(); }

PlatformSink ApplicationSink() {
  PlatformSink sink;
  sink.keyDown = OnWindowKeyDown;
  sink.keyUp = OnKeyUp;
  sink.character = OnCharacter;
  sink.mouseMove = OnMouseMove;
  sink.mouseDown = OnMouseDown;
  sink.mouseUp = OnMouseUp;
  sink.focus = OnWindowFocus;
  sink.padConnected = OnPadConnected;
  sink.padDisconnected = OnPadDisconnected;
  sink.padButton = OnPadButton;
  sink.padAxis = OnPadAxis;
  sink.windowClosed = OnWindowClosed;
  sink.displayServerLost = OnDisplayServerLost;
  sink.startFailure = AppReportStartFailure;
  return sink;
}

// Filled at program load, like the subsystem table, so the window feeds the
// input queues whoever starts the display.
const bool g_platformSinkFilled = (PlatformSinks() = ApplicationSink(), true);

// "data/" and the other relative names resolve in the folder that holds the
// game's data, from whatever folder the program was started in: the
// executable's own folder when "data/" is there (the build tree, an unpacked
// archive), else an installed share folder next to the executable's folder:
// "../share/yolkshaper" (PREFIX/bin or PREFIX/games beside PREFIX/share),
// then "../share/games/yolkshaper" (a distribution's games layout, /usr/games
// beside /usr/share/games). When none holds "data/", the executable's folder
// stays current and the start reports the missing data as usual.
constexpr const char* INSTALLED_DATA_ROOTS[] = {"../share/yolkshaper", "../share/games/yolkshaper"};

void ChangeToExecutableFolder() {
  char path[FOLDER_CAPACITY];
  if (!Os().OsProgramFolder(path, sizeof path)) return;
  if (!Os().OsChangeFolder(path)) return;
  // Relative to the folder just entered, so a services object that moved
  // the first change elsewhere (the driver) is followed.
  if (Os().OsIsFolder("data")) return;
  for (const char* root : INSTALLED_DATA_ROOTS) {
    char folder[64];
    if (!TextFormat(folder, sizeof folder, "%s/data", root) || !Os().OsIsFolder(folder)) continue;
    Os().OsChangeFolder(root);
    return;
  }
}

}  // namespace

void SetArguments(int argc, char** argv) {
  g_argumentCount = argc > 0 ? argc - 1 : 0;
  g_arguments = argv;
}

bool HasSwitch(const char* text) {
  for (int i = 1; i <= g_argumentCount; ++i)
    if (g_arguments[i] && TextEquals(g_arguments[i], text, false)) return true;
  return false;
}

const char* SwitchValue(const char* text) {
  for (int i = 1; i < g_argumentCount; ++i)
    if (g_arguments[i] && TextEquals(g_arguments[i], text, false)) return g_arguments[i + 1];
  return nullptr;
}

bool ArgumentPath(const char* path, char* out, size_t capacity) {
  if (!path || !path[0]) return false;
  if (path[0] == '/' || !g_startFolder[0]) return TextCopy(out, capacity, path);
  return TextFormat(out, capacity, "%s/%s", g_startFolder, path);
}

int AppMain(int argc, char** argv, const GameHooks& game) {
  SetArguments(argc, argv);
  WindowState& window = Window();
  window.moduleInstance = nullptr;
  window.showCommand = 1;  // shown normally
  if (!Os().OsCurrentFolder(g_startFolder, sizeof g_startFolder)) g_startFolder[0] = 0;
  ChangeToExecutableFolder();
  InstallCloseSignals();
  if (!AppInit(game)) {
    const char* failure = AppStartFailure();
    fprintf(stderr, "Yolkshaper could not start: %s\n", failure[0] ? failure : "unknown failure");
    return 1;
  }
  MainLoop();
  return 0;
}

void AppResetForTest() {
  EngineStartResetForTest();
  SetRunning(true);
  g_argumentCount = 0;
  g_arguments = nullptr;
  g_startFolder[0] = 0;
  (void)g_platformSinkFilled;
}
