#include "engine/app/app_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/net/net.h"
#include "engine/os/os_environment.h"
#include "engine/platform/display.h"
#include "engine/platform/platform_sink.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"
#include "engine/sound/sound_device.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"

namespace {

constexpr size_t START_FAILURE_CAPACITY = 256;

EngineSubsystems RealSubsystems() {
  EngineSubsystems s{};
  s.osStart = OsStart;
  s.netStart = NetStart;
  s.netStop = NetStop;
  s.displayStart = DisplayStart;
  s.displayStop = DisplayStop;
  s.displayExists = DisplayExists;
  s.displaySetMode = DisplaySwitchMode;
  s.soundStart = SoundStart;
  s.soundShutdown = SoundShutdown;
  s.hitRegionsCreate = HitRegionsCreate;
  s.hitRegionsFree = HitRegionsFree;
  s.pumpOneMessage = PumpOneMessage;
  s.screenFrame = ScreenFrame;
  s.present = Present;
  s.postClose = WindowPostClose;
  return s;
}

EngineSubsystems g_subsystems = RealSubsystems();
PreStartFunction g_preStartHook = nullptr;
ExitFunction g_exitHook = nullptr;
bool g_running = true;
bool g_engineStarted = false;
int g_argumentCount = 0;  // words after the program name
char** g_arguments = nullptr;
char g_startFailure[START_FAILURE_CAPACITY] = "";
// The folder the program was started in, before it changed to its own; ""
// when unknown (a start that did not go through AppMain).
char g_startFolder[4096] = "";

void ProcessExitHandler() {
  if (!g_engineStarted) return;
  EngineStop();
  EngineRelease();
}

// Registered at program load, so an exit that bypasses the normal shutdown
// (exit() from anywhere) still stops and releases the engine.
const int g_exitHandlerRegistered = atexit(ProcessExitHandler);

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

bool IsFolder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void ChangeToExecutableFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = 0;
  char* slash = strrchr(path, '/');
  if (!slash) return;
  *slash = 0;
  if (!Os().OsChangeFolder(path[0] ? path : "/")) return;
  // Relative to the folder just entered, so a services object that moved
  // the first change elsewhere (the driver) is followed.
  if (IsFolder("data")) return;
  for (const char* root : INSTALLED_DATA_ROOTS) {
    char folder[64];
    if (!TextFormat(folder, sizeof folder, "%s/data", root) || !IsFolder(folder)) continue;
    Os().OsChangeFolder(root);
    return;
  }
}

bool FailStart(const char* reason) {
  AppReportStartFailure(reason);
  EngineStop();
  EngineRelease();
  return false;
}

}  // namespace

EngineSubsystems& Subsystems() { return g_subsystems; }
void SubsystemsResetForTest() { g_subsystems = RealSubsystems(); }

void SetPreStartHook(PreStartFunction hook) { g_preStartHook = hook; }
void SetExitHook(ExitFunction hook) { g_exitHook = hook; }

bool IsRunning() { return g_running; }
void SetRunning(bool running) { g_running = running; }
bool EngineStarted() { return g_engineStarted; }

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

void AppReportStartFailure(const char* reason) {
  if (g_startFailure[0] == 0) TextCopy(g_startFailure, sizeof g_startFailure, reason);
}

const char* AppStartFailure() { return g_startFailure; }

int AppMain(int argc, char** argv, const GameHooks& game) {
  SetArguments(argc, argv);
  WindowState& window = Window();
  window.moduleInstance = nullptr;
  window.showCommand = 1;  // shown normally
  if (!getcwd(g_startFolder, sizeof g_startFolder)) g_startFolder[0] = 0;
  ChangeToExecutableFolder();
  InstallCloseSignals();
  if (!AppInit(game)) {
    fprintf(stderr, "Yolkshaper could not start: %s\n", g_startFailure[0] ? g_startFailure : "unknown failure");
    return 1;
  }
  MainLoop();
  return 0;
}

bool AppInit(const GameHooks& game) {
  WindowState& window = Window();
  TextCopy(window.className, sizeof window.className, "VantorApp");
  TextCopy(window.title, sizeof window.title, "Vantor Application");
  if (!g_subsystems.osStart()) {
    AppReportStartFailure("operating-system start failed");
    return false;
  }
  ClockMarkStart();
  if (game.configure) game.configure();
  if (g_preStartHook && !g_preStartHook()) {
    AppReportStartFailure("the start was refused before any subsystem started");
    return false;
  }
  g_engineStarted = true;
  if (!g_subsystems.netStart()) return FailStart("network start failed");
  if (!g_subsystems.displayStart()) return FailStart("display start failed");
  // Without a sound device the game runs silently; the player is told why,
  // once (switched off with "--nosound", it needs no word).
  if (Settings().soundChannels != 0 && !g_subsystems.soundStart()) {
    const char* why = SoundStartFailure();
    fprintf(stderr, "Yolkshaper runs without sound: %s\n", why[0] ? why : "no sound device could be opened");
  }
  int16_t regions = Settings().hitRegionCapacity;
  if (regions > 0 && g_subsystems.hitRegionsCreate(regions)) EngineTableCreated(ENGINE_TABLE_HIT_REGIONS);
  if (game.startup && game.startup()) return true;
  return FailStart("the game's start-up failed");
}

void EngineStop() {
  if (!g_engineStarted) return;
  g_subsystems.displayStop();
  g_subsystems.soundShutdown();
  g_engineStarted = false;
}

void EngineRelease() {
  if (g_exitHook) g_exitHook();
  g_subsystems.hitRegionsFree();
  EngineTableReleased(ENGINE_TABLE_HIT_REGIONS);
  SetHitRegionCapacity(0);
  g_subsystems.netStop();
  CloseAllFiles();
  MemReleaseAll();
}

void AppResetForTest() {
  g_preStartHook = nullptr;
  g_exitHook = nullptr;
  g_running = true;
  g_engineStarted = false;
  g_argumentCount = 0;
  g_arguments = nullptr;
  g_startFailure[0] = 0;
  g_startFolder[0] = 0;
  (void)g_exitHandlerRegistered;
  (void)g_platformSinkFilled;
}
