// The program's one random source: Marsaglia and Zaman's universal generator
// RANMAR with a single integer seed, and two integer ranges on top of it.
//
// Every value is a multiple of 2^-24 in [0, 1), so single-precision floats
// hold the generator exactly and the sequence equals RANMAR computed in
// double precision. Seeded with 1 at program load. Main thread only.
#pragma once

#include <cstdint>

constexpr int RANDOM_LAG = 97;  // entries of the lagged table

struct RandomState {
  float u[RANDOM_LAG];  // the lagged table
  float c, cd, cm;      // the arithmetic sequence subtracted from each value
  int32_t i97, j97;     // 0-based indices into u
};

// Folds seed into 0 to 32000 (negative seeds by their non-negative
// remainder mod 32000, seeds above 32000 to ((seed - 32001) mod 32000) + 1)
// and initialises RANMAR with ij = seed, kl = 32000 - seed.
void RandomSeed(int32_t seed);
// RANMAR's own two-seed initialisation, taken as given (no range check, the
// formulas apply to any non-negative pair).
void RandomSeedPair(int32_t ij, int32_t kl);
// Next value, in [0, 1).
float RandomUniform();
// An integer from a to b, both included (a <= b). With b < a the result
// still lies between b and a.
int32_t RandomRange(int32_t a, int32_t b);
// An integer from 0 to n - 1; 0 when n is 0.
uint32_t RandomBelow(uint32_t n);
