// The program's random numbers: Marsaglia and Zaman's universal generator
// RANMAR with a single integer seed, and two integer ranges on top of it.
//
// Two generators of this kind. The rules' one (the functions without a
// prefix) makes every choice that shapes a game: shapes, egg looks, starting
// ages, which egg the timer cracks, the placing and laying sounds, the saved
// game's pairing value and the high-score defaults. The effects' one
// (EffectsRandom...) makes every choice that is only shown: sparkles,
// popups, glints, the line hint, trembling and glowing eggs. Drawing draws
// nothing from the rules' generator, so a game drawn on the screen and the
// same game run by the rules alone (the simulator, a replay) give the rules
// the same numbers. Both are seeded with 1 at program load and with one clock
// value at start-up; a new game re-seeds the rules' generator alone.
//
// Every value is a multiple of 2^-24 in [0, 1), so single-precision floats
// hold the generator exactly and the sequence equals RANMAR computed in
// double precision.
//
// Each thread has its own two generators (the game's are those of its one
// thread), so replays can be played again in several threads at once.
#pragma once

#include <cstdint>

constexpr int RANDOM_LAG = 97;  // entries of the lagged table

struct RandomState {
  float u[RANDOM_LAG];  // the lagged table
  float c, cd, cm;      // the arithmetic sequence subtracted from each value
  int32_t i97, j97;     // 0-based indices into u
};

// --- the rules' generator ------------------------------------------------------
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

// How the rules' generator was last seeded and how many values it gave
// since: together they name its whole state, in a few bytes (a replay
// carries them). draws stops at RANDOM_DRAWS_MAX instead of wrapping.
struct RandomHistory {
  int32_t ij, kl;   // the two RANMAR seeds of the last seeding (RandomSeed gives s, 32000 - s)
  uint32_t draws;   // RandomUniform values since then, every range draw being one
};
constexpr uint32_t RANDOM_DRAWS_MAX = 0xFFFFFFFFu;
RandomHistory RandomRulesHistory();
// The rules' generator as a history names it: seeded with (ij, kl), then
// draws values taken. Takes time in proportion to draws.
void RandomReplayHistory(const RandomHistory& history);

// A seed token: 128 bits the score server issues for one game, so that the
// player cannot choose the game's numbers.
constexpr int RANDOM_TOKEN_BYTES = 16;
// The seeding a token picks: ij = (w0 xor w2) mod 31329 and kl = (w1 xor w3)
// mod 30082, w0 to w3 its four 32-bit words, little-endian (RANMAR's own
// ranges for its two seeds); draws 0.
RandomHistory RandomHistoryOfToken(const uint8_t token[RANDOM_TOKEN_BYTES]);
// True when two histories name the same state.
inline bool RandomHistoriesEqual(const RandomHistory& a, const RandomHistory& b) {
  return a.ij == b.ij && a.kl == b.kl && a.draws == b.draws;
}

// --- the supply's stream ----------------------------------------------------------
// The formations a game is given (the shape queue's shuffles, the formations'
// looks and their laying sounds) are drawn through SupplyRandomRange. In a
// game of one seed it is the rules' generator itself, so the draws come in
// the order play brings them, as they always did. The day's game gives the
// supply a stream of its own, seeded apart, so its formations come in one
// order whatever the player does (supply.h: ChooseDailyGame).
int32_t SupplyRandomRange(int32_t a, int32_t b);
// The supply draws from the rules' generator again (separate false), or
// from its own stream seeded with (ij, kl).
void RandomSupplySeparate(bool separate, int32_t ij = 0, int32_t kl = 0);
bool RandomSupplyIsSeparate();
// How the supply's own stream was seeded and how many values it gave.
RandomHistory RandomSupplyHistory();
// The supply's own stream as a history names it (separate from then on).
void RandomReplaySupplyHistory(const RandomHistory& history);

// The rules' generator alone (and the supply's own stream, when it has
// one), whole: what an undo puts back.
struct RulesRandom {
  RandomState state;
  RandomHistory history;
  bool supplySeparate;
  RandomState supply;
  RandomHistory supplyHistory;
};
RulesRandom RandomRulesSave();
void RandomRulesRestore(const RulesRandom& saved);

// The whole of both generators, to put back later (a replay watched or
// checked in the game's own thread leaves the game's numbers as they were).
struct RandomSnapshot {
  RulesRandom rules;
  RandomState effects;
};
RandomSnapshot RandomSave();
void RandomRestore(const RandomSnapshot& snapshot);

// --- the effects' generator ------------------------------------------------------
// The same seeding and range as RandomSeed and RandomRange, on the effects'
// generator.
void EffectsRandomSeed(int32_t seed);
int32_t EffectsRandomRange(int32_t a, int32_t b);
