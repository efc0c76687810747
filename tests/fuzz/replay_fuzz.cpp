// Replays as hostile input, as the score server gets them: any bytes are
// read (ReplayInspect, ReplayLooksWhole) and played again (ReplayPlay). Each
// gives a result or one line of reason within its limits, and the caller's
// game state comes back as it was. The frame limit is lowered so that an
// input runs in milliseconds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rules/game_state.h"
#include "game/rules/replay_player.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

constexpr uint32_t FUZZ_FRAMES = 40000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplayLimits limits;
  limits.maxFrames = FUZZ_FRAMES;
  limits.maxSeedDraws = 1u << 16;
  Game().score = 4321;

  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  std::memset(reason, 0, sizeof reason);
  if (ReplayInspect(data, size, limits, &info, reason, sizeof reason)) {
    Require(info.frames <= FUZZ_FRAMES && info.sessions >= 1);
  } else {
    Require(reason[0] != 0 && std::strlen(reason) < sizeof reason);
  }
  ReplayLooksWhole(data, size);

  ReplayResult result;
  std::memset(reason, 0, sizeof reason);
  if (ReplayPlay(data, size, limits, &result, reason, sizeof reason)) {
    Require(result.frames <= FUZZ_FRAMES && result.kind >= 1 && result.kind <= 4);
    Require(result.level >= LEVEL_FIRST && result.level <= LEVEL_LAST && result.score >= 0);
  } else {
    Require(reason[0] != 0 && std::strlen(reason) < sizeof reason && !std::strchr(reason, '\n'));
  }
  Require(Game().score == 4321);
  return 0;
}
