// An OS double for the submission tests, and their loopback peers.
#pragma once

#include <cstdint>

#include "engine/os/os_environment.h"
#include "tests/support/loopback.h"

// Counts sleeps without sleeping.
class CountingOs : public OSEnvironment {
 public:
  void OsSleep(uint32_t milliseconds) override {
    ++sleeps;
    if (milliseconds == 60) ++pollSleeps;
  }
  int sleeps = 0;
  int pollSleeps = 0;
};
