// Levels, the kinds of game and the supply of formations: the level tables,
// the shape queue, new formations, the nest to fill next, the refill timer
// and the refill step (which fills nests or, when three formations have
// waited too long, cracks an egg).
#pragma once

#include <cstdint>

#include "game/rules/formation.h"
#include "game/rules/game_state.h"

constexpr int16_t LEVEL_EXTRA_PLACEMENTS = 6;  // level L lasts L + this placements

// Per-level values, level 1 to 16 at index 0 to 15.
struct LevelRow {
  uint8_t shapesInPlay;          // the queue cycles shapes 0 .. this - 1
  uint8_t colours;               // egg colours 1 .. this
  uint8_t highestPattern;        // patterns 0 .. this
  uint8_t tints;                 // pattern tints 0 .. this - 1
  uint8_t highestPatternOpacity; // pattern opacity 50 .. this
};
// The row for a level, clamped to 1 to 16.
const LevelRow& LevelTable(int level);

// Sets the kind and its difficulty (Easy 1, Medium 2, Hard 3, Relaxed 3).
// Other values are ignored. Called by the game choice before StartGame.
void ChooseGameKind(int16_t kind);
// The level a new game of the current kind starts at: 2 * difficulty - 1,
// 1 for Relaxed.
int16_t StartingLevel();

// The seed of the next new game: a token the score server issued (its 128
// bits pick the rules' generator's seeding, RandomHistoryOfToken), or none
// (null: the game's start clock seeds it, and nobody can verify the game).
// StartGame uses it once.
void ChooseGameSeed(const uint8_t* token);

// The day's game: the next new game is date's (YYYYMMDD, a day of the
// Gregorian calendar from 2000 to 2199; others are ignored), the same for
// every player. Its rules are Relaxed's (the timer never cracks an egg, so
// what two players do differently is only where they place), and its
// formations come in one order whatever the player does: the supply draws
// from a stream of its own, the shape queue and the looks follow the
// formations' own count (the level a game reaches after all but three of
// them were placed) instead of the game's level, and a new formation never
// repeats the two given before it. Seeds: DailySeeding.
void ChooseDailyGame(uint32_t date);
bool IsDailyDate(uint32_t date);
// The day's seedings, the documented function a score server checks a
// day's replay against: h = FNV-1a (64 bits) of the date written
// "YYYY-MM-DD"; stream 0 (the rules: ages, sounds, pairing values) and
// stream 1 (the supply) take x = splitmix64(h + stream), ij = x mod 31329,
// kl = (x >> 32) mod 30082.
RandomHistory DailySeeding(uint32_t date, int stream);
// The level whose shapes and looks the day's formation number index (0 for
// the first) is given.
int16_t DailySupplyLevel(uint32_t index);

// Starts a new game of the chosen kind, or continues the saved one when
// continueSaved is set and the loader hook loads it (otherwise a new game).
// The saved game is invalidated either way. A new game re-seeds the rules'
// random generator from the chosen token, else with nowMs, and keeps the
// chain of play. A continued game that kept the chain takes its generator
// back as it was saved (drawing it again unless the loader restored it
// whole), its play clock and refill wait as run out (so it plays on at
// once), and its undo point where it was saved. Reports
// PLAY_EVENT_GAME_STARTED (the mouse queue is to be emptied; a new game's
// level-up sound, its popups gone).
void StartGame(bool continueSaved, uint32_t nowMs);
// Level = L clamped to 1 to 16; resets the level's counters, restarts the
// clock and rebuilds the shape queue.
void StartLevel(int level, uint32_t nowMs);
// The next level (16 stays 16); PLAY_EVENT_LEVEL_UP asks for its sound, a
// cross-fade and the popups gone.
void LevelUp(uint32_t nowMs);
// Rebuilds the 22-slot shape queue for the level (the day's game: the
// level of its formations' count) and shuffles it.
void FillShapeQueue();
void FillShapeQueueFor(int level);
// Fills f (nest index n, 0 to 2; any other n for a record outside the
// nests) with a new formation from the queue, never repeating the shape in
// hand, the shape placed last or the other nests' shapes. Recounts and
// restarts the refill timer.
void NewFormation(Formation& f, int n);
// The nest the refill timer fills next: the current next nest if it may
// still be filled, else the first free of nests 2, 1, 0 (a nest may be
// filled when empty and not the source of the formation in hand); 3 when
// none may.
int16_t ChooseNextNest();
// The per-frame advance of the refill timer (nothing in Relaxed games).
void TickRefillTimer();
// Fills a free nest (PLAY_EVENT_NEST_FILLED with its laying sound) or
// cracks an egg when the timer (or, with nests free, the time since the last
// refill) says so. nowMs: the game clock.
void RefillStep(uint32_t nowMs);
