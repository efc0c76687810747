#include "tools/sim/autoplay.h"

#include <gtest/gtest.h>

#include "game/rules/game_state.h"

TEST(Autoplay, WholeGamesOfEveryKindKeepTheRules) {
  static const struct {
    const char* name;
    int16_t kind;
    SimBot bot;
    int games;
  } cases[] = {
      {"easy random", GAME_EASY, SIM_BOT_RANDOM, 12},       {"medium random", GAME_MEDIUM, SIM_BOT_RANDOM, 12},
      {"hard random", GAME_HARD, SIM_BOT_RANDOM, 12},       {"relaxed random", GAME_RELAXED, SIM_BOT_RANDOM, 12},
      {"easy greedy", GAME_EASY, SIM_BOT_GREEDY, 2},        {"hard greedy", GAME_HARD, SIM_BOT_GREEDY, 2},
      {"relaxed greedy", GAME_RELAXED, SIM_BOT_GREEDY, 2},
  };
  for (const auto& c : cases) {
    for (int n = 0; n < c.games; ++n) {
      SCOPED_TRACE(testing::Message() << c.name << " game " << n);
      SimOptions options = {};
      options.kind = c.kind;
      options.bot = c.bot;
      options.startMs = 40000u + 7919u * uint32_t(n);
      options.botSeed = uint64_t(n);
      const SimResult r = SimPlayGame(options);
      EXPECT_EQ(r.failedChecks, 0u) << r.firstFailure;
      EXPECT_TRUE(r.ended);
      EXPECT_GT(r.placements, 0u);
      EXPECT_GE(r.score, 0);
    }
  }
  GameStateResetToLoad();
}

TEST(Autoplay, SameSeedSameGame) {
  SimOptions options = {};
  options.kind = GAME_MEDIUM;
  options.bot = SIM_BOT_RANDOM;
  options.startMs = 123456;
  options.botSeed = 99;
  const SimResult a = SimPlayGame(options);
  const SimResult b = SimPlayGame(options);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.placements, b.placements);
  options.startMs += 1;
  const SimResult c = SimPlayGame(options);
  EXPECT_FALSE(a.score == c.score && a.frames == c.frames);
  GameStateResetToLoad();
}

TEST(Autoplay, FrameLimitCountsAsAFailedCheck) {
  SimOptions options = {};
  options.kind = GAME_EASY;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 5;
  options.frameLimit = 50;
  const SimResult r = SimPlayGame(options);
  EXPECT_EQ(r.frames, 50u);
  EXPECT_FALSE(r.ended);
  EXPECT_GT(r.failedChecks, 0u);
  EXPECT_NE(r.firstFailure[0], '\0');
  GameStateResetToLoad();
}
