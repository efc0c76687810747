// A game of controllable hooks for tests that link the engine alone: pass
// DoubleGame() where the program passes {ConfigureGame, GameStartup}.
#pragma once

#include <string>

#include "engine/app/app_main.h"

struct HookDoubles {
  std::string log;                  // names of the calls, in order
  void (*configure)() = nullptr;    // runs inside the configuration hook
  bool startupResult = true;        // what the start-up hook returns
};

HookDoubles& Hooks();
// The two hooks: they log "configure " and "startup " and do what Hooks() says.
GameHooks DoubleGame();
