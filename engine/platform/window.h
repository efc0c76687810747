// The main window and its message handling.
//
// One top-level window titled and classed from the window state. The window
// procedure does no game work: input goes to the handlers of input.h,
// exposure to Present, and F6, F7, F8 resize the window or switch between
// windowed and full-screen display. PumpOneMessage (main_loop.h) takes one
// waiting event and hands it to the procedure.
#pragma once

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
// Key-down handling after the input handler: F6 toggles full screen, F7
// and F8 (windowed only) size the window to once or twice the logical size.
void HandleDisplayKeys(uint32_t virtualKey);

// Posts the close request to the main window. Its close handling stops the
// engine, destroys the window and clears the running flag.
void WindowPostClose();

// Windows virtual-key code for an SDL key code (SDL_Keycode value); 0 for
// keys the engine has no code for.
uint32_t VirtualKeyFromSdlKey(int32_t sdlKey);

// --- synthetic input --------------------------------------------------------------
// Queues events for the window as if the player made them; PumpOneMessage
// delivers them through the window procedure like real ones. Positions are
// logical pixels, placed at the centre of that pixel in the window as it is
// shown now (any size, full screen included). Used by the test driver.
// False when there is no window.
bool WindowSendPointer(int16_t logicalX, int16_t logicalY);
bool WindowSendButton(uint32_t button, bool down);  // MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE
bool WindowSendWheel(int32_t notches);              // positive: forward
// A key by its SDL name ("Return", "Escape", "F6", "A", "Space"...); false
// for an unknown name.
bool WindowSendKey(const char* keyName, bool down);
bool WindowSendText(const char* utf8);
bool WindowSendFocus(bool gained);
bool WindowSendClose();
