// The main loop, frame pacing and the close request.
//
// Each frame runs the current screen once (update and draw together),
// presents the back buffer and sleeps out the rest of the frame time. A
// drift of at most half a frame carries over- and underruns into the next
// frame. Window messages always go before frames.
#pragma once

#include <cstdint>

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
void FrameDriftResetForTest();

// The platform's close requests (SIGINT and SIGTERM) ask for an orderly
// close: the handler only sets a flag, which the loop turns into
// RequestClose before the next message. A write to a vanished display
// server fails instead of killing the process (SIGPIPE is ignored).
// Through the services object (OsCatchCloseSignals).
void InstallCloseSignals();
// Turns a close signal that came since the last call into RequestClose
// (true then). The main loop calls it before every message; a loop that
// pumps messages itself while it waits does the same.
bool HandleCloseSignal();
