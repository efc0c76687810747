#include "engine/app/engine_start.h"

#include <cstdio>
#include <cstdlib>

#include "engine/app/subsystems.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/platform/window_state.h"
#include "engine/sound/sound_device.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"

namespace {

constexpr size_t START_FAILURE_CAPACITY = 256;

GameHooks g_game;  // the hooks of the game being started or run
bool g_engineStarted = false;
char g_startFailure[START_FAILURE_CAPACITY] = "";

void ProcessExitHandler() {
  if (!g_engineStarted) return;
  EngineStop();
  EngineRelease();
}

// Registered at program load, so an exit that bypasses the normal shutdown
// (exit() from anywhere) still stops and releases the engine.
const int g_exitHandlerRegistered = atexit(ProcessExitHandler);

bool FailStart(const char* reason) {
  AppReportStartFailure(reason);
  EngineStop();
  EngineRelease();
  return false;
}

}  // namespace

bool EngineStarted() { return g_engineStarted; }

void AppReportStartFailure(const char* reason) {
  if (g_startFailure[0] == 0) TextCopy(g_startFailure, sizeof g_startFailure, reason);
}

const char* AppStartFailure() { return g_startFailure; }

bool AppInit(const GameHooks& game) {
  // Nothing else of a table of another layout can be read where it is.
  if (game.version != GAME_HOOKS_VERSION) {
    char reason[START_FAILURE_CAPACITY];
    TextFormat(reason, sizeof reason, "the game was built for version %u of the engine's hook table, this engine takes %u",
               unsigned(game.version), unsigned(GAME_HOOKS_VERSION));
    AppReportStartFailure(reason);
    return false;
  }
  g_game = game;
  WindowState& window = Window();
  TextCopy(window.className, sizeof window.className, "VantorApp");
  TextCopy(window.title, sizeof window.title, "Vantor Application");
  EngineSubsystems& subsystems = Subsystems();
  if (!subsystems.osStart()) {
    AppReportStartFailure("operating-system start failed");
    return false;
  }
  ClockMarkStart();
  if (game.configure) game.configure();
  if (game.preStart && !game.preStart()) {
    AppReportStartFailure("the start was refused before any subsystem started");
    return false;
  }
  g_engineStarted = true;
  if (!subsystems.netStart()) return FailStart("network start failed");
  if (!subsystems.displayStart()) return FailStart("display start failed");
  // Without a sound device the game runs silently; the player is told why,
  // once (switched off with "--nosound", it needs no word).
  if (Settings().soundChannels != 0 && !subsystems.soundStart()) {
    const char* why = SoundStartFailure();
    fprintf(stderr, "Yolkshaper runs without sound: %s\n", why[0] ? why : "no sound device could be opened");
  }
  int16_t regions = Settings().hitRegionCapacity;
  if (regions > 0 && subsystems.hitRegionsCreate(regions)) EngineTableCreated(ENGINE_TABLE_HIT_REGIONS);
  if (game.startup && game.startup()) return true;
  return FailStart("the game's start-up failed");
}

void EngineStop() {
  if (!g_engineStarted) return;
  Subsystems().displayStop();
  Subsystems().soundShutdown();
  g_engineStarted = false;
}

void EngineRelease() {
  if (g_game.exit) g_game.exit();
  EngineSubsystems& subsystems = Subsystems();
  subsystems.hitRegionsFree();
  EngineTableReleased(ENGINE_TABLE_HIT_REGIONS);
  SetHitRegionCapacity(0);
  subsystems.netStop();
  CloseAllFiles();
  MemReleaseAll();
}

void EngineStartResetForTest() {
  g_game = GameHooks();
  g_engineStarted = false;
  g_startFailure[0] = 0;
  (void)g_exitHandlerRegistered;
}
