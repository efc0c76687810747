/*
 * Packs a game's sessions, frames and actions into a compact byte stream and reads them back. The
 * writer holds frames back until it knows how to group them, and writes them out before any
 * action, session or end record, because the order of records is what ties an action to its frame.
 * The reader checks the header first, then decodes record by record and hands runs out one frame
 * at a time. Writer and reader each track the base step and must change it at the same records, or
 * later frames decode with wrong times. A buffer that has failed ignores further appends until it
 * is assigned or freed.
 */
#include "game/rules/replay_format.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/text.h"
#include "game/rules/supply.h"

namespace {

constexpr uint8_t MAGIC[4] = {'Y', 'S', 'R', 'P'};
constexpr uint32_t SHORT_RUN_LIMIT = 64;        // frames of one 0x40-0x7F record
// The count sits above the two deviation bits, so 15 is the most that keeps the tag below 0x40: 15
// << 2 | 3 = 0x3F.
constexpr uint32_t DEVIATION_RUN_LIMIT = 15;    // base frames in front of a 0x00-0x3F record
// The index is what the tag stores in its two low bits, and both writer and reader use this table,
// so reordering it would change the meaning of existing replays.
constexpr int32_t DEVIATIONS[4] = {-2, -1, 1, 2};
constexpr uint32_t BASE_SWITCH_FRAMES = 8;      // frames of one other step that make it the base
constexpr int32_t SEED_LIMIT = 32000;           // RandomSeed gives ij, kl within 0 to this
constexpr size_t BUFFER_START = 4096;           // bytes

// --- the buffer ----------------------------------------------------------------------

bool Reserve(ReplayBuffer& b, size_t more) {
  if (b.failed) return false;
  // Compared by subtraction because size never exceeds the limit, whereas size + more could wrap
  // for a huge count.
  if (more > REPLAY_BYTES_LIMIT - b.size) {
    b.failed = true;
    return false;
  }
  if (b.size + more <= b.capacity) return true;
  size_t capacity = b.capacity ? b.capacity : BUFFER_START;
  while (capacity < b.size + more) capacity *= 2;
  if (capacity > REPLAY_BYTES_LIMIT) capacity = REPLAY_BYTES_LIMIT;
  // The result goes into a separate pointer because a failed realloc leaves the old block
  // allocated; overwriting data with null would leak it.
  auto* grown = static_cast<uint8_t*>(std::realloc(b.data, capacity));
  if (!grown) {
    b.failed = true;
    return false;
  }
  b.data = grown;
  b.capacity = capacity;
  return true;
}

void PutByte(ReplayBuffer& b, uint8_t value) { ReplayBufferAppend(b, &value, 1); }

// Seven bits go out at a time, lowest first: 300 becomes 0xAC 0x02. The loop body runs before its
// test so that 0 still gets one byte, and 32 bits need at most five.
void PutVarint(ReplayBuffer& b, uint32_t value) {
  uint8_t bytes[5];
  size_t n = 0;
  do {
    bytes[n] = uint8_t(value & 0x7F);
    value >>= 7;
    if (value) bytes[n] |= 0x80;
    ++n;
  } while (value);
  ReplayBufferAppend(b, bytes, n);
}

// --- writing frames ------------------------------------------------------------------

// count frames at the base step (none: nothing).
void PutRun(ReplayWriter& w, uint32_t count) {
  // The reader rejects a run of no frames, so nothing may be written for one.
  if (count == 0) return;
  if (count > SHORT_RUN_LIMIT) {
    PutByte(w.out, REPLAY_TAG_RUN_VARINT);
    PutVarint(w.out, count);
  } else {
    // One frame gives 0x40 and 64 give 0x7F; 65 would run into the tag 0x80, so it takes the
    // varint form above.
    PutByte(w.out, uint8_t(0x3F + count));
  }
}

int DeviationIndex(uint32_t base, uint32_t step) {
  // The difference is taken signed and in 64 bits, since a step below the base would wrap as
  // unsigned: base 31 and step 30 must give -1, which is index 1.
  const int64_t d = int64_t(step) - int64_t(base);
  for (int i = 0; i < 4; ++i)
    if (d == DEVIATIONS[i]) return i;
  return -1;
}

// Ends the open frame: a base frame joins those held back; any other is
// written at once with them (its step makes the record's last frame).
void CloseOpenFrame(ReplayWriter& w) {
  if (!w.frameOpen) return;
  w.frameOpen = false;
  if (w.openStep == w.baseStep) {
    // The frame is only counted here, and it breaks any row of other steps that was building
    // towards a new base.
    ++w.pendingBase;
    w.runLength = 0;
    return;
  }
  const int deviation = DeviationIndex(w.baseStep, w.openStep);
  if (deviation >= 0) {
    // With base 31, 20 frames held back and an open frame of 32 ms, lead is 15: the other 5 go out
    // as 0x44, then 0x3E stands for 15 base frames and the one of 32.
    const uint32_t lead = w.pendingBase < DEVIATION_RUN_LIMIT ? w.pendingBase : DEVIATION_RUN_LIMIT;
    PutRun(w, w.pendingBase - lead);
    PutByte(w.out, uint8_t(lead << 2 | uint32_t(deviation)));
  } else {
    PutRun(w, w.pendingBase);
    PutByte(w.out, REPLAY_TAG_ONE_FRAME);
    PutVarint(w.out, w.openStep);
  }
  // The held frames are counted at the old base step, so they must be written and cleared before
  // the base can change below.
  w.pendingBase = 0;
  // A clock that keeps another frame time (a slow machine) gets it as the
  // base step, so its frames cost a byte per run again.
  if (w.openStep == w.runStep && w.runLength > 0) {
    ++w.runLength;
  } else {
    w.runStep = w.openStep;
    w.runLength = 1;
  }
  // The frames that earned the switch are already written one by one, so the new base applies only
  // to later frames. With base 31, eight frames of 50 ms cost two bytes each (0x82 0x32), then
  // 0x81 0x32 makes 50 the base.
  if (w.runLength >= BASE_SWITCH_FRAMES) {
    PutByte(w.out, REPLAY_TAG_BASE_STEP);
    PutVarint(w.out, w.runStep);
    w.baseStep = w.runStep;
    w.runLength = 0;
  }
}

// Writes every frame held back, so that the last frame given is the last
// one written (an action follows it).
void WriteHeld(ReplayWriter& w) {
  // Closing comes first because an open frame at the base step is added to pendingBase, which the
  // next line writes.
  CloseOpenFrame(w);
  PutRun(w, w.pendingBase);
  w.pendingBase = 0;
}

// --- reading ----------------------------------------------------------------------------

bool Fail(char* reason, size_t capacity, const char* text, size_t at) {
  TextFormat(reason, capacity, "%s (byte %zu)", text, at);
  return false;
}

bool GetVarint(ReplayReader& r, uint32_t* value) {
  uint64_t v = 0;
  // Shifts 0 to 28 allow five bytes; a fifth byte with its top bit still set falls out of the loop
  // and fails.
  for (int shift = 0; shift < 35; shift += 7) {
    if (r.at >= r.size) return false;
    const uint8_t b = r.bytes[r.at++];
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      // Five bytes carry 35 bits, so a value can pass 32 bits: a fifth byte of 0x10 alone would
      // mean 2^32.
      if (v > 0xFFFFFFFFu) return false;
      *value = uint32_t(v);
      return true;
    }
  }
  return false;
}

// The caller must have checked that REPLAY_SESSION_BYTES bytes are there. The fields are filled in
// before they are judged, so s holds unchecked values when this returns false.
bool ReadSession(const uint8_t* p, ReplaySession& s) {
  const uint8_t flags = p[0];
  s.continued = flags & REPLAY_SESSION_CONTINUED;
  s.instructionsShowing = flags & REPLAY_SESSION_INSTRUCTIONS;
  s.gameKind = p[1];
  s.crackCounter = p[2];
  s.presentCount = p[3];
  s.timerDivider = int16_t(GetU16LE(p + 4));
  s.baseStepMs = GetU16LE(p + 6);
  s.startMs = GetU32LE(p + 8);
  s.lastRefillTime = GetU32LE(p + 12);
  s.clockStartTime = GetU32LE(p + 16);
  s.random.ij = GetU16LE(p + 20);
  s.random.kl = GetU16LE(p + 22);
  s.random.draws = GetU32LE(p + 24);
  // Comparing flags with both known bits set rejects a byte with any other bit in it.
  return flags <= (REPLAY_SESSION_CONTINUED | REPLAY_SESSION_INSTRUCTIONS) && s.gameKind >= 1 && s.gameKind <= 4 &&
         s.crackCounter <= 5 && s.presentCount <= 4 && s.timerDivider >= 0 && s.random.ij <= SEED_LIMIT &&
         s.random.kl <= SEED_LIMIT;
}

// The offsets must mirror ReadSession. The 16-bit casts keep only the low bits, so ij and kl have
// to be within 0 to 32000 already, as ReplaySession asks.
void WriteSession(uint8_t* p, const ReplaySession& s) {
  p[0] = uint8_t((s.continued ? REPLAY_SESSION_CONTINUED : 0) | (s.instructionsShowing ? REPLAY_SESSION_INSTRUCTIONS : 0));
  p[1] = s.gameKind;
  p[2] = s.crackCounter;
  p[3] = s.presentCount;
  PutU16LE(p + 4, uint16_t(s.timerDivider));
  PutU16LE(p + 6, s.baseStepMs);
  PutU32LE(p + 8, s.startMs);
  PutU32LE(p + 12, s.lastRefillTime);
  PutU32LE(p + 16, s.clockStartTime);
  PutU16LE(p + 20, uint16_t(s.random.ij));
  PutU16LE(p + 22, uint16_t(s.random.kl));
  PutU32LE(p + 24, s.random.draws);
}

}  // namespace

// --- the buffer ----------------------------------------------------------------------------

void ReplayBufferAppend(ReplayBuffer& buffer, const void* bytes, size_t count) {
  if (count == 0 || !Reserve(buffer, count)) return;
  std::memcpy(buffer.data + buffer.size, bytes, count);
  buffer.size += count;
}

// Keeps the block already allocated for reuse and clears an earlier failure. bytes must not point
// into this buffer, since growing can move the block and memcpy needs separate ranges.
void ReplayBufferAssign(ReplayBuffer& buffer, const uint8_t* bytes, size_t count) {
  buffer.size = 0;
  buffer.failed = false;
  ReplayBufferAppend(buffer, bytes, count);
}

void ReplayBufferFree(ReplayBuffer& buffer) {
  std::free(buffer.data);
  buffer = ReplayBuffer();
}

// --- writing --------------------------------------------------------------------------------

void ReplayWriterStart(ReplayWriter& w, uint8_t gameKind, const uint8_t* token, uint32_t dailyDate) {
  ReplayWriterFree(w);
  // Bytes without an initialiser are zero, and the reader insists on that for the places a token
  // or a day does not fill. A day takes precedence over a token.
  uint8_t header[REPLAY_HEADER_BYTES] = {MAGIC[0], MAGIC[1], MAGIC[2], MAGIC[3], REPLAY_VERSION, gameKind,
                                         uint8_t(dailyDate ? 2 : token ? 1 : 0)};
  if (dailyDate)
    PutU32LE(header + 7, dailyDate);
  else if (token)
    std::memcpy(header + 7, token, RANDOM_TOKEN_BYTES);
  ReplayBufferAppend(w.out, header, sizeof header);
}

void ReplayWriterResume(ReplayWriter& w, const uint8_t* bytes, size_t size, uint32_t frames) {
  ReplayWriterFree(w);
  ReplayBufferAssign(w.out, bytes, size);
  // Set after the free, which resets the count, so that REPLAY_FRAMES_LIMIT covers all sessions
  // together. The base step is still 0 here, so a session must be written before any frame.
  w.frames = frames;
}

void ReplayWriterSession(ReplayWriter& w, const ReplaySession& session) {
  // Held frames were counted against the old base step, so they must be in the stream before the
  // session record replaces it.
  ReplayWriterFlush(w);
  uint8_t record[1 + REPLAY_SESSION_BYTES];
  record[0] = REPLAY_TAG_SESSION;
  WriteSession(record + 1, session);
  ReplayBufferAppend(w.out, record, sizeof record);
  w.baseStep = session.baseStepMs;
  w.runLength = 0;
}

void ReplayWriterFrame(ReplayWriter& w, uint32_t stepMs) {
  if (w.out.failed) return;
  // Reaching the limit marks the buffer as failed, which also stops every later record.
  if (w.frames >= REPLAY_FRAMES_LIMIT) {
    w.out.failed = true;
    return;
  }
  ++w.frames;
  // Only the newest frame stays open; the one before it is settled now, either counted as a base
  // frame or written.
  CloseOpenFrame(w);
  w.frameOpen = true;
  w.openStep = stepMs;
}

void ReplayWriterAction(ReplayWriter& w, const PlayAction& action, bool beforeRules) {
  if (w.out.failed) return;
  // The reader ties an action to the last frame it handed out, so this frame must be in the stream
  // first.
  WriteHeld(w);
  uint8_t record[4];
  size_t n = 1;
  record[0] = uint8_t((beforeRules ? REPLAY_TAG_ACTION_BEFORE : REPLAY_TAG_ACTION_AFTER) | action.kind);
  if (action.kind == PLAY_ACTION_NEST || action.kind == PLAY_ACTION_TURN) {
    record[n++] = action.value;
  } else if (action.kind == PLAY_ACTION_BOARD) {
    if (action.x < 0 || action.x > REPLAY_POINT_LIMIT || action.y < 0 || action.y > REPLAY_POINT_LIMIT) {
      w.out.failed = true;
      return;
    }
    // Two 12-bit values share three bytes: x = 300 and y = 200 give 0x2C, 0x81, 0x0C, the middle
    // byte holding the high bits of x and the low bits of y.
    record[n++] = uint8_t(action.x);
    record[n++] = uint8_t((action.x >> 8) | (action.y & 0x0F) << 4);
    record[n++] = uint8_t(action.y >> 4);
  }
  ReplayBufferAppend(w.out, record, n);
}

void ReplayWriterFlush(ReplayWriter& w) { WriteHeld(w); }

void ReplayWriterEnd(ReplayWriter& w, const ReplayEnd& end) {
  ReplayWriterFlush(w);
  uint8_t record[1 + REPLAY_END_BYTES];
  record[0] = REPLAY_TAG_END;
  // Offsets are one higher than where ReplayReadItem reads these fields, since its pointer starts
  // behind the tag.
  record[1] = end.mode;
  record[2] = end.level;
  PutU16LE(record + 3, uint16_t(end.placements));
  PutU32LE(record + 5, uint32_t(end.score));
  PutU32LE(record + 9, end.ticks);
  PutU32LE(record + 13, end.frames);
  PutU32LE(record + 17, end.digest);
  ReplayBufferAppend(w.out, record, sizeof record);
}

void ReplayWriterFree(ReplayWriter& w) {
  // The block has to be freed before the writer is reset, as the reset drops the only pointer to
  // it.
  ReplayBufferFree(w.out);
  w = ReplayWriter();
}

// --- reading ----------------------------------------------------------------------------------

bool ReplayReaderOpen(ReplayReader& r, const uint8_t* bytes, size_t size, size_t bytesLimit, char* reason,
                      size_t capacity) {
  r = ReplayReader();
  if (size > bytesLimit) {
    TextFormat(reason, capacity, "larger than %zu bytes (%zu)", bytesLimit, size);
    return false;
  }
  // The size test comes before any byte is looked at, and also covers the version and kind bytes
  // read below.
  if (!bytes || size < REPLAY_HEADER_BYTES_FIRST || std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0) {
    TextCopy(reason, capacity, "not a replay (no \"YSRP\" at its start)");
    return false;
  }
  const size_t header = ReplayHeaderBytes(bytes[4]);
  if (header == 0) {
    TextFormat(reason, capacity, "replay version %d is not known (this game reads versions %d to %d)", int(bytes[4]),
               int(REPLAY_VERSION_FIRST), int(REPLAY_VERSION));
    return false;
  }
  if (size < header) {
    TextCopy(reason, capacity, "the replay's header is cut short");
    return false;
  }
  if (bytes[5] < 1 || bytes[5] > 4) {
    TextFormat(reason, capacity, "game kind %d is not known", int(bytes[5]));
    return false;
  }
  // The older header ends right after the kind, so byte 6 is already the first record there and
  // must not be read as a seeding.
  if (bytes[4] == REPLAY_VERSION) {
    if (bytes[6] > 2) {
      TextFormat(reason, capacity, "seeding %d is not known", int(bytes[6]));
      return false;
    }
    r.seededByToken = bytes[6] == 1;
    if (r.seededByToken) {
      std::memcpy(r.token, bytes + 7, RANDOM_TOKEN_BYTES);
    } else {
      // The day fills the first 4 of the 16 bytes, so only the 12 after it must be zero; a replay
      // seeded by its clock needs all 16 zero.
      const size_t zerosFrom = bytes[6] == 2 ? 4 : 0;
      for (size_t i = zerosFrom; i < RANDOM_TOKEN_BYTES; ++i)
        if (bytes[7 + i] != 0) {
          TextCopy(reason, capacity, bytes[6] == 2 ? "more than a day in a replay of the day's game"
                                                   : "a token in a replay seeded by its clock");
          return false;
        }
    }
    if (bytes[6] == 2) {
      r.dailyDate = GetU32LE(bytes + 7);
      if (!IsDailyDate(r.dailyDate) || bytes[5] != GAME_RELAXED) {
        TextFormat(reason, capacity, "a day's game of a day that does not exist (%u) or of another kind than Relaxed (%d)",
                   unsigned(r.dailyDate), int(bytes[5]));
        return false;
      }
    }
  }
  // The cursor is set only once every check has passed, so a reader that failed to open has size 0
  // and yields REPLAY_ITEM_NONE.
  r.bytes = bytes;
  r.size = size;
  r.at = header;
  r.version = bytes[4];
  r.gameKind = bytes[5];
  return true;
}

bool ReplayReadItem(ReplayReader& r, ReplayItem* item, char* reason, size_t capacity) {
  *item = ReplayItem();
  // Frames of a record already read go out one by one.
  if (r.runLeft > 0) {
    --r.runLeft;
    item->kind = REPLAY_ITEM_FRAME;
    item->stepMs = r.baseStep;
    return true;
  }
  if (r.tailPending) {
    r.tailPending = false;
    item->kind = REPLAY_ITEM_FRAME;
    item->stepMs = r.tailStep;
    return true;
  }
  for (;;) {
    // This is reported as success even when no end record was seen, so a caller that needs a whole
    // replay must watch for REPLAY_ITEM_END.
    if (r.at >= r.size) return true;  // REPLAY_ITEM_NONE
    const size_t start = r.at;
    const uint8_t tag = r.bytes[r.at++];
    if (tag < 0x40) {
      // With base 31, tag 0x05 means one frame of 31 ms (5 >> 2 = 1), then one of 30 ms (5 & 3 =
      // 1, deviation -1).
      const int32_t step = int32_t(r.baseStep) + DEVIATIONS[tag & 3];
      if (step < 0) return Fail(reason, capacity, "a frame with a negative time step", start);
      r.frameRecordAt = start;
      r.runLeft = tag >> 2;
      r.tailPending = true;
      r.tailStep = uint32_t(step);
      // The call goes one level deep: a frame is now pending, so it returns from one of the two
      // branches at the top.
      return ReplayReadItem(r, item, reason, capacity);
    }
    if (tag < 0x80) {
      r.frameRecordAt = start;
      r.runLeft = uint32_t(tag - 0x3F);
      return ReplayReadItem(r, item, reason, capacity);
    }
    if (tag == REPLAY_TAG_RUN_VARINT || tag == REPLAY_TAG_ONE_FRAME || tag == REPLAY_TAG_BASE_STEP) {
      uint32_t value = 0;
      if (!GetVarint(r, &value)) return Fail(reason, capacity, "a number cut short or too large", start);
      if (tag == REPLAY_TAG_BASE_STEP) {
        // A base step yields no item of its own, so the loop moves on to the next record.
        r.baseStep = value;
        continue;
      }
      r.frameRecordAt = start;
      if (tag == REPLAY_TAG_ONE_FRAME) {
        r.tailPending = true;
        r.tailStep = value;
      } else {
        if (value == 0) return Fail(reason, capacity, "a run of no frames", start);
        r.runLeft = value;
      }
      return ReplayReadItem(r, item, reason, capacity);
    }
    // The mask ignores the bit that separates the two action tags, so 0xA0 to 0xBF all land here;
    // beforeRules is read from that bit further down.
    if ((tag & 0xE0) == REPLAY_TAG_ACTION_AFTER) {
      PlayAction a = {};
      a.kind = uint8_t(tag & 0x0F);
      if (a.kind < PLAY_ACTION_NEST || a.kind > PLAY_ACTION_KIND_LAST)
        return Fail(reason, capacity, "an unknown action", start);
      const size_t args = a.kind == PLAY_ACTION_BOARD ? 3 : a.kind == PLAY_ACTION_NEST || a.kind == PLAY_ACTION_TURN ? 1 : 0;
      // at never passes size, so the subtraction cannot wrap, and the arguments are known to be
      // present before p is read.
      if (r.size - r.at < args) return Fail(reason, capacity, "an action cut short", start);
      const uint8_t* p = r.bytes + r.at;
      r.at += args;
      if (a.kind == PLAY_ACTION_NEST) {
        a.value = p[0];
        if (a.value > 2) return Fail(reason, capacity, "a press on a nest that does not exist", start);
      } else if (a.kind == PLAY_ACTION_TURN) {
        a.value = p[0];
        if (a.value < 1 || a.value > 5) return Fail(reason, capacity, "a turn of no sixth or a whole turn", start);
      } else if (a.kind == PLAY_ACTION_BOARD) {
        a.x = int16_t(p[0] | (p[1] & 0x0F) << 8);
        a.y = int16_t(p[1] >> 4 | p[2] << 4);
      }
      item->kind = REPLAY_ITEM_ACTION;
      item->action = a;
      item->beforeRules = (tag & 0xF0) == REPLAY_TAG_ACTION_BEFORE;
      return true;
    }
    if (tag == REPLAY_TAG_SESSION) {
      if (r.size - r.at < REPLAY_SESSION_BYTES) return Fail(reason, capacity, "a session record cut short", start);
      if (!ReadSession(r.bytes + r.at, item->session))
        return Fail(reason, capacity, "a session record with a field out of range", start);
      r.at += REPLAY_SESSION_BYTES;
      // Mirrors ReplayWriterSession, which takes the same value as its base step.
      r.baseStep = item->session.baseStepMs;
      item->kind = REPLAY_ITEM_SESSION;
      return true;
    }
    if (tag == REPLAY_TAG_END) {
      if (r.size - r.at < REPLAY_END_BYTES) return Fail(reason, capacity, "the end record cut short", start);
      const uint8_t* p = r.bytes + r.at;
      r.at += REPLAY_END_BYTES;
      // The end record must close the stream exactly; the offset reported is that of the first
      // extra byte.
      if (r.at != r.size) return Fail(reason, capacity, "bytes after the end record", r.at);
      ReplayEnd& e = item->end;
      e.mode = p[0];
      e.level = p[1];
      e.placements = int16_t(GetU16LE(p + 2));
      e.score = int32_t(GetU32LE(p + 4));
      e.ticks = GetU32LE(p + 8);
      e.frames = GetU32LE(p + 12);
      e.digest = GetU32LE(p + 16);
      if (e.mode > 1) return Fail(reason, capacity, "an end record with an unknown way of ending", start);
      item->kind = REPLAY_ITEM_END;
      return true;
    }
    return Fail(reason, capacity, "an unknown record", start);
  }
}

size_t ReplayReaderOffset(const ReplayReader& r) { return r.at; }

bool ReplayLooksWhole(const uint8_t* bytes, size_t size) {
  if (!bytes || size < REPLAY_HEADER_BYTES_FIRST || std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0) return false;
  const size_t header = ReplayHeaderBytes(bytes[4]);
  // The size test stands before the tag lookups, which keeps both indices in range: version 2
  // needs at least 23 + 29 + 21 = 73 bytes. A matching tag byte does not prove the records between
  // are sound; only reading them with ReplayReadItem shows that.
  return header > 0 && size >= header + 1 + REPLAY_SESSION_BYTES + 1 + REPLAY_END_BYTES && size <= REPLAY_BYTES_LIMIT &&
         bytes[5] >= 1 && bytes[5] <= 4 && bytes[header] == REPLAY_TAG_SESSION &&
         bytes[size - 1 - REPLAY_END_BYTES] == REPLAY_TAG_END;
}
