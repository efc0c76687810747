// What the browser tests ask the game they drive (tests/web/browser_test.js):
// the screen, the game's counters, and the move a quick player makes next,
// so a whole game can be played to its end by real pointer and touch events
// on the page. Linked only into the browser build's test copy of the game
// (build-web/probe), never into the page that is shipped.
//
// ProbeState() returns one line of JSON, valid until the next call:
//   {"screen":S,"watching":0|1,"instructions":0|1,"over":0|1,"hand":0|1,
//    "placed":N,"score":N,"level":N,"nests":[0|1,0|1,0|1],
//    "move":null|{"nest":N,"turns":R,"x":X,"y":Y}}
// nests: which nests hold a formation that fits somewhere. move: the
// formation in hand, else that of the first such nest, on the first cell
// (scanned row by row) where it fits after R sixths of a turn clockwise
// (right clicks), with X, Y the logical point a press puts it there from.
#include <cstdio>

#include "engine/app/screen_manager.h"
#include "game/play/play_screen.h"
#include "game/play/replay_watch.h"
#include "game/rules/board_geometry.h"
#include "game/rules/formation.h"
#include "game/rules/game_state.h"
#include "game/rules/moves.h"

namespace {

char g_state[512];

bool Movable(const Formation& f) { return f.present && f.placements > 0; }

// The first fitting cell of f in scan order, over its six turns.
bool FirstFit(Formation f, int* turns, int* u, int* v) {
  for (int r = 0; r < 6; ++r) {
    for (int cv = 0; cv < BOARD_SIZE; ++cv)
      for (int cu = 0; cu < BOARD_SIZE; ++cu)
        if (InPlayArea(cu, cv) && FormationFits(cu, cv, f)) {
          *turns = r;
          *u = cu;
          *v = cv;
          return true;
        }
    RotateFormation(f);
  }
  return false;
}

}  // namespace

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
  if (f && FirstFit(*f, &turns, &u, &v)) {
    const ScreenPoint at = CellPoint(u, v, CELL_PICK_OFFSET);
    snprintf(move, sizeof move, "{\"nest\":%d,\"turns\":%d,\"x\":%d,\"y\":%d}", nest, turns, int(at.x), int(at.y));
  }
  snprintf(g_state, sizeof g_state,
           "{\"screen\":%d,\"watching\":%d,\"instructions\":%d,\"over\":%d,\"hand\":%d,\"placed\":%d,\"score\":%d,"
           "\"level\":%d,\"nests\":[%d,%d,%d],\"move\":%s}",
           CurrentScreenId(), Watching() ? 1 : 0, InstructionsShowing() ? 1 : 0, g.gameOver ? 1 : 0,
           g.hand.present ? 1 : 0, int(g.placedInGame), int(g.score), int(g.level), Movable(g.nest[0]) ? 1 : 0,
           Movable(g.nest[1]) ? 1 : 0, Movable(g.nest[2]) ? 1 : 0, move);
  return g_state;
}
