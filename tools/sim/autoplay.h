// Whole games played in memory by a bot, through the same rule functions as
// the play screen, frame by frame at the game's frame time on a simulated
// clock; every frame is checked against the invariants of the rules. Used by
// the simulator tool, the tests and the benchmarks.
#pragma once

#include <cstdint>

constexpr uint32_t SIM_FRAME_MS = 31;          // the game's frame time at 30 frames per second
constexpr uint32_t SIM_FRAME_LIMIT = 2000000;  // a game still running after this many frames fails
constexpr int SIM_FAILURE_CAPACITY = 160;      // bytes of the first failure's description

enum SimBot {
  SIM_BOT_RANDOM = 0,  // a random movable formation, turn and fitting cell
  SIM_BOT_GREEDY = 1,  // prefers placements completing rows and keeping the board open
};

struct ReplayWriter;

struct SimOptions {
  int16_t kind;          // GAME_EASY .. GAME_RELAXED
  SimBot bot;
  uint32_t startMs;      // the clock at the game's start; it also seeds the game
  uint64_t botSeed;      // the bot's own choices (the game's generator is never drawn by the bot)
  uint32_t frameLimit;   // 0: SIM_FRAME_LIMIT
  // A player's pace and clock, and the game recorded as a replay (all off
  // by default): the bot acts on every waitFrames-th frame only; with
  // realClock the frames take 31 ms give or take one or two, as a real
  // frame clock jitters (a fifth of them off by one, in pairs that keep
  // the time); with quitAtLimit a game still running at the frame limit
  // is quit (and counts as no failure); record, when set, receives the game
  // from its start to its end.
  uint32_t waitFrames;
  bool realClock;
  bool quitAtLimit;
  ReplayWriter* record;
  // The score server's seed token (RANDOM_TOKEN_BYTES) the game starts
  // from; null: its start clock seeds it.
  const uint8_t* token = nullptr;
  // The day's game of this day (YYYYMMDD) instead, whose kind is Relaxed.
  uint32_t dailyDate = 0;
  // Every placement is undone by the bot's next action and made again (the
  // costliest game to check: each cycle builds and puts back the undo
  // image); with quitAtLimit it is quit at the frame limit.
  bool undoCycles = false;
};

struct SimResult {
  int32_t score;
  int16_t level;
  uint32_t placements;
  uint32_t lines;
  uint32_t cracks;
  uint32_t frames;
  bool ended;            // the game ended out of space
  uint32_t failedChecks; // frames with a broken invariant (0 for a sound game)
  char firstFailure[SIM_FAILURE_CAPACITY];  // "" when none
};

// Plays one game from StartGame to out of space (or the frame limit, which
// counts as a failed check). Leaves the game state as the game ended.
SimResult SimPlayGame(const SimOptions& options);
