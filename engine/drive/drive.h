// Scripted sessions: the program run from a script with a stepped clock.
//
// DriveRun starts the engine as AppMain does, with SDL's dummy video and
// audio drivers and a clock that only moves when the engine sleeps, so
// every frame lasts exactly one frame time and nothing really waits. The
// main loop's message pump is wrapped: whenever no event is waiting, the
// next script line runs. Input lines queue synthetic events through the
// window procedure and then run frames; expectations compare the program's
// state; pictures are sprite 0 converted to 8-bit RGB. The script language
// is described in tools/drive/README.md.
//
// Commands are rows of a table: the built-in ones here, and further tables
// added with DriveAddCommands (the game's own expectations, for example).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/app/app_main.h"

constexpr int DRIVE_MAX_WORDS = 8;           // words of one script line
constexpr size_t DRIVE_LINE_CAPACITY = 512;  // bytes of one script line, terminator included
constexpr size_t DRIVE_MESSAGE_CAPACITY = 512;

// One script line, split into words at spaces and tabs.
struct DriveLine {
  int number = 0;                         // 1-based line in the script
  int wordCount = 0;
  const char* words[DRIVE_MAX_WORDS] = {};  // point into split
  int wordStart[DRIVE_MAX_WORDS] = {};    // where each word starts in raw
  char raw[DRIVE_LINE_CAPACITY] = "";     // the line as written, without its end of line
  char split[DRIVE_LINE_CAPACITY] = "";   // the same with the words terminated
};

// What a command handler gets: its arguments (the words after the command
// name) and a buffer for the reason it failed.
struct DriveCall {
  const DriveLine* line = nullptr;
  int argCount = 0;
  const char* const* args = nullptr;
  const char* rest = "";             // the line after the command name, verbatim
  char* message = nullptr;           // DRIVE_MESSAGE_CAPACITY bytes
};

// check: called when the script is read, before anything runs; run: when
// the line is reached. Both return false with the reason in call.message.
// check may be null (only the argument count is checked then).
using DriveHandler = bool (*)(DriveCall& call);

struct DriveCommand {
  const char* name;       // one or two words, e.g. "frames" or "expect screen"
  int minArgs, maxArgs;   // maxArgs -1: the rest of the line is one text
  const char* usage;      // for error messages, e.g. "frames N"
  DriveHandler check;
  DriveHandler run;
};

// Adds a table of commands (kept by pointer: it must live for the whole
// run). Later tables win over earlier ones and the built-ins for the same
// name. False when too many tables were added.
bool DriveAddCommands(const DriveCommand* commands, int count);

// Writes a picture: width x height pixels of 3 bytes (red, green, blue),
// rows top to bottom; path is the full file name. False on failure.
using DriveImageWriter = bool (*)(const char* path, const uint8_t* rgb, int width, int height);

struct DriveOptions {
  GameHooks game;                      // the program run: its hook table, as its main gives it to AppMain
  const char* scriptName = "script";   // named in messages
  const char* scriptText = "";         // the whole script
  const char* outFolder = ".";         // pictures go here
  const char* gameFolder = nullptr;    // the folder the program runs in (data/ beside it); null: unchanged
  DriveImageWriter writeImage = nullptr;
  volatile int* currentLine = nullptr; // updated before each line runs (may be shared with a watcher)
  const char* digestFile = nullptr;    // when set: one line per frame (see DriveFrames); null: none
  int argc = 0;                        // the program's command line; argv[0] its name
  char** argv = nullptr;
};

// Reads the whole script and checks every line; false with
// "NAME:LINE: reason" in message on the first bad line.
bool DriveCheckScript(const DriveOptions& options, char* message, size_t capacity);

// Runs the program under the script. Returns 0 when the script ran to its
// end (the program is closed afterwards if the script did not close it), 1
// when an expectation failed, the program did not start or it closed while
// lines were left, 2 for a bad script. Failures are written as one line to
// standard error.
int DriveRun(const DriveOptions& options);

// --- for command handlers -------------------------------------------------------
// Runs n frames, dispatching every waiting event before each as the main
// loop does. Stops early when the program closes; false then. With a digest
// file, each frame appends "FRAME SCREEN PICTURE SOUNDS": the frame's number
// from 1, the current screen, and FNV-1a digests (8 hex digits) of sprite 0's
// pixels and of the sound slots started in the frame, so two builds can be
// compared frame by frame.
bool DriveFrames(int n);
// The folder pictures and other outputs of the session go to ("." outside
// a session).
const char* DriveOutFolder();
// Parses a decimal integer in [low, high]; false for anything else.
bool DriveParseInt(const char* text, int32_t low, int32_t high, int32_t* value);
// Sprite 0 as 8-bit RGB (width x height x 3 bytes, caller's buffer of at
// least that size); channels are widened by repeating their top bits, so
// white is 255. False without a screen sprite.
bool DriveCaptureRgb(uint8_t* rgb, size_t capacity, int* width, int* height);
