#include "engine/core/clock.h"

#include <chrono>
#include <thread>

namespace {

// The standard's steady clock never goes back and counts wall time, never
// the processor time (CLOCK_MONOTONIC on Linux).
uint64_t MonotonicMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Origin of the built-in clock: the first read, at program load through the
// static below, well before the application start time is taken.
const uint64_t g_monotonicOrigin = MonotonicMs();

constexpr ClockSource BUILT_IN = {ClockMonotonicMs, ClockSleep};
ClockSource g_source = BUILT_IN;
uint32_t g_startTime = 0;

}  // namespace

uint32_t ClockMonotonicMs() { return uint32_t(MonotonicMs() - g_monotonicOrigin); }

// The standard sleep goes on after a signal for the time that was left.
void ClockSleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void ClockSetSource(const ClockSource& source) { g_source = source.now && source.sleep ? source : BUILT_IN; }

uint32_t ElapsedMs() { return g_source.now() - g_startTime; }
uint32_t ElapsedSeconds() { return ElapsedMs() / 1000u; }
void ClockMarkStart() { g_startTime = g_source.now(); }

void SleepMs(uint32_t milliseconds) {
  if (milliseconds < CLOCK_SLEEP_LIMIT_MS) g_source.sleep(milliseconds);
}
