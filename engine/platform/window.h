// The main window and its message handling.
//
// One top-level window titled and classed from the window state. The window
// procedure does no game work: input and the close go to the platform sink
// (platform_sink.h), exposure to Present. WindowPumpEvent takes one waiting
// event and hands it to the procedure.
#pragma once

#include <cstddef>
#include <cstdint>

// Creates the window at the requested client size, fitted to the usable
// screen area, resizable, with its icon; false (with the reason in
// WindowError) when no window can be made. Called by the display.
bool CreateMainWindow();
// Releases the renderer and destroys the window.
void DestroyMainWindow();
const char* WindowError();  // why the last window or display step failed

// Gives the existing window the current mode: desktop full screen, or the
// stored position and client size in a window.
void WindowApplyMode();
// Re-reads the window position and client size (windowed mode only) and
// the picture area of the current mode.
void UpdateWindowGeometry();
// Resizes the window in visible steps of a quarter of the remaining
// difference until its client area is width x height (cut to the usable
// screen area minus the frame), centred, presenting a frame per step.
void AnimateWindowSize(int32_t width, int32_t height);

// Takes one waiting event and runs the window procedure on it; false when
// none waits (or SDL's events are not up).
bool WindowPumpEvent();
// Waits for the next event and runs the window procedure on it (true), or
// returns false once timeoutMs milliseconds passed (-1: no limit), when
// WindowWakeWait was called (during the wait or before it, since the last
// wait) or when SDL's events are not up. Takes no processor time while it
// waits, except to look at open game pads every tenth of a second.
bool WindowWaitEvent(int32_t timeoutMs);
// Ends the WindowWaitEvent under way, or the next one, at once. May be
// called from a signal handler or another thread.
void WindowWakeWait();

// Queues the close message for the main window as the player's close
// would; false when there is no window.
bool WindowQueueClose();
// Posts the close request to the main window, or closes at once when there
// is no window to post to. The close reaches the platform sink's
// windowClosed, which stops the engine, destroys the window and clears the
// running flag.
void WindowPostClose();

// The system's clipboard: puts text (single-byte, Latin-1) there, or reads
// what is there into text (capacity bytes, cut; characters beyond Latin-1
// become '?'). False when there is no clipboard (or nothing on it).
bool WindowSetClipboardText(const char* text);
bool WindowClipboardText(char* text, size_t capacity);

// Windows virtual-key code for an SDL key code (SDL_Keycode value); 0 for
// keys the engine has no code for.
uint32_t VirtualKeyFromSdlKey(int32_t sdlKey);
