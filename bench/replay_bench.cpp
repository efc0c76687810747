// Speed of checking a replay: a recorded game played again through the
// rules alone, as the score server does for every replay it is sent. The
// game is tests/fixtures/replays/easy_ten_minutes.rpl: ten minutes (19354
// frames, 142 placements) at a player's pace on a jittering clock.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/replay_player.h"
#include "tools/sim/autoplay.h"

namespace {

std::vector<uint8_t> TenMinuteGame() {
  std::ifstream in(YS_SOURCE_DIR "/tests/fixtures/replays/easy_ten_minutes.rpl", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole check: read, play every frame, compare the end.
void BM_ReplayTenMinutes(benchmark::State& state) {
  const std::vector<uint8_t> bytes = TenMinuteGame();
  ReplayResult result;
  char reason[REPLAY_REASON_CAPACITY];
  for (auto _ : state) {
    if (!ReplayPlay(bytes.data(), bytes.size(), ReplayLimits(), &result, reason, sizeof reason)) {
      state.SkipWithError(reason);
      break;
    }
    benchmark::DoNotOptimize(result.score);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(result.frames));  // frames
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReplayTenMinutes)->Unit(benchmark::kMillisecond);

// Reading it without playing (what replay-info does).
void BM_InspectTenMinutes(benchmark::State& state) {
  const std::vector<uint8_t> bytes = TenMinuteGame();
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  for (auto _ : state) {
    ReplayInspect(bytes.data(), bytes.size(), ReplayLimits(), &info, reason, sizeof reason);
    benchmark::DoNotOptimize(info.frames);
  }
}
BENCHMARK(BM_InspectTenMinutes)->Unit(benchmark::kMicrosecond);

// The costliest replays a score server is sent, recorded by the bot: every
// placement undone and made again at the pace limits (a placement and an
// undo every 12 frames, 2.6 actions a second and 75 placements a minute),
// for frames frames, then quit.
std::vector<uint8_t> UndoCycles(uint32_t frames) {
  ReplayWriter w;
  SimOptions options = {};
  options.kind = GAME_EASY;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 777;
  options.botSeed = 5;
  options.frameLimit = frames;
  options.waitFrames = 12;
  options.quitAtLimit = true;
  options.undoCycles = true;
  options.record = &w;
  SimPlayGame(options);
  std::vector<uint8_t> bytes(w.out.data, w.out.data + w.out.size);
  ReplayWriterFree(w);
  GameStateResetToLoad();
  return bytes;
}

// A Relaxed game left alone (its timer cracks nothing, so it never ends)
// for frames frames, then quit: the costliest frames.
std::vector<uint8_t> IdleFrames(uint32_t frames) {
  ReplayWriter w;
  SimOptions options = {};
  options.kind = GAME_RELAXED;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 777;
  options.frameLimit = frames;
  options.waitFrames = frames + 1;
  options.quitAtLimit = true;
  options.record = &w;
  SimPlayGame(options);
  std::vector<uint8_t> bytes(w.out.data, w.out.data + w.out.size);
  ReplayWriterFree(w);
  GameStateResetToLoad();
  return bytes;
}

// One verifying check of bytes; its work in units as a counter. Refusals
// are expected for the replays past the bound (arg 1: refused).
void Verify(benchmark::State& state, const std::vector<uint8_t>& bytes, bool refusedExpected) {
  ReplayResult result;
  char reason[REPLAY_REASON_CAPACITY];
  bool played = false;
  for (auto _ : state) {
    played = ReplayPlay(bytes.data(), bytes.size(), VerifyLimits(), &result, reason, sizeof reason);
    benchmark::DoNotOptimize(result.score);
  }
  if (played == refusedExpected) state.SkipWithError(played ? "played, though past the bound" : reason);
  if (played) state.counters["work"] = double(result.work);
  state.counters["bytes"] = double(bytes.size());
}

// The worst a server can accept: undo cycles just within the work bound
// (122000 frames of them take about 290000 units), and frames left alone
// just within it; and the worst it refuses: twice as long, stopped at the
// bound.
void BM_VerifyWorstAcceptedUndoCycles(benchmark::State& state) { Verify(state, UndoCycles(122000), false); }
BENCHMARK(BM_VerifyWorstAcceptedUndoCycles)->Unit(benchmark::kMillisecond);
void BM_VerifyWorstAcceptedIdle(benchmark::State& state) { Verify(state, IdleFrames(REPLAY_VERIFY_WORK - 10), false); }
BENCHMARK(BM_VerifyWorstAcceptedIdle)->Unit(benchmark::kMillisecond);
void BM_VerifyWorstRefused(benchmark::State& state) { Verify(state, UndoCycles(244000), true); }
BENCHMARK(BM_VerifyWorstRefused)->Unit(benchmark::kMillisecond);

}  // namespace
