// Process entry of the engine: the command line, the folder the program
// runs in, and the start and the main loop around the game's hooks.
//
// The game's hook table, the start order and the shutdown are
// engine_start.h's; the subsystem table and the running flag subsystems.h's.
// Both come with this header, as the game hands its table to AppMain and
// reads the flags and the start failure through it.
#pragma once

#include <cstddef>

#include "engine/app/engine_start.h"
#include "engine/app/subsystems.h"

// --- process entry ------------------------------------------------------------
// Stores the argument list, changes to the executable's folder, starts the
// engine with game's hooks and runs the main loop. Returns the process exit
// status: 0 after a normal close, 1 after a failed start (one line on
// standard error names what failed).
int AppMain(int argc, char** argv, const GameHooks& game);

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

// Restores the flags, hooks, arguments and failure reason of program load
// (tests only).
void AppResetForTest();
