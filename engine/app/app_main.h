// Process entry, start order and shutdown of the engine.
//
// The game is handed to the engine as a value: a table of its two hooks
// (its configuration hook before anything starts, its start-up hook after
// everything has started), given to AppMain. Two optional hook slots
// (PreStartHook, ExitHook) are set by the game from its configuration hook.
#pragma once

#include <cstddef>
#include <cstdint>

// --- the game's hooks ---------------------------------------------------------
struct GameHooks {
  void (*configure)() = nullptr;  // ConfigureGame: sets the engine settings; none: the defaults stay
  bool (*startup)() = nullptr;    // GameStartup: false fails the start; none fails it too
};

using PreStartFunction = bool (*)();
using ExitFunction = void (*)();
void SetPreStartHook(PreStartFunction hook);
void SetExitHook(ExitFunction hook);

// --- the subsystems the start order brings up ---------------------------------
// One table of entry points, filled with the real subsystems at load. Tests
// replace entries with doubles and the driver wraps the message pump;
// nothing else changes it.
struct EngineSubsystems {
  bool (*osStart)();
  bool (*netStart)();
  void (*netStop)();
  bool (*displayStart)();
  void (*displayStop)();
  bool (*displayExists)();
  void (*displaySetMode)(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode);
  bool (*soundStart)();
  void (*soundShutdown)();
  bool (*hitRegionsCreate)(int16_t capacity);
  void (*hitRegionsFree)();
  bool (*pumpOneMessage)();
  void (*screenFrame)();  // the current screen, the fade overlay, the cursor
  void (*present)();
  void (*postClose)();    // posts the close request to the main window
};
EngineSubsystems& Subsystems();
void SubsystemsResetForTest();  // back to the real entry points

// --- process entry ------------------------------------------------------------
// Stores the argument list, changes to the executable's folder, starts the
// engine with game's hooks and runs the main loop. Returns the process exit
// status: 0 after a normal close, 1 after a failed start (one line on
// standard error names what failed).
int AppMain(int argc, char** argv, const GameHooks& game);

// The start sequence with game's hooks; true when the game runs and
// MainLoop must be entered.
bool AppInit(const GameHooks& game);
// Stops the display and the sound if the engine has started; repeatable.
void EngineStop();
// Exit hook, hit regions, network, files, memory blocks. Always runs through.
void EngineRelease();

// True if any argument after the program name equals text, ignoring the case
// of ASCII letters.
bool HasSwitch(const char* text);
void SetArguments(int argc, char** argv);  // argv[0] is the program name
// The argument after the first one that equals text (ignoring the case of
// ASCII letters); null when there is no such switch or nothing follows it.
const char* SwitchValue(const char* text);
// A path given on the command line, to open from the folder the program
// runs in: a relative one is taken from the folder it was started in
// (AppMain changes to the executable's folder before anything else). False
// when there is no path or the result does not fit capacity bytes.
bool ArgumentPath(const char* path, char* out, size_t capacity);

// A start step that fails may name its reason (for example a missing data
// file); the first reason reported is the one printed.
void AppReportStartFailure(const char* reason);
const char* AppStartFailure();  // "" when nothing failed

// --- process-wide flags ---------------------------------------------------------
bool IsRunning();
void SetRunning(bool running);
bool EngineStarted();

// Restores the flags, hooks, arguments and failure reason of program load
// (tests only).
void AppResetForTest();
