/*
 * Keeps the table of screens and composes each frame from it. GoToScreen and
 * ReturnToPreviousScreen change the current id in g_screens, and ScreenFrame looks that id up to
 * run the frame function, then handles the cross-fade and draws the cursor last. StartTransition
 * only leaves a request, which the same or the next ScreenFrame turns into a capture; the frames
 * after it fade that picture out. ScreenWantsFrames reports to the main loop what the last frame
 * left behind.
 */
#include "engine/app/screen_manager.h"

#include "engine/app/input.h"
#include "engine/app/pad_input.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/sprite.h"
#include "engine/platform/window_state.h"

namespace {

ScreenManager g_screens;
// Set while the pointer cursor is in use.
bool g_pointerCursor = false;
// Set by the frame function of the last ScreenFrame (ScreenKeepRunning).
bool g_keepRunning = false;

bool ValidId(int id) { return id >= 0 && id < SCREEN_SLOT_COUNT; }

void ClearForSwitch() {
  ClearKeyEvents();
  ClearMouseEvents();
  ClearPadEvents();
  ClearHitRegions();
  if (g_screens.removeAllWidgets) g_screens.removeAllWidgets();
}

// The transition surface is a black sprite of the layout's size; a newly
// made one is what the first frames fade in from.
void EnsureTransitionSurface() {
  const int32_t id = g_screens.uiSprites[UI_SPRITE_TRANSITION];
  // An existing surface is left alone: this also runs on every fade step, and clearing it then
  // would wipe the captured picture.
  if (id < 0 || SpriteExists(uint32_t(id), 0)) return;
  if (SpriteCreate(uint32_t(id), g_screens.layoutWidth, g_screens.layoutHeight, uint8_t(g_screens.layoutBitsPerPixel)))
    SpriteClear(uint32_t(id), Colours().black, 0);
}

}  // namespace

const ScreenManager& Screens() { return g_screens; }

void RegisterScreen(int id, ScreenEnterFunction enter, ScreenFrameFunction frame) {
  if (!ValidId(id)) return;
  g_screens.enter[id] = enter;
  g_screens.frame[id] = frame;
}

bool GoToScreen(int id, uint8_t argument) {
  ClearForSwitch();
  if (!ValidId(id) || !g_screens.enter[id]) return false;
  // Recorded before the enter function runs, so that function can already read where it was called
  // from. When the pause or game menu screen refuses, previousScreen and currentScreen end up the
  // same.
  g_screens.previousScreen = g_screens.currentScreen;
  g_screens.previousArgument = argument;
  const bool accepted = g_screens.enter[id](argument);
  if ((id != SCREEN_PAUSE && id != SCREEN_GAME_MENU) || accepted) g_screens.currentScreen = uint8_t(id);
  return true;
}

bool ReturnToPreviousScreen() {
  const uint8_t target = g_screens.previousScreen;
  const uint8_t argument = g_screens.previousArgument;
  ClearForSwitch();
  if (!ValidId(target) || !g_screens.enter[target]) return false;
  // The screen being left becomes the previous one, so two returns in a row lead back to the
  // start. The target was copied above because this line overwrites it.
  g_screens.previousScreen = g_screens.currentScreen;
  g_screens.enter[target](argument);
  g_screens.currentScreen = target;
  return true;
}

void SetCurrentScreen(int id) {
  if (ValidId(id)) g_screens.currentScreen = uint8_t(id);
}

void StartTransition() {
  EnsureTransitionSurface();
  g_screens.transitionRequest = true;
}

// A transition surface that already exists keeps its size; the new layout counts when one is next
// created.
void SetLayout(uint16_t width, uint16_t height, uint16_t bitsPerPixel, uint16_t uiScale) {
  g_screens.layoutWidth = width;
  g_screens.layoutHeight = height;
  g_screens.layoutBitsPerPixel = bitsPerPixel;
  g_screens.uiScale = uiScale;
}

void SetUiSprite(int slot, int32_t spriteId) {
  if (slot >= 0 && slot < UI_SPRITE_SLOT_COUNT) g_screens.uiSprites[slot] = spriteId;
}

void SetCursorVisible(bool visible) { g_screens.cursorVisible = visible; }

void UsePointerCursor() {
  if (g_pointerCursor) return;
  SetUiSprite(UI_SPRITE_CURSOR, CURSOR_POINTER_SPRITE);
  g_pointerCursor = true;
}

void UseHoldingCursor() {
  if (!g_pointerCursor) return;
  SetUiSprite(UI_SPRITE_CURSOR, CURSOR_HOLDING_SPRITE);
  g_pointerCursor = false;
}

void SetWidgetRemover(WidgetRemoveFunction removeAllWidgets) { g_screens.removeAllWidgets = removeAllWidgets; }

void ScreenFrame() {
  const uint8_t current = g_screens.currentScreen;
  // Cleared before each frame function, so a screen has to call ScreenKeepRunning in every frame
  // to stay awake.
  g_keepRunning = false;
  if (ValidId(current) && g_screens.frame[current]) g_screens.frame[current]();

  const int32_t surface = g_screens.uiSprites[UI_SPRITE_TRANSITION];
  // Runs after the frame function and before the cursor: the capture holds the old screen even if
  // its frame function has just switched, and has no cursor in it.
  if (g_screens.transitionRequest) {
    EnsureTransitionSurface();
    if (surface >= 0) CopySprite(SPRITE_SCREEN, uint32_t(surface), 0);
    g_screens.transitionCounter = TRANSITION_START;
    g_screens.transitionRequest = false;
  } else if (g_screens.transitionCounter > 0) {
    EnsureTransitionSurface();
    if (surface >= 0)
      DrawSprite(uint32_t(surface), 0, 0, DRAW_BLEND | DRAW_OPAQUE, g_screens.transitionColour,
                 int16_t(100 - g_screens.transitionCounter));
    // The counter runs 90, 71, 56, 44 and so on, a fifth less each frame. The extra 1 brings it to
    // 0 once the fifth truncates to nothing, below 5; the fade takes 15 frames.
    g_screens.transitionCounter -= g_screens.transitionCounter / 5 + 1;
  }

  DrawCursor();
}

void DrawCursor() {
  const int32_t cursor = g_screens.uiSprites[UI_SPRITE_CURSOR];
  if (cursor == -1 || !g_screens.cursorVisible) return;
  const int16_t x = int16_t(MouseX() - 1), y = int16_t(MouseY() - 1);
  DrawSprite(uint32_t(cursor), x, y, DRAW_ALPHA, Colours().white, DRAW_ALPHA_DEFAULT);
  // In full screen the cursor is drawn a second time at the same place.
  if (Window().windowMode == 2) DrawSprite(uint32_t(cursor), x, y, DRAW_ALPHA, Colours().white, DRAW_ALPHA_DEFAULT);
}

void ScreenKeepRunning() { g_keepRunning = true; }

// The counter starts above 0, so the loop keeps running frames from program load until the first
// fade has ended.
bool ScreenWantsFrames() {
  return g_keepRunning || g_screens.transitionRequest || g_screens.transitionCounter > 0;
}

int CurrentScreenId() { return g_screens.currentScreen; }

void ScreenManagerResetForTest() {
  // Registered screens, UI sprites and the widget remover go too, and have to be set again.
  g_screens = ScreenManager();
  g_pointerCursor = false;
  g_keepRunning = false;
}
