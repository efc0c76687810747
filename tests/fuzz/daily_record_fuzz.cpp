// The daily record's file reader on arbitrary bytes: a payload it takes
// holds days in order, each a day of the day's game once, and written again
// it gives the same bytes (but for a stale best streak, which comes back
// as the run the days make) that read back to the same record; the
// streaks and the strip of any record it takes stay within its days.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "engine/core/byte_order.h"
#include "game/scores/daily_record.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

DailyRecord g_record, g_again;
uint8_t g_bytes[DAILY_FILE_PAYLOAD_MAX];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DailyRecordClear(&g_record);
  if (!DailyRecordDecode(data, size, &g_record)) {
    Require(g_record.count == 0);  // untouched
    return 0;
  }
  Require(g_record.count >= 0 && g_record.count <= DAILY_DAYS_KEPT);
  for (int i = 1; i < g_record.count; ++i) Require(g_record.days[i - 1].date < g_record.days[i].date);
  const size_t written = DailyRecordEncode(g_record, g_bytes, sizeof g_bytes);
  Require(written == size);
  Require(std::memcmp(g_bytes, data, 8) == 0 && std::memcmp(g_bytes + 12, data + 12, size - 12) == 0);
  Require(GetU32LE(g_bytes + 8) >= GetU32LE(data + 8));
  Require(DailyRecordDecode(g_bytes, written, &g_again));
  Require(g_again.count == g_record.count && g_again.bestStreak == g_record.bestStreak);
  const uint32_t today = g_record.count ? g_record.days[g_record.count - 1].date : 20270102;
  const DailyStreaks streaks = DailyRecordStreaks(g_record, today);
  Require(streaks.current <= streaks.best);
  DailyStripDay strip[DAILY_STRIP_DAYS];
  DailyRecordStrip(g_record, today, strip);
  Require(strip[DAILY_STRIP_DAYS - 1].date == today);
  // One more game on the last day is practice, on the next day counted.
  DailyResult result;
  if (g_record.count) Require(DailyRecordNote(&g_record, today, result) == DAILY_PRACTICE);
  return 0;
}
