// A services object whose clock only moves when the program sleeps or a
// test advances it, so pacing can be checked to the millisecond.
#pragma once

#include <vector>

#include "engine/os/os_environment.h"

class StepClockOs : public OSEnvironment {
 public:
  uint32_t now = 1000;
  std::vector<uint32_t> sleeps;  // every sleep asked for, in order
  uint32_t OsClock() override { return now; }
  void OsSleep(uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
};

// Installs a StepClockOs for the lifetime of the object.
class ScopedStepClock {
 public:
  ScopedStepClock() { OsInstall(&os); }
  ~ScopedStepClock() { OsInstall(nullptr); }
  StepClockOs os;
};
