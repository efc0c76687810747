// vantor-data scores FILE: prints a high-score file and checks its seal.
#include "tools/vantor-data/scores_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "game/scores/score_table.h"

namespace {

constexpr size_t SCORES_FILE_LIMIT = size_t(64) << 20;  // bytes; a table of 200 entries is far smaller

enum ReadOutcome { READ_OK, READ_FAILED, READ_NOT_REGULAR, READ_TOO_LARGE };

// Every byte of the regular file at path. Opened without waiting, so a FIFO
// or a device in its place is refused at once instead of blocking the read.
ReadOutcome ReadScoresFile(const char* path, std::vector<uint8_t>* bytes) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return READ_FAILED;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return READ_NOT_REGULAR;
  }
  std::vector<uint8_t> read;
  uint8_t buffer[65536];
  ReadOutcome outcome = READ_OK;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      outcome = READ_FAILED;
      break;
    }
    if (size_t(got) > SCORES_FILE_LIMIT - read.size()) {
      outcome = READ_TOO_LARGE;
      break;
    }
    read.insert(read.end(), buffer, buffer + got);
  }
  const int reason = errno;
  close(fd);
  errno = reason;
  if (outcome == READ_OK) bytes->swap(read);
  return outcome;
}

}  // namespace

bool VantorDataLoadScores(const char* command, const char* file, ScoresFileRead* read) {
  std::string path = file;
  std::vector<uint8_t> bytes;
  switch (ReadScoresFile(path.c_str(), &bytes)) {
    case READ_OK:
      break;
    case READ_NOT_REGULAR:
      std::fprintf(stderr, "vantor-data %s: %s is not a regular file\n", command, path.c_str());
      return false;
    case READ_TOO_LARGE:
      std::fprintf(stderr, "vantor-data %s: %s is larger than 64 MB\n", command, path.c_str());
      return false;
    default:
      std::fprintf(stderr, "vantor-data %s: cannot read %s (%s)\n", command, path.c_str(), strerror(errno));
      return false;
  }
  bool sealed = CheckSealedBytes(bytes.data(), int32_t(bytes.size()));

  // The table reader takes a sealed file from the user folder: point the
  // user folder at the file's own folder.
  std::string folder = ".", name = path;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  SetUserFolder(folder.c_str(), 0);
  SetScoreListLength(SCORE_LIST_MAX);
  ScoresClear();
  bool loaded = sealed && ScoresLoad(name.c_str());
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
  if (read.read) std::printf("%s: %zu bytes, seal %s\n", argv[1], read.bytes, read.sealed ? "intact" : "BROKEN");
  if (!loaded) return 1;
  std::printf("%4s  %-24s %-8s %5s %10s %7s  %s\n", "rank", "name", "kind", "level", "score", "minutes", "id");
  for (uint32_t rank = 0; rank < uint32_t(ScoreListLength()); ++rank) {
    const ScoreEntry* e = ScoreEntryAt(rank);
    if (!e || e->id == SCORE_EMPTY) continue;
    std::printf("%4u  %-24.24s %-8.8s %5d %10d %7d  %d%s\n", rank + 1, ScoreText(rank, SCORE_TEXT_NAME),
                ScoreText(rank, SCORE_TEXT_MODE), ScoreValue(rank, SCORE_VALUE_LEVEL),
                ScoreValue(rank, SCORE_VALUE_SCORE), ScoreValue(rank, SCORE_VALUE_MINUTES), e->id,
                e->attachmentSize > 0 ? "  replay" : "");
  }
  return 0;
}
