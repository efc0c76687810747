/*
 * Produces repeatable random numbers from three thread-local streams, for the rules, the supply
 * and the effects. Seeding ends in SeedPair and drawing in Uniform, so the streams differ in their
 * state alone. The rules' and the supply's streams also keep a RandomHistory, from which a state
 * is rebuilt by seeding again and discarding that many draws. State and history therefore have to
 * change together. The supply draws from the rules' stream until it is given its own.
 */
#include "game/rules/random.h"

namespace {

constexpr void SeedPair(RandomState& r, int32_t ij, int32_t kl) {
  // Seed 1 arrives as ij = 1, kl = 31999 and gives i = 2, j = 3, k = 12, l = 58.
  int32_t i = (ij / 177) % 177 + 2;
  int32_t j = ij % 177 + 2;
  int32_t k = (kl / 169) % 178 + 1;
  int32_t l = kl % 169;
  for (int entry = 0; entry < RANDOM_LAG; ++entry) {
    float sum = 0.0f;
    float t = 0.5f;
    for (int bit = 0; bit < 24; ++bit) {
      const int32_t m = ((i * j % 179) * k) % 179;
      i = j;
      j = k;
      k = m;
      l = (53 * l + 1) % 169;
      // Bit 5 of the product decides one binary digit of the entry. In the first round for seed 1,
      // m = 72 and l = 33, so 2376 % 64 = 8 and the digit stays 0.
      if ((l * m) % 64 >= 32) sum += t;
      t *= 0.5f;
    }
    r.u[entry] = sum;
  }
  r.c = 362436.0f / 16777216.0f;
  r.cd = 7654321.0f / 16777216.0f;
  r.cm = 16777213.0f / 16777216.0f;
  // The two indices start 64 entries apart and step down together, so they keep that distance
  // around the table.
  r.i97 = RANDOM_LAG - 1;
  r.j97 = 32;
}

// The seed folded into 0 to 32000.
constexpr int32_t Fold(int32_t seed) {
  int32_t s = seed;
  if (s < 0) {
    s %= 32000;
    if (s < 0) s += 32000;
  } else if (s > 32000) {
    // 32001 becomes 1 and 64000 becomes 32000, so the result stays within 32000 and Seed's kl =
    // 32000 - s cannot go negative.
    s = (s - 32001) % 32000 + 1;
  }
  return s;
}

constexpr void Seed(RandomState& r, int32_t seed) {
  const int32_t s = Fold(seed);
  SeedPair(r, s, 32000 - s);
}

constexpr RandomState Seeded(int32_t seed) {
  RandomState r{};
  Seed(r, seed);
  return r;
}

// Both generators seeded with 1, worked out by the compiler: every thread's
// generators start so (the game's thread at program load, before anything
// else runs), with no code run at the thread's start.
constexpr RandomState SEEDED_WITH_ONE = Seeded(1);

thread_local RandomState t_rules = SEEDED_WITH_ONE;
// Has to name the same seeding as SEEDED_WITH_ONE, or a replay of this history would rebuild
// another state.
thread_local RandomHistory t_rulesHistory = {1, 32000 - 1, 0};
thread_local RandomState t_effects = SEEDED_WITH_ONE;
thread_local bool t_supplySeparate = false;
thread_local RandomState t_supply = SEEDED_WITH_ONE;
thread_local RandomHistory t_supplyHistory = {1, 32000 - 1, 0};

float Uniform(RandomState& r) {
  float uni = r.u[r.i97] - r.u[r.j97];
  if (uni < 0.0f) uni += 1.0f;
  r.u[r.i97] = uni;
  if (--r.i97 < 0) r.i97 = RANDOM_LAG - 1;
  if (--r.j97 < 0) r.j97 = RANDOM_LAG - 1;
  r.c -= r.cd;
  if (r.c < 0.0f) r.c += r.cm;
  uni -= r.c;
  if (uni < 0.0f) uni += 1.0f;
  return uni;
}

int32_t Range(RandomState& state, int32_t a, int32_t b) {
  // The width is formed in 64 bits so that the full int32 range cannot wrap.
  const float width = float(int64_t(b) - int64_t(a) + 1);
  const float scaled = Uniform(state) * width;
  const float r = scaled + float(a);
  // r equal to b gives b either way; taking it here also keeps a b near the
  // top of the int32 range (rounded up to 2^31 as a float) out of the cast.
  if (r >= float(b)) return b;
  return int32_t(r);
}

void CountDraw() {
  // Counting is kept out of Uniform so that a replay can take values without counting them a
  // second time.
  if (t_rulesHistory.draws < RANDOM_DRAWS_MAX) ++t_rulesHistory.draws;
}

}  // namespace

void RandomSeedPair(int32_t ij, int32_t kl) {
  SeedPair(t_rules, ij, kl);
  t_rulesHistory = {ij, kl, 0};
}

void RandomSeed(int32_t seed) {
  const int32_t s = Fold(seed);
  RandomSeedPair(s, 32000 - s);
}

float RandomUniform() {
  CountDraw();
  return Uniform(t_rules);
}

int32_t RandomRange(int32_t a, int32_t b) {
  CountDraw();
  return Range(t_rules, a, b);
}

uint32_t RandomBelow(uint32_t n) {
  if (n == 0) {
    // A value is drawn even though the answer is fixed, so the stream advances by one whatever n
    // is.
    RandomUniform();
    return 0;
  }
  const uint32_t r = uint32_t(double(RandomUniform()) * double(n));
  return r >= n ? n - 1 : r;
}

RandomHistory RandomRulesHistory() { return t_rulesHistory; }

void RandomReplayHistory(const RandomHistory& history) {
  RandomSeedPair(history.ij, history.kl);
  for (uint32_t i = 0; i < history.draws; ++i) Uniform(t_rules);
  t_rulesHistory.draws = history.draws;
}

RandomHistory RandomHistoryOfToken(const uint8_t token[RANDOM_TOKEN_BYTES]) {
  uint32_t w[4];
  for (int i = 0; i < 4; ++i)
    w[i] = uint32_t(token[4 * i]) | uint32_t(token[4 * i + 1]) << 8 | uint32_t(token[4 * i + 2]) << 16 |
           uint32_t(token[4 * i + 3]) << 24;
  // Both remainders stay below 32000, so a session record can carry them.
  return {int32_t((w[0] ^ w[2]) % 31329u), int32_t((w[1] ^ w[3]) % 30082u), 0};
}

RulesRandom RandomRulesSave() { return {t_rules, t_rulesHistory, t_supplySeparate, t_supply, t_supplyHistory}; }

void RandomRulesRestore(const RulesRandom& saved) {
  // State and history are put back as a pair; restoring one alone would make the history name a
  // state the generator is not in.
  t_rules = saved.state;
  t_rulesHistory = saved.history;
  t_supplySeparate = saved.supplySeparate;
  t_supply = saved.supply;
  t_supplyHistory = saved.supplyHistory;
}

int32_t SupplyRandomRange(int32_t a, int32_t b) {
  if (!t_supplySeparate) return RandomRange(a, b);
  if (t_supplyHistory.draws < RANDOM_DRAWS_MAX) ++t_supplyHistory.draws;
  return Range(t_supply, a, b);
}

void RandomSupplySeparate(bool separate, int32_t ij, int32_t kl) {
  t_supplySeparate = separate;
  // Going back to the rules' stream leaves the supply's old state in place, but SupplyRandomRange
  // no longer reads it.
  if (!separate) return;
  SeedPair(t_supply, ij, kl);
  t_supplyHistory = {ij, kl, 0};
}

bool RandomSupplyIsSeparate() { return t_supplySeparate; }
RandomHistory RandomSupplyHistory() { return t_supplyHistory; }

void RandomReplaySupplyHistory(const RandomHistory& history) {
  RandomSupplySeparate(true, history.ij, history.kl);
  for (uint32_t i = 0; i < history.draws; ++i) Uniform(t_supply);
  t_supplyHistory.draws = history.draws;
}

RandomSnapshot RandomSave() { return {RandomRulesSave(), t_effects}; }

void RandomRestore(const RandomSnapshot& snapshot) {
  RandomRulesRestore(snapshot.rules);
  t_effects = snapshot.effects;
}

void EffectsRandomSeed(int32_t seed) { Seed(t_effects, seed); }
int32_t EffectsRandomRange(int32_t a, int32_t b) { return Range(t_effects, a, b); }
