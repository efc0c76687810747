#include "game/rules/play_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rules/moves.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/save_image.h"
#include "game/rules/supply.h"
#include "tests/unit/game/rules/play_fixture.h"

namespace {

// The undo image kept in memory, as the player of replays keeps its own.
struct Image {
  bool held = false;
  uint8_t bytes[SAVE_IMAGE_BYTES] = {};
};
Image g_image;

void InstallImageHooks() {
  PlayHooks& hooks = GamePlayHooks();
  hooks = PlayHooks{};
  hooks.buildSaveImage = [] {
    if (Game().gameOver) return false;
    DrawPairingValue();
    SaveImageWriteGame(Game(), nullptr, g_image.bytes);
    g_image.held = true;
    return true;
  };
  hooks.restoreUndoImage = [] { return g_image.held && SaveImageReadGame(g_image.bytes, Game()); };
  hooks.dropUndoImage = [] { g_image.held = false; };
}

// What the rules made of the game, as one comparable text: the board, the
// formations and where the generator stands.
std::string State() {
  const GameState& g = Game();
  std::string s;
  auto add = [&](long v) { s += std::to_string(v) + ","; };
  for (const PlayCell& c : g.cells) add(c.state), add(c.age), add(c.crack), add(c.pattern), add(c.removal);
  for (const Formation* f : {&g.hand, &g.nest[0], &g.nest[1], &g.nest[2]}) {
    add(f->present), add(f->shape);
    for (int k = 0; k < FRAME_CELLS; ++k) add(f->colour[k]), add(f->pattern[k]), add(f->patternTint[k]);
  }
  for (int16_t q : g.shapeQueue) add(q);
  add(g.score), add(g.pendingScore), add(g.level), add(g.crackCounter);
  const RandomHistory h = RandomRulesHistory();
  add(h.ij), add(h.kl), add(long(h.draws));
  return s;
}

void Frames(uint32_t& now, int n) {
  for (int i = 0; i < n; ++i) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
    ClearPlayEvents();
  }
}

// Picks up the first formation in a nest and drops it on the first cell
// where it fits.
bool PlaceOne(uint32_t now) {
  GameState& g = Game();
  for (int n = 0; n < NEST_COUNT && !g.hand.present; ++n)
    if (g.nest[n].present && g.nest[n].placements > 0) PressNest(n);
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (g.hand.present && FormationFits(u, v, g.hand)) return PlacementStep(u, v, now);
  return false;
}

class UndoTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    InstallImageHooks();
    ChooseGameKind(GAME_EASY);
    StartGame(false, now);
    Frames(now, 120);  // the nests fill
  }
  void TearDown() override {
    GamePlayHooks() = PlayHooks{};
    PlayTest::TearDown();
  }
  uint32_t now = 50000;
};

}  // namespace

// Undoing a placement and making it again brings the very same game: the
// generator comes back with the board, so the eggs' ages and the next
// formations are drawn as they were the first time, and an undo cannot be
// used to draw the nests anew.
TEST_F(UndoTest, UndoAndPlacingAgainBringTheSameFormations) {
  const GameState start = Game();
  const RulesRandom random = RandomRulesSave();
  ASSERT_TRUE(PlaceOne(now));
  Frames(now, 200);  // refills after the placement
  const std::string once = State();

  Game() = start;
  RandomRulesRestore(random);
  uint32_t again = 50000 + 120 * 31;
  ASSERT_TRUE(PlaceOne(again));
  ASSERT_TRUE(ApplyInputAction({PLAY_ACTION_UNDO, 0, 0, 0}, again));
  EXPECT_TRUE(Game().hand.present);  // back in hand, as it was
  ASSERT_TRUE(PlaceOne(again));
  Frames(again, 200);
  EXPECT_EQ(State(), once);
}

// A game replayed from the first version of replays kept no chain of play:
// its undo leaves the generator where the placement took it, as the game of
// that version did.
TEST_F(UndoTest, AGameWithoutTheChainUndoesAsBefore) {
  Game().chainKept = 0;
  const RandomHistory before = RandomRulesHistory();
  ASSERT_TRUE(PlaceOne(now));
  const RandomHistory placed = RandomRulesHistory();
  ASSERT_GT(placed.draws, before.draws);
  ASSERT_TRUE(ApplyInputAction({PLAY_ACTION_UNDO, 0, 0, 0}, now));
  EXPECT_EQ(RandomRulesHistory().draws, placed.draws);
  // With the chain, the undo takes it back to where it stood before the
  // placement's step (the undo image's own draw included).
  Game().chainKept = 1;
  PressNest(Game().hand.sourceNest);
  ASSERT_FALSE(Game().hand.present);
  for (int n = 0; n < NEST_COUNT && !Game().hand.present; ++n)
    if (Game().nest[n].present && Game().nest[n].placements > 0) PressNest(n);
  const RandomHistory beforeStep = RandomRulesHistory();
  ASSERT_TRUE(PlaceOne(now));
  ASSERT_TRUE(ApplyInputAction({PLAY_ACTION_UNDO, 0, 0, 0}, now));
  EXPECT_TRUE(RandomHistoriesEqual(RandomRulesHistory(), beforeStep));
}
