// vantor-data scores FILE: prints a high-score file and checks its seal.
#include "tools/vantor-data/scores_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "game/scores/score_table.h"
#include "tools/common/whole_file.h"

namespace {

// 64 << 20 is 67108864 bytes. The message for a file that is too large spells out 64 MB and has to
// change with this value.
constexpr size_t SCORES_FILE_LIMIT = size_t(64) << 20;  // bytes; a table of 200 entries is far smaller

}  // namespace

// On success the table stays loaded in the engine's shared score list, where callers read it
// through ScoreEntryAt and its companions. read may be null; if the file cannot be read, *read
// keeps what the caller put there.
bool VantorDataLoadScores(const char* command, const char* file, ScoresFileRead* read) {
  std::string path = file;
  std::vector<uint8_t> bytes;
  switch (ReadRegularFile(path.c_str(), SCORES_FILE_LIMIT, &bytes)) {
    case REGULAR_READ:
      break;
    case REGULAR_NOT_REGULAR:
      std::fprintf(stderr, "vantor-data %s: %s is not a regular file\n", command, path.c_str());
      return false;
    case REGULAR_TOO_LARGE:
      std::fprintf(stderr, "vantor-data %s: %s is larger than 64 MB\n", command, path.c_str());
      return false;
    default:
      std::fprintf(stderr, "vantor-data %s: cannot read %s (%s)\n", command, path.c_str(), strerror(errno));
      return false;
  }
  // Checked on this copy of the bytes; ScoresLoad below opens the file again by name.
  bool sealed = CheckSealedBytes(bytes.data(), int32_t(bytes.size()));

  // The table reader takes a sealed file from the user folder: point the
  // user folder at the file's own folder.
  std::string folder = ".", name = path;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  // The default "." becomes "./" here. A folder cut from the path already ends in its slash and is
  // left as it is.
  if (folder.empty() || folder.back() != '/') folder += '/';
  SetUserFolder(folder.c_str(), 0);
  // The list is set to its full length and emptied before the load, so nothing from an earlier
  // table remains if the load is skipped.
  SetScoreListLength(SCORE_LIST_MAX);
  ScoresClear();
  // A broken seal short-circuits the load, which is why the seal is reported first below: loaded
  // is false in that case too.
  bool loaded = sealed && ScoresLoad(name.c_str());
  // Filled in before the two refusals, so a caller can still show the size and seal of a file that
  // is turned down.
  if (read) *read = {true, sealed, bytes.size()};
  if (!sealed) {
    std::fprintf(stderr, "vantor-data %s: the seal of %s does not hold; the game ignores this file\n", command,
                 path.c_str());
    return false;
  }
  if (!loaded) {
    std::fprintf(stderr, "vantor-data %s: %s is sealed but not a Yolkshaper score table\n", command, path.c_str());
    return false;
  }
  return true;
}

int VantorDataScoresCommand(int argc, char** argv) {
  if (std::strcmp(argv[0], "scores") != 0) return -1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantor-data scores FILE\n");
    return 2;
  }
  ScoresFileRead read;
  const bool loaded = VantorDataLoadScores("scores", argv[1], &read);
  // Comes before the test of loaded: a file that was read but refused still gets its line about
  // size and seal.
  if (read.read) std::printf("%s: %zu bytes, seal %s\n", argv[1], read.bytes, read.sealed ? "intact" : "BROKEN");
  if (!loaded) return 1;
  std::printf("%4s  %-24s %-8s %5s %10s %7s  %s\n", "rank", "name", "kind", "level", "score", "minutes", "id");
  for (uint32_t rank = 0; rank < uint32_t(ScoreListLength()); ++rank) {
    const ScoreEntry* e = ScoreEntryAt(rank);
    // Empty places are skipped but keep their number, so the printed ranks match those
    // replay-export takes.
    if (!e || e->id == SCORE_EMPTY) continue;
    // The precision in %-24.24s and %-8.8s cuts long texts, which keeps the columns aligned.
    std::printf("%4u  %-24.24s %-8.8s %5d %10d %7d  %d%s\n", rank + 1, ScoreText(rank, SCORE_TEXT_NAME),
                ScoreText(rank, SCORE_TEXT_MODE), ScoreValue(rank, SCORE_VALUE_LEVEL),
                ScoreValue(rank, SCORE_VALUE_SCORE), ScoreValue(rank, SCORE_VALUE_MINUTES), e->id,
                e->attachmentSize > 0 ? "  replay" : "");
  }
  return 0;
}
