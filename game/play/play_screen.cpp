#include "game/play/play_screen.h"

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/widgets.h"
#include "game/play/moves.h"
#include "game/play/play_draw.h"
#include "game/play/save_game.h"
#include "game/play/supply.h"

namespace {

// Engine key codes of the game keys.
constexpr uint32_t KEY_HELP = 26;
constexpr uint32_t KEY_P = KEY_A + ('P' - 'A');
constexpr uint32_t KEY_U = KEY_A + ('U' - 'A');

// The game-over box and its text.
constexpr int GAME_OVER_COLUMNS = 12;
constexpr int GAME_OVER_ROWS = 4;
constexpr int GAME_OVER_OFFSET = 40;
constexpr int GAME_OVER_CENTRE_X = 535;
constexpr int16_t GAME_OVER_TEXT_X = 335;
constexpr int16_t GAME_OVER_TEXT_Y = 185;
constexpr int16_t GAME_OVER_TEXT_WIDTH = 400;

// Cleared by the first left release on the play screen; never set again.
bool g_instructionsShowing = true;

// The cursor that matches the hand: holding while a formation is carried.
void MatchCursorToHand() {
  if (Game().hand.present)
    UseHoldingCursor();
  else
    UsePointerCursor();
}

void Undo() {
  const GameState& g = Game();
  if (g.gameOver || g.refillsSincePlacement >= 2) return;
  if (!ParseSaveImage()) return;
  PlayGameSound(SOUND_OOPS, 0);
  StartTransition();
  ResetSaveImage();
  MatchCursorToHand();
}

void LeftPress(int32_t x, int32_t y, uint32_t nowMs) {
  const int n = NestUnderPoint(x, y);
  if (n < 0) {
    PressBoard(x, y, nowMs);
    return;
  }
  switch (PressNest(n)) {
    case NEST_PUT_BACK:
      UsePointerCursor();
      break;
    case NEST_SWAPPED:
    case NEST_PICKED_UP:
      UseHoldingCursor();
      break;
    default:
      break;
  }
}

void HandleMouseEvent(const InputEvent& e, uint32_t nowMs) {
  if (e.kind == EVENT_FOCUS_LOST) {
    GoToScreen(SCREEN_PAUSE, 0);
    return;
  }
  if (e.kind == EVENT_RELEASE) {
    if (g_instructionsShowing) {
      if (e.code == MOUSE_LEFT) {
        StartTransition();
        g_instructionsShowing = false;
      }
      return;
    }
    // A left release away from the nests drops what was dragged from one.
    if (e.code != MOUSE_LEFT || NestUnderPoint(e.x, e.y) >= 0) return;
  } else if (e.kind != EVENT_PRESS) {
    return;
  }
  switch (e.code) {
    case MOUSE_LEFT:
      LeftPress(e.x, e.y, nowMs);
      break;
    case MOUSE_RIGHT:
    case MOUSE_WHEEL_BACKWARD:
      TurnHand(1);
      break;
    case MOUSE_WHEEL_FORWARD:
      TurnHand(5);  // a sixth of a turn the other way
      break;
    default:
      break;
  }
}

void DrawGameOver(uint32_t nowMs) {
  const GameState& g = Game();
  DrawPanel(GAME_OVER_COLUMNS, GAME_OVER_ROWS, Colours().black, GAME_OVER_OFFSET, GAME_OVER_CENTRE_X);
  DrawTextWrapped(GAME_OVER_TEXT_X, GAME_OVER_TEXT_Y, GAME_OVER_TEXT_WIDTH, g.gameOverText,
                  TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
  if (!GameOverShown(nowMs)) return;
  StartTransition();
  // Without a name entry screen the game returns to the main menu.
  if (!GoToScreen(SCREEN_NAME_ENTRY, 0)) GoToScreen(SCREEN_MAIN_MENU, 0);
}

}  // namespace

bool PlayScreenOpen(uint8_t continueSaved) {
  PlayScreenInstallHooks();
  StartGame(continueSaved == 1, ElapsedMs());
  MatchCursorToHand();
  return true;
}

void PlayScreenFrame() {
  // The pause and game menu screens show the pointer; back in play the
  // cursor follows the hand again.
  MatchCursorToHand();
  HandleGameKeys();
  AdvanceRemovals();
  DrawPlayArea();
  if (g_instructionsShowing) DrawInstructionPanel();
  CheckOutOfSpace(ElapsedMs());
  if (Game().gameOver) DrawGameOver(ElapsedMs());
  PlayClockStep(ElapsedMs(), CurrentScreenId() == SCREEN_PLAY, g_instructionsShowing);
  if (Game().gameOver) return;
  InputEvent e;
  PopMouseEvent(&e);
  if (e.kind != EVENT_NONE) HandleMouseEvent(e, ElapsedMs());
}

void HandleGameKeys() {
  InputEvent e;
  for (PopKeyEvent(&e); e.kind != EVENT_NONE; PopKeyEvent(&e)) {
    if (e.kind != EVENT_RELEASE) continue;
    switch (e.code) {
      case KEY_BACKSPACE:
      case KEY_U:
        Undo();
        break;
      case KEY_PAUSE:
      case KEY_P:
        GoToScreen(SCREEN_PAUSE, 0);
        break;
      case KEY_ESCAPE:
      case KEY_HELP:
      case KEY_F1:
        GoToScreen(SCREEN_GAME_MENU, 0);
        break;
      default:
        break;
    }
  }
}

bool InstructionsShowing() { return g_instructionsShowing; }

void PlayScreenInstallHooks() {
  PlayHooks& hooks = GamePlayHooks();
  hooks.startTransition = StartTransition;
  hooks.clearMouseEvents = ClearMouseEvents;
  hooks.usePointerCursor = UsePointerCursor;
}

void PlayScreenResetForTest() { g_instructionsShowing = true; }
