/*
 * Checks SimPlayInJobs against games played one at a time in the test's own process. Plan derives
 * a game from its index alone, so the same game can be played again in another process, and
 * SameResult compares the two outcomes. The first test varies the number of jobs and demands equal
 * results in index order. The second kills one job midway and demands that delivery stops just
 * before the lost game, with an error naming it.
 */
#include "tools/sim/sim_jobs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rules/game_state.h"

namespace {

// Depends on nothing but i, which is what makes runs comparable. Game 5, for instance, has kind
// GAME_EASY + 1, the random bot (5 % 3 is 2), start time 40595 and bot seed 155.
SimOptions Plan(int64_t i) {
  SimOptions options = {};
  options.kind = int16_t(GAME_EASY + i % 4);
  options.bot = i % 3 == 0 ? SIM_BOT_GREEDY : SIM_BOT_RANDOM;
  options.startMs = 1000u + 7919u * uint32_t(i);
  options.botSeed = uint64_t(i) * 31u;
  return options;
}

bool SameResult(const SimResult& a, const SimResult& b) {
  return a.score == b.score && a.level == b.level && a.placements == b.placements && a.lines == b.lines &&
         a.cracks == b.cracks && a.frames == b.frames && a.ended == b.ended && a.failedChecks == b.failedChecks &&
         std::strcmp(a.firstFailure, b.firstFailure) == 0;
}

}  // namespace

TEST(SimJobs, AnyNumberOfJobsGivesTheGamesOfOneInOrder) {
  constexpr int64_t GAMES = 14;
  std::vector<SimResult> alone;
  for (int64_t i = 0; i < GAMES; ++i) alone.push_back(SimPlayGame(Plan(i)));
  // 2 splits the 14 games evenly while 3 and 5 cannot, 14 allows one game per job, and 40 leaves
  // more jobs than games.
  for (int jobs : {1, 2, 3, 5, 14, 40}) {
    SCOPED_TRACE(jobs);
    std::vector<int64_t> order;
    char error[160] = "";
    const bool ok = SimPlayInJobs(
        GAMES, jobs, Plan,
        [&](int64_t i, const SimResult& r) {
          order.push_back(i);
          EXPECT_TRUE(SameResult(r, alone[size_t(i)])) << "game " << i;
        },
        error, sizeof error);
    EXPECT_TRUE(ok) << error;
    // Has to be an ASSERT: the loop below indexes order up to GAMES, and a short run would make it
    // read past the end.
    ASSERT_EQ(order.size(), size_t(GAMES));
    for (int64_t i = 0; i < GAMES; ++i) EXPECT_EQ(order[size_t(i)], i);
  }
  GameStateResetToLoad();
}

TEST(SimJobs, AJobThatDiesEndsTheRunAfterTheGamesBeforeIt) {
  const pid_t parent = getpid();
  // Game 8 (index 7) kills the process that plays it, job 3 of 5.
  const auto plan = [parent](int64_t i) {
    // The pid test keeps the test's own process alive should it call plan too. SIGKILL cannot be
    // caught, so the job gets no chance to report anything.
    if (i == 7 && getpid() != parent) raise(SIGKILL);
    return Plan(i);
  };
  std::vector<int64_t> delivered;
  char error[160] = "";
  EXPECT_FALSE(SimPlayInJobs(
      12, 5, plan, [&](int64_t i, const SimResult&) { delivered.push_back(i); }, error, sizeof error));
  // Games with index 8 to 11 must stay undelivered even if other jobs finished them, since results
  // are handed over in order without gaps.
  EXPECT_EQ(delivered, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(std::string(error), "job 3 stopped before game 8");
  EXPECT_GE(SimProcessorCount(), 1);
}
