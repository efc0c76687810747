// A "stats.dat" payload of arbitrary bytes: decoding never reads outside
// it, and a payload that decodes encodes within the file's limit into one
// that decodes to the same bytes again.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/scores/player_stats.h"

namespace {

constexpr size_t kLimit = STATS_FILE_LIMIT;

void Require(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<PlayerStats> first(new PlayerStats), second(new PlayerStats);
  // A copy of exactly the input, so reading past it is caught.
  std::vector<uint8_t> payload(data, data + size);
  char reason[160];
  if (!StatsDecode(payload.data(), payload.size(), first.get(), reason, sizeof reason)) {
    Require(reason[0] != 0);
    return 0;
  }
  std::vector<uint8_t> encoded(kLimit);
  const size_t written = StatsEncode(*first, encoded.data(), encoded.size());
  Require(written > 0 && written <= kLimit);
  encoded.resize(written);
  Require(StatsDecode(encoded.data(), encoded.size(), second.get(), reason, sizeof reason));
  std::vector<uint8_t> again(kLimit);
  again.resize(StatsEncode(*second, again.data(), again.size()));
  Require(again == encoded);
  return 0;
}
