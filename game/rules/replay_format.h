// The replay file: a whole game as the rules saw it, frame by frame, in a
// few kilobytes. The game writes one while it is played (ReplayWriter), keeps
// a saved game's so far beside "fruitback.dat", stores a finished game's as
// its high-score entry's attachment and exports it as a "*.rpl" file; the
// player of replays (replay_player.h) reads it with ReplayReader.
//
// Layout, all multi-byte fields little-endian:
//   0  "YSRP"
//   4  version, 1 byte (REPLAY_VERSION; version 1, written before games
//      kept their chain of play, is still read: game_state.h)
//   5  game kind, 1 byte (1 Easy, 2 Medium, 3 Hard, 4 Relaxed)
//   version 2 only:
//   6  seeding, 1 byte: 1 the score server's token seeded the game, 0 its
//      start clock did, 2 it is the day's game (supply.h, ChooseDailyGame)
//   7  the token, 16 bytes (zeros without one); the day's game: its day
//      (YYYYMMDD) u32, then 12 zeros
//   then (at 6 in version 1, 23 in version 2) records, each starting with a
//   tag byte:
//
//   0x00-0x3F  frames: (tag >> 2) frames at the base step, then one frame
//              of the base step + D, D = -2, -1, +1, +2 for tag & 3 = 0..3
//   0x40-0x7F  frames: tag - 0x3F frames at the base step (1 to 64)
//   0x80 N     frames: N frames at the base step (N a varint, 1 or more)
//   0x81 S     the base step becomes S milliseconds (varint)
//   0x82 S     frames: one frame of S milliseconds (varint); the base step stays
//   0xA0 + K   action K (PlayActionKind, 1 to 11) after the rules of the last
//              frame written (for a mouse button: the end of the play frame),
//              or at the session's start time when no frame came yet
//   0xB0 + K   action K before the rules of the last frame written (keys,
//              read first in a frame); only right after frames or another
//              such action
//              arguments: NEST the nest (1 byte, 0 to 2); TURN sixths (1 byte,
//              1 to 5); BOARD x and y, 12 bits each, in 3 bytes
//              (x = b0 | (b1 & 15) << 8, y = b1 >> 4 | b2 << 4); others none
//   0xE0       a session: a game started or continued, REPLAY_SESSION_BYTES
//              follow: flags (bit 0 continued, bit 1 the instruction panel
//              shows), game kind, crack counter, present count, timer
//              divider s16, base step u16 (ms), start time u32 (ms), last
//              refill time u32, clock start time u32, the rules' generator
//              as seeded (ij u16, kl u16) and the values it gave since
//              (u32). The fields after the kind are the game state the
//              saved image does not hold, as they were when the game
//              started: a continued game keeps them from before.
//   0xFF       the end: REPLAY_END_BYTES follow and nothing after them:
//              how it ended (0 lost or quit, 1 saved), level, placements
//              s16, score s32, ticks u32, frames u32 (all sessions), and a
//              digest u32 of the game as it ended (ReplayGameDigest,
//              replay_player.h: board, formations, queue)
//
// A varint is 1 to 5 bytes, 7 bits each, least significant first, the top
// bit set on every byte but the last, at most 2^32 - 1. Each frame has its
// time step: the milliseconds since the frame before it (or since the
// session's start time). Nearly every frame takes the game's frame time;
// the one-byte frame records cover the millisecond jitter of a real clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/play_actions.h"
#include "game/rules/random.h"

constexpr uint8_t REPLAY_VERSION = 2;
constexpr uint8_t REPLAY_VERSION_FIRST = 1;   // the oldest version still read
constexpr size_t REPLAY_HEADER_BYTES = 23;    // version 2
constexpr size_t REPLAY_HEADER_BYTES_FIRST = 6;
// The header's length in a version (0 for one not read).
constexpr size_t ReplayHeaderBytes(uint8_t version) {
  return version == REPLAY_VERSION ? REPLAY_HEADER_BYTES
         : version == REPLAY_VERSION_FIRST ? REPLAY_HEADER_BYTES_FIRST
                                           : 0;
}
constexpr size_t REPLAY_SESSION_BYTES = 28;   // after the tag
constexpr size_t REPLAY_END_BYTES = 20;       // after the tag
// The most a replay may hold: a larger one is refused unread.
constexpr size_t REPLAY_BYTES_LIMIT = size_t(1) << 20;
// Four hours of frames at the game's 31 ms.
constexpr uint32_t REPLAY_FRAMES_LIMIT = 4u * 3600u * 1000u / 31u;
// Board points are recorded in 12 bits.
constexpr int32_t REPLAY_POINT_LIMIT = 4095;

constexpr uint8_t REPLAY_TAG_RUN_VARINT = 0x80;
constexpr uint8_t REPLAY_TAG_BASE_STEP = 0x81;
constexpr uint8_t REPLAY_TAG_ONE_FRAME = 0x82;
constexpr uint8_t REPLAY_TAG_ACTION_AFTER = 0xA0;
constexpr uint8_t REPLAY_TAG_ACTION_BEFORE = 0xB0;
constexpr uint8_t REPLAY_TAG_SESSION = 0xE0;
constexpr uint8_t REPLAY_TAG_END = 0xFF;

constexpr uint8_t REPLAY_SESSION_CONTINUED = 0x01;
constexpr uint8_t REPLAY_SESSION_INSTRUCTIONS = 0x02;

// How a game (or its continuation) started.
struct ReplaySession {
  bool continued;            // a saved game continued; else a new game
  bool instructionsShowing;  // the instruction panel shows (the first game of a run)
  uint8_t gameKind;          // 1 to 4
  uint8_t crackCounter;      // 0 to 5
  uint8_t presentCount;      // 0 to 4
  int16_t timerDivider;
  uint16_t baseStepMs;       // the frames' base step at the start
  uint32_t startMs;          // the game clock when it started
  uint32_t lastRefillTime;   // ms
  uint32_t clockStartTime;   // ms
  RandomHistory random;      // ij and kl 0 to 32000
};

// How a game ended, as the game that wrote the replay saw it.
struct ReplayEnd {
  uint8_t mode;              // 0 lost or quit, 1 saved
  uint8_t level;
  int16_t placements;
  int32_t score;
  uint32_t ticks;            // play frames
  uint32_t frames;           // replay frames of all sessions
  uint32_t digest;           // of the game as it ended
};

// --- bytes that grow ---------------------------------------------------------------
// A heap block owned by its record, at most REPLAY_BYTES_LIMIT bytes; failed
// once anything did not fit (the bytes are then no replay).
struct ReplayBuffer {
  uint8_t* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  bool failed = false;
};
void ReplayBufferAppend(ReplayBuffer& buffer, const void* bytes, size_t count);
// Replaces the contents with a copy of bytes (fails above the limit).
void ReplayBufferAssign(ReplayBuffer& buffer, const uint8_t* bytes, size_t count);
// Frees the block; empty and not failed afterwards.
void ReplayBufferFree(ReplayBuffer& buffer);

// --- writing -------------------------------------------------------------------------
// Writes a replay as the game is played: the header, then for each session
// its record, and for each frame ReplayWriterFrame followed by that frame's
// actions in order. Frames are held back until an action or the next frame
// with another step says how to write them; ReplayWriterFlush writes them.
// Anything that would take the replay past REPLAY_BYTES_LIMIT or
// REPLAY_FRAMES_LIMIT fails it for good (failed is set, nothing more is
// written).
struct ReplayWriter {
  ReplayBuffer out;
  uint32_t baseStep = 0;     // ms
  uint32_t pendingBase = 0;  // frames at the base step held back, before the open frame
  bool frameOpen = false;    // a frame is held back too: the last one, with its own step
  uint32_t openStep = 0;
  uint32_t runStep = 0;      // a step other than the base seen in a row runLength times
  uint32_t runLength = 0;
  uint32_t frames = 0;       // every frame given, all sessions
};
// Starts a new replay of a game of kind gameKind (the old one is dropped),
// seeded by token (RANDOM_TOKEN_BYTES) or, when null, by its start clock;
// a dailyDate (YYYYMMDD) makes it the replay of that day's game instead.
void ReplayWriterStart(ReplayWriter& w, uint8_t gameKind, const uint8_t* token = nullptr, uint32_t dailyDate = 0);
// Starts from an unfinished replay (a saved game's, ending with its SAVE
// action) that holds frames frames: the next session is its continuation.
void ReplayWriterResume(ReplayWriter& w, const uint8_t* bytes, size_t size, uint32_t frames);
void ReplayWriterSession(ReplayWriter& w, const ReplaySession& session);
// A new frame, stepMs after the one before.
void ReplayWriterFrame(ReplayWriter& w, uint32_t stepMs);
// An action of the latest frame; beforeRules: read before the frame's rules.
void ReplayWriterAction(ReplayWriter& w, const PlayAction& action, bool beforeRules);
// Writes the frames held back.
void ReplayWriterFlush(ReplayWriter& w);
// Flushes and writes the end record; the replay is whole then.
void ReplayWriterEnd(ReplayWriter& w, const ReplayEnd& end);
// Frees the bytes.
void ReplayWriterFree(ReplayWriter& w);

// --- reading -------------------------------------------------------------------------
// One step of reading: a frame (runs are handed out one frame at a time), an
// action, a session start, the end, or nothing more.
enum ReplayItemKind : uint8_t {
  REPLAY_ITEM_NONE = 0,   // the bytes end (after a whole replay only past its end record)
  REPLAY_ITEM_FRAME,
  REPLAY_ITEM_ACTION,
  REPLAY_ITEM_SESSION,
  REPLAY_ITEM_END,
};

struct ReplayItem {
  uint8_t kind = REPLAY_ITEM_NONE;  // ReplayItemKind
  uint32_t stepMs = 0;              // FRAME
  PlayAction action = {};           // ACTION
  bool beforeRules = false;         // ACTION: read before the rules of its frame
  ReplaySession session = {};       // SESSION
  ReplayEnd end = {};               // END
};

// A cursor over the bytes; the bytes stay the caller's. Cheap to copy, so a
// copy can look ahead.
struct ReplayReader {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t at = 0;            // next byte to read
  uint8_t version = 0;      // from the header
  uint8_t gameKind = 0;
  bool seededByToken = false;
  uint8_t token[RANDOM_TOKEN_BYTES] = {};
  uint32_t dailyDate = 0;   // the day's game: its day, YYYYMMDD; 0 for any other
  uint32_t baseStep = 0;    // ms
  uint32_t runLeft = 0;     // frames at the base step still to hand out
  bool tailPending = false; // then one frame of tailStep
  uint32_t tailStep = 0;
  size_t frameRecordAt = 0; // where the last frame record started, for messages
};

// Checks the header (magic, version, kind, seeding) and a size within the limit;
// false with a reason ("not a replay", "replay version 3 is not known", ...)
// written into reason (capacity bytes).
bool ReplayReaderOpen(ReplayReader& r, const uint8_t* bytes, size_t size, size_t bytesLimit, char* reason,
                      size_t capacity);
// The next item. False with a reason when the bytes are damaged: an unknown
// tag, a record cut short, a field out of range, bytes after the end.
bool ReplayReadItem(ReplayReader& r, ReplayItem* item, char* reason, size_t capacity);
// Where the reader stands, in bytes from the start (for messages).
size_t ReplayReaderOffset(const ReplayReader& r);

// True when bytes start like a replay of a version still read and end with
// an end record: quick, reads nothing between (for showing which high-score
// entries have one).
bool ReplayLooksWhole(const uint8_t* bytes, size_t size);
