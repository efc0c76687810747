#include "tools/sim/autoplay.h"

#include <cstdio>

#include "engine/core/text.h"
#include "game/rules/fit_mask.h"
#include "game/rules/formation.h"
#include "game/rules/game_state.h"
#include "game/rules/moves.h"
#include "game/rules/board_geometry.h"
#include "game/rules/play_actions.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "game/rules/save_image.h"
#include "game/rules/supply.h"

namespace {

// --- the bot's own random numbers (splitmix64) ------------------------------
struct BotRandom {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 1 ? 0 : int(Next() % uint64_t(n)); }
};

// --- the 27 rows of the play area -------------------------------------------
struct Row {
  int count;
  int cell[BOARD_SIZE];
};

struct RowTable {
  Row rows[27];
  int rowsOfCell[BOARD_CELLS][3];  // the three rows through each play-area cell
  int neighbour[BOARD_CELLS][6];   // play-area neighbours; -1 off the play area
};

const int NEIGHBOUR_DU[6] = {1, -1, 0, 0, 1, -1};
const int NEIGHBOUR_DV[6] = {0, 0, 1, -1, 1, -1};

RowTable BuildRows() {
  RowTable t = {};
  int r = 0;
  for (int v = 0; v < BOARD_SIZE; ++v, ++r)
    for (int u = 0; u < BOARD_SIZE; ++u)
      if (InPlayArea(u, v)) t.rows[r].cell[t.rows[r].count++] = CellIndex(u, v);
  for (int u = 0; u < BOARD_SIZE; ++u, ++r)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (InPlayArea(u, v)) t.rows[r].cell[t.rows[r].count++] = CellIndex(u, v);
  for (int b = -4; b <= 4; ++b, ++r)
    for (int k = 0; k < BOARD_SIZE; ++k)
      if (InPlayArea(b + k, k)) t.rows[r].cell[t.rows[r].count++] = CellIndex(b + k, k);
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      t.rowsOfCell[CellIndex(u, v)][0] = v;
      t.rowsOfCell[CellIndex(u, v)][1] = 9 + u;
      t.rowsOfCell[CellIndex(u, v)][2] = 18 + (u - v + 4 >= 0 && u - v + 4 < 9 ? u - v + 4 : 0);
    }
  }
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      for (int d = 0; d < 6; ++d) {
        const int nu = u + NEIGHBOUR_DU[d], nv = v + NEIGHBOUR_DV[d];
        t.neighbour[CellIndex(u, v)][d] = InPlayArea(nu, nv) ? CellIndex(nu, nv) : -1;
      }
    }
  }
  return t;
}

const RowTable& Rows() {
  static const RowTable table = BuildRows();
  return table;
}

// --- planning ---------------------------------------------------------------
struct Plan {
  int nest;    // -1: the formation in hand
  int turns;   // sixths of a turn clockwise before the drop, 0 to 5
  int u, v;    // the anchor's cell
  bool valid;
};

// What the greedy value needs of the board, computed once per choice.
struct BoardView {
  const GameState* g;
  CellMask empty;
  int rowFilled[27];           // cells of each row that fill it now
  int emptyNeighbours[BOARD_CELLS];
  int contact[BOARD_CELLS];    // neighbours off the play area or taken
};

bool FillsRow(const PlayCell& cell) { return cell.state >= CELL_EGG && cell.crack == 0; }

BoardView ViewBoard(const GameState& g) {
  BoardView b = {};
  b.g = &g;
  b.empty = EmptyCellMask();
  const RowTable& t = Rows();
  for (int r = 0; r < 27; ++r)
    for (int j = 0; j < t.rows[r].count; ++j)
      if (FillsRow(g.cells[t.rows[r].cell[j]])) ++b.rowFilled[r];
  for (int c = 0; c < BOARD_CELLS; ++c) {
    int open = 0;
    for (int n : t.neighbour[c])
      if (n >= 0 && g.cells[n].state == CELL_EMPTY) ++open;
    b.emptyNeighbours[c] = open;
    b.contact[c] = 6 - open;
  }
  return b;
}

// Greedy value of covering these cells: completed rows first, then contact
// with eggs and edges, minus single empty cells walled in.
int Value(const BoardView& b, const int* cells, int count) {
  const RowTable& t = Rows();
  int rowHits[27] = {};
  for (int i = 0; i < count; ++i)
    for (int r : t.rowsOfCell[cells[i]]) ++rowHits[r];
  int lines = 0;
  for (int i = 0; i < count; ++i) {
    for (int r : t.rowsOfCell[cells[i]]) {
      if (rowHits[r] == 0) continue;
      if (b.rowFilled[r] + rowHits[r] == t.rows[r].count) ++lines;
      rowHits[r] = 0;  // each row once
    }
  }
  // Contact: the covered cells' neighbours off the play area or taken (their
  // covered neighbours were empty, so they are not among them).
  int contact = 0;
  for (int i = 0; i < count; ++i) contact += b.contact[cells[i]];
  // Walled: an empty neighbour whose empty neighbours all get covered. It
  // has at least one covered neighbour, so only cells with at most count
  // empty neighbours can be walled in.
  int walled = 0;
  for (int i = 0; i < count; ++i) {
    for (int n : t.neighbour[cells[i]]) {
      if (n < 0 || b.g->cells[n].state != CELL_EMPTY || b.emptyNeighbours[n] > count) continue;
      bool covered = false;
      for (int j = 0; j < count && !covered; ++j) covered = cells[j] == n;
      if (covered) continue;
      int coveredNext = 0;
      for (int m : t.neighbour[n])
        for (int j = 0; j < count; ++j) coveredNext += m == cells[j];
      if (b.emptyNeighbours[n] == coveredNext) ++walled;
    }
  }
  return 1000 * lines + 4 * contact - 6 * walled + count;
}

// Best (greedy) or a uniformly random (random bot) placement of f.
void Consider(const BoardView& b, const Formation& f, int nest, SimBot bot, BotRandom& rnd, Plan& best,
              int& bestValue, int& seen) {
  Formation turned = f;
  for (int turns = 0; turns < 6; ++turns) {
    if (turns > 0) RotateFormation(turned);
    const EggOffsets o = FormationEggOffsets(turned);
    CellMask fits = FitMask(b.empty, turned);
    while (fits != 0) {
      const uint64_t low = uint64_t(fits);
      const int bit = low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(uint64_t(fits >> 64));
      fits &= fits - 1;
      const int u = bit / MASK_WIDTH - 1, v = bit % MASK_WIDTH - 1;
      bool take;
      if (bot == SIM_BOT_GREEDY) {
        int cells[FRAME_CELLS];
        for (int i = 0; i < o.count; ++i) cells[i] = CellIndex(u + o.du[i], v + o.dv[i]);
        const int value = Value(b, cells, o.count) * 64 + rnd.Below(64);
        take = !best.valid || value > bestValue;
        if (take) bestValue = value;
      } else {
        ++seen;  // reservoir sampling: each fit equally likely
        take = rnd.Below(seen) == 0;
      }
      if (take) best = {nest, turns, u, v, true};
    }
  }
}

Plan ChoosePlan(SimBot bot, BotRandom& rnd, bool handOnly) {
  const GameState& g = Game();
  Plan best = {};
  int bestValue = 0, seen = 0;
  bool any = handOnly && g.hand.present;
  for (int n = 0; n < NEST_COUNT && !handOnly; ++n) any |= g.nest[n].present && g.nest[n].placements > 0;
  if (!any) return best;
  const BoardView b = ViewBoard(g);
  if (handOnly) {
    if (g.hand.present) Consider(b, g.hand, -1, bot, rnd, best, bestValue, seen);
    return best;
  }
  if (bot == SIM_BOT_RANDOM) {
    int movable[NEST_COUNT], count = 0;
    for (int n = 0; n < NEST_COUNT; ++n)
      if (g.nest[n].present && g.nest[n].placements > 0) movable[count++] = n;
    if (count == 0) return best;
    const int n = movable[rnd.Below(count)];
    Consider(b, g.nest[n], n, bot, rnd, best, bestValue, seen);
    return best;
  }
  for (int n = 0; n < NEST_COUNT; ++n)
    if (g.nest[n].present && g.nest[n].placements > 0) Consider(b, g.nest[n], n, bot, rnd, best, bestValue, seen);
  return best;
}

// --- checks -----------------------------------------------------------------
struct Checker {
  SimResult* result;
  uint32_t frame;
  int32_t lastScore;
  int8_t shapes[NEST_COUNT];  // nest shapes after the last look, -1 empty
  int eventsSeen;             // events of the frame's list looked at so far
  bool undoNext;              // the bot undoes the placement it just made

  void Fail(const char* what) {
    if (result->failedChecks++ == 0)
      TextFormat(result->firstFailure, sizeof result->firstFailure, "frame %u: %s", frame, what);
  }

  void Board() {
    const GameState& g = Game();
    for (int u = 0; u < BOARD_SIZE; ++u) {
      for (int v = 0; v < BOARD_SIZE; ++v) {
        const PlayCell& c = g.cells[CellIndex(u, v)];
        if (!InPlayArea(u, v)) {
          if (c.state != CELL_OUTSIDE) return Fail("a cell outside the play area changed");
          continue;
        }
        if (c.state < CELL_EMPTY || c.state > CELL_EGG + 11) return Fail("a cell state out of range");
        if (c.lineMarks != 0 && (c.state < CELL_EGG || c.crack != 0)) return Fail("a line mark off an intact egg");
        if (c.crack < 0 || c.crack > 6) return Fail("a crack number out of range");
        if (c.removal < 0 || c.removal >= REMOVAL_END) return Fail("a removal value out of range");
        if (c.removal > 0 && (c.state < CELL_EGG || c.crack != 0)) return Fail("a removal on no intact egg");
        if (c.age < 0 || c.age >= CRACK_AGE) return Fail("an egg age out of range");
        if (c.crack != 0 && c.age != 0) return Fail("a cracked egg ageing");
        if (c.state == CELL_EMPTY && (c.crack != 0 || c.removal != 0)) return Fail("an empty cell cracked or removing");
      }
    }
    if (g.level < LEVEL_FIRST || g.level > LEVEL_LAST) Fail("level out of range");
    if (g.score < lastScore) Fail("the shown score went down");
    lastScore = g.score;
    if (g.refillTimer < 0 || g.refillTimer > REFILL_TIMER_FULL + 8) Fail("refill timer out of range");
    const Formation* records[4] = {&g.hand, &g.nest[0], &g.nest[1], &g.nest[2]};
    for (const Formation* f : records) {
      if (!f->present) continue;
      if (f->shape < 0 || f->shape >= SHAPE_COUNT) return Fail("a formation without a shape");
      int eggs = 0;
      for (uint8_t k : ShapeTable[f->shape]) eggs += k;
      if (FormationEggCount(*f) != eggs) return Fail("a formation lost or gained eggs");
      if (f->placements < 0 || f->placements > PLACEMENTS_MAX) return Fail("placements out of range");
    }
  }

  // A nest that filled since the last look got a shape that is allowed.
  void NewFormations() {
    const GameState& g = Game();
    bool filled[NEST_COUNT] = {};
    for (; eventsSeen < g.events.count; ++eventsSeen) {
      const PlayEvent& e = g.events.items[eventsSeen];
      if (e.kind != PLAY_EVENT_NEST_FILLED || e.u < 0 || e.u >= NEST_COUNT) continue;
      filled[e.u] = true;
      if (g.daily) DailyFormation(g.nest[e.u]);
    }
    if (g.daily) {
      for (int n = 0; n < NEST_COUNT; ++n) shapes[n] = g.nest[n].present ? g.nest[n].shape : int8_t(-1);
      return;
    }
    for (int n = 0; n < NEST_COUNT; ++n) {
      const Formation& f = g.nest[n];
      const bool fresh = f.present && filled[n];
      if (fresh && shapes[n] != f.shape) {
        if (f.shape == g.hand.shape) Fail("a new formation repeats the shape in hand");
        if (f.shape == g.lastShape) Fail("a new formation repeats the shape placed last");
        for (int m = 0; m < NEST_COUNT; ++m)
          if (m != n && g.nest[m].present && g.nest[m].shape == f.shape) Fail("a new formation repeats a nest");
        const int level = g.level;
        if (f.shape >= LevelTable(level).shapesInPlay) Fail("a new formation's shape is above the level");
        if ((f.shape == 0 && level >= 11) || (f.shape <= 2 && level >= 13) || (f.shape == 4 && level >= 14) ||
            (f.shape == 5 && level >= 15))
          Fail("a new formation's shape is excluded at the level");
      }
      shapes[n] = f.present ? f.shape : int8_t(-1);
    }
  }

  // The day's formations come in their own order: never the shape of the
  // two given before, a shape and looks of the level of their count.
  int8_t given[2] = {-1, -1};
  uint32_t givenCount = 0;
  void DailyFormation(const Formation& f) {
    if (f.shape == given[0] || f.shape == given[1]) Fail("the day's formation repeats one of the two before it");
    const int level = DailySupplyLevel(givenCount);
    if (f.shape >= LevelTable(level).shapesInPlay) Fail("the day's formation's shape is above its level");
    for (int k = 0; k < FRAME_CELLS; ++k)
      if (f.colour[k] > LevelTable(level).colours) Fail("the day's formation has a colour above its level");
    given[1] = given[0];
    given[0] = f.shape;
    ++givenCount;
  }
};

// The frame steps of a clock that jitters as a real one does: about one
// frame in five a millisecond long, the next one as much short.
struct JitterClock {
  BotRandom rnd;
  bool owed = false;
  uint32_t Step() {
    if (owed) {
      owed = false;
      return SIM_FRAME_MS - 1;
    }
    owed = rnd.Below(10) == 0;
    return owed ? SIM_FRAME_MS + 1 : SIM_FRAME_MS;
  }
};

// What the bot did that did something, into the replay when one is made.
void Record(const SimOptions& options, uint8_t kind, uint8_t value, int32_t x = 0, int32_t y = 0) {
  if (options.record) ReplayWriterAction(*options.record, {kind, value, int16_t(x), int16_t(y)}, false);
}

// The undo image of a game whose placements the bot undoes, kept in memory
// as the player of replays keeps its own.
struct UndoImage {
  bool held = false;
  uint8_t bytes[SAVE_IMAGE_BYTES];
};
thread_local UndoImage t_undo;

// The bot's turn in one frame: one mouse event, as a player makes them (at
// the pace set), then the checks.
struct Turn {
  const SimOptions* options;
  Checker* check;
  Plan* plan;
  BotRandom* rnd;
  SimResult* result;
  uint32_t now;

  void Act() {
    const GameState& g = Game();
    Plan& p = *plan;
    if (options->waitFrames > 1 && check->frame % options->waitFrames != 0) {
      // thinking
    } else if (options->undoCycles && check->undoNext) {
      check->undoNext = false;
      if (ApplyInputAction({PLAY_ACTION_UNDO, 0, 0, 0}, now)) {
        --result->placements;
        Record(*options, PLAY_ACTION_UNDO, 0);
      }
    } else if (g.hand.present) {
      if (!p.valid || p.nest >= 0) p = ChoosePlan(options->bot, *rnd, true);
      if (!p.valid) {
        // The hand fits nowhere any more: put it back.
        const int source = g.hand.sourceNest;
        if (PressNest(source) != NEST_NOTHING) Record(*options, PLAY_ACTION_NEST, uint8_t(source));
      } else if (p.turns > 0) {
        const int step = p.turns >= 4 ? 5 : 1;  // wheel forward turns five sixths
        if (TurnHand(step)) Record(*options, PLAY_ACTION_TURN, uint8_t(step));
        p.turns = (p.turns - step + 6) % 6;
      } else {
        const ScreenPoint at = CellPoint(p.u, p.v, CELL_PICK_OFFSET);
        if (PressBoard(at.x, at.y, now)) {
          ++result->placements;
          Record(*options, PLAY_ACTION_BOARD, 0, at.x, at.y);
          check->undoNext = true;
          // Undone, the formation is back in hand: the same plan again.
          if (!options->undoCycles) p.valid = false;
        } else {
          p.valid = false;
        }
      }
    } else {
      const int waiting = g.nest[0].present + g.nest[1].present + g.nest[2].present;
      const bool hurry = options->bot == SIM_BOT_GREEDY ? waiting < NEST_COUNT : rnd->Below(4) == 0;
      if (hurry && g.nextNest >= 0 && g.nextNest < NEST_COUNT && !g.nest[g.nextNest].present) {
        const int next = g.nextNest;
        if (PressNest(next) != NEST_NOTHING) Record(*options, PLAY_ACTION_NEST, uint8_t(next));
      } else {
        p = ChoosePlan(options->bot, *rnd, false);
        const NestAction picked = p.valid ? PressNest(p.nest) : NEST_NOTHING;
        if (picked != NEST_NOTHING) Record(*options, PLAY_ACTION_NEST, uint8_t(p.nest));
        if (picked == NEST_PICKED_UP) p.nest = -1;
        else p.valid = false;
      }
    }
    check->NewFormations();
    check->Board();
  }
};

}  // namespace

SimResult SimPlayGame(const SimOptions& options) {
  SimResult result = {};
  GameState& g = Game();
  const uint32_t limit = options.frameLimit ? options.frameLimit : SIM_FRAME_LIMIT;
  BotRandom rnd = {options.botSeed};
  JitterClock clock = {{options.botSeed ^ 0x5DEECE66Dull}};
  ChooseGameKind(options.kind);
  uint32_t now = options.startMs;
  // The game takes its undo images as the game does, recorded or not: each
  // draws a pairing value from the rules' generator, and a replay draws it
  // too, so the simulator plays the very games players and replays make.
  const PlayHooks kept = GamePlayHooks();
  GamePlayHooks().buildSaveImage = [] {
    if (Game().gameOver) return false;
    DrawPairingValue();
    SaveImageWriteGame(Game(), nullptr, t_undo.bytes);
    t_undo.held = true;
    return true;
  };
  t_undo.held = false;
  if (options.undoCycles) {
    GamePlayHooks().restoreUndoImage = [] { return t_undo.held && SaveImageReadGame(t_undo.bytes, Game()); };
    GamePlayHooks().dropUndoImage = [] { t_undo.held = false; };
  }
  ChooseGameSeed(options.token);
  if (options.dailyDate) ChooseDailyGame(options.dailyDate);
  StartGame(false, now);
  if (options.record) {
    // The session as the game starts it (the chain of play: nothing of a
    // game before it).
    ReplaySession session = {};
    session.gameKind = uint8_t(g.gameKind);
    session.crackCounter = uint8_t(g.crackCounter);
    session.presentCount = g.presentCount;
    session.timerDivider = g.timerDivider;
    session.baseStepMs = SIM_FRAME_MS;
    session.startMs = now;
    session.lastRefillTime = g.lastRefillTime;
    session.clockStartTime = g.clockStartTime;
    ReplayWriterStart(*options.record, uint8_t(g.gameKind), options.token, g.daily ? g.dailyDate : 0);
    ReplayWriterSession(*options.record, session);
  }
  Checker check = {&result, 0, 0, {-1, -1, -1}, 0, false};
  Plan plan = {};
  bool quit = false;

  while (!g.gameOver) {
    if (check.frame >= limit) {
      if (!options.quitAtLimit) {
        check.Fail("the game did not end");
        break;
      }
      EndGame("Game Over|(Player Quit)", 0, now);
      Record(options, PLAY_ACTION_QUIT, 0);
      quit = true;
      break;
    }
    ++check.frame;
    const uint32_t step = options.realClock ? clock.Step() : SIM_FRAME_MS;
    now += step;
    if (options.record) ReplayWriterFrame(*options.record, step);
    // Nothing is shown or heard: what the rules report is dropped.
    ClearPlayEvents();
    check.eventsSeen = 0;
    // The play frame (no keys, no instructions); the bot's one mouse event
    // comes after its rules.
    Turn turn = {&options, &check, &plan, &rnd, &result, now};
    PlayFrameCalls calls;
    calls.context = &turn;
    calls.afterStep = [](void* context, PlayFrameStep done) {
      if (done == PLAY_STEP_PRESSURE || done == PLAY_STEP_CLOCK) static_cast<Turn*>(context)->check->NewFormations();
    };
    calls.actionsAfterRules = [](void* context) {
      static_cast<Turn*>(context)->Act();
      return true;
    };
    RunPlayFrame(PLAY_FRAME_PLAY, now, calls);
  }

  result.score = g.score;
  result.level = g.level;
  result.lines = g.linesScored;
  result.cracks = g.cracksInGame;
  result.frames = check.frame;
  result.ended = g.gameOver != 0 && TextEquals(g.gameOverText, "Game Over|(Out of Space)", true);
  if (!result.ended && !quit && result.failedChecks == 0) check.Fail("the game ended without running out of space");
  GamePlayHooks() = kept;
  if (options.record && g.gameOver) ReplayWriterEnd(*options.record, ReplayEndOfGame(check.frame));
  return result;
}
