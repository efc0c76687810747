/*
 * Copies a replay out of a score table into a file of its own, or describes such a replay file.
 * Export goes through VantorDataLoadScores, which fills the engine's shared score table, and then
 * takes the attachment of the entry at the wanted rank. Info reads the file into memory and has
 * ReplayInspect accept it before anything is printed; ListActions then walks the same bytes a
 * second time with a reader. Failures print one message on standard error and return 1, while
 * wrong arguments return 2.
 */
#include "tools/vantor-data/replay_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/rules/replay_player.h"
#include "game/scores/score_table.h"
#include "tools/common/whole_file.h"
#include "tools/vantor-data/scores_command.h"

namespace {

int Usage(const char* usage) {
  std::fprintf(stderr, "usage: vantor-data %s\n", usage);
  return 2;
}

bool WriteFile(const char* path, const uint8_t* bytes, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  // fclose comes first in the condition so that the file is closed even after a short write; &&
  // would otherwise skip it.
  return std::fclose(file) == 0 && written;
}

int Export(const char* scores, const char* rankText, const char* out) {
  char* end = nullptr;
  // strtol reports overflow only through errno, so an older value must not be left in it.
  errno = 0;
  const long rank = std::strtol(rankText, &end, 10);
  // An end still at the start means no digits were found, and a character left at the end refuses
  // input such as "3x".
  if (errno != 0 || end == rankText || *end != '\0' || rank < 1 || rank > SCORE_LIST_MAX) {
    std::fprintf(stderr, "vantor-data replay-export: the rank must be a number from 1 to %d, not \"%s\"\n",
                 SCORE_LIST_MAX, rankText);
    return 2;
  }
  // The loader prints its own message on failure, so nothing is added here.
  if (!VantorDataLoadScores("replay-export", scores, nullptr)) return 1;
  // Ranks count from 1 for the user and from 0 in the table: rank 1 is entry 0.
  const ScoreEntry* e = ScoreEntryAt(uint32_t(rank - 1));
  if (!e || e->id == SCORE_EMPTY) {
    std::fprintf(stderr, "vantor-data replay-export: %s holds no entry at rank %ld\n", scores, rank);
    return 1;
  }
  // A zero size is ruled out first; then the replay must look whole, so a partial one is reported
  // as no replay.
  if (e->attachmentSize == 0 || !ReplayLooksWhole(e->attachment, e->attachmentSize)) {
    std::fprintf(stderr, "vantor-data replay-export: the entry at rank %ld (%s, %d) has no replay\n", rank,
                 e->texts[SCORE_TEXT_NAME], int(e->values[SCORE_VALUE_SCORE]));
    return 1;
  }
  if (!WriteFile(out, e->attachment, e->attachmentSize)) {
    std::fprintf(stderr, "vantor-data replay-export: %s cannot be written (%s)\n", out, std::strerror(errno));
    return 1;
  }
  std::printf("%s: the replay of rank %ld (%s, %d), %u bytes\n", out, rank, e->texts[SCORE_TEXT_NAME],
              int(e->values[SCORE_VALUE_SCORE]), unsigned(e->attachmentSize));
  return 0;
}

bool ReadReplay(const char* command, const char* path, std::vector<uint8_t>* bytes) {
  if (ReadWholeFile(path, REPLAY_BYTES_LIMIT, bytes)) return true;
  struct stat info;
  // The read has already failed; this only picks the message. The size is compared for regular
  // files alone, and errno may be zero at this point, in which case EIO stands in.
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) > REPLAY_BYTES_LIMIT)
    std::fprintf(stderr, "vantor-data %s: %s: larger than %zu bytes\n", command, path, REPLAY_BYTES_LIMIT);
  else
    std::fprintf(stderr, "vantor-data %s: %s cannot be read (%s)\n", command, path, std::strerror(errno ? errno : EIO));
  return false;
}

// Every action with the frame it belongs to and where its record starts.
void ListActions(const std::vector<uint8_t>& bytes) {
  ReplayReader r;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayReaderOpen(r, bytes.data(), bytes.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason)) return;
  uint32_t frames = 0, session = 0;
  for (;;) {
    // Frames of a run are counted in one step, not one by one: with 120 left the count rises by
    // 120. Clearing runLeft tells the reader that they are used up, so the next read gives the
    // item after the run.
    frames += r.runLeft;
    r.runLeft = 0;
    // Taken before the item is read, as reading moves the reader past the record.
    const size_t at = ReplayReaderOffset(r);
    ReplayItem item;
    if (!ReplayReadItem(r, &item, reason, sizeof reason) || item.kind == REPLAY_ITEM_NONE) return;
    if (item.kind == REPLAY_ITEM_FRAME) ++frames;
    if (item.kind == REPLAY_ITEM_SESSION) ++session;
    if (item.kind != REPLAY_ITEM_ACTION) continue;
    char name[64];
    DescribePlayAction(item.action, name, sizeof name);
    std::printf("action session %u frame %u byte %zu %s: %s\n", unsigned(session), unsigned(frames), at,
                item.beforeRules ? "before the rules" : "after the rules", name);
  }
}

int Info(const char* path, bool actions) {
  std::vector<uint8_t> bytes;
  if (!ReadReplay("replay-info", path, &bytes)) return 1;
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  // On success this also covers ListActions, which stops without a message at the first item it
  // cannot read.
  if (!ReplayInspect(bytes.data(), bytes.size(), ReplayLimits(), &info, reason, sizeof reason)) {
    std::fprintf(stderr, "vantor-data replay-info: %s: %s\n", path, reason);
    return 1;
  }
  // Whole seconds, rounded down: 3725000 ms is 3725 s and prints as 1:02:05.
  const uint32_t seconds = info.milliseconds / 1000;
  std::printf("%s: %zu bytes, kind %s, %u frames (%u:%02u:%02u of play), %u sessions, %u actions\n", path,
              bytes.size(), ReplayKindName(info.kind), unsigned(info.frames), unsigned(seconds / 3600),
              unsigned(seconds / 60 % 60), unsigned(seconds % 60), unsigned(info.sessions), unsigned(info.actions));
  // The end fields are printed only for a whole replay; otherwise the line says that the game is
  // still unfinished.
  if (info.whole)
    std::printf("ends %s: score %d level %d placements %d minutes %d\n", info.end.mode == 1 ? "saved" : "over",
                int(info.end.score), int(info.end.level), int(info.end.placements),
                int(ReplayMinutes(info.end.ticks)));
  else
    std::printf("unfinished: a saved game's replay so far\n");
  if (actions) ListActions(bytes);
  return 0;
}

}  // namespace

int VantorDataReplayCommand(int argc, char** argv) {
  if (std::strcmp(argv[0], "replay-export") == 0) {
    if (argc != 4) return Usage("replay-export SCORES.vhs RANK OUT.rpl");
    return Export(argv[1], argv[2], argv[3]);
  }
  if (std::strcmp(argv[0], "replay-info") == 0) {
    // True only for exactly one extra argument spelled --actions, so any other third argument
    // falls through to the usage text.
    const bool actions = argc == 3 && std::strcmp(argv[2], "--actions") == 0;
    if (argc != 2 && !actions) return Usage("replay-info FILE.rpl [--actions]");
    return Info(argv[1], actions);
  }
  return -1;
}
