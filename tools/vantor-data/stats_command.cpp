// vantor-data stats FILE: prints a statistics file and checks its seal.
#include "tools/vantor-data/stats_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/storage/sealed_file.h"
#include "game/scores/player_stats.h"
#include "game/scores/score_table.h"
#include "tools/common/whole_file.h"

namespace {

// Prints one sealed statistics file as text: a table with a column per kind, then the recent
// scores of each kind, then the saved game and the kept blocks. The command reads the whole file,
// checks its seal, and decodes the bytes before the seal into one PlayerStats that the three
// printers only read. Nothing but the seal line goes to standard output until decoding has
// succeeded. The seal result is carried to the end, because a broken seal changes the exit status
// but not what is printed.
const char* KindName(int kind) {
  if (kind == STATS_KIND_ALL) return "All";
  return kind == STATS_KIND_DAILY ? "Daily" : ScoreModeName(int16_t(kind));
}

// One row of the table: its name, then the value of each column (all, then
// the kinds).
template <typename Value>
void Row(const char* name, const StatsTotals (&t)[STATS_KINDS + 1], Value value) {
  // Label and column widths match the header line in PrintTotals. They are minimums, so a longer
  // value is printed whole and pushes its row out of line.
  std::printf("%-20s", name);
  for (const StatsTotals& totals : t) std::printf(" %10llu", static_cast<unsigned long long>(value(totals)));
  std::printf("\n");
}

void PrintTotals(const PlayerStats& s) {
  StatsTotals t[STATS_KINDS + 1];
  std::printf("%-20s", "");
  for (int k = STATS_KIND_ALL; k <= STATS_KINDS; ++k) {
    // The kind doubles as the array index, so column order is kind order. Every element must be
    // filled here, as the rows below walk the whole array.
    t[k] = StatsTotalsOf(s, k);
    std::printf(" %10s", KindName(k));
  }
  std::printf("\n");
  Row("games", t, [](const StatsTotals& x) { return uint64_t(x.games); });
  std::printf("%-20s", "time played");
  for (const StatsTotals& x : t) {
    // Division drops the part second: 3725900 ms gives 3725 s, printed as 1:02:05. Hours are not
    // wrapped into days.
    const uint64_t seconds = StatsPlayedMs(x) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  unsigned(seconds / 60 % 60), unsigned(seconds % 60));
    std::printf(" %10s", text);
  }
  std::printf("\n");
  Row("play frames", t, [](const StatsTotals& x) { return x.ticks; });
  Row("best score", t, [](const StatsTotals& x) { return uint64_t(x.bestScore); });
  Row("mean score", t, [](const StatsTotals& x) { return uint64_t(StatsMeanScore(x)); });
  Row("score sum", t, [](const StatsTotals& x) { return x.scoreSum; });
  Row("best level", t, [](const StatsTotals& x) { return uint64_t(x.bestLevel); });
  Row("rows cleared", t, [](const StatsTotals& x) { return uint64_t(x.rows); });
  for (int n = 0; n < STATS_AT_ONCE; ++n) {
    char name[32];
    // Index n holds the count for n + 1 at once, so the labels start at 1. The last one gets a "+"
    // because it also stands for larger numbers.
    std::snprintf(name, sizeof name, "  %d%s at once", n + 1, n + 1 == STATS_AT_ONCE ? "+" : "");
    Row(name, t, [n](const StatsTotals& x) { return uint64_t(x.atOnce[n]); });
  }
  Row("eggs placed", t, [](const StatsTotals& x) { return uint64_t(x.eggsPlaced); });
  Row("eggs cracked", t, [](const StatsTotals& x) { return uint64_t(x.eggsCracked); });
  Row("undos", t, [](const StatsTotals& x) { return uint64_t(x.undos); });
  Row("saved, continued", t, [](const StatsTotals& x) { return uint64_t(x.continued); });
  for (int level = 1; level <= STATS_LEVELS; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "  ended at level %d", level);
    // Levels count from 1 but the array from 0, hence the shift.
    Row(name, t, [level](const StatsTotals& x) { return uint64_t(x.levels[level - 1]); });
  }
}

void PrintRecent(const PlayerStats& s) {
  for (int k = STATS_KIND_ALL; k <= STATS_KINDS; ++k) {
    const StatsRecent& r = StatsRecentOf(s, k);
    std::printf("last scores, %s (%u):", KindName(k), unsigned(r.count));
    for (uint32_t i = 0; i < r.count; ++i) {
      const StatsRecentGame& g = r.games[i];
      // The list over all kinds mixes games, so each entry names its own kind, as in
      // 1200/Daily/L3. A kind above STATS_KINDS prints as "kind" and is not passed to KindName.
      if (k == STATS_KIND_ALL)
        std::printf(" %u/%s/L%u", unsigned(g.score), g.kind <= STATS_KINDS ? KindName(g.kind) : "kind", unsigned(g.level));
      else
        std::printf(" %u/L%u", unsigned(g.score), unsigned(g.level));
    }
    std::printf("\n");
  }
}

void PrintSavedAndKept(const PlayerStats& s) {
  const StatsGame& g = s.saved;
  if (g.open)
    std::printf(
        "saved game in progress: %s, level %u, %u session%s, %u placements, %u play frames, score %u, %u rows, "
        "%u eggs placed, %u cracked, %u undos\n",
        KindName(g.kind), unsigned(g.level), unsigned(g.sessions), g.sessions == 1 ? "" : "s", unsigned(g.placements),
        unsigned(g.ticks), unsigned(g.score), unsigned(g.rows), unsigned(g.eggsPlaced), unsigned(g.eggsCracked),
        unsigned(g.undos));
  else
    std::printf("saved game in progress: none\n");
  std::printf("blocks of a newer game, kept:");
  uint32_t count = 0;
  // Each block is a 2-byte id, a 4-byte length and that many bytes, both numbers little-endian. A
  // block at 0 with length 10 puts the next at 16. Fewer than six bytes left cannot hold a header
  // and end the walk.
  for (uint32_t at = 0; at + 6 <= s.keptBytes; at += 6 + GetU32LE(s.kept + at + 2), ++count)
    std::printf(" 0x%04x (%u bytes)", unsigned(GetU16LE(s.kept + at)), unsigned(GetU32LE(s.kept + at + 2)));
  std::printf(count ? "\n" : " none\n");
}

}  // namespace

int VantorDataStatsCommand(int argc, char** argv) {
  // The name is compared before the argument count, so another command's arguments never bring up
  // this usage text.
  if (std::strcmp(argv[0], "stats") != 0) return -1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantor-data stats FILE\n");
    return 2;
  }
  const char* path = argv[1];
  std::vector<uint8_t> bytes;
  switch (ReadRegularFile(path, size_t(STATS_FILE_LIMIT), &bytes)) {
    case REGULAR_READ:
      break;
    case REGULAR_NOT_REGULAR:
      std::fprintf(stderr, "vantor-data stats: %s is not a regular file\n", path);
      return 1;
    case REGULAR_TOO_LARGE:
      std::fprintf(stderr, "vantor-data stats: %s is larger than %d bytes; the game refuses it\n", path,
                   int(STATS_FILE_LIMIT));
      return 1;
    default:
      std::fprintf(stderr, "vantor-data stats: cannot read %s (%s)\n", path, strerror(errno));
      return 1;
  }
  // The check takes the whole file, seal included, while decoding below gets only the payload.
  const bool sealed = CheckSealedBytes(bytes.data(), int32_t(bytes.size()));
  std::printf("%s: %zu bytes, seal %s\n", path, bytes.size(), sealed ? "intact" : "BROKEN");
  // A file whose seal is broken (a stats.dat.damaged) is still read, to see
  // what it held; the game ignores it.
  const size_t payload = bytes.size() >= size_t(SEAL_BYTES) ? bytes.size() - SEAL_BYTES : 0;
  std::unique_ptr<PlayerStats> stats(new PlayerStats);
  StatsClear(*stats);
  char reason[160] = "";
  // A refusal ends the command even when the seal is intact. The reason starts as an empty string,
  // so the message can be printed whether or not the decoder fills it.
  if (!StatsDecode(bytes.data(), payload, stats.get(), reason, sizeof reason)) {
    std::fprintf(stderr, "vantor-data stats: %s is refused: %s\n", path, reason);
    return 1;
  }
  PrintTotals(*stats);
  PrintRecent(*stats);
  PrintSavedAndKept(*stats);
  // Tested last so that the tables of a damaged file still appear, while scripts see status 1.
  if (!sealed) {
    std::fprintf(stderr, "vantor-data stats: the seal of %s does not hold; the game ignores this file\n", path);
    return 1;
  }
  return 0;
}
