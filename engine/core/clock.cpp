#include "engine/core/clock.h"

#include <errno.h>
#include <time.h>

namespace {

uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// Origin of the built-in clock: the first read, at program load through the
// static below, well before the application start time is taken.
const uint64_t g_monotonicOrigin = MonotonicMs();

constexpr ClockSource BUILT_IN = {ClockMonotonicMs, ClockSleep};
ClockSource g_source = BUILT_IN;
uint32_t g_startTime = 0;

}  // namespace

uint32_t ClockMonotonicMs() { return uint32_t(MonotonicMs() - g_monotonicOrigin); }

void ClockSleep(uint32_t milliseconds) {
  timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void ClockSetSource(const ClockSource& source) { g_source = source.now && source.sleep ? source : BUILT_IN; }

uint32_t ElapsedMs() { return g_source.now() - g_startTime; }
uint32_t ElapsedSeconds() { return ElapsedMs() / 1000u; }
void ClockMarkStart() { g_startTime = g_source.now(); }

void SleepMs(uint32_t milliseconds) {
  if (milliseconds < CLOCK_SLEEP_LIMIT_MS) g_source.sleep(milliseconds);
}
