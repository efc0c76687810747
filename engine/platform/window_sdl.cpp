/*
 * Stops the engine before clearing the running flag when a close is posted.
 */
#include "engine/platform/window.h"

#include "engine/app/app_main.h"
#include "engine/app/main_loop.h"

bool PumpOneMessage() { return false; }

void WindowPostClose() {
  EngineStop();
  SetRunning(false);
}
