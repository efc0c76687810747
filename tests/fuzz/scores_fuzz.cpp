// "scores.vhs" with a correct seal over an arbitrary payload: loading never
// reads outside the file, and a table that loaded saves and loads again.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/storage/file_table.h"
#include "tests/fuzz/fuzz_user_folder.h"
#include "engine/storage/sealed_file.h"
#include "game/rules/random.h"
#include "game/scores/score_table.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzUseScratchUserFolder("scores-fuzz");
  SetScoreListLength(SCORE_LIST_GAME);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger inputs are skipped; the cap of 1 MiB also keeps the cast to int32_t below exact.
  if (size > 1 << 20) return 0;
  // The same seed for each input, so that random draws do not depend on the inputs run before it.
  RandomSeed(1);
  // The table outlives a run, so rows from the previous input must go first.
  ScoresClear();
  if (!WriteSealedFile(SCORE_FILE_NAME, data, int32_t(size))) return 0;
  if (ScoresLoad(SCORE_FILE_NAME)) {
    // Row 0 stands for the whole table in the comparison after the second load.
    int32_t best = ScoreValue(0, SCORE_VALUE_SCORE);
    for (uint32_t r = 0; r < uint32_t(ScoreListLength()); ++r) {
      for (uint32_t t = 0; t < SCORE_TEXTS; ++t) Require(std::string(ScoreText(r, t)).size() <= SCORE_TEXT_CHARS);
      const ScoreEntry* e = ScoreEntryAt(r);
      Require(e->attachmentSize == 0 || e->attachment);
    }
    Require(ScoresSave(SCORE_FILE_NAME));
    // Emptied so that the score compared below can only come from the file just saved.
    ScoresClear();
    Require(ScoresLoad(SCORE_FILE_NAME));
    Require(ScoreValue(0, SCORE_VALUE_SCORE) == best);
  }
  ScoresClear();
  return 0;
}
