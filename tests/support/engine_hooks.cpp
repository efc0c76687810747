/*
 * Both doubles work on one shared HookDoubles object, which a test sets up and reads through
 * Hooks(); nothing here resets it.
 */
#include "tests/support/engine_hooks.h"

namespace {

HookDoubles g_hooks;

void ConfigureDouble() {
  g_hooks.log += "configure ";
  if (g_hooks.configure) g_hooks.configure();
}

bool StartupDouble() {
  g_hooks.log += "startup ";
  return g_hooks.startupResult;
}

}  // namespace

HookDoubles& Hooks() { return g_hooks; }
GameHooks DoubleGame() {
  GameHooks game;
  game.configure = ConfigureDouble;
  game.startup = StartupDouble;
  return game;
}
