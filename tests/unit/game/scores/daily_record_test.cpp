/*
 * Exercises the daily record in memory, as encoded bytes and as a file in the player's folder.
 * Small helpers build results and records, and Payload lays out file bytes by hand, so the decoder
 * is checked apart from the encoder. The file tests share one process-wide record:
 * DailyRecordStartup loads it, DailyRecordNoteAndSave changes and writes it, and
 * DailyRecordResetForTest drops it. A temporary folder must therefore exist before startup, and a
 * reset ends those tests so that nothing leaks into the next one. The last test covers the number
 * and share texts.
 */
#include "game/scores/daily_record.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "tests/support/refusing_disk.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Collects the error messages shown while it is installed, so a test can count and search them.
// Each line is a copy, so it outlasts the pointer passed in.
class ErrorLinesOs : public OSEnvironment {
 public:
  std::vector<std::string> lines;
  void OsShowError(const char* text) override { lines.push_back(text); }
};

// The defaults give an ordinary finished game, so a call names only what its test looks at:
// Result(100) is 100 points at level 3 with 20 placements, played out.
DailyResult Result(int32_t score, int16_t level = 3, int32_t placements = 20, bool playedOut = true) {
  DailyResult r;
  r.score = score;
  r.level = level;
  r.placements = placements;
  r.playedOut = playedOut;
  return r;
}

// A record holding a counted try on each of the days.
DailyRecord RecordOf(const std::vector<uint32_t>& days) {
  DailyRecord r;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one. A day listed twice fails here, since its second note comes back as
  // practice.
  for (uint32_t day : days) EXPECT_EQ(DailyRecordNote(&r, day, Result(100)), DAILY_COUNTED) << day;
  return r;
}

// A file's payload, field by field, as a foreign writer would make it.
struct FileDay {
  // Only the date lacks a default, so FileDay{20270101} is already a day the decoder accepts. The
  // refusal cases start from that and spoil one field at a time.
  uint32_t date;
  uint8_t flags = 1, level = 2;
  uint16_t practice = 0;
  int32_t score = 10, placements = 5;
};
// Low byte first by shifting, whatever the machine's own byte order: 0x0102 is written as 02 01.
void Put16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// Signed fields arrive through a cast to uint32_t, so a score of -1 goes out as four FF bytes and
// must be refused as negative when read.
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The header takes 16 bytes and each day 16 more, so two days make 48. For count and firstRun, -1
// means "fill in the fitting value": the number of days, and 1 or, without days, 0. Other values
// build a header that contradicts the days behind it.
Bytes Payload(const std::vector<FileDay>& days, uint32_t best = 1, uint16_t version = 1, int count = -1,
              int firstRun = -1) {
  Bytes out = {'Y', 'S', 'D', 'R'};
  Put16(out, version);
  Put16(out, uint16_t(count < 0 ? int(days.size()) : count));
  Put32(out, best);
  Put32(out, uint32_t(firstRun >= 0 ? firstRun : days.empty() ? 0 : 1));
  for (const FileDay& d : days) {
    Put32(out, d.date);
    out.push_back(d.flags);
    out.push_back(d.level);
    Put16(out, d.practice);
    Put32(out, uint32_t(d.score));
    Put32(out, uint32_t(d.placements));
  }
  return out;
}

}  // namespace

// The first note for a date fixes its score, level, placements and played-out flag. Later notes
// for that date only raise the practice counter, even when their score is higher: 9999 leaves 1950
// in place and practice ends at 2.
TEST(DailyRecord, TheFirstGameOfADayCountsAndLaterOnesArePractice) {
  DailyRecord r;
  EXPECT_EQ(DailyRecordNote(&r, 20270102, Result(1950, 6, 41, true)), DAILY_COUNTED);
  EXPECT_EQ(DailyRecordNote(&r, 20270102, Result(9999, 9, 90, true)), DAILY_PRACTICE);
  EXPECT_EQ(DailyRecordNote(&r, 20270102, Result(5, 1, 1, false)), DAILY_PRACTICE);
  const DailyDay* day = DailyRecordFind(r, 20270102);
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->score, 1950);
  EXPECT_EQ(day->level, 6);
  EXPECT_EQ(day->placements, 41);
  EXPECT_TRUE(day->playedOut);
  EXPECT_EQ(day->practice, 2);
  EXPECT_EQ(DailyRecordFind(r, 20270103), nullptr);
  // An earlier day ended later (a saved game continued) takes its own place.
  EXPECT_EQ(DailyRecordNote(&r, 20270101, Result(-5, 0, -1, false)), DAILY_COUNTED);
  // Noted second but found at index 0: days are kept in date order, not in the order of noting.
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.days[0].date, 20270101u);
  // Values below the range are raised to its lower end: score -5 to 0, level 0 to 1, placements -1
  // to 0.
  EXPECT_EQ(r.days[0].score, 0);
  EXPECT_EQ(r.days[0].level, 1);
  EXPECT_EQ(r.days[0].placements, 0);
  EXPECT_FALSE(r.days[0].playedOut);
  // No day of the day's game: nothing kept.
  for (uint32_t bad : {0u, 19991231u, 20270230u, 22000101u, 20271301u}) {
    EXPECT_EQ(DailyRecordNote(&r, bad, Result(1)), DAILY_NOT_KEPT) << bad;
  }
  EXPECT_EQ(r.count, 2);
}

// The current streak runs back from today, or from yesterday while today has no try yet; the best
// is the longest run in the record. Days after today are left out of the current streak only: with
// 5, 6 and 7 January played and the clock at the 6th, current is 2 and best is 3.
TEST(DailyRecord, StreaksCountDaysInARowAcrossMonthsAndLeapDays) {
  static const struct {
    const char* name;
    std::vector<uint32_t> days;
    uint32_t today, current, best;
  } cases[] = {
      {"empty", {}, 20270102, 0, 0},
      {"today only", {20270102}, 20270102, 1, 1},
      {"yesterday keeps the streak while today is open", {20270101}, 20270102, 1, 1},
      {"the day before yesterday: gone", {20270101}, 20270103, 0, 1},
      {"across a year's end", {20271230, 20271231, 20280101}, 20280101, 3, 3},
      {"a leap day", {20280228, 20280229, 20280301}, 20280301, 3, 3},
      {"no leap day in 2027", {20270228, 20270301}, 20270301, 2, 2},
      {"none in 2100", {21000228, 21000301}, 21000301, 2, 2},
      {"but in 2000", {20000228, 20000229, 20000301}, 20000301, 3, 3},
      {"a missed leap day breaks it", {20280228, 20280301}, 20280301, 1, 1},
      {"across 30 and 31 day months", {20270430, 20270501, 20270531, 20270601}, 20270601, 2, 2},
      {"the best is an older run", {20270101, 20270102, 20270103, 20270110}, 20270110, 1, 3},
      {"a clock set back: later days count for the best only", {20270105, 20270106, 20270107}, 20270104, 0, 3},
      {"set back into a run", {20270105, 20270106, 20270107}, 20270106, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DailyRecord r = RecordOf(c.days);
    const DailyStreaks s = DailyRecordStreaks(r, c.today);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(s.best, c.best);
  }
}

// Once days have dropped off, a streak can't be counted from the kept days alone. The record
// therefore also holds bestStreak, and firstRun, the place the oldest kept day has within its run.
TEST(DailyRecord, AFullRecordLosesItsOldestDaysButNotItsBestStreak) {
  DailyRecord r;
  uint32_t day = 20270101;
  // Notes five consecutive days more than fit, so 1 to 5 January drop off the front and the 6th
  // becomes the oldest.
  for (int i = 0; i < DAILY_DAYS_KEPT + 5; ++i, day = CalendarAddDays(day, 1))
    ASSERT_EQ(DailyRecordNote(&r, day, Result(i)), DAILY_COUNTED);
  // The loop leaves day one past the last date noted, hence the step back.
  const uint32_t last = CalendarAddDays(day, -1);
  EXPECT_EQ(r.count, DAILY_DAYS_KEPT);
  EXPECT_EQ(r.days[0].date, CalendarAddDays(20270101, 5));
  EXPECT_EQ(r.days[DAILY_DAYS_KEPT - 1].date, last);
  EXPECT_EQ(DailyRecordStreaks(r, last).best, uint32_t(DAILY_DAYS_KEPT + 5));
  // The oldest kept day is the sixth of its run, so the streak ending at the newest is 6 +
  // DAILY_DAYS_KEPT - 1, the five dropped days included.
  EXPECT_EQ(DailyRecordStreaks(r, last).current, uint32_t(DAILY_DAYS_KEPT + 5));
  // A day older than all of a full record is not kept; one inside it is.
  EXPECT_EQ(DailyRecordNote(&r, 20270101, Result(1)), DAILY_NOT_KEPT);
  // This raises the practice counter of the last day before encoding, so the comparison after
  // decoding covers a practice count that isn't zero.
  EXPECT_EQ(DailyRecordNote(&r, last, Result(1)), DAILY_PRACTICE);
  // The best streak goes through the file.
  static uint8_t payload[DAILY_FILE_PAYLOAD_MAX];
  const size_t size = DailyRecordEncode(r, payload, sizeof payload);
  ASSERT_EQ(size, DAILY_FILE_PAYLOAD_MAX);
  // One byte short gives 0, not a shortened payload, so a caller must take 0 as "nothing to
  // write".
  EXPECT_EQ(DailyRecordEncode(r, payload, size - 1), 0u);
  static DailyRecord back;
  ASSERT_TRUE(DailyRecordDecode(payload, size, &back));
  EXPECT_EQ(back.count, DAILY_DAYS_KEPT);
  EXPECT_EQ(back.bestStreak, uint32_t(DAILY_DAYS_KEPT + 5));
  // 6 January was the sixth day played in a row. Without this number in the file, the current
  // streak would shrink to the kept days after a reload.
  EXPECT_EQ(back.firstRun, 6u);
  EXPECT_EQ(DailyRecordStreaks(back, last).current, uint32_t(DAILY_DAYS_KEPT + 5));
  EXPECT_EQ(std::memcmp(back.days, r.days, sizeof r.days), 0);
  // A missed day while full: the run starts again; the oldest remembers
  // its run until the gap reaches it.
  const uint32_t afterGap = CalendarAddDays(last, 2);
  ASSERT_EQ(DailyRecordNote(&back, afterGap, Result(1)), DAILY_COUNTED);
  EXPECT_EQ(DailyRecordStreaks(back, afterGap).current, 1u);
  // The new day pushes out 6 January, so the oldest is now the 7th, seventh in its run. The old
  // run still spans DAILY_DAYS_KEPT - 1 kept days, and 7 + (DAILY_DAYS_KEPT - 1) - 1 gives the
  // same best as before.
  EXPECT_EQ(back.firstRun, 7u);
  EXPECT_EQ(DailyRecordStreaks(back, afterGap).best, uint32_t(DAILY_DAYS_KEPT + 5));
}

TEST(DailyRecord, TheStripShowsTheLastThirtyDaysEndingToday) {
  DailyRecord r = RecordOf({20270202, 20270301});
  ASSERT_EQ(DailyRecordNote(&r, 20270301, Result(1)), DAILY_PRACTICE);
  ASSERT_EQ(DailyRecordNote(&r, 20270302, Result(1)), DAILY_COUNTED);  // after today: not shown
  DailyStripDay strip[DAILY_STRIP_DAYS];
  DailyRecordStrip(r, 20270301, strip);
  // The cells run oldest to newest with today last: 31 January plus 29 days is 1 March.
  EXPECT_EQ(strip[0].date, 20270131u);
  EXPECT_EQ(strip[DAILY_STRIP_DAYS - 1].date, 20270301u);
  for (int i = 0; i < DAILY_STRIP_DAYS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(strip[i].date, CalendarAddDays(20270131, i));
    const bool played = strip[i].date == 20270202 || strip[i].date == 20270301;
    EXPECT_EQ(strip[i].counted, played);
    // A cell without a counted try has score 0, so counted is what tells an unplayed day from one
    // played for no points.
    EXPECT_EQ(strip[i].score, played ? 100 : 0);
  }
  EXPECT_EQ(strip[DAILY_STRIP_DAYS - 1].practice, 1);
  // Near the calendar's first day the cells before it have no date.
  DailyRecordStrip(r, 19700110, strip);
  // With 10 January 1970 in cell 29, cell 20 falls on 1 January. Cells 0 to 19 would lie before it
  // and hold date 0, which a reader of the strip has to expect.
  EXPECT_EQ(strip[0].date, 0u);
  EXPECT_EQ(strip[20].date, 19700101u);
}

// Decoding is all or nothing: one bad field refuses the whole payload and leaves the target record
// as it was. Dates must strictly rise, and the byte length must match the day count exactly. A run
// longer than 1 at the oldest day is refused while the record isn't full, because no earlier day
// can have dropped off yet.
TEST(DailyRecord, TheFileRefusesWhatTheGameCannotWrite) {
  const FileDay a{20270101}, b{20270102};
  FileDay badFlags{20270102}, levelZero{20270102}, levelHigh{20270102}, negative{20270102}, negativePlaced{20270102};
  badFlags.flags = 2;
  levelZero.level = 0;
  levelHigh.level = 17;
  negative.score = -1;
  negativePlaced.placements = -1;
  Bytes wrongMarker = Payload({a});
  wrongMarker[3] = 'X';
  Bytes extra = Payload({a});
  extra.push_back(0);
  static const struct {
    const char* name;
    Bytes payload;
    bool loads;
  } cases[] = {
      {"two days", Payload({a, b}, 2), true},
      {"no days", Payload({}, 0), true},
      {"a stale best streak is taken up", Payload({a, b}, 0), true},
      {"another marker", wrongMarker, false},
      {"another version", Payload({a}, 1, 2), false},
      {"more days than are kept", Payload({}, 0, 1, DAILY_DAYS_KEPT + 1), false},
      {"a run before the oldest of a record not full", Payload({a, b}, 5, 1, -1, 4), false},
      {"no run at the oldest day", Payload({a}, 1, 1, -1, 0), false},
      {"a run without days", Payload({}, 0, 1, -1, 1), false},
      {"a count beyond the bytes", Payload({a}, 1, 1, 2), false},
      {"bytes beyond the count", extra, false},
      {"short of its header", Bytes{'Y', 'S', 'D', 'R', 1, 0}, false},
      {"out of order", Payload({b, a}), false},
      {"the same day twice", Payload({a, a}), false},
      {"no day", Payload({FileDay{20270229}}), false},
      {"before the day's game", Payload({FileDay{19991231}}), false},
      {"unknown flags", Payload({a, badFlags}), false},
      {"level 0", Payload({a, levelZero}), false},
      {"level 17", Payload({a, levelHigh}), false},
      {"a negative score", Payload({a, negative}), false},
      {"negative placements", Payload({a, negativePlaced}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts with a day that none of the payloads contain, so a refused load that had
    // touched it would show.
    DailyRecord r = RecordOf({20260101});
    EXPECT_EQ(DailyRecordDecode(c.payload.data(), c.payload.size(), &r), c.loads);
    if (c.loads) {
      EXPECT_EQ(r.count, int((c.payload.size() - DAILY_FILE_HEADER) / DAILY_DAY_BYTES));
      // The accepted days are consecutive, so the best streak equals their count. The stale case
      // stores 0 and must still come out as 2, worked out from the days.
      EXPECT_EQ(r.bestStreak, uint32_t(r.count));
    } else {
      ASSERT_EQ(r.count, 1);  // untouched
      EXPECT_EQ(r.days[0].date, 20260101u);
    }
  }
  // Read back, a day is as it was written.
  DailyRecord r;
  // No field has its default value, so two swapped fields would be noticed.
  FileDay d{20270102, 0, 7, 3, 123456, 88};
  ASSERT_TRUE(DailyRecordDecode(Payload({d}).data(), Payload({d}).size(), &r));
  EXPECT_EQ(r.days[0].score, 123456);
  EXPECT_EQ(r.days[0].level, 7);
  EXPECT_EQ(r.days[0].placements, 88);
  EXPECT_EQ(r.days[0].practice, 3);
  EXPECT_FALSE(r.days[0].playedOut);
  uint8_t out[64];
  // The bytes match because a record of one day encodes a best streak and a first run of 1, which
  // are Payload's defaults as well.
  ASSERT_EQ(DailyRecordEncode(r, out, sizeof out), Payload({d}).size());
  EXPECT_EQ(Bytes(out, out + Payload({d}).size()), Payload({d}));
}

TEST(DailyRecord, ThePlayersFileIsWrittenAtEachEndAndADamagedOneIsKeptAside) {
  TempUserFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string file = folder.file(DAILY_FILE_NAME), kept = folder.file(DAILY_DAMAGED_FILE_NAME);
  DailyRecordStartup();
  EXPECT_EQ(PlayerDailyRecord().count, 0);
  bool written = false;
  EXPECT_EQ(DailyRecordNoteAndSave(20270102, Result(1950, 6, 41), &written), DAILY_COUNTED);
  EXPECT_TRUE(written);
  EXPECT_EQ(DailyRecordNoteAndSave(20270102, Result(10), &written), DAILY_PRACTICE);
  EXPECT_TRUE(written);
  EXPECT_TRUE(CheckSealedFile(DAILY_FILE_NAME));
  // Drops the record from memory, so the day found after the next startup can only have come from
  // the file.
  DailyRecordResetForTest();
  DailyRecordStartup();
  ASSERT_NE(DailyRecordFind(PlayerDailyRecord(), 20270102), nullptr);
  EXPECT_EQ(DailyRecordFind(PlayerDailyRecord(), 20270102)->practice, 1);

  // One flipped bit: the file is kept aside, said in one line, the record
  // starts afresh and the next end writes a new file.
  Bytes bytes = ReadBytes(file);
  // One changed bit is enough for the load to be refused; the rest of the file is as it was saved.
  bytes[14] ^= 0x01;
  ASSERT_TRUE(WriteBytes(file, bytes));
  ErrorLinesOs os;
  // Installed around the startup call alone, so the lines collected are the ones that startup
  // shows.
  OsInstall(&os);
  DailyRecordStartup();
  OsInstall(nullptr);
  // Memory still held the day loaded earlier, so startup must replace the record even when the
  // load fails.
  EXPECT_EQ(PlayerDailyRecord().count, 0);
  // The damaged file is moved with its bytes unchanged. That frees its name for the next save, and
  // its new path appears in the message.
  EXPECT_EQ(ReadBytes(kept), bytes);
  ASSERT_EQ(os.lines.size(), 1u);
  EXPECT_NE(os.lines[0].find(kept), std::string::npos) << os.lines[0];
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(DailyRecordNoteAndSave(20270103, Result(5), &written), DAILY_COUNTED);
  EXPECT_TRUE(written);
  EXPECT_TRUE(CheckSealedFile(DAILY_FILE_NAME));

  // A folder in its place that cannot be moved aside (the kept name is a
  // folder with something in it): left as it is and never written over.
  std::filesystem::remove_all(file);
  std::filesystem::remove_all(kept);
  ASSERT_TRUE(std::filesystem::create_directories(file));
  ASSERT_TRUE(std::filesystem::create_directories(kept + "/full"));
  OsInstall(&os);
  // The same object served the damaged-file step, so its earlier line has to go before counting
  // again.
  os.lines.clear();
  DailyRecordStartup();
  OsInstall(nullptr);
  ASSERT_EQ(os.lines.size(), 1u);
  EXPECT_NE(os.lines[0].find("left as it is"), std::string::npos) << os.lines[0];
  // The try still counts in memory. Only written tells the caller that it didn't reach the disk.
  EXPECT_EQ(DailyRecordNoteAndSave(20270104, Result(5), &written), DAILY_COUNTED);
  EXPECT_FALSE(written);
  EXPECT_TRUE(std::filesystem::is_directory(file));
  DailyRecordResetForTest();
}

TEST(DailyRecord, AWriteThatFailsIsToldAndTheRecordLastsTheRun) {
  TempUserFolder folder;
  ASSERT_TRUE(folder.ok());
  DailyRecordStartup();
  RefusingDiskOs disk(RefusingDiskOs::FULL);
  OsInstall(&disk);
  // Starts as true so that the false checked below must have been set by the call.
  bool written = true;
  EXPECT_EQ(DailyRecordNoteAndSave(20270102, Result(300), &written), DAILY_COUNTED);
  OsInstall(nullptr);
  EXPECT_FALSE(written);
  // The refused write leaves no file under the record's name, so a later startup doesn't meet a
  // half-written one.
  EXPECT_FALSE(std::filesystem::exists(folder.file(DAILY_FILE_NAME)));
  ASSERT_NE(DailyRecordFind(PlayerDailyRecord(), 20270102), nullptr);
  DailyRecordResetForTest();
}

TEST(DailyText, NumbersAndTheShareLine) {
  static const struct {
    int32_t value;
    const char* text;
  } numbers[] = {
      {0, "0"},         {999, "999"},           {1000, "1,000"},          {1950, "1,950"},
      {-1200, "-1,200"}, {1234567, "1,234,567"}, {INT32_MAX, "2,147,483,647"}, {INT32_MIN, "-2,147,483,648"},
  };
  // INT32_MIN has no positive counterpart in 32 bits, so a formatter that simply negated the value
  // would fail on that row.
  for (const auto& n : numbers) {
    char text[24];
    DailyFormatNumber(n.value, text, sizeof text);
    EXPECT_STREQ(text, n.text);
  }
  char cut[4];
  DailyFormatNumber(1234567, cut, sizeof cut);
  // Three characters and the terminator fit, so the text is cut from the right and still ends
  // properly.
  EXPECT_STREQ(cut, "1,2");

  DailyDay day;
  day.date = 20270102;
  day.score = 1950;
  day.level = 6;
  day.placements = 41;
  char line[DAILY_SHARE_CAPACITY];
  ASSERT_TRUE(DailyShareLine(day, line, sizeof line));
  EXPECT_STREQ(line, "Yolkshaper Daily 2027-01-02: 1,950 points, level 6, 41 placements");
  // Exactly one placement takes the singular, while 0 points keeps the plural.
  day.placements = 1;
  day.score = 0;
  ASSERT_TRUE(DailyShareLine(day, line, sizeof line));
  EXPECT_STREQ(line, "Yolkshaper Daily 2027-01-02: 0 points, level 6, 1 placement");
  day.date = 20270230;
  EXPECT_FALSE(DailyShareLine(day, line, sizeof line));
  // The buffer still held the previous line. A date that doesn't exist must empty it, so stale
  // text can't be shared by a caller who ignores the result.
  EXPECT_STREQ(line, "");
}
