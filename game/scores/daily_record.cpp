#include "game/scores/daily_record.h"

#include <cerrno>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/calendar.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/sealed_file.h"
#include "game/lang/language.h"
#include "game/rules/game_state.h"
#include "game/rules/supply.h"

namespace {

constexpr uint8_t kMarker[4] = {'Y', 'S', 'D', 'R'};
constexpr uint8_t kPlayedOut = 1;

DailyRecord g_record;
// What stands as "daily.dat" did not load and could not be moved aside:
// it is never written over in this run.
bool g_fileLeft = false;

// Whether b is the day after a.
bool NextDay(uint32_t a, uint32_t b) { return CalendarAddDays(a, 1) == b; }

// The run of consecutive days that ends with the day at index (days),
// with those before the oldest kept one.
uint32_t RunEndingAt(const DailyRecord& r, int index) {
  uint32_t run = 1;
  while (index > 0 && NextDay(r.days[index - 1].date, r.days[index].date)) {
    ++run;
    --index;
  }
  return index == 0 && r.firstRun > 1 ? run + r.firstRun - 1 : run;
}

uint32_t LongestRun(const DailyRecord& r) {
  uint32_t longest = 0, run = 0;
  for (int i = 0; i < r.count; ++i) {
    run = i == 0 ? (r.firstRun > 1 ? r.firstRun : 1) : NextDay(r.days[i - 1].date, r.days[i].date) ? run + 1 : 1;
    if (run > longest) longest = run;
  }
  return longest;
}

int IndexOf(const DailyRecord& r, uint32_t date) {
  for (int i = 0; i < r.count; ++i)
    if (r.days[i].date == date) return i;
  return -1;
}

void PutS32LE(uint8_t* at, int32_t value) { PutU32LE(at, uint32_t(value)); }

}  // namespace

// --- the record in memory ------------------------------------------------------------

void DailyRecordClear(DailyRecord* record) {
  record->count = 0;
  record->bestStreak = 0;
  record->firstRun = 0;
}

DailyOutcome DailyRecordNote(DailyRecord* record, uint32_t date, const DailyResult& result) {
  if (!IsDailyDate(date)) return DAILY_NOT_KEPT;
  DailyRecord& r = *record;
  const int found = IndexOf(r, date);
  if (found >= 0) {
    if (r.days[found].practice < UINT16_MAX) ++r.days[found].practice;
    return DAILY_PRACTICE;
  }
  int at = 0;
  while (at < r.count && r.days[at].date < date) ++at;
  uint32_t dropped = 0;  // the oldest day, when it makes room
  if (r.count == DAILY_DAYS_KEPT) {
    if (at == 0) return DAILY_NOT_KEPT;
    dropped = r.days[0].date;
    std::memmove(&r.days[0], &r.days[1], sizeof(DailyDay) * size_t(at - 1));
    --at;
  } else {
    std::memmove(&r.days[at + 1], &r.days[at], sizeof(DailyDay) * size_t(r.count - at));
    ++r.count;
  }
  DailyDay& d = r.days[at];
  d = DailyDay();
  d.date = date;
  d.score = result.score > 0 ? result.score : 0;
  d.level = result.level < LEVEL_FIRST ? int16_t(LEVEL_FIRST) : result.level > LEVEL_LAST ? int16_t(LEVEL_LAST)
                                                                                         : result.level;
  d.placements = result.placements > 0 ? result.placements : 0;
  d.playedOut = result.playedOut;
  // The oldest day now remembers the run it ends: one more than the day
  // that left ended, when it follows that day. (Without a day leaving, a
  // new oldest day is the first the record ever had before the others.)
  if (dropped)
    r.firstRun = NextDay(dropped, r.days[0].date) ? r.firstRun + 1 : 1;
  else if (at == 0)
    r.firstRun = 1;
  // The new day may join two runs: the longest now goes through it.
  int end = at;
  while (end + 1 < r.count && NextDay(r.days[end].date, r.days[end + 1].date)) ++end;
  const uint32_t run = RunEndingAt(r, end);
  if (run > r.bestStreak) r.bestStreak = run;
  return DAILY_COUNTED;
}

const DailyDay* DailyRecordFind(const DailyRecord& record, uint32_t date) {
  const int i = IndexOf(record, date);
  return i < 0 ? nullptr : &record.days[i];
}

DailyStreaks DailyRecordStreaks(const DailyRecord& record, uint32_t today) {
  DailyStreaks s;
  const uint32_t longest = LongestRun(record);
  s.best = longest > record.bestStreak ? longest : record.bestStreak;
  int end = IndexOf(record, today);
  if (end < 0) end = IndexOf(record, CalendarAddDays(today, -1));
  if (end >= 0) s.current = RunEndingAt(record, end);
  return s;
}

void DailyRecordStrip(const DailyRecord& record, uint32_t today, DailyStripDay out[DAILY_STRIP_DAYS]) {
  for (int i = 0; i < DAILY_STRIP_DAYS; ++i) {
    DailyStripDay& cell = out[i];
    cell = DailyStripDay();
    cell.date = CalendarAddDays(today, i - (DAILY_STRIP_DAYS - 1));
    const DailyDay* day = cell.date ? DailyRecordFind(record, cell.date) : nullptr;
    if (!day) continue;
    cell.counted = true;
    cell.score = day->score;
    cell.practice = day->practice;
  }
}

// --- the file's bytes -------------------------------------------------------------------

size_t DailyRecordEncode(const DailyRecord& record, uint8_t* out, size_t capacity) {
  const size_t size = DAILY_FILE_HEADER + DAILY_DAY_BYTES * size_t(record.count);
  if (record.count < 0 || record.count > DAILY_DAYS_KEPT || size > capacity) return 0;
  std::memcpy(out, kMarker, sizeof kMarker);
  PutU16LE(out + 4, DAILY_FILE_VERSION);
  PutU16LE(out + 6, uint16_t(record.count));
  const uint32_t longest = LongestRun(record);
  PutU32LE(out + 8, longest > record.bestStreak ? longest : record.bestStreak);
  PutU32LE(out + 12, record.firstRun);
  for (int i = 0; i < record.count; ++i) {
    const DailyDay& d = record.days[i];
    uint8_t* at = out + DAILY_FILE_HEADER + DAILY_DAY_BYTES * size_t(i);
    PutU32LE(at, d.date);
    PutU8(at + 4, d.playedOut ? kPlayedOut : 0);
    PutU8(at + 5, uint8_t(d.level));
    PutU16LE(at + 6, d.practice);
    PutS32LE(at + 8, d.score);
    PutS32LE(at + 12, d.placements);
  }
  return size;
}

bool DailyRecordDecode(const uint8_t* bytes, size_t size, DailyRecord* out) {
  if (!bytes || size < DAILY_FILE_HEADER || std::memcmp(bytes, kMarker, sizeof kMarker) != 0) return false;
  if (GetU16LE(bytes + 4) != DAILY_FILE_VERSION) return false;
  const int count = GetU16LE(bytes + 6);
  if (count > DAILY_DAYS_KEPT || size != DAILY_FILE_HEADER + DAILY_DAY_BYTES * size_t(count)) return false;
  // Checked whole before anything of out changes.
  static DailyRecord read;
  read.count = count;
  read.bestStreak = GetU32LE(bytes + 8);
  read.firstRun = GetU32LE(bytes + 12);
  // Days leave only a full record; until then the oldest ends a run of one.
  if (count == 0 ? read.firstRun != 0 : read.firstRun == 0 || (count < DAILY_DAYS_KEPT && read.firstRun != 1))
    return false;
  for (int i = 0; i < count; ++i) {
    const uint8_t* at = bytes + DAILY_FILE_HEADER + DAILY_DAY_BYTES * size_t(i);
    DailyDay& d = read.days[i];
    d.date = GetU32LE(at);
    const uint8_t flags = GetU8(at + 4);
    d.playedOut = flags & kPlayedOut;
    d.level = GetU8(at + 5);
    d.practice = GetU16LE(at + 6);
    d.score = int32_t(GetU32LE(at + 8));
    d.placements = int32_t(GetU32LE(at + 12));
    if (!IsDailyDate(d.date) || (i > 0 && d.date <= read.days[i - 1].date)) return false;
    if ((flags & ~kPlayedOut) != 0 || d.level < LEVEL_FIRST || d.level > LEVEL_LAST || d.score < 0 ||
        d.placements < 0)
      return false;
  }
  // A best streak below a run the days make is only stale: the run counts.
  const uint32_t longest = LongestRun(read);
  if (longest > read.bestStreak) read.bestStreak = longest;
  out->count = read.count;
  out->bestStreak = read.bestStreak;
  out->firstRun = read.firstRun;
  std::memcpy(out->days, read.days, sizeof(DailyDay) * size_t(count));
  return true;
}

// --- the player's record and its file ---------------------------------------------------

namespace {

bool LoadRecordFile() {
  const int32_t length = FileLength(DAILY_FILE_NAME, FILE_USER);
  if (length < int32_t(DAILY_FILE_HEADER + SEAL_BYTES) || length > int32_t(DAILY_FILE_PAYLOAD_MAX + SEAL_BYTES) ||
      !CheckSealedFile(DAILY_FILE_NAME))
    return false;
  auto* bytes = static_cast<uint8_t*>(FileLoadWhole(DAILY_FILE_NAME, nullptr, FILE_USER));
  if (!bytes) return false;
  const uint32_t size = MemSize(bytes);
  const bool ok = size > uint32_t(SEAL_BYTES) && DailyRecordDecode(bytes, size - SEAL_BYTES, &g_record);
  MemFree(bytes);
  return ok;
}

// Renames whatever stands as "daily.dat" and did not load out of the way,
// and says so; only a name that holds nothing is no damage.
void KeepDamagedFile() {
  char kept[FILE_PATH_CAPACITY];
  if (!FileResolveName(DAILY_DAMAGED_FILE_NAME, FILE_USER, kept, sizeof kept)) kept[0] = 0;
  errno = 0;
  const bool moved = FileRename(DAILY_FILE_NAME, DAILY_DAMAGED_FILE_NAME, FILE_USER);
  if (!moved && errno == ENOENT) return;
  char line[FILE_PATH_CAPACITY + 160];
  if (moved)
    TextFormat(line, sizeof line, "Yolkshaper: %s could not be read; it is kept as %s and the daily record starts afresh",
               DAILY_FILE_NAME, kept);
  else
    TextFormat(line, sizeof line, "Yolkshaper: %s could not be read, nor renamed to %s (%s); it is left as it is",
               DAILY_FILE_NAME, kept, strerror(errno ? errno : ENAMETOOLONG));
  Os().OsShowError(line);
  g_fileLeft = !moved;
}

}  // namespace

void DailyRecordStartup() {
  DailyRecordClear(&g_record);
  g_fileLeft = false;
  if (LoadRecordFile()) return;
  DailyRecordClear(&g_record);
  KeepDamagedFile();
}

const DailyRecord& PlayerDailyRecord() { return g_record; }

DailyOutcome DailyRecordNoteAndSave(uint32_t date, const DailyResult& result, bool* written) {
  const DailyOutcome outcome = DailyRecordNote(&g_record, date, result);
  bool ok = false;
  if (outcome != DAILY_NOT_KEPT && !g_fileLeft) {
    static uint8_t payload[DAILY_FILE_PAYLOAD_MAX];
    const size_t size = DailyRecordEncode(g_record, payload, sizeof payload);
    errno = 0;
    ok = size > 0 && WriteSealedFile(DAILY_FILE_NAME, payload, int32_t(size));
  } else if (g_fileLeft) {
    errno = EEXIST;
  }
  if (written) *written = ok;
  return outcome;
}

void DailyRecordResetForTest() {
  DailyRecordClear(&g_record);
  g_fileLeft = false;
}

// --- text ----------------------------------------------------------------------------------

void DailyFormatNumber(int32_t value, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  // TRANSLATORS: the mark between the thousands of a number, as in "1,950".
  const char* separator = TrIn("thousands separator", ",");
  char digits[16];
  TextFormat(digits, sizeof digits, "%u", unsigned(value < 0 ? 0u - uint32_t(value) : uint32_t(value)));
  out[0] = 0;
  if (value < 0) TextAppend(out, capacity, "-");
  const size_t n = TextLength(digits);
  for (size_t i = 0; i < n; ++i) {
    const char digit[2] = {digits[i], 0};
    if (i > 0 && (n - i) % 3 == 0) TextAppend(out, capacity, separator);
    TextAppend(out, capacity, digit);
  }
}

bool DailyShareLine(const DailyDay& day, char* out, size_t capacity) {
  if (!out || capacity == 0) return false;
  out[0] = 0;
  char date[11], score[24], placements[24];
  if (!IsDailyDate(day.date) || !CalendarDayText(day.date, date, sizeof date)) return false;
  DailyFormatNumber(day.score, score, sizeof score);
  DailyFormatNumber(day.placements, placements, sizeof placements);
  // TRANSLATORS: the line the daily screen's "Copy" puts on the clipboard:
  // the day (YYYY-MM-DD), the score, the level reached, the placements.
  const char* format = day.placements == 1 ? Tr("Yolkshaper Daily %s: %s points, level %d, %s placement")
                                           : Tr("Yolkshaper Daily %s: %s points, level %d, %s placements");
  return TextFormat(out, capacity, format, date, score, int(day.level), placements);
}
