#include "game/play/play_screen.h"

#include "engine/app/input.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/nav_input.h"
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
constexpr uint32_t KEY_Q = KEY_A + ('Q' - 'A');
constexpr uint32_t KEY_E = KEY_A + ('E' - 'A');
constexpr uint32_t KEY_1 = KEY_0 + 1;  // 1, 2, 3: the top, middle and bottom nest

// Sixths of a turn clockwise: the right button's (and the wheel
// backward's) way and the wheel forward's.
constexpr int TURN_CLOCKWISE = 1;
constexpr int TURN_ANTICLOCKWISE = 5;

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

// The keys' and pads' controls of the play screen that wait for the frame's
// input step (PLAY_CONTROL_CAPACITY at most; more in one frame are lost).
enum PlayControlKind : uint8_t {
  CONTROL_PRESS_POINTER,  // Return, Space, A: a left press where the pointer is
  CONTROL_PRESS_NEST,     // 1, 2, 3: a left press on that nest
  CONTROL_TURN,           // Q, E, X, Y, the shoulders: sixths of a turn
  CONTROL_PUT_BACK,       // B: a left press on the nest the hand came from
};
struct PlayControl {
  PlayControlKind kind;
  int8_t value;
};
constexpr int PLAY_CONTROL_CAPACITY = 16;
PlayControl g_controls[PLAY_CONTROL_CAPACITY];
int g_controlCount = 0;

BoardCursor g_cursor;

// The cursor that matches the hand: holding while a formation is carried.
void MatchCursorToHand() {
  if (Game().hand.present)
    UseHoldingCursor();
  else
    UsePointerCursor();
}

// One event's sounds and screen effects.
void ShowPlayEvent(const PlayEvent& e) {
  switch (e.kind) {
    case PLAY_EVENT_GAME_STARTED:
      if (e.value == 0) PlayGameSound(SOUND_LEVEL_UP, 0);
      ClearMouseEvents();
      break;
    case PLAY_EVENT_PLACED:
      if (e.variant >= 1 && e.variant <= 3) PlayGameSound(SOUND_EGG_PLACE1 + e.variant - 1, 0);
      UsePointerCursor();
      break;
    case PLAY_EVENT_LINE_SCORED:
      PlayGameSound(e.variant % 2 == 0 ? SOUND_EGG_REMOVE1 : SOUND_EGG_REMOVE2, 0);
      break;
    case PLAY_EVENT_LEVEL_UP:
      PlayGameSound(SOUND_LEVEL_UP, 0);
      StartTransition();
      break;
    case PLAY_EVENT_EGG_CRACKED:
      // All five start in the same frame: the crack over the rising ticks.
      PlayGameSound(SOUND_EGG_CRACK, 0);
      PlayGameSound(SOUND_LAY_EGGS1 + 5, 0);
      PlayGameSound(SOUND_EGG_CRACKING1, 0);
      PlayGameSound(SOUND_EGG_CRACKING2, 0);
      PlayGameSound(SOUND_EGG_CRACKING3, 0);
      break;
    case PLAY_EVENT_TURNED:
      PlayGameSound(SOUND_EGG_ROTATE, 0);
      break;
    case PLAY_EVENT_NEST_FILLED:
      PlayGameSound(SOUND_LAY_EGGS1 + (e.variant < 7 ? e.variant : 7), 0);
      break;
    case PLAY_EVENT_GAME_OVER:
      if (e.variant == 1) PlayGameSound(SOUND_GAME_OVER, 0);
      break;
    default:
      break;
  }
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

void QueueControl(PlayControlKind kind, int value) {
  if (g_controlCount < PLAY_CONTROL_CAPACITY) g_controls[g_controlCount++] = {kind, int8_t(value)};
}

// A step of the board cursor; while the mouse moved last it only shows the
// cursor where it is.
void StepCursor(NavCommand command) {
  if (Game().gameOver) return;
  const bool shown = KeysMovedLast();
  NoteKeysMoved();
  if (!shown) return;
  static const CursorStep steps[] = {CURSOR_UP, CURSOR_DOWN, CURSOR_LEFT, CURSOR_RIGHT};
  g_cursor = MoveBoardCursor(g_cursor, steps[command - NAV_UP]);
}

// The play screen's keys besides the game keys.
void PlayKey(const InputEvent& e) {
  const NavCommand nav = NavFromKey(e);
  if (NavMoves(nav)) {
    StepCursor(nav);
    return;
  }
  if (e.kind != EVENT_PRESS) return;
  if (nav == NAV_ACTIVATE) {
    QueueControl(CONTROL_PRESS_POINTER, 0);
  } else if (e.code >= KEY_1 && e.code < KEY_1 + NEST_COUNT) {
    QueueControl(CONTROL_PRESS_NEST, int(e.code - KEY_1));
  } else if (e.code == KEY_Q) {
    QueueControl(CONTROL_TURN, TURN_ANTICLOCKWISE);
  } else if (e.code == KEY_E) {
    QueueControl(CONTROL_TURN, TURN_CLOCKWISE);
  }
}

void PlayPadButton(const InputEvent& e) {
  const NavCommand nav = NavFromPad(e);
  if (NavMoves(nav)) {
    StepCursor(nav);
    return;
  }
  if (e.kind != EVENT_PRESS) return;
  switch (e.code) {
    case PAD_A:
      QueueControl(CONTROL_PRESS_POINTER, 0);
      break;
    case PAD_B:
      QueueControl(CONTROL_PUT_BACK, 0);
      break;
    case PAD_X:
    case PAD_LEFT_SHOULDER:
      QueueControl(CONTROL_TURN, TURN_ANTICLOCKWISE);
      break;
    case PAD_Y:
    case PAD_RIGHT_SHOULDER:
      QueueControl(CONTROL_TURN, TURN_CLOCKWISE);
      break;
    default:
      break;
  }
}

// The frame's controls, after its mouse event: each makes the call the
// mouse makes for the same thing. While the instructions show, pressing
// only takes them away, as the first click does.
void RunControls(uint32_t nowMs) {
  const int count = g_controlCount;
  g_controlCount = 0;
  for (int i = 0; i < count; ++i) {
    const PlayControl& c = g_controls[i];
    if (CurrentScreenId() != SCREEN_PLAY || Game().gameOver) return;
    switch (c.kind) {
      case CONTROL_PRESS_POINTER: {
        if (g_instructionsShowing) {
          StartTransition();
          g_instructionsShowing = false;
          break;
        }
        int16_t x, y;
        PlayPointer(&x, &y);
        LeftPress(x, y, nowMs);
        break;
      }
      case CONTROL_PRESS_NEST:
        LeftPress(NestPoint[c.value].x, NestPoint[c.value].y, nowMs);
        break;
      case CONTROL_PUT_BACK: {
        const Formation& hand = Game().hand;
        if (hand.present && hand.sourceNest < NEST_COUNT)
          LeftPress(NestPoint[hand.sourceNest].x, NestPoint[hand.sourceNest].y, nowMs);
        break;
      }
      case CONTROL_TURN:
        TurnHand(c.value);
        break;
    }
  }
}

// A pad's buttons and connections, read by HandleGameKeys.
void HandlePadEvents() {
  InputEvent e;
  for (PopPadEvent(&e); e.kind != EVENT_NONE; PopPadEvent(&e)) {
    const int screen = CurrentScreenId();
    if (e.kind == EVENT_PAD_DISCONNECTED) {
      if (screen == SCREEN_PLAY && !Game().gameOver) GoToScreen(SCREEN_PAUSE, 0);
      continue;
    }
    if (e.kind == EVENT_RELEASE && e.code == PAD_BACK) {
      Undo();
      continue;
    }
    if (e.kind == EVENT_RELEASE && e.code == PAD_START) {
      GoToScreen(SCREEN_GAME_MENU, 0);
      continue;
    }
    if (screen == SCREEN_PLAY) {
      PlayPadButton(e);
    } else if (screen == SCREEN_GAME_MENU) {
      FocusCommand(NavFromPad(e));
    } else if (screen == SCREEN_PAUSE) {
      const NavCommand nav = NavFromPad(e);
      if (nav == NAV_ACTIVATE || nav == NAV_BACK) GoToScreen(SCREEN_PAUSE, 0);
    }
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
  g_cursor = BoardCursor();
  StartGame(continueSaved == 1, ElapsedMs());
  DrainPlayEvents();
  MatchCursorToHand();
  return true;
}

void PlayScreenFrame() {
  // The pause and game menu screens show the pointer; back in play the
  // cursor follows the hand again.
  MatchCursorToHand();
  g_controlCount = 0;
  HandleGameKeys();
  AdvanceRemovals();
  // Each rule step's events are shown before the next step runs, so sounds
  // start in the order the rules made them.
  DrawPlayArea();
  DrainPlayEvents();
  if (g_instructionsShowing) DrawInstructionPanel();
  CheckOutOfSpace(ElapsedMs());
  DrainPlayEvents();
  if (Game().gameOver) DrawGameOver(ElapsedMs());
  PlayClockStep(ElapsedMs(), CurrentScreenId() == SCREEN_PLAY, g_instructionsShowing);
  DrainPlayEvents();
  if (Game().gameOver) return;
  InputEvent e;
  PopMouseEvent(&e);
  if (e.kind != EVENT_NONE) HandleMouseEvent(e, ElapsedMs());
  RunControls(ElapsedMs());
  DrainPlayEvents();
}

void DrainPlayEvents() {
  PlayEventList& list = Game().events;
  for (int i = 0; i < list.count; ++i) ShowPlayEvent(list.items[i]);
  ClearPlayEvents();
}

void HandleGameKeys() {
  InputEvent e;
  for (PopKeyEvent(&e); e.kind != EVENT_NONE; PopKeyEvent(&e)) {
    if (e.kind == EVENT_RELEASE) {
      switch (e.code) {
        case KEY_BACKSPACE:
        case KEY_U:
          Undo();
          continue;
        case KEY_PAUSE:
        case KEY_P:
          GoToScreen(SCREEN_PAUSE, 0);
          continue;
        case KEY_ESCAPE:
        case KEY_HELP:
        case KEY_F1:
          GoToScreen(SCREEN_GAME_MENU, 0);
          continue;
        default:
          break;
      }
    }
    const int screen = CurrentScreenId();
    if (screen == SCREEN_PLAY)
      PlayKey(e);
    else if (screen == SCREEN_GAME_MENU)
      FocusCommand(NavFromKey(e));
    else if (screen == SCREEN_PAUSE && NavFromKey(e) == NAV_ACTIVATE)
      GoToScreen(SCREEN_PAUSE, 0);
  }
  HandlePadEvents();
}

void PlayPointer(int16_t* x, int16_t* y) {
  if (!KeysMovedLast()) {
    MousePosition(x, y);
    return;
  }
  const ScreenPoint p = BoardCursorPoint(g_cursor);
  *x = int16_t(p.x);
  *y = int16_t(p.y);
}

const BoardCursor& PlayCursor() { return g_cursor; }

bool PlayCursorShown() { return KeysMovedLast() && CurrentScreenId() == SCREEN_PLAY && !Game().gameOver; }

bool InstructionsShowing() { return g_instructionsShowing; }

void PlayScreenResetForTest() {
  g_instructionsShowing = true;
  g_cursor = BoardCursor();
  g_controlCount = 0;
}
