// Speed of the game rules: counting where the waiting formations fit, and
// whole games played by the simulator's bots.
#include <benchmark/benchmark.h>

#include "tools/sim/autoplay.h"
#include "game/rules/formation.h"
#include "game/rules/game_state.h"
#include "game/rules/moves.h"
#include "game/rules/random.h"

namespace {

// Builds a formation straight from its ShapeTable row, with no random draw; shape has to be a
// valid row and fit in int8_t.
Formation Make(int shape) {
  Formation f = {};
  ClearFormation(f);
  for (int k = 0; k < FRAME_CELLS; ++k) f.colour[k] = ShapeTable[shape][k];
  f.shape = int8_t(shape);
  f.present = 1;
  ChooseAnchor(f);
  LayoutFormation(f, false);
  return f;
}

// About half the play area taken, four formations of four to six eggs.
void BusyBoard() {
  GameStateResetToLoad();
  ResetBoard();
  // The fixed seed gives the same board on every run, so timings can be compared.
  RandomSeed(2024);
  // Only cells that ResetBoard left empty are candidates; the others keep their state.
  for (PlayCell& c : Game().cells)
    if (c.state == CELL_EMPTY && RandomRange(0, 1) == 0) c.state = CELL_EGG;
  Game().hand = Make(14);
  Game().nest[0] = Make(8);
  Game().nest[1] = Make(15);
  Game().nest[2] = Make(6);
}

void BM_RecountAll(benchmark::State& state) {
  // Set up outside the timed loop, so only the recount is measured.
  BusyBoard();
  for (auto _ : state) {
    RecountAll();
    benchmark::DoNotOptimize(Game().placementTotal);
  }
  GameStateResetToLoad();
}
BENCHMARK(BM_RecountAll);

void BM_WholeGame(benchmark::State& state) {
  SimOptions options = {};
  options.kind = int16_t(state.range(0));
  options.bot = SimBot(state.range(1));
  // Starts at 0 on every call, so each run plays the same sequence of games.
  uint32_t n = 0;
  uint64_t placements = 0;
  for (auto _ : state) {
    // Start time and bot seed come from the same n, as it is raised only afterwards: game 0 gets 7
    // and 0, game 1 gets 7926 and 1.
    options.startMs = 7 + 7919u * n;
    options.botSeed = n++;
    const SimResult r = SimPlayGame(options);
    placements += r.placements;
    benchmark::DoNotOptimize(r.score);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));  // games
  state.counters["placements_per_game"] = double(placements) / double(state.iterations());
  GameStateResetToLoad();
}
BENCHMARK(BM_WholeGame)
    ->ArgNames({"kind", "bot"})
    ->Args({GAME_EASY, SIM_BOT_GREEDY})
    ->Args({GAME_EASY, SIM_BOT_RANDOM})
    ->Args({GAME_HARD, SIM_BOT_GREEDY})
    ->Unit(benchmark::kMillisecond);

}  // namespace
