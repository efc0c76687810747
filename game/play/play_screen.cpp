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
#include "game/play/replay_record.h"
#include "game/play/replay_watch.h"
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

// The frame being run (PlayFrame).
struct FrameClock {
  bool running = false;
  bool rulesDone = false;
  uint32_t nowMs = 0;
};
FrameClock g_frame;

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
    case MOUSE_LEFT: {
      const int n = NestUnderPoint(e.x, e.y);
      if (n < 0)
        PlayAct({PLAY_ACTION_BOARD, 0, e.x, e.y});
      else
        PlayAct({PLAY_ACTION_NEST, uint8_t(n), 0, 0});
      break;
    }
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

void DrawGameOver(uint32_t nowMs) {
  DrawGameOverBox();
  if (!GameOverShown(nowMs)) return;
  StartTransition();
  // Without a name entry screen the game returns to the main menu.
  if (!GoToScreen(SCREEN_NAME_ENTRY, 0)) GoToScreen(SCREEN_MAIN_MENU, 0);
}

}  // namespace

bool PlayScreenOpen(uint8_t argument) {
  if (argument == PLAY_OPEN_WATCH) return WatchOpen();
  const uint32_t now = ElapsedMs();
  const ReplaySession session = RecordSessionBefore(now, g_instructionsShowing);
  StartGame(argument == PLAY_OPEN_CONTINUE, now);
  const bool continued = StartedContinued();
  size_t savedSize = 0;
  const uint8_t* saved = continued ? SavedGameReplay(&savedSize) : nullptr;
  RecordGameStarted(session, continued, saved, savedSize);
  DrainPlayEvents();
  MatchCursorToHand();
  return true;
}

void PlayScreenFrame() {
  if (Watching()) {
    WatchFrame();
    return;
  }
  const PlayFrame frame;
  const uint32_t now = PlayFrameTime();
  // The pause and game menu screens show the pointer; back in play the
  // cursor follows the hand again.
  MatchCursorToHand();
  HandleGameKeys();
  AdvanceRemovals();
  // Each rule step's events are shown before the next step runs, so sounds
  // start in the order the rules made them.
  DrawPlayArea();
  DrainPlayEvents();
  if (g_instructionsShowing) DrawInstructionPanel();
  CheckOutOfSpace(now);
  DrainPlayEvents();
  if (Game().gameOver) DrawGameOver(now);
  PlayClockStep(now, CurrentScreenId() == SCREEN_PLAY, g_instructionsShowing);
  DrainPlayEvents();
  PlayFrameRulesDone();
  if (Game().gameOver) return;
  InputEvent e;
  PopMouseEvent(&e);
  if (e.kind != EVENT_NONE) HandleMouseEvent(e);
  DrainPlayEvents();
}

void DrawGameOverBox() {
  DrawPanel(GAME_OVER_COLUMNS, GAME_OVER_ROWS, Colours().black, GAME_OVER_OFFSET, GAME_OVER_CENTRE_X);
  DrawTextWrapped(GAME_OVER_TEXT_X, GAME_OVER_TEXT_Y, GAME_OVER_TEXT_WIDTH, Game().gameOverText,
                  TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
}

void DrainPlayEvents() {
  PlayEventList& list = Game().events;
  for (int i = 0; i < list.count; ++i) ShowPlayEvent(list.items[i]);
  ClearPlayEvents();
}

void HandleGameKeys() {
  InputEvent e;
  for (PopKeyEvent(&e); e.kind != EVENT_NONE; PopKeyEvent(&e)) {
    if (e.kind != EVENT_RELEASE) continue;
    switch (e.code) {
      case KEY_BACKSPACE:
      case KEY_U:
        PlayAct({PLAY_ACTION_UNDO, 0, 0, 0});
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

PlayFrame::PlayFrame() {
  g_frame.running = true;
  g_frame.rulesDone = false;
  g_frame.nowMs = ElapsedMs();
  RecordFrame(g_frame.nowMs);
}

PlayFrame::~PlayFrame() { g_frame.running = false; }

uint32_t PlayFrameTime() { return g_frame.running ? g_frame.nowMs : ElapsedMs(); }

void PlayFrameRulesDone() { g_frame.rulesDone = true; }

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

void PlayRecordAction(const PlayAction& action) {
  RecordAction(action, g_frame.running && !g_frame.rulesDone);
}

void PlayScreenResetForTest() { g_instructionsShowing = true; }
