#include "game/play/play_screen.h"

#include "engine/app/input.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/nav_input.h"
#include "game/frontend/widgets.h"
#include "game/play/frame_clock.h"
#include "game/play/play_draw.h"
#include "game/play/play_events.h"
#include "game/play/replay_record.h"
#include "game/play/replay_watch.h"
#include "game/play/save_game.h"
#include "game/rules/board_geometry.h"
#include "game/rules/moves.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/supply.h"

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

// Who hears of a game's end, and whether this game's end was told.
void (*g_gameOverListener)(const GameState& game) = nullptr;
bool (*g_seedSource)(uint8_t token[RANDOM_TOKEN_BYTES]) = nullptr;
bool g_endTold = false;

// The cursor that matches the hand: holding while a formation is carried.
void MatchCursorToHand() {
  if (Game().hand.present)
    UseHoldingCursor();
  else
    UsePointerCursor();
}

// A left press at a point: on the nest under it, or on the board.
void PressAt(int32_t x, int32_t y) {
  const int n = NestUnderPoint(x, y);
  if (n < 0)
    PlayAct({PLAY_ACTION_BOARD, 0, int16_t(x), int16_t(y)});
  else
    PlayAct({PLAY_ACTION_NEST, uint8_t(n), 0, 0});
}

void HandleMouseEvent(const InputEvent& e) {
  if (e.kind == EVENT_FOCUS_LOST) {
    GoToScreen(SCREEN_PAUSE, 0);
    return;
  }
  if (e.kind == EVENT_RELEASE) {
    if (g_instructionsShowing) {
      if (e.code == MOUSE_LEFT) PlayAct({PLAY_ACTION_DISMISS, 0, 0, 0});
      return;
    }
    // A left release away from the nests drops what was dragged from one.
    if (e.code != MOUSE_LEFT || NestUnderPoint(e.x, e.y) >= 0) return;
  } else if (e.kind != EVENT_PRESS) {
    return;
  }
  switch (e.code) {
    case MOUSE_LEFT:
      PressAt(e.x, e.y);
      break;
    case MOUSE_RIGHT:
    case MOUSE_WHEEL_BACKWARD:
      PlayAct({PLAY_ACTION_TURN, 1, 0, 0});
      break;
    case MOUSE_WHEEL_FORWARD:
      PlayAct({PLAY_ACTION_TURN, 5, 0, 0});  // a sixth of a turn the other way
      break;
    default:
      break;
  }
}

// True when the game the last StartGame started is the saved one.
bool StartedContinued() {
  const PlayEventList& list = Game().events;
  for (int i = 0; i < list.count; ++i)
    if (list.items[i].kind == PLAY_EVENT_GAME_STARTED) return list.items[i].value == 1;
  return false;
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

// The frame's controls, after its mouse event: each makes the action the
// mouse makes for the same thing. While the instructions show, pressing
// only takes them away, as the first click does.
void RunControls() {
  const int count = g_controlCount;
  g_controlCount = 0;
  for (int i = 0; i < count; ++i) {
    const PlayControl& c = g_controls[i];
    if (CurrentScreenId() != SCREEN_PLAY || Game().gameOver) return;
    switch (c.kind) {
      case CONTROL_PRESS_POINTER: {
        if (g_instructionsShowing) {
          PlayAct({PLAY_ACTION_DISMISS, 0, 0, 0});
          break;
        }
        int16_t x, y;
        PlayPointer(&x, &y);
        PressAt(x, y);
        break;
      }
      case CONTROL_PRESS_NEST:
        PressAt(NestPoint[c.value].x, NestPoint[c.value].y);
        break;
      case CONTROL_PUT_BACK: {
        const Formation& hand = Game().hand;
        if (hand.present && hand.sourceNest < NEST_COUNT)
          PressAt(NestPoint[hand.sourceNest].x, NestPoint[hand.sourceNest].y);
        break;
      }
      case CONTROL_TURN:
        PlayAct({PLAY_ACTION_TURN, uint8_t(c.value), 0, 0});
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
      PlayAct({PLAY_ACTION_UNDO, 0, 0, 0});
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
  DrawGameOverBox();
  if (!g_endTold) {
    g_endTold = true;
    if (g_gameOverListener) g_gameOverListener(Game());
  }
  if (!GameOverShown(nowMs)) return;
  StartTransition();
  // A day's game goes to its own screen, not into the high-score table.
  // Without that screen the game returns to the main menu.
  if (!GoToScreen(Game().daily ? SCREEN_DAILY : SCREEN_NAME_ENTRY, 0)) GoToScreen(SCREEN_MAIN_MENU, 0);
}

// The frame's picture: the board with the nests' drops of the frame, the
// hand at the pointer, the board cursor while it shows.
void DrawFramePicture() {
  const NestDrops drops = AdvanceNestDrops();
  int16_t mx, my;
  PlayPointer(&mx, &my);
  DrawPlayAreaPicture(drops, mx, my, PlayFrameTime(), PlayCursorShown() ? &g_cursor : nullptr);
}

// The play screen's and the overlays' turn after each step of the frame's
// rules: each step's events are shown before the next step runs, so sounds
// start and effects appear in the order the rules made them.
void AfterStep(PlayFrameKind kind, PlayFrameStep step) {
  DrainPlayEvents();
  switch (step) {
    case PLAY_STEP_NESTS:
      DrawFramePicture();
      break;
    case PLAY_STEP_PRESSURE:
      // After the board (whose trembling eggs read the free nests the last
      // frame counted) and the nests (shown as they were when the rule fired).
      StepClearBursts();
      StepSparkles();
      StepPopups();
      StepLevelBanner();
      if (kind == PLAY_FRAME_PLAY && g_instructionsShowing) DrawInstructionPanel();
      break;
    case PLAY_STEP_OUT_OF_SPACE:
      if (Game().gameOver) DrawGameOver(PlayFrameTime());
      break;
    default:
      break;
  }
}

bool PlayShown(void*) { return CurrentScreenId() == SCREEN_PLAY; }
bool Instructions(void*) { return g_instructionsShowing; }

// The frame's mouse event and the keys' controls, after its rules.
bool PlayInputAfterRules(void*) {
  PlayFrameRulesDone();
  InputEvent e;
  PopMouseEvent(&e);
  if (e.kind != EVENT_NONE) HandleMouseEvent(e);
  RunControls();
  DrainPlayEvents();
  return true;
}

void (*g_overlayAfterRules)() = nullptr;

}  // namespace

bool PlayScreenOpen(uint8_t argument) {
  if (argument == PLAY_OPEN_WATCH) return WatchOpen();
  g_cursor = BoardCursor();
  g_endTold = false;
  const uint32_t now = ElapsedMs();
  const ReplaySession session = RecordSessionBefore(now, g_instructionsShowing);
  uint8_t token[RANDOM_TOKEN_BYTES];
  if (argument == PLAY_OPEN_NEW && !Game().dailyForNextGame && g_seedSource && g_seedSource(token))
    ChooseGameSeed(token);
  StartGame(argument == PLAY_OPEN_CONTINUE, now);
  const bool continued = StartedContinued();
  size_t savedSize = 0;
  const uint8_t* saved = continued ? SavedGameReplay(&savedSize) : nullptr;
  RecordGameStarted(session, continued, saved, savedSize);
  DrainPlayEvents();
  MatchCursorToHand();
  return true;
}

void SetGameOverListener(void (*listener)(const GameState& game)) { g_gameOverListener = listener; }

void SetNewGameSeedSource(bool (*take)(uint8_t token[RANDOM_TOKEN_BYTES])) { g_seedSource = take; }

void PlayScreenFrame() {
  ScreenKeepRunning();  // the game's clock and timers move on whatever the player does
  if (Watching()) {
    WatchFrame();
    return;
  }
  const PlayFrame frame;
  // The pause and game menu screens show the pointer; back in play the
  // cursor follows the hand again.
  MatchCursorToHand();
  g_controlCount = 0;
  PlayFrameCalls calls;
  calls.actionsBeforeRules = [](void*) {
    HandleGameKeys();
    return true;
  };
  calls.actionsAfterRules = PlayInputAfterRules;
  calls.playShown = PlayShown;
  calls.instructionsShowing = Instructions;
  calls.afterStep = [](void*, PlayFrameStep step) {
    AfterStep(PLAY_FRAME_PLAY, step);
    if (step == PLAY_STEP_CLOCK) PlayFrameRulesDone();
  };
  RunPlayFrame(PLAY_FRAME_PLAY, PlayFrameTime(), calls);
}

void PlayOverlayFrame(void (*afterRules)()) {
  const PlayFrame frame;
  g_overlayAfterRules = afterRules;
  PlayFrameCalls calls;
  calls.actionsBeforeRules = [](void*) {
    HandleGameKeys();
    UsePointerCursor();
    return true;
  };
  calls.actionsAfterRules = [](void*) {
    if (g_overlayAfterRules) g_overlayAfterRules();
    return true;
  };
  calls.playShown = PlayShown;
  calls.instructionsShowing = Instructions;
  calls.afterStep = [](void*, PlayFrameStep step) {
    AfterStep(PLAY_FRAME_OVERLAY, step);
    if (step == PLAY_STEP_PRESSURE) PlayFrameRulesDone();
  };
  RunPlayFrame(PLAY_FRAME_OVERLAY, PlayFrameTime(), calls);
}

bool PlayScreenWatch(const uint8_t* bytes, size_t size, int leaveTo, char* reason, size_t capacity) {
  if (!WatchPrepare(bytes, size, leaveTo, reason, capacity)) return false;
  if (GoToScreen(SCREEN_PLAY, PLAY_OPEN_WATCH)) return true;
  WatchForget();
  TextCopy(reason, capacity, "the play screen cannot be opened");
  return false;
}

void HandleGameKeys() {
  InputEvent e;
  for (PopKeyEvent(&e); e.kind != EVENT_NONE; PopKeyEvent(&e)) {
    if (e.kind == EVENT_RELEASE) {
      switch (e.code) {
        case KEY_BACKSPACE:
        case KEY_U:
          PlayAct({PLAY_ACTION_UNDO, 0, 0, 0});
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

bool PlayCursorShown() {
  return KeysMovedLast() && CurrentScreenId() == SCREEN_PLAY && !Game().gameOver && !Watching();
}

bool InstructionsShowing() { return g_instructionsShowing; }

extern "C" int PlayHandHeld() {
  return CurrentScreenId() == SCREEN_PLAY && !Watching() && !Game().gameOver && Game().hand.present ? 1 : 0;
}

bool PlayAct(const PlayAction& action) {
  bool acted = false;
  switch (action.kind) {
    case PLAY_ACTION_DISMISS:
      acted = g_instructionsShowing;
      if (acted) {
        StartTransition();
        g_instructionsShowing = false;
      }
      break;
    case PLAY_ACTION_UNDO:
      acted = ApplyInputAction(action, PlayFrameTime());
      if (acted) {
        PlayGameSound(SOUND_OOPS, 0);
        StartTransition();
        MatchCursorToHand();
      }
      break;
    case PLAY_ACTION_NEST:
      // Picked up, swapped, put back or hurried: the cursor shows the hand.
      acted = ApplyInputAction(action, PlayFrameTime());
      if (acted) MatchCursorToHand();
      break;
    default:
      // A placement or a turn: its events show it (sound, cursor).
      acted = ApplyInputAction(action, PlayFrameTime());
      break;
  }
  if (acted) PlayRecordAction(action);
  return acted;
}

void PlayScreenResetForTest() {
  g_instructionsShowing = true;
  g_cursor = BoardCursor();
  g_controlCount = 0;
}
