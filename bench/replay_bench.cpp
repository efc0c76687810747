// Speed of checking a replay: a recorded game played again through the
// rules alone, as the score server does for every replay it is sent. The
// game is tests/fixtures/replays/easy_ten_minutes.rpl: ten minutes (19354
// frames, 142 placements) at a player's pace on a jittering clock.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "game/rules/replay_player.h"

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

}  // namespace
