// Screen manager: screens, transitions and the software cursor.
//
// The game is a set of screens, one slot per id with an enter function and
// a frame function. Switching is a direct call of the new screen's enter
// function from whatever code decides to switch (usually a button handler
// inside the old screen's frame); there is no deferred switch. Every switch
// empties the key, mouse and pad rings, deactivates the hit regions and
// removes all widgets, so no click carries over. A cross-fade can be requested
// around a switch: the last frame of the old screen is captured and laid
// over the new one with growing transparency. The manager draws the
// software cursor on top of every frame.
#pragma once

#include <cstdint>

constexpr int SCREEN_PLAY = 0;
constexpr int SCREEN_PAUSE = 1;
constexpr int SCREEN_GAME_MENU = 2;
constexpr int SCREEN_GAME_CHOICE = 3;
constexpr int SCREEN_MAIN_MENU = 4;
constexpr int SCREEN_DAILY = 6;
constexpr int SCREEN_STATISTICS = 5;
constexpr int SCREEN_HIGH_SCORES = 7;
constexpr int SCREEN_NAME_ENTRY = 8;
constexpr int SCREEN_HELP = 9;
constexpr int SCREEN_OPTIONS = 10;
constexpr int SCREEN_SLOT_COUNT = 11;    // ids 0-10; higher ids are rejected everywhere

constexpr int UI_SPRITE_SLOT_COUNT = 6;
constexpr int UI_SPRITE_TRANSITION = 1;  // the captured frame of a cross-fade
constexpr int UI_SPRITE_CURSOR = 2;
constexpr int UI_SPRITE_BUTTON = 3;      // first of the standard button's three pieces
constexpr int UI_SPRITE_RAISED = 4;      // first of the raised button's three pieces

constexpr int32_t TRANSITION_START = 90; // fade counter at a request (and at load)
constexpr int32_t CURSOR_POINTER_SPRITE = 5;
constexpr int32_t CURSOR_HOLDING_SPRITE = 2;

using ScreenEnterFunction = bool (*)(uint8_t argument);
using ScreenFrameFunction = void (*)();
using WidgetRemoveFunction = void (*)();

struct ScreenManager {
  uint8_t previousScreen = SCREEN_MAIN_MENU;
  uint8_t previousArgument = 0;    // the argument of the last switch
  uint8_t currentScreen = SCREEN_MAIN_MENU;
  // Screens place things from half the layout size; many offsets are
  // multiplied by the UI scale.
  uint16_t layoutWidth = 240, layoutHeight = 240, layoutBitsPerPixel = 16, uiScale = 1;
  bool cursorVisible = true;
  int32_t transitionCounter = TRANSITION_START;  // so the program fades in from black
  bool transitionRequest = false;
  ScreenEnterFunction enter[SCREEN_SLOT_COUNT] = {};
  ScreenFrameFunction frame[SCREEN_SLOT_COUNT] = {};
  int32_t uiSprites[UI_SPRITE_SLOT_COUNT] = {-1, -1, -1, -1, -1, -1};  // -1: none
  uint16_t transitionColour = 0;   // black
  WidgetRemoveFunction removeAllWidgets = nullptr;
};

const ScreenManager& Screens();

// Stores both functions in the slot; ignored for ids above 10.
void RegisterScreen(int id, ScreenEnterFunction enter, ScreenFrameFunction frame);
// Empties the key, mouse and pad rings (not the character ring),
// deactivates the hit regions and removes the widgets, then, if the slot
// has an enter function, calls it with the argument. The pause and game
// menu screens become current only when their enter function returns true,
// every other screen whatever it returns. False (after the clearing) when
// the slot has no enter function or the id is above 10.
bool GoToScreen(int id, uint8_t argument);
// Back to the previous screen with the previous argument (the enter
// function's result is ignored).
bool ReturnToPreviousScreen();
// Changes the current id only: no enter function, nothing cleared.
void SetCurrentScreen(int id);
// Makes sure the transition surface exists and requests a capture at the
// end of this frame, after which the fade runs.
void StartTransition();
void SetLayout(uint16_t width, uint16_t height, uint16_t bitsPerPixel, uint16_t uiScale);
void SetUiSprite(int slot, int32_t spriteId);  // slots 6 and above ignored
void SetCursorVisible(bool visible);
// The game's two cursors: sprite 5 (pointer) or sprite 2 (a formation held).
// Each acts only when the other was in use; before the first call the
// holding cursor counts as in use.
void UsePointerCursor();
void UseHoldingCursor();
// Called by the widget module so that every switch removes all widgets.
void SetWidgetRemover(WidgetRemoveFunction removeAllWidgets);

// The current screen's frame, the cross-fade overlay and the cursor, drawn
// into the back buffer. Called once a frame.
void ScreenFrame();
// Called by a screen's frame function whose state moves with time whatever
// the player does (the play screen: its clock, timers and removals), so
// the main loop keeps running frames on it. A screen that never calls it
// may rest once the player leaves it alone (main_loop.h).
void ScreenKeepRunning();
// True when the last ScreenFrame's screen asked to keep running, or a
// cross-fade is requested or still under way.
bool ScreenWantsFrames();
// The software cursor at the mouse position: the last step of ScreenFrame,
// and of waits that present frames of their own.
void DrawCursor();
// Id of the current screen (4, the main menu, until a switch says otherwise).
int CurrentScreenId();

// Back to the state of program load (tests only).
void ScreenManagerResetForTest();
