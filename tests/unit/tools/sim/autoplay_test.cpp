#include "tools/sim/autoplay.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rules/game_state.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"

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

namespace {

// A recorded game of the bot: the replay's verdict under the verifier's
// limits ("" when it passes) and the work its check took.
struct Verdict {
  std::string refused;
  uint64_t work = 0;
};
Verdict RecordAndVerify(uint32_t waitFrames, bool undoCycles, uint32_t frameLimit) {
  ReplayWriter w;
  SimOptions options = {};
  options.kind = GAME_EASY;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 777;
  options.botSeed = 5;
  options.frameLimit = frameLimit;
  options.waitFrames = waitFrames;
  options.realClock = true;
  options.quitAtLimit = true;
  options.undoCycles = undoCycles;
  options.record = &w;
  SimPlayGame(options);
  Verdict v;
  ReplayResult r;
  char reason[REPLAY_REASON_CAPACITY];
  if (ReplayPlay(w.out.data, w.out.size, VerifyLimits(), &r, reason, sizeof reason))
    v.work = r.work;
  else
    v.refused = reason;
  ReplayWriterFree(w);
  GameStateResetToLoad();
  return v;
}

}  // namespace

// The bot at a player's pace (an action a second, as --record plays) makes
// games a verifier takes; acting every frame it is far faster than a person
// and is refused; undoing every placement at the limits, the check stops
// at the work it may cost.
TEST(Autoplay, APersonsPaceIsWhatAVerifierTakes) {
  const Verdict paced = RecordAndVerify(30, false, 20000);
  EXPECT_EQ(paced.refused, "");
  EXPECT_GT(paced.work, 20000u);
  const Verdict everyFrame = RecordAndVerify(1, false, 20000);
  EXPECT_NE(everyFrame.refused.find("faster than a person"), std::string::npos) << everyFrame.refused;
  const Verdict cycles = RecordAndVerify(12, true, 400000);
  EXPECT_NE(cycles.refused.find("more work than"), std::string::npos) << cycles.refused;
}
