// Playing a replay again: the recorded game put through the rule functions
// alone (no window, no drawing, no sound, no file), frame by frame, with
// the recorded actions at the recorded points of their frames. The result
// is the game's: kind, score, level, placements, minutes, frames. A replay
// that is damaged, too large, too long, or inconsistent (an action that does
// nothing in the game it replays, a game that ends elsewhere or otherwise
// than the replay says) is refused with a reason, in bounded time and
// memory: the work grows with the frames, capped by the limits.
//
// The player runs in the calling thread's own game state and random
// generators (each thread has its own, game_state.h, random.h) and leaves
// them as they were, so any number of threads may each check replays at
// once, and the game may check one without touching the game it holds.
// Only ReplayPlayerStart/Step (watching) work on the thread's game itself.
//
// For a program that checks replays (the score server), the whole contract:
//
//   ReplayResult result;
//   char reason[REPLAY_REASON_CAPACITY];
//   if (ReplayPlay(bytes, size, ReplayLimits(), &result, reason, sizeof reason))
//     ... result.score, result.level, result.minutes match the entry? ...
//   else
//     ... refused: reason says why, in one line ...
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/game_state.h"
#include "game/rules/play_frame.h"
#include "game/rules/random.h"
#include "game/rules/replay_format.h"
#include "game/rules/save_image.h"

constexpr size_t REPLAY_REASON_CAPACITY = 160;  // bytes: every reason fits

// What the player may spend on one replay.
struct ReplayLimits {
  size_t maxBytes = REPLAY_BYTES_LIMIT;
  uint32_t maxFrames = REPLAY_FRAMES_LIMIT;  // of all sessions together
  uint32_t maxSessions = 64;                 // a game and its continuations
  // Values the rules' generator gave before a continued game started (the
  // replay names its state so; the player draws them again, about 10 ns
  // each), all continued sessions together. A ten-minute game draws about
  // 4000, so even a game continued after four hours of play draws far
  // fewer.
  uint32_t maxSeedDraws = 1u << 20;
  // What a verifier asks besides (VerifyLimits; 0 or false: not asked):
  // a person's pace, counted over the play time (the frames' steps) of
  // the input actions (presses on a nest or the board, turns, undos);
  uint32_t maxActionsPerSecond = 0;      // in any 1000 ms of play
  uint32_t maxPlacementsPerMinute = 0;   // in any 60000 ms of play
  // the bytes written exactly as the game writes what they hold (no
  // padding, no record that changes nothing);
  bool canonical = false;
  // and at most this much work (REPLAY_WORK_* units: frames, placements,
  // undos), so that no replay costs more to check than a bounded time.
  uint64_t maxWork = 0;
};

// The pace limits count at most this many actions or placements in their
// windows (larger limits are taken as these).
constexpr uint32_t REPLAY_PACE_ACTIONS_RING = 64;
constexpr uint32_t REPLAY_PACE_PLACEMENTS_RING = 256;

// The work of checking a replay, in units of one frame's rules (about
// 120 ns on the project's machine; bench/replay_bench measures them): a
// placement with its undo image and recount and an undo putting the image
// back cost about 16 frames each.
constexpr uint32_t REPLAY_WORK_FRAME = 1;
constexpr uint32_t REPLAY_WORK_PLACEMENT = 16;
constexpr uint32_t REPLAY_WORK_UNDO = 16;

// The limits a score server checks a replay with before it calls a score
// verified: a person's pace, the bytes as the game writes them, bounded
// work. Pace limits from recorded games (server/README.md): the scripted
// games of the tests reach 10 actions in a second and 53 placements in a
// minute; a bot acting every frame makes 3.8 placements a second.
ReplayLimits VerifyLimits();
constexpr uint32_t REPLAY_VERIFY_ACTIONS_PER_SECOND = 12;
constexpr uint32_t REPLAY_VERIFY_PLACEMENTS_PER_MINUTE = 90;
// About 36 ms of checking on one core: two hours of play, or a good hour
// and a half of placing and undoing at the pace limits.
constexpr uint64_t REPLAY_VERIFY_WORK = 300000;

struct ReplayResult {
  int16_t kind = 0;         // 1 Easy, 2 Medium, 3 Hard, 4 Relaxed
  int32_t score = 0;
  int16_t level = 0;
  int32_t placements = 0;
  int32_t minutes = 0;      // as the high-score table counts them: (ticks / 16 + 30) / 60
  uint32_t ticks = 0;       // play frames
  uint32_t frames = 0;      // replay frames, all sessions
  uint8_t mode = 0;         // 0 lost or quit, 1 saved
  uint32_t sessions = 0;    // 1 + the times the game was continued
  uint8_t version = 0;      // of the replay format (1: a game before the chain of play)
  bool seededByToken = false;                // the score server's token seeded the game:
  uint8_t token[RANDOM_TOKEN_BYTES] = {};    // this one
  uint32_t dailyDate = 0;   // the day's game: its day, YYYYMMDD (supply.h); 0 for any other
  uint64_t playMs = 0;      // the frames' time steps added up, all sessions
  uint64_t work = 0;        // REPLAY_WORK_* units the check took
};

// Plays the whole replay. True with the result when it reproduces the game
// it records, ending where and as it says; false with a reason (one line,
// at most REPLAY_REASON_CAPACITY bytes, cut to capacity) otherwise.
// result is written only on success.
bool ReplayPlay(const uint8_t* bytes, size_t size, const ReplayLimits& limits, ReplayResult* result, char* reason,
                size_t capacity);

// What a replay says of itself, read without playing it.
struct ReplayInfo {
  int16_t kind = 0;
  uint32_t frames = 0;      // counted
  uint32_t sessions = 0;
  uint32_t actions = 0;
  uint32_t milliseconds = 0;  // the frames' time steps added up (all sessions; stops at 2^32 - 1)
  bool whole = false;       // it has its end record
  ReplayEnd end = {};       // when whole: as the end record claims it
};
// Reads every record; false with a reason when it is damaged or over the
// limits.
bool ReplayInspect(const uint8_t* bytes, size_t size, const ReplayLimits& limits, ReplayInfo* info, char* reason,
                   size_t capacity);

// A digest (32-bit FNV-1a) of what the rules made of the thread's game:
// every cell (state, look, age, crack, removal), the four formations (shape,
// eggs, anchor, placements), the shape queue, level and scores. Drawing
// changes none of it. Two games that end with the same digest end alike.
uint32_t ReplayGameDigest();
// The end record of the thread's game as it stands (over), after frames
// frames.
ReplayEnd ReplayEndOfGame(uint32_t frames);

// "easy", "medium", "hard", "relaxed" for kinds 1 to 4; "" otherwise.
const char* ReplayKindName(int16_t kind);

// Minutes as the high-score table counts them.
inline int32_t ReplayMinutes(uint32_t ticks) { return int32_t((ticks / 16 + 30) / 60); }

// --- step by step, for watching -----------------------------------------------------
enum ReplayOverlay : uint8_t {
  REPLAY_OVERLAY_NONE = 0,  // the play screen shows
  REPLAY_OVERLAY_PAUSE,
  REPLAY_OVERLAY_MENU,
};

// A replay being played frame by frame on the calling thread's own game
// (what the play screen draws). Caller-owned; holds its own undo image and
// saved image (about 9 KB). The bytes stay the caller's while it plays.
struct ReplayPlayer {
  ReplayReader reader;
  ReplayLimits limits;
  uint32_t nowMs = 0;         // the game clock of the frame played last
  uint32_t frames = 0;
  uint32_t sessions = 0;
  uint32_t seedDraws = 0;     // drawn again for continued sessions so far
  uint8_t overlay = REPLAY_OVERLAY_NONE;
  bool instructionsShowing = false;
  bool sessionOpen = false;   // a session started and has not ended by a save
  bool saved = false;         // the last session ended with a save (the image below holds it)
  bool ended = false;         // the end record was read and matched
  ReplayEnd end = {};
  uint64_t playMs = 0;        // the frames' steps so far
  uint64_t work = 0;          // REPLAY_WORK_* units so far
  // The play times of the latest input actions and placements, for the
  // pace limits.
  uint64_t actionTimes[REPLAY_PACE_ACTIONS_RING] = {};
  uint32_t actionsSeen = 0;
  uint64_t placementTimes[REPLAY_PACE_PLACEMENTS_RING] = {};
  uint32_t placementsSeen = 0;
  // The bytes written again as the game writes them (limits.canonical).
  ReplayWriter mirror;
  bool undoHeld = false;
  uint8_t undoImage[SAVE_IMAGE_BYTES];
  uint8_t savedImage[SAVE_IMAGE_BYTES];
  RulesRandom savedRandom = {};  // the rules' generator as the saved image was written
};

enum ReplayStep : uint8_t {
  REPLAY_STEP_FRAME = 0,  // a frame was played (and the actions that belong to it)
  REPLAY_STEP_END,        // the replay ended as it says: the game is over on the thread's game
  REPLAY_STEP_REFUSED,    // reason says why; the thread's game stands where it failed
};

// Checks the header and installs the player's own saved-game hooks on the
// thread (the caller keeps the ones it had: RulesWorldSave). False with a
// reason for bytes that are no replay.
bool ReplayPlayerStart(ReplayPlayer* player, const uint8_t* bytes, size_t size, const ReplayLimits& limits,
                       char* reason, size_t capacity);
// Plays the next frame. The rules' events of the frame are left in the
// game's event list for the caller to show or clear; an observer, when
// given, gets its turn after each step of the frame's rules (play_frame.h),
// where the game draws and shows the events so far.
using ReplayStepObserver = void (*)(void* context, PlayFrameStep step);
ReplayStep ReplayPlayerStep(ReplayPlayer* player, char* reason, size_t capacity, ReplayStepObserver observer = nullptr,
                            void* observerContext = nullptr);
// Where the pointer goes next: the point of the next press on a nest or the
// board and how many frames away it is. False when no press follows.
bool ReplayPlayerNextPoint(const ReplayPlayer* player, int32_t* x, int32_t* y, uint32_t* framesAway);
// The result of a replay that reached REPLAY_STEP_END.
ReplayResult ReplayPlayerResult(const ReplayPlayer* player);

// Everything the rules keep per thread, to put back after a replay played
// on the thread's own game.
struct RulesWorld {
  GameState game;
  RandomSnapshot random;
  PlayHooks hooks;
  ReplayPlayer* player;
};
void RulesWorldSave(RulesWorld* world);
void RulesWorldRestore(const RulesWorld& world);
