// The day's table's JSON reader on arbitrary bytes: it never reads past
// them, and a table it takes has at most the rows asked for, each with a
// terminated name of printable Latin-1, a score of 0 or more and a level of
// the game; read again with room for fewer rows it gives the first of them.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "game/scores/daily_table_json.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

DailyOnlineRow g_rows[DAILY_ONLINE_ROWS], g_fewer[3];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes in a block of their own, so any read past them is caught.
  char* text = static_cast<char*>(malloc(size ? size : 1));
  if (size) std::memcpy(text, data, size);
  int count = -1;
  if (DailyTableJsonRead(text, size, 20270102, g_rows, DAILY_ONLINE_ROWS, &count)) {
    Require(count >= 0 && count <= DAILY_ONLINE_ROWS);
    for (int i = 0; i < count; ++i) {
      const size_t length = strnlen(g_rows[i].name, DAILY_ONLINE_NAME_CAPACITY);
      Require(length < DAILY_ONLINE_NAME_CAPACITY);
      for (size_t k = 0; k < length; ++k) Require(uint8_t(g_rows[i].name[k]) >= 32);
      Require(g_rows[i].score >= 0 && g_rows[i].level >= 1 && g_rows[i].level <= 16);
    }
    int fewer = -1;
    Require(DailyTableJsonRead(text, size, 20270102, g_fewer, 3, &fewer));
    Require(fewer == (count < 3 ? count : 3));
    for (int i = 0; i < fewer; ++i)
      Require(std::strcmp(g_fewer[i].name, g_rows[i].name) == 0 && g_fewer[i].score == g_rows[i].score);
  } else {
    Require(count == -1);
  }
  free(text);
  return 0;
}
