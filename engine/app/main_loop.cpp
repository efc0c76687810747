/*
 * Alternates between messages and frames until IsRunning turns false. MainLoop takes a close
 * signal first, then a single message, and only when neither is there lets LoopIdleStep choose
 * between RunFrame and Wait. RunFrame passes its timing error to the next frame through g_drift,
 * while Wait adds to g_restedMs, which AnimationMs subtracts from the clock.
 */
#include "engine/app/main_loop.h"

#include <csignal>

#include "engine/app/engine_start.h"
#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/app/subsystems.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/os/os_environment.h"
#include "engine/platform/window_state.h"

namespace {

int32_t g_drift = 0;
uint32_t g_restedMs = 0;
volatile sig_atomic_t g_closeSignal = 0;

void OnCloseSignal(int) {
  // Set before the wake, so a loop roused from its wait finds the flag.
  g_closeSignal = 1;
  if (Subsystems().wakeWait) Subsystems().wakeWait();
}

// Waits for the next message instead of a frame; the time it took is left
// out of AnimationMs.
void Wait(int32_t timeoutMs) {
  const uint32_t start = ElapsedMs();
  Subsystems().waitForMessage(timeoutMs);
  g_restedMs += ElapsedMs() - start;
}

}  // namespace

int32_t FrameDrift() { return g_drift; }
void FrameDriftResetForTest() {
  g_drift = 0;
  g_restedMs = 0;
}

uint32_t AnimationMs() { return ElapsedMs() - g_restedMs; }
uint32_t RestedMs() { return g_restedMs; }

LoopStep LoopIdleStep() {
  const int32_t frameTime = Settings().frameTime;
  if (frameTime == FRAME_TIME_UNPACED || frameTime == FRAME_TIME_SINGLE_FRAME || ScreenWantsFrames())
    return LOOP_RUN_FRAME;
  if (!Window().visible) return LOOP_WAIT_HIDDEN;
  if (ElapsedMs() - LastInputMs() >= LOOP_REST_AFTER_MS) return LOOP_REST;
  return LOOP_RUN_FRAME;
}

void SetFrameRate(uint16_t framesPerSecond) {
  int32_t frameTime;
  if (framesPerSecond == FRAME_TIME_UNPACED || framesPerSecond == FRAME_TIME_SINGLE_FRAME)
    frameTime = framesPerSecond;
  else if (framesPerSecond == 0)
    frameTime = 2000;
  else
    frameTime = 950 / framesPerSecond;
  SettingsSetFrameTime(frameTime);
}

void RequestClose() { Subsystems().postClose(); }

void InstallCloseSignals() { Os().OsCatchCloseSignals(OnCloseSignal); }

bool HandleCloseSignal() {
  if (!g_closeSignal) return false;
  // Cleared before the request, so a signal arriving during RequestClose is kept for the next
  // call.
  g_closeSignal = 0;
  RequestClose();
  return true;
}

void MainLoop() {
  EngineSubsystems& subsystems = Subsystems();
  while (IsRunning()) {
    if (HandleCloseSignal()) continue;
    if (subsystems.pumpOneMessage()) continue;
    switch (LoopIdleStep()) {
      case LOOP_WAIT_HIDDEN:
        Wait(LOOP_HIDDEN_WAKE_MS);
        break;
      case LOOP_REST:
        Wait(-1);
        break;
      default:
        RunFrame();
        break;
    }
  }
  EngineStop();
  EngineRelease();
}

void RunFrame() {
  if (!IsRunning()) return;
  EngineSubsystems& subsystems = Subsystems();
  uint32_t start = ElapsedMs();
  subsystems.screenFrame();
  subsystems.present();
  // Read after the screen has run, so a rate it changed already paces this frame.
  const int32_t frameTime = Settings().frameTime;
  if (frameTime == FRAME_TIME_UNPACED) return;
  if (frameTime == FRAME_TIME_SINGLE_FRAME) {
    RequestClose();
    return;
  }
  // One sleep for the time left (and another if it came back early).
  int32_t elapsed = int32_t(ElapsedMs() - start);
  while (frameTime - g_drift > elapsed) {
    Os().OsSleep(uint32_t(frameTime - g_drift - elapsed));
    elapsed = int32_t(ElapsedMs() - start);
  }
  // With a frame time of 31 and a drift of 4 the sleep aims at 27 ms; waking at 29 leaves 4 + 29 -
  // 31 = 2.
  g_drift += elapsed - frameTime;
  const int32_t half = frameTime / 2;
  // A 200 ms stall at frame time 31 leaves a drift of 15, so the next frame is shortened to 16 ms
  // and the rest of the delay is dropped.
  if (g_drift > half) g_drift = half;
  if (g_drift < -half) g_drift = -half;
  // This extra sleep comes after the drift is settled, so later frames do not make up for it.
  if (InputFocusState() != FOCUS_ACTIVE && 2 * frameTime < int32_t(CLOCK_SLEEP_LIMIT_MS)) Os().OsSleep(uint32_t(2 * frameTime));
}
