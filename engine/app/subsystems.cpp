/*
 * Fills one table of function pointers with the real entry points at load and hands it out by
 * reference, so a caller can swap single entries in place. The running flag sits beside it and
 * gates both message entries.
 */
#include "engine/app/subsystems.h"

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/net/net.h"
#include "engine/platform/display.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"
#include "engine/sound/sound_device.h"

namespace {

// The flag is tested first, so a stopped engine gets false at once instead of waiting out
// timeoutMs.
bool WaitForMessage(int32_t timeoutMs) { return IsRunning() && WindowWaitEvent(timeoutMs); }

EngineSubsystems RealSubsystems() {
  EngineSubsystems s{};
  s.osStart = OsStart;
  s.netStart = NetStart;
  s.netStop = NetStop;
  s.displayStart = DisplayStart;
  s.displayStop = DisplayStop;
  s.displayExists = DisplayExists;
  s.displaySetMode = DisplaySwitchMode;
  s.soundStart = SoundStart;
  s.soundShutdown = SoundShutdown;
  s.hitRegionsCreate = HitRegionsCreate;
  s.hitRegionsFree = HitRegionsFree;
  s.pumpOneMessage = PumpOneMessage;
  s.screenFrame = ScreenFrame;
  s.present = Present;
  s.postClose = WindowPostClose;
  s.waitForMessage = WaitForMessage;
  s.wakeWait = WindowWakeWait;
  return s;
}

EngineSubsystems g_subsystems = RealSubsystems();
bool g_running = true;

}  // namespace

EngineSubsystems& Subsystems() { return g_subsystems; }
// Rebuilds the whole table, so every replaced entry is lost; the running flag keeps its value.
void SubsystemsResetForTest() { g_subsystems = RealSubsystems(); }

bool IsRunning() { return g_running; }
void SetRunning(bool running) { g_running = running; }

bool PumpOneMessage() { return IsRunning() && WindowPumpEvent(); }
