// A finished game's replay as its high-score entry's attachment: stored and
// read back with the table, moved with its entry, and dropped lowest entry
// first when the attachments would take the file past its limit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/storage/file_table.h"
#include "game/rules/play_frame.h"
#include "game/rules/moves.h"
#include "game/rules/play_rules.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "game/play/replay_record.h"
#include "game/rules/supply.h"
#include "game/scores/score_table.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Fixture(const char* name) {
  std::ifstream in(std::string(YS_FIXTURE_DIR) + "/replays/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReplayKeep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
  }
  void TearDown() override { ScoresClear(); }
  TempUserFolder folder_;
};

const ScoreEntry* EntryScored(int32_t score) {
  for (uint32_t rank = 0; rank < uint32_t(ScoreListLength()); ++rank)
    if (ScoreValue(rank, SCORE_VALUE_SCORE) == score) return ScoreEntryAt(rank);
  return nullptr;
}

}  // namespace

TEST_F(ReplayKeep, AnEntrysReplayIsStoredAndReadBackWithIt) {
  const std::vector<uint8_t> replay = Fixture("hard_to_end.rpl");
  ASSERT_FALSE(replay.empty());
  ASSERT_TRUE(ScoreEnterPlayer("Ann", GAME_HARD, 1645, 8, 900, replay.data(), uint32_t(replay.size())));
  // A better entry moves it down a rank; it keeps its replay.
  ASSERT_TRUE(ScoreEnterPlayer("Bob", GAME_EASY, 9000, 3, 900));
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  const ScoreEntry* ann = EntryScored(1645);
  ASSERT_NE(ann, nullptr);
  ASSERT_EQ(ann->attachmentSize, replay.size());
  EXPECT_EQ(std::memcmp(ann->attachment, replay.data(), replay.size()), 0);
  EXPECT_TRUE(ReplayLooksWhole(ann->attachment, ann->attachmentSize));
  EXPECT_EQ(EntryScored(9000)->attachmentSize, 0u);
  EXPECT_EQ(ScoreEntryAt(0)->attachmentSize, 0u);  // Bob, rank 1
  EXPECT_EQ(ScoreEntryAt(1), ann);
}

TEST_F(ReplayKeep, AttachmentsBeyondTheFileLimitGoLowestFirst) {
  // Eight entries with replays of the largest size the format allows
  // would take 8 MB: the file keeps the best three (3 MB and the table).
  std::vector<uint8_t> big(REPLAY_BYTES_LIMIT, 0x40);
  for (int i = 0; i < 8; ++i)
    ScoreEnterPlayer("Big", GAME_EASY, 10000 + 1000 * i, 5, 900, big.data(), uint32_t(big.size()));
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  EXPECT_LE(FileLength(SCORE_FILE_NAME, FILE_USER), SCORE_FILE_LIMIT);
  int kept = 0;
  for (uint32_t rank = 0; rank < 8; ++rank) {
    SCOPED_TRACE(rank);
    const ScoreEntry* e = ScoreEntryAt(rank);
    EXPECT_EQ(e->values[SCORE_VALUE_SCORE], 17000 - 1000 * int32_t(rank));
    if (e->attachmentSize > 0) {
      EXPECT_EQ(kept, int(rank));  // the kept ones are the best
      ++kept;
    }
  }
  EXPECT_EQ(kept, 3);
}

// The game's own path: a game ended, its replay checked and handed to the
// table with the entry.
TEST_F(ReplayKeep, AFinishedGameHandsItsCheckedReplayToTheTable) {
  RecordResetForTest();
  GameStateResetToLoad();
  ChooseGameKind(GAME_MEDIUM);
  const ReplaySession session = RecordSessionBefore(5000, false);
  StartGame(false, 5000);
  RecordGameStarted(session, false, nullptr, 0);
  uint32_t now = 5000;
  for (int frame = 0; frame < 40; ++frame) {
    now += 31;
    RecordFrame(now);
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
  }
  EndGame("Game Over|(Player Quit)", 0, now);
  RecordAction({PLAY_ACTION_QUIT, 0, 0, 0}, false);
  size_t size = 0;
  const uint8_t* replay = FinishedReplay(&size);
  ASSERT_NE(replay, nullptr);
  ReplayResult result;
  char reason[REPLAY_REASON_CAPACITY];
  ASSERT_TRUE(ReplayPlay(replay, size, ReplayLimits(), &result, reason, sizeof reason)) << reason;
  EXPECT_EQ(result.frames, 40u);
  EXPECT_EQ(result.kind, GAME_MEDIUM);

  // A game whose state was changed behind the rules' back keeps no replay.
  const ReplaySession again = RecordSessionBefore(now, false);
  StartGame(false, now);
  RecordGameStarted(again, false, nullptr, 0);
  RecordFrame(now + 31);
  Game().score = 777;
  EndGame("Game Over|(Player Quit)", 0, now + 31);
  RecordAction({PLAY_ACTION_QUIT, 0, 0, 0}, false);
  EXPECT_EQ(FinishedReplay(&size), nullptr);
  RecordResetForTest();
  GameStateResetToLoad();
}
