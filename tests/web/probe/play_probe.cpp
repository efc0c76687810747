// What the browser tests ask the game they drive (tests/web/browser_test.js):
// the screen, the game's counters, and the move a quick player makes next,
// so a whole game can be played to its end by real pointer and touch events
// on the page. Linked only into the browser build's test copy of the game
// (build-web/probe), never into the page that is shipped.
//
// ProbeState() returns one line of JSON, valid until the next call:
//   {"screen":S,"watching":0|1,"instructions":0|1,"over":0|1,"hand":0|1,
//    "overText":"...","lang":"de","top":[replay bytes, share, verify],"placed":N,"score":N,"level":N,"nests":[0|1,0|1,0|1],
//    "move":null|{"nest":N,"turns":R,"x":X,"y":Y}}
// nests: which nests hold a formation that fits somewhere. move: the
// formation in hand, else that of the first such nest, where it fills rows
// least (or most, after ProbePlayer(1)) after R sixths of a turn clockwise
// (right clicks), with X, Y the logical point a press puts it there from.
#include <cstdio>

#include "engine/app/screen_manager.h"
#include "game/lang/language.h"
#include "game/scores/score_table.h"
#include "game/play/play_screen.h"
#include "game/play/replay_watch.h"
#include "game/rules/board_geometry.h"
#include "game/rules/formation.h"
#include "game/rules/game_state.h"
#include "game/rules/moves.h"

namespace {

char g_state[768];

// text as a JSON string's inside: quotes, backslashes and control
// characters escaped, bytes above 127 as \u00XX (the game's text is Latin-1).
void AppendJsonText(char* out, size_t capacity, const char* text) {
  size_t at = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && at + 7 < capacity; ++p) {
    if (*p == '"' || *p == '\\') {
      out[at++] = '\\';
      out[at++] = char(*p);
    } else if (*p < 32 || *p > 126) {
      at += size_t(snprintf(out + at, capacity - at, "\\u%04x", *p));
    } else {
      out[at++] = char(*p);
    }
  }
  out[at] = 0;
}

bool Movable(const Formation& f) { return f.present && f.placements > 0; }

// How much a placement of f at (u0, v0) fills rows: 1000 for every row it
// makes full, 1 for every egg already lying in a row through a placed egg.
int32_t RowValue(const Formation& f, int u0, int v0) {
  bool placed[BOARD_CELLS] = {};
  for (int u = 0; u < FRAME_SIZE; ++u)
    for (int v = 0; v < FRAME_SIZE; ++v)
      if (f.colour[FrameIndex(u, v)] > 0) placed[CellIndex(u0 + u - f.anchorU, v0 + v - f.anchorV)] = true;
  int32_t value = 0;
  for (int i = 0; i < BOARD_CELLS; ++i) {
    if (!placed[i]) continue;
    const int pu = i / BOARD_SIZE, pv = i % BOARD_SIZE;
    for (int dir = 0; dir < 3; ++dir) {
      int cells = 0, full = 0;
      for (int k = -8; k <= 8; ++k) {
        const int u = dir == 1 ? pu : pu + k, v = dir == 0 ? pv : pv + k;
        if (!InPlayArea(u, v)) continue;
        ++cells;
        const PlayCell& c = CellAt(u, v);
        if (placed[CellIndex(u, v)] || (c.state >= CELL_EGG && c.crack == 0)) ++full;
      }
      value += full;
      if (full == cells) value += 1000;
    }
  }
  return value;
}

bool g_scoring = false;  // ProbePlayer: the player who fills rows most

// The placement that fills rows least (the first in scan order among
// equals), over the formation's six turns: a player who clears as few
// rows as it can, so the board fills and the game ends within a few dozen
// placements; or, while g_scoring, the one that fills them most.
bool ChooseFit(Formation f, int* turns, int* u, int* v) {
  bool found = false;
  int32_t best = 0;
  for (int r = 0; r < 6; ++r) {
    for (int cv = 0; cv < BOARD_SIZE; ++cv)
      for (int cu = 0; cu < BOARD_SIZE; ++cu) {
        if (!InPlayArea(cu, cv) || !FormationFits(cu, cv, f)) continue;
        const int32_t value = g_scoring ? -RowValue(f, cu, cv) : RowValue(f, cu, cv);
        if (!found || value < best) {
          found = true;
          best = value;
          *turns = r;
          *u = cu;
          *v = cv;
        }
      }
    RotateFormation(f);
  }
  return found;
}

}  // namespace

// 1: the moves ProbeState gives fill rows most (to score), 0: least (to end).
extern "C" void ProbePlayer(int scoring) { g_scoring = scoring != 0; }

extern "C" const char* ProbeState() {
  const GameState& g = Game();
  int nest = -1;
  const Formation* f = nullptr;
  if (g.hand.present) {
    nest = g.hand.sourceNest;
    f = &g.hand;
  } else {
    for (int n = 0; n < NEST_COUNT && !f; ++n)
      if (Movable(g.nest[n])) {
        nest = n;
        f = &g.nest[n];
      }
  }
  char move[96] = "null";
  int turns = 0, u = 0, v = 0;
  if (f && ChooseFit(*f, &turns, &u, &v)) {
    const ScreenPoint at = CellPoint(u, v, CELL_PICK_OFFSET);
    snprintf(move, sizeof move, "{\"nest\":%d,\"turns\":%d,\"x\":%d,\"y\":%d}", nest, turns, int(at.x), int(at.y));
  }
  // The high-score table's first entry: its replay's size, share and verify status.
  const ScoreEntry* top = ScoreEntryAt(0);
  char overText[2 * GAME_OVER_TEXT_CAPACITY];
  AppendJsonText(overText, sizeof overText, g.gameOver ? g.gameOverText : "");
  snprintf(g_state, sizeof g_state,
           "{\"screen\":%d,\"watching\":%d,\"instructions\":%d,\"over\":%d,\"overText\":\"%s\",\"lang\":\"%s\","
           "\"top\":[%u,%d,%d],\"hand\":%d,"
           "\"placed\":%d,\"score\":%d,\"level\":%d,\"nests\":[%d,%d,%d],\"move\":%s}",
           CurrentScreenId(), Watching() ? 1 : 0, InstructionsShowing() ? 1 : 0, g.gameOver ? 1 : 0, overText,
           LanguageAt(LanguageCurrent()).code, top ? unsigned(top->attachmentSize) : 0u,
           top ? int(top->shareStatus) : 0, top ? int(top->verifyStatus) : 0,
           g.hand.present ? 1 : 0, int(g.placedInGame), int(g.score), int(g.level), Movable(g.nest[0]) ? 1 : 0,
           Movable(g.nest[1]) ? 1 : 0, Movable(g.nest[2]) ? 1 : 0, move);
  return g_state;
}
