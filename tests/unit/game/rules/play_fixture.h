// Shared set-up for the game rule tests: a fresh board and hand-made
// formations.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rules/formation.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "game/rules/supply.h"

// A formation of one shape, every egg colour 1, anchor and layout as a new
// formation gets them.
inline Formation MakeFormation(int shape) {
  Formation f = {};
  ClearFormation(f);
  for (int k = 0; k < FRAME_CELLS; ++k) f.colour[k] = ShapeTable[shape][k];
  f.shape = int8_t(shape);
  f.present = 1;
  ChooseAnchor(f);
  LayoutFormation(f, false);
  return f;
}

// An intact egg of colour 1 on (U, V).
inline void PutEgg(int u, int v, int8_t age = 0) {
  PlayCell& c = CellAt(u, v);
  c.state = CELL_EGG;
  c.age = age;
  c.crack = 0;
  c.removal = 0;
  c.lineMarks = 0;
}

// The events of one kind in the game's event list, oldest first.
inline std::vector<PlayEvent> EventsOf(PlayEventKind kind) {
  std::vector<PlayEvent> found;
  const PlayEventList& list = Game().events;
  for (int i = 0; i < list.count; ++i)
    if (list.items[i].kind == kind) found.push_back(list.items[i]);
  return found;
}

// A new empty board of the given kind, the state otherwise as at load.
class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override { NewBoard(GAME_EASY); }
  void TearDown() override { GameStateResetToLoad(); }
  static void NewBoard(int16_t kind) {
    GameStateResetToLoad();
    ChooseGameKind(kind);
    ResetBoard();
    RandomSeed(1);
  }
};
