#include "game/play/replay_watch.h"

#include <cstdio>

#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/nav_input.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/play/play_draw.h"
#include "game/play/play_events.h"
#include "game/play/play_look.h"
#include "game/rules/replay_player.h"

namespace {

// The watch's box in the bottom right corner, on the grass beside the
// board: two rows of tiles.
constexpr int BAR_COLUMNS = 8;
constexpr int BAR_ROWS = 2;
constexpr int BAR_OFFSET = -130;  // scale units up from the middle: the box's top at 528
constexpr int BAR_CENTRE_X = 668;
constexpr int16_t BAR_TEXT_Y = 536;
constexpr int16_t BAR_HINT_Y = 562;
constexpr int16_t POINTER_START_X = 400, POINTER_START_Y = 300;

struct Watch {
  bool active = false;
  int leaveTo = WATCH_LEAVE_CLOSES;
  ReplayBuffer bytes;
  ReplayPlayer player;
  RulesWorld kept;          // the game as it was before watching
  PlayLook keptLook;        // and its look
  NestDrops drops = {};     // the nests' drops of the frame played last (for its picture)
  int speed = 1;
  bool paused = false;
  bool ended = false;
  float pointerX = POINTER_START_X, pointerY = POINTER_START_Y;
};
Watch g_watch;

void Leave() {
  Watch& w = g_watch;
  RulesWorldRestore(w.kept);
  Look() = w.keptLook;
  w.active = false;
  ReplayBufferFree(w.bytes);
  SetCursorVisible(true);
  ClearKeyEvents();
  ClearCharEvents();
  ClearMouseEvents();
  ClearPadEvents();
  StartTransition();
  if (w.leaveTo == WATCH_LEAVE_CLOSES || !GoToScreen(w.leaveTo, 0)) RequestClose();
}

void ChangeSpeed(bool faster) {
  Watch& w = g_watch;
  // Speed starts at 1 and only doubles or halves, so it stays a power of two. The limit is tested
  // before doubling, so WATCH_SPEED_MAX has to be a power of two as well, or the last step would
  // pass it.
  if (faster && w.speed < WATCH_SPEED_MAX) w.speed *= 2;
  if (!faster && w.speed > 1) w.speed /= 2;
}

// Space, + and -, Right and Left, Escape, and a pad's buttons; everything
// else pressed is let go. False when the watch was left.
bool ReadWatchKeys() {
  InputEvent e;
  for (PopKeyEvent(&e); e.kind != EVENT_NONE; PopKeyEvent(&e)) {
    // Escape leaves on its release, as going back does everywhere: left on
    // its press, its release would reach the screen the watch returns to.
    if (e.kind == EVENT_RELEASE && e.code == KEY_ESCAPE) {
      Leave();
      return false;
    }
    if (e.kind != EVENT_PRESS) continue;
    switch (e.code) {
      case KEY_SPACE:
        g_watch.paused = !g_watch.paused;
        break;
      case KEY_RIGHT:
        ChangeSpeed(true);
        break;
      case KEY_LEFT:
        ChangeSpeed(false);
        break;
      default:
        break;
    }
  }
  // + and - come as the characters they type, whatever the keyboard.
  for (PopCharEvent(&e); e.kind != EVENT_NONE; PopCharEvent(&e)) {
    if (e.code == '+' || e.code == '=') ChangeSpeed(true);
    if (e.code == '-' || e.code == '_') ChangeSpeed(false);
  }
  // A pad: A pauses, right and left (or the shoulders) change the speed, B,
  // Back or Start leaves.
  for (PopPadEvent(&e); e.kind != EVENT_NONE; PopPadEvent(&e)) {
    if (e.kind == EVENT_RELEASE && (e.code == PAD_B || e.code == PAD_BACK || e.code == PAD_START)) {
      Leave();
      return false;
    }
    if (e.kind != EVENT_PRESS) continue;
    const NavCommand nav = NavFromPad(e);
    if (nav == NAV_ACTIVATE) g_watch.paused = !g_watch.paused;
    if (nav == NAV_RIGHT || e.code == PAD_RIGHT_SHOULDER) ChangeSpeed(true);
    if (nav == NAV_LEFT || e.code == PAD_LEFT_SHOULDER) ChangeSpeed(false);
  }
  return true;
}

// One replay frame of the pointer: on towards the next press, arriving on
// the frame it happens.
void MovePointer() {
  Watch& w = g_watch;
  int32_t x = 0, y = 0;
  uint32_t away = 0;
  if (!ReplayPlayerNextPoint(&w.player, &x, &y, &away)) return;
  // Dividing what is left by the frames left gives equal steps. From x 400 to a press at 480 with
  // away 3, the pointer moves 80/4 to 420, then 60/3 to 440, 40/2 to 460, and with away 0 it lands
  // on 480.
  const float share = 1.0f / float(away + 1);
  w.pointerX += (float(x) - w.pointerX) * share;
  w.pointerY += (float(y) - w.pointerY) * share;
}

// After each step of a replayed frame: its events shown, and the nests'
// drops advanced where the game advances them, before the pressure rule.
void AfterReplayStep(void*, PlayFrameStep step) {
  DrainPlayEvents();
  if (step == PLAY_STEP_NESTS) g_watch.drops = AdvanceNestDrops();
}

void PlayFrames() {
  Watch& w = g_watch;
  for (int i = 0; i < w.speed && !w.ended; ++i) {
    char reason[REPLAY_REASON_CAPACITY];
    const ReplayStep step = ReplayPlayerStep(&w.player, reason, sizeof reason, AfterReplayStep, nullptr);
    DrainPlayEvents();
    if (step == REPLAY_STEP_FRAME) {
      MovePointer();
      continue;
    }
    w.ended = true;
    // Checked before watching began, so this is a fault of the player.
    if (step == REPLAY_STEP_REFUSED) std::fprintf(stderr, "Yolkshaper: the replay stopped: %s\n", reason);
  }
}

void DrawBar() {
  const Watch& w = g_watch;
  DrawPanel(BAR_COLUMNS, BAR_ROWS, MakeColour(20, 50, 20), BAR_OFFSET, BAR_CENTRE_X);
  char text[48];
  if (w.ended)
    TextCopy(text, sizeof text, Tr("Replay ended"));
  else if (w.paused)
    TextCopy(text, sizeof text, Tr("Replay paused"));
  else
    TextFormat(text, sizeof text, Tr("Replay x%d"), w.speed);
  const uint16_t white = Colours().white;
  DrawText(BAR_CENTRE_X, BAR_TEXT_Y, text, TEXT_CENTRE | TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
  // TRANSLATORS: the keys that work while a replay plays, by the names on
  // the keys (Space: pause, + and -: faster and slower, Esc: leave).
  DrawText(BAR_CENTRE_X, BAR_HINT_Y, Tr("Space + - Esc"), TEXT_CENTRE | TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
}

void Draw() {
  const Watch& w = g_watch;
  const ReplayPlayer& p = w.player;
  const int32_t x = int32_t(w.pointerX), y = int32_t(w.pointerY);
  DrawPlayAreaPicture(w.drops, x, y, p.nowMs, nullptr);
  StepClearBursts();
  StepSparkles();
  StepPopups();
  StepLevelBanner();
  if (p.instructionsShowing) DrawInstructionPanel();
  if (Game().gameOver)
    DrawGameOverBox();
  else if (p.overlay == REPLAY_OVERLAY_PAUSE)
    DrawPausePanel();
  else if (p.overlay == REPLAY_OVERLAY_MENU)
    DrawGameMenuPanel();
  const uint32_t cursor = Game().hand.present ? CURSOR_HOLDING_SPRITE : CURSOR_POINTER_SPRITE;
  DrawSprite(cursor, int16_t(x - 1), int16_t(y - 1), DRAW_ALPHA, Colours().white, DRAW_ALPHA_DEFAULT);
  DrawBar();
}

}  // namespace

bool WatchPrepare(const uint8_t* bytes, size_t size, int leaveTo, char* reason, size_t capacity) {
  ReplayResult result;
  if (!ReplayPlay(bytes, size, ReplayLimits(), &result, reason, capacity)) return false;
  Watch& w = g_watch;
  ReplayBufferAssign(w.bytes, bytes, size);
  if (w.bytes.failed) {
    TextCopy(reason, capacity, "no memory to hold the replay");
    ReplayBufferFree(w.bytes);
    return false;
  }
  w.leaveTo = leaveTo;
  return true;
}

void WatchForget() { ReplayBufferFree(g_watch.bytes); }

bool WatchOpen() {
  Watch& w = g_watch;
  if (!w.bytes.data) return false;
  RulesWorldSave(&w.kept);
  w.keptLook = Look();
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayPlayerStart(&w.player, w.bytes.data, w.bytes.size, ReplayLimits(), reason, sizeof reason)) {
    RulesWorldRestore(w.kept);
    return false;
  }
  // The replay's game starts from the state of program load, and so does
  // what it shows.
  LookResetToLoad();
  w.drops = NestDrops{};
  w.active = true;
  w.speed = 1;
  w.paused = false;
  w.ended = false;
  w.pointerX = POINTER_START_X;
  w.pointerY = POINTER_START_Y;
  SetCursorVisible(false);
  ClearKeyEvents();
  ClearCharEvents();
  return true;
}

bool Watching() { return g_watch.active; }

void WatchFrame() {
  // After leaving, the real game is back and the replay bytes are gone, so nothing more may be
  // played or drawn in this frame.
  if (!ReadWatchKeys()) return;
  ClearMouseEvents();
  if (!g_watch.paused) PlayFrames();
  Draw();
}

int WatchSpeed() { return g_watch.speed; }
bool WatchPaused() { return g_watch.paused; }
bool WatchEnded() { return g_watch.ended; }
