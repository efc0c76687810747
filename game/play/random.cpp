#include "game/play/random.h"

namespace {

RandomState g_rules;
RandomState g_effects;

void SeedPair(RandomState& r, int32_t ij, int32_t kl) {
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
      if ((l * m) % 64 >= 32) sum += t;
      t *= 0.5f;
    }
    r.u[entry] = sum;
  }
  r.c = 362436.0f / 16777216.0f;
  r.cd = 7654321.0f / 16777216.0f;
  r.cm = 16777213.0f / 16777216.0f;
  r.i97 = RANDOM_LAG - 1;
  r.j97 = 32;
}

void Seed(RandomState& r, int32_t seed) {
  int32_t s = seed;
  if (s < 0) {
    s %= 32000;
    if (s < 0) s += 32000;
  } else if (s > 32000) {
    s = (s - 32001) % 32000 + 1;
  }
  SeedPair(r, s, 32000 - s);
}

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

// Seeded at load, before anything else can draw.
const bool g_seededAtLoad = (Seed(g_rules, 1), Seed(g_effects, 1), true);

}  // namespace

void RandomSeedPair(int32_t ij, int32_t kl) { SeedPair(g_rules, ij, kl); }
void RandomSeed(int32_t seed) { Seed(g_rules, seed); }
float RandomUniform() { return Uniform(g_rules); }
int32_t RandomRange(int32_t a, int32_t b) { return Range(g_rules, a, b); }

uint32_t RandomBelow(uint32_t n) {
  if (n == 0) {
    RandomUniform();
    return 0;
  }
  const uint32_t r = uint32_t(double(RandomUniform()) * double(n));
  return r >= n ? n - 1 : r;
}

void EffectsRandomSeed(int32_t seed) { Seed(g_effects, seed); }
int32_t EffectsRandomRange(int32_t a, int32_t b) { return Range(g_effects, a, b); }
