// An OS double for the submission tests, and their loopback peers.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/os/os_environment.h"
#include "tests/support/loopback.h"

// A stepped clock: it moves only by the sleeps, which take no real time and
// are counted. onSleep, when set, runs after each sleep with the clock
// already moved: a test server scheduled on the engine's time does its
// part there.
class CountingOs : public OSEnvironment {
 public:
  uint32_t OsClock() override { return slept; }
  void OsSleep(uint32_t milliseconds) override {
    ++sleeps;
    if (milliseconds == 60) ++pollSleeps;
    slept += milliseconds;
    if (onSleep) onSleep();
  }
  int sleeps = 0;
  int pollSleeps = 0;
  uint32_t slept = 0;  // milliseconds, the clock's reading
  std::function<void()> onSleep;
};
