/*
 * Keeps the one process-wide table, filled from the linked back end at static initialisation and
 * handed out by reference, so a caller's change lasts until the reset.
 */
#include "engine/platform/window_system.h"

namespace {

WindowSystem g_windowSystem = WindowSystemBackend();

bool NoCover(void*, int, int, int, int) { return false; }
void NoWatch(void*) {}
bool NoDestruction(const void*) { return false; }
void NoForget() {}
bool CannotTell(void*) { return true; }

}  // namespace

WindowSystem& WindowSystemTable() { return g_windowSystem; }
void WindowSystemResetForTest() { g_windowSystem = WindowSystemBackend(); }
WindowSystem WindowSystemNull() { return {NoCover, NoWatch, NoDestruction, NoForget, CannotTell}; }
