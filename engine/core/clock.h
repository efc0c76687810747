// The process clock and the sleep used everywhere.
//
// Every engine time stamp (input events, frame pacing, game timers) is an
// ElapsedMs value: milliseconds since the application start time, which the
// start sequence marks with ClockMarkStart. The clock is read, and the
// thread put to sleep, through one source: built in, a monotonic clock
// counted from program load and the thread's own sleep; the OS services
// install theirs in its place, so that a replaced services object (a
// stepped clock) moves the engine's time.
#pragma once

#include <cstdint>

// SleepMs returns at once for this many milliseconds or more (five minutes).
constexpr uint32_t CLOCK_SLEEP_LIMIT_MS = 300000;

struct ClockSource {
  uint32_t (*now)();                      // milliseconds from a fixed origin
  void (*sleep)(uint32_t milliseconds);
};
// Reads the clock and sleeps through source from now on; a source with a
// null entry puts the built-in one back.
void ClockSetSource(const ClockSource& source);

// Milliseconds since the application start time, and that / 1000.
uint32_t ElapsedMs();
uint32_t ElapsedSeconds();
// Sleeps, but only for less than CLOCK_SLEEP_LIMIT_MS; larger values return
// at once.
void SleepMs(uint32_t milliseconds);
// Sets the application start time to the current clock (start sequence).
void ClockMarkStart();

// The built-in source, portable C++: milliseconds of the standard's steady
// clock (monotonic, never the CPU time) since program load, and the
// thread's sleep, which resumes after signals. The platform's services
// object reads its clock from here too.
uint32_t ClockMonotonicMs();
void ClockSleep(uint32_t milliseconds);
