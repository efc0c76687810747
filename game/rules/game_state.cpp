#include "game/rules/game_state.h"

const uint8_t TintTable[TINT_COUNT][3] = {
    {0, 0, 0},       {64, 64, 64},   {255, 255, 255}, {255, 0, 0},    {0, 255, 0},
    {0, 0, 255},     {190, 75, 25},  {255, 255, 0},   {0, 255, 255},  {255, 0, 255},
    {255, 136, 39},  {255, 130, 204}, {246, 43, 125},
};

namespace {

// The game state at program load, worked out by the compiler: each
// thread's state starts as this constant, with no code run at the thread's
// start and no check at each access.
constexpr GameState LoadState() {
  GameState g{};
  for (PlayCell& cell : g.cells) {
    cell.state = CELL_INVALID;
    cell.preview = PREVIEW_NONE;
  }
  g.level = LEVEL_FIRST;
  g.gameKind = GAME_EASY;
  g.difficulty = 1;
  g.lastShape = -1;
  g.nextNest = NEXT_NEST_UNCHOSEN;
  g.freeNests = NEST_COUNT;
  ClearFormation(g.hand);
  for (Formation& f : g.nest) ClearFormation(f);
  return g;
}

constexpr GameState LOAD_STATE = LoadState();

// Each thread's own game (the game's one thread has the game; a thread that
// plays a replay again has that one).
thread_local GameState t_game = LOAD_STATE;
thread_local PlayHooks t_hooks;

}  // namespace

GameState& Game() { return t_game; }
void GameStateResetToLoad() { t_game = LOAD_STATE; }

PlayHooks& GamePlayHooks() { return t_hooks; }

void AddPlayEvent(PlayEventKind kind, int8_t u, int8_t v, int16_t value, uint8_t variant) {
  AddPlayEventRecord({uint8_t(kind), variant, u, v, value, 0, 0, 0});
}

void AddPlayEventRecord(const PlayEvent& event) {
  PlayEventList& list = t_game.events;
  if (list.count >= PLAY_EVENT_CAPACITY) return;
  list.items[list.count++] = event;
}

void ClearPlayEvents() { t_game.events.count = 0; }

PlayCell& CellAt(int u, int v) { return t_game.cells[CellIndex(u, v)]; }

void ResetCell(PlayCell& cell, int8_t state) {
  cell.state = state;
  cell.lineMarks = 0;
  cell.removal = 0;
  cell.pattern = 0;
  cell.preview = PREVIEW_NONE;
  cell.age = 0;
  cell.crack = 0;
}

void ResetBoard() {
  GameState& g = t_game;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) ResetCell(CellAt(u, v), InPlayArea(u, v) ? CELL_EMPTY : CELL_OUTSIDE);
  ClearFormation(g.hand);
  for (Formation& f : g.nest) ClearFormation(f);
  g.nextNest = NEXT_NEST_UNCHOSEN;
  g.removing = 0;
  g.refillsSincePlacement = 0;
  g.lastShape = -1;
  g.freeNests = NEST_COUNT;
}
