// The subsystems the start order brings up, and the running flag.
//
// One table of entry points, filled with the real subsystems at load. Tests
// replace entries with doubles and the driver wraps the message pump;
// nothing else changes it. The running flag is what the message pump and
// the main loop obey: set at load, cleared when the window closes.
#pragma once

#include <cstdint>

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
  // Waits until a window message comes and handles it as pumpOneMessage
  // does (true), or until timeoutMs milliseconds passed (-1: no limit) or
  // wakeWait was called (false). The main loop's rest (main_loop.h).
  bool (*waitForMessage)(int32_t timeoutMs);
  // Ends a waitForMessage under way, or the next one, at once. Safe to call
  // from a signal handler.
  void (*wakeWait)();
};
EngineSubsystems& Subsystems();
void SubsystemsResetForTest();  // back to the real entry points

bool IsRunning();
void SetRunning(bool running);

// The real message pump: takes one waiting window message (if running)
// and dispatches it to the window procedure; false when the queue was
// empty or the engine is not running.
bool PumpOneMessage();
