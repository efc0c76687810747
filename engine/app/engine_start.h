// The game's hook table, the engine's start order and its shutdown.
//
// The game is handed to the engine as one value: a table of its hooks that
// names the version of the table it was built against, given to AppMain
// (app_main.h) or AppInit. The start brings the subsystems up in a fixed
// order (subsystems.h) around the game's hooks; the stop and the release
// take them down again on every path, a failed start included.
#pragma once

#include <cstdint>

// --- the game's hooks ---------------------------------------------------------
// The layout of GameHooks. A game built against another layout (its table
// names another version) is refused before anything starts.
constexpr uint32_t GAME_HOOKS_VERSION = 2;

struct GameHooks {
  // First, where every layout keeps it; filled from the header the game was
  // built against.
  uint32_t version = GAME_HOOKS_VERSION;
  void (*configure)() = nullptr;  // before anything starts: sets the engine settings; none: the defaults stay
  // After the configuration: false refuses the start before any subsystem
  // starts; none lets it go on.
  bool (*preStart)() = nullptr;
  bool (*startup)() = nullptr;    // after everything has started: false fails the start; none fails it too
  void (*exit)() = nullptr;       // first in the engine's release, on every path that reaches it; none: nothing
};

// --- start and shutdown ---------------------------------------------------------
// The start sequence with game's hooks; true when the game runs and
// MainLoop must be entered. A table of another version fails at once.
bool AppInit(const GameHooks& game);
// Stops the display and the sound if the engine has started; repeatable.
void EngineStop();
// Exit hook, hit regions, network, files, memory blocks. Always runs through.
void EngineRelease();
bool EngineStarted();

// A start step that fails may name its reason (for example a missing data
// file); the first reason reported is the one printed.
void AppReportStartFailure(const char* reason);
const char* AppStartFailure();  // "" when nothing failed

// Forgets the game's hooks, the started flag and the failure reason (tests
// only; AppResetForTest calls it).
void EngineStartResetForTest();
