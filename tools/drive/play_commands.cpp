/*
 * Plays the game through simulated mouse, key and pad input and compares its state as text, so
 * that a script can drive a whole game and check it. A move picks a formation from a nest, tries
 * its turns and cells on a copy, and then sends input and runs frames until the game itself has
 * made the placement. GameAsText is the common measure: its text is remembered, saved, compared
 * with a file, or logged after each placement. While a recording is active, SendButton and Frames
 * log events and clock readings, and "play rules-alone" feeds that log to the rule functions and
 * expects the same texts. The remembered game and the recording are shared state that outlives a
 * single command.
 */
#include "tools/drive/play_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/drive/drive.h"
#include "engine/drive/synthetic_input.h"
#include "engine/platform/window.h"
#include "engine/storage/file_table.h"
#include "game/play/board_cursor.h"
#include "game/play/play_screen.h"
#include "game/play/replay_record.h"
#include "game/play/replay_watch.h"
#include "game/rules/board_geometry.h"
#include "game/rules/moves.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/replay_player.h"
#include "game/rules/supply.h"

namespace {

constexpr int PICK_WAIT_FRAMES = 2000;     // frames "play pick" waits for a formation that fits
constexpr int32_t BOARD_TEXT_LIMIT = 65536; // bytes of a saved board text
constexpr int32_t TO_END_LIMIT = 1000000;   // frames "play to-end" may be given
constexpr uint32_t FRAME_TIME_MS = 31;  // the game's frame time

bool Fail(DriveCall& call, const char* format, const char* a = "", const char* b = "") {
  TextFormat(call.message, DRIVE_MESSAGE_CAPACITY, format, a, b);
  return false;
}

bool FailNumbers(DriveCall& call, const char* what, long want, long have) {
  // The numbers are made into text here because Fail takes only texts.
  char text[160];
  TextFormat(text, sizeof text, "%s: expected %ld, the game has %ld", what, want, have);
  return Fail(call, "%s", text);
}

// --- the game as text --------------------------------------------------------------
void AddFormation(std::string& s, const Formation& f) {
  // An absent formation is written as "present 0" and nothing more, so old contents left in it
  // cannot make two games differ.
  s += "present " + std::to_string(f.present);
  if (f.present) {
    // The two anchor coordinates stand side by side: U 1 and V 2 read "12".
    s += " shape " + std::to_string(f.shape) + " anchor " + std::to_string(f.anchorU) + std::to_string(f.anchorV);
    // A cell without an egg (colour 0) keeps whatever look it had before,
    // which nothing shows or plays: it is written as 0/0/0.
    s += " eggs";
    for (int k = 0; k < FRAME_CELLS; ++k) {
      const bool egg = f.colour[k] != 0;
      s += " " + std::to_string(f.colour[k]) + "/" + std::to_string(egg ? f.pattern[k] : 0) + "/" +
           std::to_string(egg ? f.patternTint[k] : 0);
    }
  }
  s += "\n";
}

// What a continued game or an undo must bring back: the cells, the scores,
// the level and its counters, the queue, the nests and the hand. Timers and
// effects are left out (they move on every frame).
std::string GameAsText() {
  const GameState& g = Game();
  std::string s;
  for (int v = 0; v < BOARD_SIZE; ++v) {
    for (int u = 0; u < BOARD_SIZE; ++u) {
      const PlayCell& c = CellAt(u, v);
      if (!InPlayArea(u, v)) continue;
      // Whatever is below CELL_EGG is a dot. An egg is its state less one, an "x" when cracked,
      // and its age: an egg with state 3, cracked, of age 2 reads "2x:2".
      s += c.state < CELL_EGG ? "." : std::to_string(c.state - 1) + (c.crack ? "x" : "") + ":" + std::to_string(c.age);
      s += " ";
    }
    s += "\n";
  }
  // Score and pendingScore are written as their sum, so two games agree when the totals do,
  // however the points are split between the two.
  s += "score " + std::to_string(g.score + g.pendingScore) + " level " + std::to_string(g.level) + " placed " +
       std::to_string(g.placedInGame) + " in level " + std::to_string(g.placedInLevel) + " kind " +
       std::to_string(g.gameKind) + " credit " + std::to_string(g.lineCredit) + "\n";
  // The position is written along with the whole queue, so two games with the same shapes but a
  // different place in the queue differ.
  s += "queue " + std::to_string(g.queuePosition) + ":";
  for (int16_t q : g.shapeQueue) s += " " + std::to_string(q);
  s += "\nhand ";
  AddFormation(s, g.hand);
  for (int n = 0; n < NEST_COUNT; ++n) {
    s += "nest " + std::to_string(n) + " ";
    AddFormation(s, g.nest[n]);
  }
  return s;
}

// The text serves "same" and "changed"; the hand is kept as a formation as well, because "expect
// hand turned" has to rotate it. While held is false there is nothing to compare with.
struct Kept {
  std::string game;
  Formation hand;
  bool held = false;
};
Kept g_kept;

// --- expectations ------------------------------------------------------------------
struct GameField {
  const char* name;
  // A plain function pointer, so the lambdas in FIELDS must not capture anything; they read the
  // game anew at each call.
  long (*value)();
};
const GameField FIELDS[] = {
    {"hand", [] { return long(Game().hand.present); }},
    {"nest0", [] { return long(Game().nest[0].present); }},
    {"nest1", [] { return long(Game().nest[1].present); }},
    {"nest2", [] { return long(Game().nest[2].present); }},
    {"placed", [] { return long(Game().placedInGame); }},
    {"level", [] { return long(Game().level); }},
    {"score", [] { return long(Game().score) + Game().pendingScore; }},
    {"over", [] { return long(Game().gameOver); }},
    {"mode", [] { return long(Game().gameOverMode); }},
    {"instructions", [] { return long(InstructionsShowing()); }},
    {"refills", [] { return long(Game().refillsSincePlacement); }},
    {"formations", [] { return long(Game().formationCount); }},
    {"next-nest", [] { return long(Game().nextNest); }},
    {"hand-placements", [] { return long(Game().hand.placements); }},
    {"nest0-placements", [] { return long(Game().nest[0].placements); }},
    {"nest1-placements", [] { return long(Game().nest[1].placements); }},
    {"nest2-placements", [] { return long(Game().nest[2].placements); }},
    {"kind", [] { return long(Game().gameKind); }},
    {"ticks", [] { return long(Game().ticks); }},
    {"seeded", [] { return long(Game().seededByToken); }},
    {"cursor", [] { return long(Screens().uiSprites[UI_SPRITE_CURSOR]); }},
};

const GameField* FindField(const char* name) {
  for (const GameField& f : FIELDS)
    if (TextEquals(name, f.name, false)) return &f;
  return nullptr;
}

bool ParseFieldValue(const char* text, int32_t* value) {
  // The two words stand for sprite numbers and suit the field "cursor", though they are accepted
  // with every field.
  if (TextEquals(text, "pointer", false)) *value = CURSOR_POINTER_SPRITE;
  else if (TextEquals(text, "holding", false)) *value = CURSOR_HOLDING_SPRITE;
  else return DriveParseInt(text, -2147483647, 2147483647, value);
  return true;
}

bool CheckExpectGame(DriveCall& call) {
  int32_t value;
  if (!FindField(call.args[0])) return Fail(call, "unknown game field \"%s\"", call.args[0]);
  if (!ParseFieldValue(call.args[1], &value)) return Fail(call, "\"%s\" is not a value", call.args[1]);
  return true;
}
bool RunExpectGame(DriveCall& call) {
  int32_t want = 0;
  ParseFieldValue(call.args[1], &want);
  // FindField's result is used without a null test: it rests on CheckExpectGame having found the
  // same name.
  const long have = FindField(call.args[0])->value();
  // Fail and FailNumbers return false, so the expression is true on a match and otherwise leaves a
  // message. Many handlers below end this way.
  return have == want || FailNumbers(call, call.args[0], want, have);
}

bool RunExpectGameOver(DriveCall& call) {
  const GameState& g = Game();
  // A running game is reported as such before any text is compared, so the message tells a missing
  // end from a wrong one.
  if (!g.gameOver) return Fail(call, "the game is not over");
  if (TextEquals(g.gameOverText, call.rest, true)) return true;
  return Fail(call, "the game ended with \"%s\", not \"%s\"", g.gameOverText, call.rest);
}

bool RunBoardRemember(DriveCall&) {
  // Overwrites what was remembered before; there is one remembered game at a time.
  g_kept.game = GameAsText();
  g_kept.hand = Game().hand;
  g_kept.held = true;
  return true;
}

// A plain file name: letters, digits, ".", "-", "_", not starting with ".".
bool PlainName(const char* name) {
  const size_t len = TextLength(name);
  // Accepts 1 to 99 characters.
  if (len == 0 || len >= 100 || name[0] == '.') return false;
  for (size_t i = 0; i < len; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  }
  return true;
}

bool CheckBoardSave(DriveCall& call) {
  return PlainName(call.args[0]) || Fail(call, "\"%s\" is not a plain file name", call.args[0]);
}
bool RunBoardSave(DriveCall& call) {
  const std::string text = GameAsText();
  FileHandle file = FileOpen(call.args[0], FILE_USER | FILE_WRITE);
  if (!file) return Fail(call, "%s cannot be written in the user folder", call.args[0]);
  FileWrite(file, text.data(), int32_t(text.size()));
  // The outcome of the write is taken from the checked close, which is why the write itself is not
  // tested.
  return FileCloseChecked(file) || Fail(call, "%s was not written whole", call.args[0]);
}

// The first line where two texts differ, for the message.
std::string FirstDifference(const std::string& want, const std::string& have) {
  size_t at = 0;
  while (at < want.size() && at < have.size() && want[at] == have[at]) ++at;
  // Searching back from the character before the difference finds the start of its line. With
  // "ab\ncd\n" and "ab\nce\n" the texts part at 4, the newline is at 2, and the lines shown are
  // "cd" and "ce". Looking from at itself would pick the wrong line when the difference is the
  // newline.
  const size_t start = want.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  // When no newline follows, npos minus from is still a huge count and substr stops at the end of
  // the text.
  auto line = [&](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
  return "expected \"" + line(want) + "\", the game has \"" + line(have) + "\"";
}

bool CheckExpectBoard(DriveCall& call) {
  const char* a = call.args[0];
  // RunExpectBoard tests the two words before it thinks of files, so a board saved under the name
  // "same" or "changed" cannot be compared.
  if (TextEquals(a, "same", false) || TextEquals(a, "changed", false) || PlainName(a)) return true;
  return Fail(call, "\"%s\" is neither same, changed nor a plain file name", a);
}
bool RunExpectBoard(DriveCall& call) {
  const char* a = call.args[0];
  const std::string have = GameAsText();
  if (TextEquals(a, "same", false) || TextEquals(a, "changed", false)) {
    if (!g_kept.held) return Fail(call, "no game was remembered");
    const bool same = have == g_kept.game;
    if (TextEquals(a, "changed", false)) return !same || Fail(call, "the game did not change");
    return same || Fail(call, "%s", FirstDifference(g_kept.game, have).c_str());
  }
  FileHandle file = FileOpen(a, FILE_USER);
  if (!file) return Fail(call, "%s is not in the user folder", a);
  const int32_t size = FileSize(file);
  // A size outside 1 to BOARD_TEXT_LIMIT - 1 gives an empty buffer. An empty file then compares as
  // empty text, while one that is too large is turned down below.
  std::string want(size_t(size > 0 && size < BOARD_TEXT_LIMIT ? size : 0), '\0');
  const int32_t read = FileRead(file, want.data(), int32_t(want.size()), 0);
  FileClose(file);
  if (read != int32_t(want.size()) || size >= BOARD_TEXT_LIMIT) return Fail(call, "%s cannot be read", a);
  return have == want || Fail(call, "%s", FirstDifference(want, have).c_str());
}

bool CheckTurns(DriveCall& call) {
  int32_t n;
  if (!TextEquals(call.args[0], "turned", false)) return Fail(call, "expect hand turned N, not \"%s\"", call.args[0]);
  // Six sixths bring a formation back to where it was, so 0 to 5 cover every position.
  return DriveParseInt(call.args[1], 0, 5, &n) || Fail(call, "turns are 0 to 5, not \"%s\"", call.args[1]);
}
bool RunExpectHandTurned(DriveCall& call) {
  int32_t n = 0;
  DriveParseInt(call.args[1], 0, 5, &n);
  if (!g_kept.held || !g_kept.hand.present) return Fail(call, "no formation in hand was remembered");
  Formation want = g_kept.hand;
  for (int i = 0; i < n; ++i) RotateFormation(want);
  // The layout has to be worked out again after the turns, because the comparison below includes
  // the target positions as well as the colours and patterns.
  LayoutFormation(want, true);
  const Formation& have = Game().hand;
  bool same = have.present && have.anchorU == want.anchorU && have.anchorV == want.anchorV;
  for (int k = 0; k < FRAME_CELLS && same; ++k)
    same = have.colour[k] == want.colour[k] && have.pattern[k] == want.pattern[k] && have.targetX[k] == want.targetX[k] &&
           have.targetY[k] == want.targetY[k];
  return same || Fail(call, "the formation in hand is not the remembered one turned %s sixths", call.args[1]);
}

// --- the player ----------------------------------------------------------------------
// --- recording a game for "play rules-alone" -------------------------------------
// While a recording runs, every button event the player sends is kept with
// the frame that reads it, every frame with its clock, and the game after
// every placement.
struct ButtonInput {
  uint32_t frame;       // the frame whose message pump delivers it
  uint32_t button;      // MOUSE_LEFT or MOUSE_RIGHT
  bool down;
  int16_t x, y;         // the pointer, logical pixels
};

struct Recording {
  bool active = false;
  // The pointer last sent. Button events have no position of their own, so SendButton copies this
  // one into the log.
  int16_t pointerX = 0, pointerY = 0;
  std::vector<uint32_t> frameTimes;       // ElapsedMs() of each frame, in order
  std::vector<ButtonInput> inputs;
  // Grows together with placements: element i of both belongs to the same placement.
  std::vector<uint32_t> placementFrames;  // the frame of each placement
  std::vector<std::string> placements;    // GameAsText() after it
};
Recording g_recording;

bool SendPointer(int16_t x, int16_t y) {
  g_recording.pointerX = x;
  g_recording.pointerY = y;
  return WindowSendPointer(x, y);
}

bool SendButton(uint32_t button, bool down) {
  Recording& r = g_recording;
  // The number of frames logged so far is the index of the next one. After five recorded frames an
  // event gets frame 5, the one whose message pump will deliver it.
  if (r.active) r.inputs.push_back({uint32_t(r.frameTimes.size()), button, down, r.pointerX, r.pointerY});
  return WindowSendButton(button, down);
}

bool Frames(int n) {
  Recording& r = g_recording;
  if (!r.active) return DriveFrames(n);
  // Run one at a time while recording, so that each frame gets its own clock reading and a
  // placement can be tied to the frame that made it.
  for (int i = 0; i < n; ++i) {
    const int16_t placed = Game().placedInGame;
    r.frameTimes.push_back(ElapsedMs());  // the clock stands still until the frame's own sleep
    if (!DriveFrames(1)) return false;
    if (Game().placedInGame != placed) {
      // The frame's time is already logged, so its index is one less than the count.
      r.placementFrames.push_back(uint32_t(r.frameTimes.size() - 1));
      r.placements.push_back(GameAsText());
    }
  }
  return true;
}

int MovableNest() {
  const GameState& g = Game();
  // The lowest-numbered nest wins when several qualify; a formation with no placements is passed
  // over, and -1 means none can be picked.
  for (int n = 0; n < NEST_COUNT; ++n)
    if (g.nest[n].present && g.nest[n].placements > 0) return n;
  return -1;
}

// How much a placement of f on (U, V) fills rows: every full row it makes
// counts 1000, every egg already lying in a row through a placed egg 1.
int32_t PlacementValue(const Formation& f, int u0, int v0) {
  // Marks the board cells the eggs would take, shifted by the anchor: with anchor (2, 2) and
  // target (5, 4), frame cell (3, 2) lands on (6, 4). The caller must have tested FormationFits,
  // since nothing here checks that the cells lie on the board.
  bool placed[BOARD_CELLS] = {};
  for (int u = 0; u < FRAME_SIZE; ++u)
    for (int v = 0; v < FRAME_SIZE; ++v)
      if (f.colour[FrameIndex(u, v)] > 0) placed[CellIndex(u0 + u - f.anchorU, v0 + v - f.anchorV)] = true;
  auto filled = [&](int u, int v) {
    const PlayCell& c = CellAt(u, v);
    // A cracked egg does not help to fill a row.
    return placed[CellIndex(u, v)] || (c.state >= CELL_EGG && c.crack == 0);
  };
  int32_t value = 0;
  for (int i = 0; i < BOARD_CELLS; ++i) {
    if (!placed[i]) continue;
    // Undoes CellIndex, which must therefore number the cells as u * BOARD_SIZE + v.
    const int pu = i / BOARD_SIZE, pv = i % BOARD_SIZE;
    for (int dir = 0; dir < 3; ++dir) {
      int cells = 0, full = 0;
      for (int k = -8; k <= 8; ++k) {
        // The three row directions: 0 changes u only, 1 changes v only, 2 changes both together.
        // Steps that leave the play area are skipped, so shorter rows need fewer eggs.
        const int u = dir == 1 ? pu : pu + k, v = dir == 0 ? pv : pv + k;
        if (!InPlayArea(u, v)) continue;
        ++cells;
        if (filled(u, v)) ++full;
      }
      // A row of 7 cells with 5 filled adds 5; with all 7 filled it adds 1007. Rows are visited
      // from each placed egg, so a full row through two of them counts twice, 2014.
      value += full;
      if (full == cells) value += 1000;
    }
  }
  return value;
}

// The placement the player makes: the best by PlacementValue, or with quick
// the first fitting cell in scan order (which fills the board fast).
bool ChooseDrop(bool quick, int& turns, int& u, int& v) {
  // Works on a copy, so trying the six turns leaves the hand in the game as it is.
  Formation f = Game().hand;
  // Starting below 0 lets the quick value of 0 win once; later zeros are not greater, so the first
  // fitting cell stays.
  int32_t best = -1;
  for (int r = 0; r < 6; ++r) {
    for (int cv = 0; cv < BOARD_SIZE; ++cv)
      for (int cu = 0; cu < BOARD_SIZE; ++cu) {
        if (!InPlayArea(cu, cv) || !FormationFits(cu, cv, f)) continue;
        const int32_t value = quick ? 0 : PlacementValue(f, cu, cv);
        // Only a better value replaces the choice, so ties go to the fewest turns, then the lowest
        // v, then the lowest u. The outputs are written only when something fits.
        if (value > best) {
          best = value;
          turns = r;
          u = cu;
          v = cv;
        }
      }
    RotateFormation(f);
  }
  return best >= 0;
}

bool Pick(DriveCall& call) {
  int n = MovableNest();
  // Waits for nests to refill, at most PICK_WAIT_FRAMES frames, and gives up at once when the game
  // ends.
  for (int i = 0; i < PICK_WAIT_FRAMES && n < 0 && !Game().gameOver; ++i) {
    if (!Frames(1)) return Fail(call, "the program closed");
    n = MovableNest();
  }
  if (n < 0) return Fail(call, "no nest holds a formation that fits");
  // A button still down from an earlier command is let go first, so that the press on the nest is
  // a new one.
  if (MouseButtonDown(MOUSE_LEFT)) {
    SendButton(MOUSE_LEFT, false);
    Frames(1);
  }
  if (!SendPointer(int16_t(NestPoint[n].x), int16_t(NestPoint[n].y)) || !SendButton(MOUSE_LEFT, true))
    return Fail(call, "the program has no window");
  Frames(1);
  // The left button is still down when this succeeds: the formation is being dragged, and Drop
  // counts on either state of the button.
  return Game().hand.present || Fail(call, "the formation was not picked up");
}

bool Drop(DriveCall& call, bool quick = false) {
  if (!Game().hand.present) return Fail(call, "no formation in hand");
  int turns = 0, u = 0, v = 0;
  if (!ChooseDrop(quick, turns, u, v)) return Fail(call, "the formation in hand fits nowhere");
  for (int i = 0; i < turns; ++i) {
    // Press and release each get a frame of their own, because a play frame reads one mouse event.
    SendButton(MOUSE_RIGHT, true);
    Frames(1);
    SendButton(MOUSE_RIGHT, false);
    Frames(1);
  }
  const ScreenPoint at = CellPoint(u, v, CELL_PICK_OFFSET);
  const int16_t x = int16_t(at.x), y = int16_t(at.y);
  const int16_t placed = Game().placedInGame;
  SendPointer(x, y);
  Frames(1);
  // A release drops a formation dragged from a nest; otherwise a click does.
  for (int attempt = 0; attempt < 2 && Game().placedInGame == placed; ++attempt) {
    // After Pick the button is down, so the first attempt goes straight to the release, which
    // drops. With the button up, the press drops, the loop ends, and the release follows after it.
    // The second attempt covers a release that placed nothing.
    if (!MouseButtonDown(MOUSE_LEFT)) {
      SendButton(MOUSE_LEFT, true);
      Frames(1);
    }
    if (Game().placedInGame != placed) break;
    SendButton(MOUSE_LEFT, false);
    Frames(1);
  }
  if (MouseButtonDown(MOUSE_LEFT)) {
    SendButton(MOUSE_LEFT, false);
    Frames(1);
  }
  Frames(1);  // a frame drawn after the placement
  // Exactly one placement must have been added.
  return Game().placedInGame == placed + 1 || Fail(call, "the formation was not placed");
}

// Points at the cell the player would choose, without turning or dropping,
// so the ghost eggs show where the formation would land.
bool RunHover(DriveCall& call) {
  if (!Game().hand.present) return Fail(call, "no formation in hand");
  int turns = 0, u = 0, v = 0;
  // The unturned position is tried first and a later one cannot replace it in quick mode, so turns
  // other than 0 mean that the formation fits nowhere as it lies.
  if (!ChooseDrop(true, turns, u, v) || turns != 0) return Fail(call, "the formation fits nowhere as it lies");
  const ScreenPoint at = CellPoint(u, v, CELL_PICK_OFFSET);
  SendPointer(int16_t(at.x), int16_t(at.y));
  Frames(2);
  return true;
}

// A click on the empty next nest, which fills it at once.
bool RunHurry(DriveCall& call) {
  const GameState& g = Game();
  const int n = g.nextNest;
  // The range test guards the index into the nests, and a nest that is already filled is refused
  // because the click would pick up instead.
  if (n < 0 || n >= NEST_COUNT || g.nest[n].present) return Fail(call, "no empty nest is the next one");
  if (MouseButtonDown(MOUSE_LEFT)) {
    SendButton(MOUSE_LEFT, false);
    Frames(1);
  }
  SendPointer(int16_t(NestPoint[n].x), int16_t(NestPoint[n].y));
  SendButton(MOUSE_LEFT, true);
  Frames(1);
  SendButton(MOUSE_LEFT, false);
  Frames(1);
  // g is a reference to the live game, so it shows the nest as the frames above left it.
  return g.nest[n].present || Fail(call, "the next nest was not filled");
}

// --- the player by keys or by pad ----------------------------------------------------
// The same player as above (the same nest, turns and cell), with the keys
// or a pad's buttons instead of the mouse: every input goes through the
// window procedure as the player's would.

struct PlayInput {
  bool pad;
  const char* nest[NEST_COUNT];   // keys only: the nest keys
  // The order must match CursorStep's values: WalkCursor uses the same number for the step it
  // plans and the name it sends.
  const char* steps[4];           // up, down, left, right
  const char* turn;               // a sixth of a turn clockwise
  const char* press;              // presses where the cursor points
};
const PlayInput KEY_INPUT = {false, {"1", "2", "3"}, {"Up", "Down", "Left", "Right"}, "E", "Return"};
const PlayInput PAD_INPUT = {true, {}, {"dpup", "dpdown", "dpleft", "dpright"}, "y", "a"};

// One press and release of a key or pad button, and a frame.
bool Tap(const PlayInput& in, const char* name) {
  const bool sent = in.pad ? WindowSendPadButton(WindowPadLatest(), name, true) &&
                                 WindowSendPadButton(WindowPadLatest(), name, false)
                           : WindowSendKey(name, true) && WindowSendKey(name, false);
  return sent && Frames(1);
}

// Walks the board cursor to target, the shortest way; the first step only
// shows the cursor when the mouse moved last.
bool WalkCursor(const PlayInput& in, const BoardCursor& target) {
  if (!PlayCursorShown() && !Tap(in, in.steps[0])) return false;
  // A breadth-first search over MoveBoardCursor. Each entry holds a cursor and the steps that lead
  // to it; entries are never removed, so the list is also the record of places already seen.
  // Shorter paths stand earlier, so the first entry equal to the target gives a shortest way.
  std::vector<std::pair<BoardCursor, std::vector<int>>> open = {{PlayCursor(), {}}};
  for (size_t i = 0; i < open.size(); ++i) {
    if (SameCursor(open[i].first, target)) {
      for (int step : open[i].second)
        if (!Tap(in, in.steps[step])) return false;
      // The steps were planned on a model of the cursor, so the game's own cursor is compared once
      // they have been sent.
      return SameCursor(PlayCursor(), target);
    }
    for (int step = 0; step < 4; ++step) {
      const BoardCursor next = MoveBoardCursor(open[i].first, CursorStep(step));
      bool seen = false;
      for (const auto& o : open) seen = seen || SameCursor(o.first, next);
      if (seen) continue;
      // A copy taken before push_back, which may move the entries of open in memory.
      std::vector<int> path = open[i].second;
      path.push_back(step);
      open.push_back({next, path});
    }
  }
  // Every reachable place has been looked at and none was the target.
  return false;
}

bool PickBy(DriveCall& call, const PlayInput& in) {
  // Tested first, since without a pad the taps would fail later with a message about the window.
  if (in.pad && WindowPadLatest() == 0) return Fail(call, "no pad is connected (\"pad connect\" first)");
  int n = MovableNest();
  for (int i = 0; i < PICK_WAIT_FRAMES && n < 0 && !Game().gameOver; ++i) {
    if (!Frames(1)) return Fail(call, "the program closed");
    n = MovableNest();
  }
  if (n < 0) return Fail(call, "no nest holds a formation that fits");
  // A pad has no button per nest, so its cursor has to walk to the nest and press there. The
  // keyboard reaches each nest with one key.
  if (in.pad) {
    BoardCursor nest = PlayCursor();
    nest.nest = int8_t(n);
    if (!WalkCursor(in, nest)) return Fail(call, "the cursor did not reach the nest");
    if (!Tap(in, in.press)) return Fail(call, "the program has no window");
  } else if (!Tap(in, in.nest[n])) {
    return Fail(call, "the program has no window");
  }
  return Game().hand.present || Fail(call, "the formation was not picked up");
}

bool DropBy(DriveCall& call, const PlayInput& in, bool quick = false) {
  if (!Game().hand.present) return Fail(call, "no formation in hand");
  int turns = 0, u = 0, v = 0;
  if (!ChooseDrop(quick, turns, u, v)) return Fail(call, "the formation in hand fits nowhere");
  for (int i = 0; i < turns; ++i)
    if (!Tap(in, in.turn)) return Fail(call, "the program has no window");
  // Only u and v are set; the nest keeps its default, so the target is a cell of the board and not
  // a nest.
  BoardCursor cell;
  cell.u = int8_t(u);
  cell.v = int8_t(v);
  if (!WalkCursor(in, cell)) return Fail(call, "the cursor did not reach the cell");
  const int16_t placed = Game().placedInGame;
  // The tap runs one frame and a second follows before the placements are counted.
  if (!Tap(in, in.press) || !Frames(1)) return Fail(call, "the program has no window");
  return Game().placedInGame == placed + 1 || Fail(call, "the formation was not placed");
}

bool MovesBy(DriveCall& call, const PlayInput& in) {
  int32_t n = 0;
  DriveParseInt(call.args[0], 0, TO_END_LIMIT, &n);
  // The first failed pick or drop ends the command and leaves its own message.
  for (int32_t i = 0; i < n; ++i)
    if (!PickBy(call, in) || !DropBy(call, in)) return false;
  return true;
}

bool ToEndBy(DriveCall& call, const PlayInput& in) {
  int32_t limit = 0;
  DriveParseInt(call.args[0], 0, TO_END_LIMIT, &limit);
  const uint32_t start = ElapsedMs();
  while (!Game().gameOver) {
    // The limit is counted in game time, not in loop passes: with a limit of 100 it fails once
    // 3131 ms have gone by (3131 / 31 = 101). It is tested between moves, so a move under way is
    // finished first.
    if ((ElapsedMs() - start) / FRAME_TIME_MS > uint32_t(limit))
      return Fail(call, "the game still runs after %s frames", call.args[0]);
    // Off the play screen, or while no nest has a usable formation, a frame is run and the test
    // repeated. The quick drop fills the board sooner.
    if (MovableNest() >= 0 && CurrentScreenId() == SCREEN_PLAY) {
      if (!PickBy(call, in) || !DropBy(call, in, true)) return false;
    } else if (!Frames(1)) {
      return Fail(call, "the program closed");
    }
  }
  return true;
}

bool RunKeyDrop(DriveCall& call) { return DropBy(call, KEY_INPUT); }
bool RunPadDrop(DriveCall& call) { return DropBy(call, PAD_INPUT); }
bool RunKeyMoves(DriveCall& call) { return MovesBy(call, KEY_INPUT); }
bool RunPadMoves(DriveCall& call) { return MovesBy(call, PAD_INPUT); }
bool RunKeysToEnd(DriveCall& call) { return ToEndBy(call, KEY_INPUT); }
bool RunPadToEnd(DriveCall& call) { return ToEndBy(call, PAD_INPUT); }

// --- the board cursor -------------------------------------------------------------------

bool CheckCursor(DriveCall& call) {
  int32_t a, b;
  if (call.argCount == 1 && TextEquals(call.args[0], "hidden", false)) return true;
  if (call.argCount == 2 && TextEquals(call.args[0], "nest", false) && DriveParseInt(call.args[1], 0, NEST_COUNT - 1, &a))
    return true;
  // Both numbers can be in range and still name a cell outside the play area, hence the third
  // test.
  if (call.argCount == 2 && DriveParseInt(call.args[0], 0, BOARD_SIZE - 1, &a) &&
      DriveParseInt(call.args[1], 0, BOARD_SIZE - 1, &b) && InPlayArea(a, b))
    return true;
  return Fail(call, "expect cursor U V, nest N or hidden");
}

bool RunExpectCursor(DriveCall& call) {
  const BoardCursor& c = PlayCursor();
  char have[64];
  // The cursor is written in the words a script would use, "hidden", "nest 1" or "4 5", so a
  // single text comparison covers all three forms.
  if (!PlayCursorShown())
    TextCopy(have, sizeof have, "hidden");
  else if (c.nest >= 0)
    TextFormat(have, sizeof have, "nest %d", int(c.nest));
  else
    TextFormat(have, sizeof have, "%d %d", int(c.u), int(c.v));
  // The words with one space between them, as "have" is written.
  char want[64];
  TextFormat(want, sizeof want, call.argCount == 2 ? "%s %s" : "%s", call.args[0], call.argCount == 2 ? call.args[1] : "");
  if (TextEquals(have, want, false)) return true;
  return Fail(call, "expected the cursor at %s, it is %s", want, have);
}

bool RunPick(DriveCall& call) { return Pick(call); }
bool RunDrop(DriveCall& call) { return Drop(call); }
bool RunMoveOnce(DriveCall& call) { return Pick(call) && Drop(call); }

bool CheckCount(DriveCall& call) {
  int32_t n;
  return DriveParseInt(call.args[0], 0, TO_END_LIMIT, &n) || Fail(call, "\"%s\" is not 0 to 1000000", call.args[0]);
}
bool RunMoves(DriveCall& call) {
  int32_t n = 0;
  DriveParseInt(call.args[0], 0, TO_END_LIMIT, &n);
  for (int32_t i = 0; i < n; ++i)
    if (!Pick(call) || !Drop(call)) return false;
  return true;
}

bool CheckToEnd(DriveCall& call) {
  int32_t n;
  // The optional pause is tested here; CheckCount then looks only at the first argument.
  if (call.argCount == 2 && !DriveParseInt(call.args[1], 0, TO_END_LIMIT, &n))
    return Fail(call, "the pause \"%s\" is not 0 to 1000000 frames", call.args[1]);
  return CheckCount(call);
}
bool RunToEnd(DriveCall& call) {
  int32_t limit = 0, pause = 0;
  DriveParseInt(call.args[0], 0, TO_END_LIMIT, &limit);
  if (call.argCount == 2) DriveParseInt(call.args[1], 0, TO_END_LIMIT, &pause);
  const uint32_t start = ElapsedMs();
  while (!Game().gameOver) {
    // The same time limit as in ToEndBy. Frames spent in the pause count towards it too.
    if ((ElapsedMs() - start) / FRAME_TIME_MS > uint32_t(limit))
      return Fail(call, "the game still runs after %s frames", call.args[0]);
    if (MovableNest() >= 0 && CurrentScreenId() == SCREEN_PLAY) {
      if (!Pick(call) || !Drop(call, true)) return false;
      // No pause follows the move that ends the game, so the command returns with the end just
      // reached.
      if (pause > 0 && !Game().gameOver && !Frames(pause)) return Fail(call, "the program closed");
    } else if (!Frames(1)) {
      return Fail(call, "the program closed");
    }
  }
  return true;
}

bool CheckCell(DriveCall& call) {
  int32_t u, v;
  if (call.argCount == 0) return true;
  if (call.argCount == 2 && DriveParseInt(call.args[0], 0, BOARD_SIZE - 1, &u) && DriveParseInt(call.args[1], 0, BOARD_SIZE - 1, &v) &&
      InPlayArea(u, v))
    return true;
  return Fail(call, "(%s, %s) is not a cell of the play area", call.args[0], call.args[1]);
}
bool RunFill(DriveCall& call) {
  // -1 matches no cell, so without arguments every empty cell is filled.
  int32_t keepU = -1, keepV = -1;
  if (call.argCount == 2) {
    DriveParseInt(call.args[0], 0, BOARD_SIZE - 1, &keepU);
    DriveParseInt(call.args[1], 0, BOARD_SIZE - 1, &keepV);
  }
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) {
      PlayCell& c = CellAt(u, v);
      // Only empty cells are changed; eggs already lying there stay as they are, and so does the
      // cell to be kept.
      if (c.state != CELL_EMPTY || (u == keepU && v == keepV)) continue;
      c.state = CELL_EGG;
      // Cracked eggs are not counted as filling a row, as in PlacementValue, so the filled board
      // is no collection of full rows.
      c.crack = 1;
      c.age = 0;
      c.pattern = 0;
    }
  // The cells were written directly and not through a move, so the recount has to come after the
  // last of them.
  RecountAll();
  return true;
}

// --- the rules alone ---------------------------------------------------------------
// The play screen's reading of one button event, for the replay: a release
// dismisses the instruction panel or, away from the nests, drops like a
// left press; a left press acts on a nest or on the board, a right one turns.
void ApplyButton(const ButtonInput& in, uint32_t nowMs, bool& instructionsShowing) {
  if (!in.down) {
    // While the panel shows, a release does nothing else: the left one closes it, and any other is
    // swallowed.
    if (instructionsShowing) {
      if (in.button == MOUSE_LEFT) instructionsShowing = false;
      return;
    }
    // Releasing over a nest must not act, or the click that picks up a formation would press the
    // nest a second time.
    if (in.button != MOUSE_LEFT || NestUnderPoint(in.x, in.y) >= 0) return;
  }
  if (in.button == MOUSE_LEFT) {
    const int n = NestUnderPoint(in.x, in.y);
    if (n < 0)
      PressBoard(in.x, in.y, nowMs);
    else
      PressNest(n);
  } else if (in.button == MOUSE_RIGHT) {
    TurnHand(1);
  }
}

// One frame of the rules alone: the mouse queue, the instructions, the clock.
struct RulesAloneFrame {
  // Handed to the callbacks as an untyped context, since lambdas that become plain function
  // pointers cannot capture. The pointers refer to locals of RunRulesAlone and serve a single
  // RunPlayFrame call.
  std::vector<ButtonInput>* queue;
  bool* showing;
  uint32_t nowMs;
};

// A new game of the current kind, N moves played on the screen as usual, and
// then the same game once more through the rule functions alone, nothing
// drawn: from the same state and seed, the same button events at the same
// frames and clock. The two must agree at every placement and at the end.
bool RunRulesAlone(DriveCall& call) {
  int32_t moves = 0;
  DriveParseInt(call.args[0], 0, TO_END_LIMIT, &moves);
  if (CurrentScreenId() != SCREEN_PLAY) return Fail(call, "the play screen is not shown");
  // Taken before the new game starts, so that the second run can begin from exactly what the first
  // began from.
  const GameState before = Game();
  const bool instructions = InstructionsShowing();
  GoToScreen(SCREEN_PLAY, 0);  // a new game, seeded from the clock
  const uint32_t seed = Game().gameStartTime;

  // Emptied before it is switched on, so frame numbers start at 0 with the new game.
  g_recording = Recording();
  g_recording.active = true;
  bool played = true;
  for (int32_t i = 0; i < moves && played && !Game().gameOver; ++i) played = Pick(call) && Drop(call);
  if (played && !Frames(60)) played = Fail(call, "the program closed");  // removals and refills after the last move
  g_recording.active = false;
  // A pick or drop that failed because the game ended is no error: the frames up to the end can
  // still be compared.
  if (!played && !Game().gameOver) return false;
  const Recording drawn = g_recording;
  const std::string drawnEnd = GameAsText();

  // Both steps are needed: the old state brings back whatever a new game takes over from the last
  // one, and the seed makes the random choices repeat.
  Game() = before;
  StartGame(false, seed);
  bool showing = instructions;
  std::vector<ButtonInput> queue;  // the mouse queue: the play frame reads one event
  size_t next = 0, placement = 0;
  for (uint32_t f = 0; f < drawn.frameTimes.size(); ++f) {
    // The recorded clock is used instead of the real one, so timers run out in the same frames.
    // Inputs are in frame order, so next passes through them once.
    const uint32_t now = drawn.frameTimes[f];
    while (next < drawn.inputs.size() && drawn.inputs[next].frame == f) queue.push_back(drawn.inputs[next++]);
    const int16_t placed = Game().placedInGame;
    // The play frame, nothing drawn: the one mouse event of the frame after
    // its rules.
    RulesAloneFrame frame = {&queue, &showing, now};
    PlayFrameCalls calls;
    calls.context = &frame;
    calls.instructionsShowing = [](void* context) { return *static_cast<RulesAloneFrame*>(context)->showing; };
    calls.actionsAfterRules = [](void* context) {
      RulesAloneFrame& f = *static_cast<RulesAloneFrame*>(context);
      // Takes at most one event per frame. Two events sent for the same frame are therefore
      // handled in that frame and the one after it.
      if (f.queue->empty()) return true;
      ApplyButton(f.queue->front(), f.nowMs, *f.showing);
      f.queue->erase(f.queue->begin());
      return true;
    };
    RunPlayFrame(PLAY_FRAME_PLAY, now, calls);
    ClearPlayEvents();
    // Texts are compared only at placements, the points where the recording holds one.
    if (Game().placedInGame == placed) continue;
    char where[96];
    TextFormat(where, sizeof where, "placement %d (frame %u)", int(placement + 1), unsigned(f));
    // The size test comes first and guards the index. A placement one frame early or late already
    // counts as a difference, even when the boards agree.
    if (placement >= drawn.placements.size() || drawn.placementFrames[placement] != f)
      return Fail(call, "the rules alone placed at %s, the drawn game did not", where);
    const std::string have = GameAsText();
    if (have != drawn.placements[placement])
      return Fail(call, "%s: %s", where, FirstDifference(drawn.placements[placement], have).c_str());
    ++placement;
  }
  // The loop catches extra placements; this catches missing ones.
  if (placement != drawn.placements.size()) return Fail(call, "the rules alone made fewer placements than the drawn game");
  const std::string end = GameAsText();
  // Covers what happened after the last placement, such as removals and refills. The replayed game
  // stays in place as the current one.
  return end == drawnEnd || Fail(call, "at the end: %s", FirstDifference(drawnEnd, end).c_str());
}

// --- replays ----------------------------------------------------------------------------
bool CheckReplayExport(DriveCall& call) {
  return PlainName(call.args[0]) || Fail(call, "\"%s\" is not a plain file name", call.args[0]);
}

bool WriteOut(const char* name, const void* bytes, size_t size) {
  char path[1024];
  if (!TextFormat(path, sizeof path, "%s/%s", DriveOutFolder(), name)) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  // The file is closed even after a short write, and a failing close counts too, because buffered
  // bytes may only be written then.
  return std::fclose(file) == 0 && written;
}

// The last finished game's replay as NAME, and beside it NAME.result: the
// line yolkshaper-sim --replay prints for it, made from the game's result as
// the game wrote it into the replay's end when it ended.
bool RunReplayExport(DriveCall& call) {
  size_t size = 0;
  const uint8_t* replay = FinishedReplay(&size);
  if (!replay) return Fail(call, "the last game has no replay (not finished, or not recorded whole)");
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  // The replay is inspected before anything is written, so a replay that is turned down leaves no
  // files, and the inspection also supplies the numbers for the result line.
  if (!ReplayInspect(replay, size, ReplayLimits(), &info, reason, sizeof reason)) return Fail(call, "%s", reason);
  // The game's own result, taken from it when it ended (the main menu, for
  // one, clears the shown score).
  const ReplayEnd& end = info.end;
  char line[256];
  // Other output is compared with this line, so its words, their order and the line end are part
  // of the format. Minutes are derived from the ticks; the other numbers are copied from the
  // replay.
  TextFormat(line, sizeof line, "replay: kind %s score %d level %d placements %d minutes %d frames %u\n",
             ReplayKindName(info.kind), int(end.score), int(end.level), int(end.placements),
             int(ReplayMinutes(end.ticks)), unsigned(info.frames));
  char resultName[128];
  TextFormat(resultName, sizeof resultName, "%s.result", call.args[0]);
  if (!WriteOut(call.args[0], replay, size) || !WriteOut(resultName, line, TextLength(line)))
    return Fail(call, "%s cannot be written in the output folder", call.args[0]);
  return true;
}

bool CheckExpectReplay(DriveCall& call) {
  const char* a = call.args[0];
  return TextEquals(a, "whole", false) || TextEquals(a, "none", false) ||
         Fail(call, "expect replay whole|none, not \"%s\"", a);
}
bool RunExpectReplay(DriveCall& call) {
  size_t size = 0;
  const bool whole = FinishedReplay(&size) != nullptr;
  // Passes for a replay with "whole" (true and true) and for no replay with "none" (false and
  // false).
  if (whole == TextEquals(call.args[0], "whole", false)) return true;
  return Fail(call, whole ? "the last game has a replay" : "the last game has no replay");
}

bool CheckExpectWatch(DriveCall& call) {
  const char* a = call.args[0];
  if (TextEquals(a, "off", false) || TextEquals(a, "playing", false) || TextEquals(a, "paused", false) ||
      TextEquals(a, "ended", false))
    return true;
  // Doubling from 1 gives the accepted names x1, x2, x4 and so on up to WATCH_SPEED_MAX. The
  // message and the usage line list them by hand up to x8.
  for (int s = 1; s <= WATCH_SPEED_MAX; s *= 2) {
    char name[8];
    TextFormat(name, sizeof name, "x%d", s);
    if (TextEquals(a, name, false)) return true;
  }
  return Fail(call, "expect watch off|playing|paused|ended|x1|x2|x4|x8, not \"%s\"", a);
}
bool RunExpectWatch(DriveCall& call) {
  const char* a = call.args[0];
  char have[64];
  TextFormat(have, sizeof have, "%s at x%d%s%s", Watching() ? "watching" : "not watching", WatchSpeed(),
             WatchPaused() ? ", paused" : "", WatchEnded() ? ", ended" : "");
  bool ok;
  // "playing" means neither paused nor ended. A speed such as "x4" is read after its first letter
  // as 4 and holds in a paused or ended replay too, as long as one is being watched.
  if (TextEquals(a, "off", false)) ok = !Watching();
  else if (TextEquals(a, "playing", false)) ok = Watching() && !WatchPaused() && !WatchEnded();
  else if (TextEquals(a, "paused", false)) ok = Watching() && WatchPaused();
  else if (TextEquals(a, "ended", false)) ok = Watching() && WatchEnded();
  else ok = Watching() && WatchSpeed() == int(ParseInt(a + 1));
  return ok || Fail(call, "expected watch %s, the game is %s", a, have);
}

// Commands without arguments, and "expect game-over", whose text may be anything, have no check.
// The others rely on theirs, since the run functions parse the same words again without testing
// the result.
const DriveCommand COMMANDS[] = {
    {"expect game", 2, 2, "expect game FIELD VALUE", CheckExpectGame, RunExpectGame},
    {"expect game-over", 1, -1, "expect game-over TEXT", nullptr, RunExpectGameOver},
    {"board remember", 0, 0, "board remember", nullptr, RunBoardRemember},
    {"board save", 1, 1, "board save NAME", CheckBoardSave, RunBoardSave},
    {"expect board", 1, 1, "expect board same|changed|NAME", CheckExpectBoard, RunExpectBoard},
    {"expect hand", 2, 2, "expect hand turned N", CheckTurns, RunExpectHandTurned},
    {"play pick", 0, 0, "play pick", nullptr, RunPick},
    {"play drop", 0, 0, "play drop", nullptr, RunDrop},
    {"play hurry", 0, 0, "play hurry", nullptr, RunHurry},
    {"play hover", 0, 0, "play hover", nullptr, RunHover},
    {"play move", 0, 0, "play move", nullptr, RunMoveOnce},
    {"play moves", 1, 1, "play moves N", CheckCount, RunMoves},
    {"play to-end", 1, 2, "play to-end FRAMES [PAUSE]", CheckToEnd, RunToEnd},
    {"play rules-alone", 1, 1, "play rules-alone MOVES", CheckCount, RunRulesAlone},
    {"setup fill", 0, 2, "setup fill [U V]", CheckCell, RunFill},
    {"play keys", 1, 1, "play keys N", CheckCount, RunKeyMoves},
    {"play keys-drop", 0, 0, "play keys-drop", nullptr, RunKeyDrop},
    {"play pad-drop", 0, 0, "play pad-drop", nullptr, RunPadDrop},
    {"play keys-to-end", 1, 1, "play keys-to-end FRAMES", CheckCount, RunKeysToEnd},
    {"play pad", 1, 1, "play pad N", CheckCount, RunPadMoves},
    {"play pad-to-end", 1, 1, "play pad-to-end FRAMES", CheckCount, RunPadToEnd},
    {"expect cursor", 1, 2, "expect cursor U V|nest N|hidden", CheckCursor, RunExpectCursor},
    {"replay export", 1, 1, "replay export NAME", CheckReplayExport, RunReplayExport},
    {"expect replay", 1, 1, "expect replay whole|none", CheckExpectReplay, RunExpectReplay},
    {"expect watch", 1, 1, "expect watch off|playing|paused|ended|x1|x2|x4|x8", CheckExpectWatch, RunExpectWatch},
};

}  // namespace

bool PlayDriveInstall() { return DriveAddCommands(COMMANDS, int(sizeof COMMANDS / sizeof COMMANDS[0])); }
