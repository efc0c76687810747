// A game of controllable hooks for tests that link the engine alone: pass
// DoubleGame() where the program passes YolkshaperGame().
#pragma once

#include <string>

#include "engine/app/engine_start.h"

struct HookDoubles {
  std::string log;                  // names of the calls, in order
  void (*configure)() = nullptr;    // runs inside the configuration hook
  bool startupResult = true;        // what the start-up hook returns
};

HookDoubles& Hooks();
// A table of the current version with two hooks: they log "configure " and
// "startup " and do what Hooks() says. No pre-start check and no exit hook
// (a test sets its own in the table).
GameHooks DoubleGame();
