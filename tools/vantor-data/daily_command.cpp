// vantor-data daily FILE: prints a daily record and checks its seal.
#include "tools/vantor-data/daily_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/calendar.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/sealed_file.h"
#include "game/scores/daily_record.h"

namespace {

// The record's file is small; anything past this is no record.
constexpr int32_t DAILY_READ_LIMIT = int32_t(DAILY_FILE_PAYLOAD_MAX + SEAL_BYTES);

}  // namespace

// The return values follow the dispatch in main: -1 passes the name on to the next module, and any
// other value ends the program as its exit status.
int VantorDataDailyCommand(int argc, char** argv) {
  if (std::strcmp(argv[0], "daily") != 0) return -1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantor-data daily FILE\n");
    return 2;
  }
  // Read through the game's own file layer (a FIFO or a folder is refused
  // at once, as the game refuses it): the user folder is the file's folder.
  const std::string path = argv[1];
  // The cut keeps the slash with the folder: "saves/daily.dat" becomes "saves/" and "daily.dat",
  // and "/daily.dat" becomes "/" and "daily.dat". A bare name keeps "./".
  std::string folder = "./", name = path;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  SetUserFolder(folder.c_str(), 0);
  // Cleared so that a nonzero errno after FileLength comes from that call; zero selects the "not a
  // regular file" text.
  errno = 0;
  const int32_t length = FileLength(name.c_str(), FILE_USER);
  if (length < 0) {
    std::fprintf(stderr, "vantor-data daily: cannot read %s (%s)\n", path.c_str(),
                 errno ? strerror(errno) : "not a regular file");
    return 1;
  }
  // Judged on the length alone, before the load, so an oversized file is never brought into
  // memory.
  if (length > DAILY_READ_LIMIT || length < int32_t(SEALED_FILE_MINIMUM)) {
    std::fprintf(stderr, "vantor-data daily: %s is %d bytes, no daily record\n", path.c_str(), int(length));
    return 1;
  }
  auto* bytes = static_cast<uint8_t*>(FileLoadWhole(name.c_str(), nullptr, FILE_USER));
  if (!bytes) {
    std::fprintf(stderr, "vantor-data daily: cannot read %s\n", path.c_str());
    return 1;
  }
  const uint32_t size = MemSize(bytes);
  const bool sealed = CheckSealedBytes(bytes, int32_t(size));
  static DailyRecord record;
  // The decoder runs only on bytes whose seal holds, and it is given the size without the seal.
  // The record has meaning only when decoded is true.
  const bool decoded = sealed && DailyRecordDecode(bytes, size - SEAL_BYTES, &record);
  // Both results are already taken, so the block is released once here and the returns below need
  // no cleanup.
  MemFree(bytes);
  // Printed before either refusal, so a file with a broken seal still gets its size and seal state
  // on standard output.
  std::printf("%s: %u bytes, seal %s\n", path.c_str(), size, sealed ? "intact" : "BROKEN");
  if (!sealed) {
    std::fprintf(stderr, "vantor-data daily: the seal of %s does not hold; the game ignores this file\n",
                 path.c_str());
    return 1;
  }
  if (!decoded) {
    std::fprintf(stderr, "vantor-data daily: %s is sealed but not a Yolkshaper daily record\n", path.c_str());
    return 1;
  }
  std::printf("%d days, best streak %u\n", record.count, DailyRecordStreaks(record, 0).best);
  std::printf("%-10s  %10s  %5s  %10s  %-10s  %8s\n", "day", "score", "level", "placements", "end", "practice");
  for (int i = 0; i < record.count; ++i) {
    const DailyDay& d = record.days[i];
    // Ten characters and the terminator, matching the ten-wide day column. The "?" gives printf a
    // valid string even if no date text is written.
    char date[11] = "?";
    CalendarDayText(d.date, date, sizeof date);
    std::printf("%-10s  %10d  %5d  %10d  %-10s  %8u\n", date, int(d.score), int(d.level), int(d.placements),
                d.playedOut ? "played out" : "quit", unsigned(d.practice));
  }
  return 0;
}
