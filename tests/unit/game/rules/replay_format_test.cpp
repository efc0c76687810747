/*
 * Writes small replays into memory, reads them back item by item and compares the result as text.
 * Write() and Expected() take the same steps and action places, one making bytes and the other the
 * text that ReadAll() should give for them. The size bounds check that runs of frames stay packed.
 * Damaged replays are made by changing or cutting a good one, and the reader must name the right
 * reason for each.
 */
#include "game/rules/replay_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"

namespace {

// Fields not set here are zero. Frames that last the base step are the cheapest to store, which is
// why most cases use 31.
ReplaySession Session(uint16_t base = 31) {
  ReplaySession s = {};
  s.gameKind = 1;
  s.baseStepMs = base;
  s.startMs = 1000;
  return s;
}

// What a reader hands out, one line per item, for comparing.
std::string ReadAll(const std::vector<uint8_t>& bytes, std::string* failure = nullptr) {
  ReplayReader r;
  char reason[200] = "";
  // A replay that fails on opening gives "refused" alone; one that fails later gives the items
  // read so far and then "damaged".
  if (!ReplayReaderOpen(r, bytes.data(), bytes.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason)) {
    if (failure) *failure = reason;
    return "refused";
  }
  std::string out;
  // The end record does not stop the loop. Reading goes on until nothing is left, which is how
  // bytes after the end come to light.
  for (;;) {
    ReplayItem item;
    if (!ReplayReadItem(r, &item, reason, sizeof reason)) {
      if (failure) *failure = reason;
      return out + "damaged";
    }
    switch (item.kind) {
      case REPLAY_ITEM_NONE:
        return out;
      case REPLAY_ITEM_FRAME:
        out += "f" + std::to_string(item.stepMs) + " ";
        break;
      case REPLAY_ITEM_ACTION:
        // "k" marks an action before the rules and "m" one after them, followed by kind, value and
        // point: a turn by one reads "m3:1:0,0".
        out += std::string(item.beforeRules ? "k" : "m") + std::to_string(item.action.kind) + ":" +
               std::to_string(item.action.value) + ":" + std::to_string(item.action.x) + "," +
               std::to_string(item.action.y) + " ";
        break;
      case REPLAY_ITEM_SESSION:
        out += "s" + std::to_string(item.session.startMs) + " ";
        break;
      case REPLAY_ITEM_END:
        out += "e" + std::to_string(item.end.score) + "/" + std::to_string(item.end.frames) + " ";
        break;
    }
  }
}

// Copies the bytes, so the writer may be freed afterwards. Frames of a run can still be held back
// in the writer, so flush it or write the end first.
std::vector<uint8_t> Bytes(const ReplayWriter& w) { return std::vector<uint8_t>(w.out.data, w.out.data + w.out.size); }

// A whole little replay: header, session, frames with the given steps (an
// action after every frame whose index is in actionAt), end.
std::vector<uint8_t> Write(const std::vector<uint32_t>& steps, const std::vector<size_t>& actionAt = {}) {
  ReplayWriter w;
  ReplayWriterStart(w, 1);
  ReplayWriterSession(w, Session());
  for (size_t i = 0; i < steps.size(); ++i) {
    ReplayWriterFrame(w, steps[i]);
    for (size_t a : actionAt)
      if (a == i) ReplayWriterAction(w, {PLAY_ACTION_TURN, 1, 0, 0}, false);
  }
  // Score 7 and the number of frames are the fields ReadAll prints, as in "e7/2 " for two frames.
  ReplayEnd end = {};
  end.score = 7;
  end.frames = uint32_t(steps.size());
  ReplayWriterEnd(w, end);
  std::vector<uint8_t> bytes = Bytes(w);
  ReplayWriterFree(w);
  return bytes;
}

// Mirrors Write() and the wording of ReadAll(); a change to either has to be made here too.
std::string Expected(const std::vector<uint32_t>& steps, const std::vector<size_t>& actionAt = {}) {
  std::string out = "s1000 ";
  for (size_t i = 0; i < steps.size(); ++i) {
    out += "f" + std::to_string(steps[i]) + " ";
    for (size_t a : actionAt)
      if (a == i) out += "m3:1:0,0 ";
  }
  return out + "e7/" + std::to_string(steps.size()) + " ";
}

std::vector<uint32_t> Repeat(uint32_t step, size_t n) { return std::vector<uint32_t>(n, step); }

std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The header, a session record and the end record.
constexpr size_t FIXED = REPLAY_HEADER_BYTES + 1 + REPLAY_SESSION_BYTES + 1 + REPLAY_END_BYTES;

}  // namespace

TEST(ReplayFormat, FramesComeBackWithTheirSteps) {
  static const struct {
    const char* name;
    std::vector<uint32_t> steps;
    std::vector<size_t> actionAt;
    // An upper bound, so tighter packing still passes. For example, 64 equal frames take one byte,
    // while 65 need a tag and a number. 1935 frames of 31 ms, almost a minute, need a number of
    // two bytes after the tag.
    size_t mostBytes;  // the frames' records, with the header, session and end
  } cases[] = {
      {"no frame", {}, {}, FIXED},
      {"one frame", {31}, {}, FIXED + 1},
      {"64 frames in one byte", Repeat(31, 64), {}, FIXED + 1},
      {"65 frames in a number", Repeat(31, 65), {}, FIXED + 2},
      {"a minute in three bytes", Repeat(31, 1935), {}, FIXED + 3},
      {"jitter of one and two", {31, 32, 30, 31, 31, 29, 33, 31}, {}, FIXED + 5},
      {"fifteen frames before a jitter", Join({Repeat(31, 15), {32}}), {}, FIXED + 1},
      {"sixteen frames before a jitter", Join({Repeat(31, 16), {32}}), {}, FIXED + 2},
      {"a long wait", {31, 20000, 31}, {}, FIXED + 6},
      {"a zero step", {0, 31}, {}, FIXED + 4},
      {"a slower clock becomes the base", Join({Repeat(40, 8), Repeat(40, 200)}), {}, FIXED + 24},
      {"actions break the runs", Repeat(31, 100), {0, 50, 51, 99}, FIXED + 30},
      {"an action after a jitter", {31, 32, 30}, {1}, FIXED + 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = Write(c.steps, c.actionAt);
    EXPECT_EQ(ReadAll(bytes), Expected(c.steps, c.actionAt));
    EXPECT_LE(bytes.size(), c.mostBytes);
    EXPECT_TRUE(ReplayLooksWhole(bytes.data(), bytes.size()));
  }
}

TEST(ReplayFormat, ActionsKeepTheirArgumentsAndPhase) {
  ReplayWriter w;
  ReplayWriterStart(w, 3);
  ReplayWriterSession(w, Session());
  ReplayWriterFrame(w, 31);
  // The last argument tells the phase: true is before the rules of the frame just written, false
  // after them.
  ReplayWriterAction(w, {PLAY_ACTION_UNDO, 0, 0, 0}, true);
  ReplayWriterAction(w, {PLAY_ACTION_NEST, 2, 0, 0}, false);
  ReplayWriterFrame(w, 31);
  // A coordinate has twelve bits, so 4095 is the largest. The uneven points after this one would
  // show x and y swapped or their bits mixed.
  ReplayWriterAction(w, {PLAY_ACTION_BOARD, 0, 4095, 4095}, false);
  ReplayWriterAction(w, {PLAY_ACTION_BOARD, 0, 0, 1}, false);
  ReplayWriterAction(w, {PLAY_ACTION_BOARD, 0, 743, 483}, false);
  ReplayWriterAction(w, {PLAY_ACTION_TURN, 5, 0, 0}, false);
  ReplayWriterAction(w, {PLAY_ACTION_QUIT, 0, 0, 0}, false);
  // Writes out whatever is still held back, as this replay has no end record to do it.
  ReplayWriterFlush(w);
  EXPECT_EQ(ReadAll(Bytes(w)), "s1000 f31 k5:0:0,0 m1:2:0,0 f31 m2:0:4095,4095 m2:0:0,1 m2:0:743,483 m3:5:0,0 m11:0:0,0 ");
  // A point the format cannot hold fails the replay for good.
  ReplayWriterAction(w, {PLAY_ACTION_BOARD, 0, 4096, 0}, false);
  EXPECT_TRUE(w.out.failed);
  ReplayWriterFree(w);
}

TEST(ReplayFormat, AWriterStopsAtItsLimits) {
  ReplayWriter w;
  ReplayWriterStart(w, 1);
  ReplayWriterSession(w, Session());
  // Equal steps pack into runs, so the frame limit is reached long before the byte limit. Exactly
  // the limit is allowed; one frame more fails the writer.
  for (uint32_t i = 0; i < REPLAY_FRAMES_LIMIT; ++i) ReplayWriterFrame(w, 31);
  EXPECT_FALSE(w.out.failed);
  ReplayWriterFrame(w, 31);
  EXPECT_TRUE(w.out.failed);
  ReplayWriterFree(w);

  // Each frame a byte or more: the bytes run out first.
  ReplayWriterStart(w, 1);
  ReplayWriterSession(w, Session());
  for (uint32_t i = 0; i < REPLAY_FRAMES_LIMIT && !w.out.failed; ++i) {
    ReplayWriterFrame(w, 31);
    // A press after each frame breaks the run, so every round costs a byte or more for the frame
    // and four for the press.
    ReplayWriterAction(w, {PLAY_ACTION_BOARD, 0, 400, 300}, false);
  }
  EXPECT_TRUE(w.out.failed);
  EXPECT_LE(w.out.size, REPLAY_BYTES_LIMIT);
  ReplayWriterFree(w);
}

TEST(ReplayFormat, DamagedBytesAreRefusedWithAReason) {
  const std::vector<uint8_t> good = Write({31, 31, 32, 30}, {1});
  // Keeps the first bytes of the good replay up to the given offset and puts the given ones in
  // place of the rest. The offset must not lie beyond the good replay's end.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    b.erase(b.begin() + long(at), b.end());
    b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
  };
  // 29 is the session's tag and its 28 bytes of fields, written as a number: it must follow any
  // change of the session's size, or the cases below cut in the wrong place.
  const size_t records = REPLAY_HEADER_BYTES + 29;  // header and session
  std::vector<uint8_t> badSession = good;
  // Past the header come the session's tag and its flags byte, then the game kind.
  badSession[REPLAY_HEADER_BYTES + 1 + 1] = 9;  // game kind 9
  std::vector<uint8_t> badKind = good;
  badKind[5] = 0;
  std::vector<uint8_t> badVersion = good;
  badVersion[4] = 3;
  std::vector<uint8_t> badSeeding = good;
  badSeeding[6] = 3;
  std::vector<uint8_t> badDay = good;  // the day's game of 2027-02-30
  badDay[6] = 2;
  // The kind is set to the one the day's game requires, so that the date is all that is wrong.
  badDay[5] = 4;
  PutU32LE(badDay.data() + 7, 20270230);
  std::vector<uint8_t> dayOfEasy = good;  // a real day, but the day's game is Relaxed
  dayOfEasy[6] = 2;
  // The date exists, so the refusal has to come from the game kind, which is still 1.
  PutU32LE(dayOfEasy.data() + 7, 20270102);
  std::vector<uint8_t> strayToken = good;
  // The token starts at byte 7 of the header, and this is the last of its sixteen bytes.
  strayToken[7 + 15] = 1;  // a token byte, yet the clock seeded it
  static const struct Case {
    const char* name;
    // Ties the row to its case in the switch below; the two numbers have to be changed together.
    int which;
    const char* reason;
  } cases[] = {
      {"empty", 0, "not a replay"},
      {"no magic", 1, "not a replay"},
      {"another version", 2, "version 3 is not known"},
      {"game kind 0", 3, "game kind 0"},
      {"a session field out of range", 4, "out of range"},
      {"cut in the session", 5, "cut short"},
      {"an unknown tag", 6, "unknown record"},
      {"an unknown action", 7, "unknown action"},
      {"a nest that does not exist", 8, "nest that does not exist"},
      {"a turn of none", 9, "a turn"},
      {"a turn of six", 10, "a turn"},
      {"a board press cut short", 11, "cut short"},
      {"a number that never ends", 12, "cut short or too large"},
      {"a number above 2^32", 13, "cut short or too large"},
      {"a run of no frames", 14, "no frames"},
      {"a negative step", 15, "negative"},
      {"the end cut short", 16, "cut short"},
      {"bytes after the end", 17, "after the end"},
      {"an end that ended otherwise", 18, "unknown way"},
      {"a seeding not known", 19, "seeding 3"},
      {"a token in a game the clock seeded", 20, "token in a replay seeded by its clock"},
      {"the header cut short", 21, "header is cut short"},
      {"the day's game of a day that is none", 22, "does not exist (20270230)"},
      {"the day's game of another kind", 23, "another kind than Relaxed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b;
    switch (c.which) {
      case 0: break;
      case 1: b = good; b[0] = 'X'; break;
      case 2: b = badVersion; break;
      case 3: b = badKind; break;
      case 4: b = badSession; break;
      case 5: b = with(REPLAY_HEADER_BYTES + 10, {}); break;
      case 6: b = with(records, {0x90}); break;
      case 7: b = with(records, {0x40, 0xAC}); break;
      // Nests are numbered 0 to 2, so 3 is the first that does not exist.
      case 8: b = with(records, {0x40, 0xA1, 3}); break;
      case 9: b = with(records, {0x40, 0xA3, 0}); break;
      // Valid turns are 1 to 5: none and a full circle would both change nothing.
      case 10: b = with(records, {0x40, 0xA3, 6}); break;
      case 11: b = with(records, {0x40, 0xA2, 1, 2}); break;
      // The top bit of a byte in a number says that another follows. It is set in both bytes here,
      // so the number runs off the end of the data.
      case 12: b = with(records, {0x80, 0x81, 0x81}); break;
      // Five groups of seven bits make 35 bits, more than a 32-bit number can hold.
      case 13: b = with(records, {0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); break;
      case 14: b = with(records, {0x80, 0x00}); break;
      case 15: b = with(records, {0x81, 0x01, 0x00}); break;
      case 16: b = with(good.size() - 3, {}); break;
      // The same byte is a valid record before the end; here its place alone makes it wrong.
      case 17: b = good; b.push_back(0x40); break;
      // The first field of the end record is the mode in which the game ended.
      case 18: b = good; b[good.size() - REPLAY_END_BYTES] = 2; break;
      case 19: b = badSeeding; break;
      case 20: b = strayToken; break;
      case 21: b = with(REPLAY_HEADER_BYTES - 1, {}); break;
      case 22: b = badDay; break;
      case 23: b = dayOfEasy; break;
    }
    std::string reason;
    const std::string read = ReadAll(b, &reason);
    // Damage in the header shows on opening and later damage while reading, so either outcome
    // counts; the reason tells the cases apart.
    EXPECT_TRUE(read == "refused" || read.ends_with("damaged")) << read;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(ReplayFormat, TooLargeIsRefusedUnread) {
  std::vector<uint8_t> big(REPLAY_BYTES_LIMIT + 1, 0);
  // A proper beginning, so that the size is what gets it refused.
  std::memcpy(big.data(), "YSRP\x01\x01", 6);
  ReplayReader r;
  char reason[200];
  EXPECT_FALSE(ReplayReaderOpen(r, big.data(), big.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason));
  EXPECT_NE(std::string(reason).find("larger than 1048576 bytes"), std::string::npos) << reason;
  EXPECT_FALSE(ReplayLooksWhole(big.data(), big.size()));
}

TEST(ReplayFormat, LooksWholeOnlyWithItsEnd) {
  const std::vector<uint8_t> whole = Write({31, 31});
  EXPECT_TRUE(ReplayLooksWhole(whole.data(), whole.size()));
  ReplayWriter w;
  ReplayWriterStart(w, 1);
  ReplayWriterSession(w, Session());
  ReplayWriterFrame(w, 31);
  // A saved game can be continued by another session, so its replay stops here without an end
  // record.
  ReplayWriterAction(w, {PLAY_ACTION_SAVE, 0, 0, 0}, false);
  EXPECT_FALSE(ReplayLooksWhole(w.out.data, w.out.size));  // a saved game's so far
  ReplayWriterFree(w);
  EXPECT_FALSE(ReplayLooksWhole(nullptr, 0));
  // One missing byte cuts into the end record, which is enough for the replay not to count as
  // whole.
  EXPECT_FALSE(ReplayLooksWhole(whole.data(), whole.size() - 1));
}
