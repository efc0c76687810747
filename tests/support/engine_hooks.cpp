// Doubles of the game's hooks for tests that link the engine alone.
#include "tests/support/engine_hooks.h"

#include "engine/app/app_main.h"

namespace {
HookDoubles g_hooks;
}  // namespace

HookDoubles& Hooks() { return g_hooks; }

void ConfigureGame() {
  g_hooks.log += "configure ";
  if (g_hooks.configure) g_hooks.configure();
}

bool GameStartup() {
  g_hooks.log += "startup ";
  return g_hooks.startupResult;
}
