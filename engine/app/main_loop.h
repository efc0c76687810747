// The main loop, frame pacing, resting and the close request.
//
// Each frame runs the current screen once (update and draw together),
// presents the back buffer and sleeps out the rest of the frame time. A
// drift of at most half a frame carries over- and underruns into the next
// frame. Window messages always go before frames.
//
// The loop does not run frames nobody sees or needs: while the window is
// hidden or minimised, and once the player has left a screen alone for
// LOOP_REST_AFTER_MS, it waits for the next window message instead
// (LoopIdleStep), unless the screen keeps running (ScreenKeepRunning: the
// play screen, whose clock and timers move on) or a cross-fade is under
// way. Nothing of the screen moves while it rests, so the first input
// carries on from the very picture it left; looks timed in milliseconds
// read AnimationMs, which leaves the rests out. Frames run by hand (RunFrame,
// as the driver does) never rest.
#pragma once

#include <cstdint>

// A screen left alone this long (no input of any kind, input.h LastInputMs)
// rests.
constexpr uint32_t LOOP_REST_AFTER_MS = 30000;
// A hidden window's wait ends at least this often, so the loop looks again.
constexpr int32_t LOOP_HIDDEN_WAKE_MS = 1000;

enum LoopStep : int {
  LOOP_RUN_FRAME = 0,   // run a paced frame
  LOOP_WAIT_HIDDEN = 1, // the window is hidden or minimised: wait, at most LOOP_HIDDEN_WAKE_MS
  LOOP_REST = 2,        // left alone: wait for the next message, however long
};
// What the loop does when no window message waits: always a frame for the
// unpaced and single-frame modes and while ScreenWantsFrames; else a
// hidden window waits, then a screen without input for LOOP_REST_AFTER_MS
// rests.
LoopStep LoopIdleStep();

// Runs until the running flag clears, then EngineStop and EngineRelease.
void MainLoop();
// (The message pump, PumpOneMessage, is the subsystem table's: subsystems.h.)
// One frame and its pacing.
void RunFrame();
// 26214 and 30583 are taken as the frame time itself; 0 gives 2000 ms;
// anything else 950 / fps, truncated (30 gives 31).
void SetFrameRate(uint16_t framesPerSecond);
// Asks the main window to close; the shutdown follows from the close.
void RequestClose();

// Frame drift in milliseconds, within +-frameTime/2 after every paced frame.
int32_t FrameDrift();
void FrameDriftResetForTest();  // also forgets the time rested

// ElapsedMs less the time the loop spent waiting instead of running frames:
// the clock of looks that stop with the picture (pulses, circling panels).
uint32_t AnimationMs();
uint32_t RestedMs();  // the time left out, ms

// The platform's close requests (SIGINT and SIGTERM) ask for an orderly
// close: the handler only sets a flag and ends a rest's wait (wakeWait),
// and the loop turns the flag into RequestClose before the next message. A write to a vanished display
// server fails instead of killing the process (SIGPIPE is ignored).
// Through the services object (OsCatchCloseSignals).
void InstallCloseSignals();
// Turns a close signal that came since the last call into RequestClose
// (true then). The main loop calls it before every message; a loop that
// pumps messages itself while it waits does the same.
bool HandleCloseSignal();
