#include "engine/app/app_main.h"
#include "engine/platform/display.h"

bool DisplayStart() {
  AppReportStartFailure("no display: the window and renderer are not built yet");
  return false;
}

void DisplayStop() {}
bool DisplayExists() { return false; }
void DisplaySwitchMode(uint16_t, uint16_t, uint8_t, uint8_t) {}
void Present() {}
