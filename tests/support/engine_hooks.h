// Controllable versions of ConfigureGame and GameStartup for engine tests.
#pragma once

#include <string>

struct HookDoubles {
  std::string log;                  // names of the calls, in order
  void (*configure)() = nullptr;    // runs inside ConfigureGame
  bool startupResult = true;        // what GameStartup returns
};

HookDoubles& Hooks();
