// Kills a process that keeps saving the settings, the high scores and the
// game at random moments, and checks that every file on disk is always one
// whole generation, never a mixture or a torn write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "engine/storage/settings_store.h"
#include "engine/storage/settings_xml.h"
#include "game/frontend/game_settings.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "game/play/save_game.h"
#include "game/rules/supply.h"
#include "game/scores/score_table.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kKills = 220;
constexpr const char* kGenerationKey = "Generation";

// One generation of all three files, in the order the game writes them.
void SaveGeneration(int32_t k) {
  SettingSetInt(kGenerationKey, k);
  // A value whose length changes with k, so torn files differ in size.
  SettingSet("Padding", std::string(size_t(1 + k % 97), 'p').c_str());
  if (k > ScoreValue(0, 0)) {  // a generation redone after a kill adds no second entry
    ScoreBegin();
    ScoreSetTexts("Crash", "Easy", "111", "", "");
    ScoreSetValues(k, 1, 0, 0, SCORE_EMPTY);
    ScoreInsert();
  }
  ScoresSave(SCORE_FILE_NAME);
  Game().score = k;
  SaveGameToFile();  // the settings too, then the game
  SaveSettings();
}

struct Seen {
  int32_t settings = -1, scores = -1, game = -1;
};

class CrashSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    GameSettingsResetForTest();
    LoadSettings();
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    GameStateResetToLoad();
    RandomSeed(5);
    ChooseGameKind(GAME_HARD);
    StartGame(false, 1000);
  }
  void TearDown() override {
    ScoresClear();
    SettingsClear();
  }

  // Checks the three files as the next start would find them; advances seen.
  void CheckFiles(Seen& seen) {
    // Settings: a whole document (loading and writing it again gives the
    // same bytes) of a generation not older than the last one seen.
    SettingsClear();
    ASSERT_TRUE(SettingsLoadXml("config.xml", FILE_USER));
    ASSERT_TRUE(SettingsSaveXml("check.xml", FILE_USER | FILE_WRITE));
    ASSERT_EQ(ReadText(folder.file("user/config.xml")), ReadText(folder.file("user/check.xml")));
    int32_t settings = SettingGetInt(kGenerationKey);
    ASSERT_GE(settings, seen.settings);
    ASSERT_EQ(TextLengthOf("Padding"), size_t(1 + settings % 97));

    // Scores: sealed, loadable, the best entries one generation apart.
    ASSERT_TRUE(CheckSealedFile(SCORE_FILE_NAME));
    ScoresClear();
    ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
    int32_t scores = ScoreValue(0, 0);
    ASSERT_GE(scores, seen.scores);
    for (int r = 1; r < SCORE_LIST_GAME && r <= scores; ++r) ASSERT_EQ(ScoreValue(uint32_t(r), 0), scores - r);

    // Game: sealed, whole, valid; paired with the settings file when that
    // is of the same generation (a kill between the two leaves the settings
    // one generation ahead).
    ASSERT_TRUE(CheckSealedFile(SAVE_FILE_NAME));
    Bytes file = ReadBytes(folder.file("user/fruitback.dat"));
    ASSERT_EQ(file.size(), size_t(SAVE_IMAGE_BYTES + SEAL_BYTES));
    int32_t game = int32_t(GetU32LE(&file[1057]));
    ASSERT_GE(game, seen.game);
    ASSERT_TRUE(settings == game || settings == game + 1) << settings << " " << game;
    if (settings == game) {
      ASSERT_EQ(SettingGetInt("CValue"), GetU16LE(&file[2]));
    }
    SettingSetInt("CValue", GetU16LE(&file[2]));
    std::filesystem::remove(folder.file("data/icons.vxp"));
    ASSERT_TRUE(HasValidSave());

    seen = Seen{settings, scores, game};
  }

  size_t TextLengthOf(const char* key) {
    const char* value = SettingGet(key);
    return value ? std::string(value).size() : 0;
  }

  using Bytes = std::vector<unsigned char>;
  TempUserFolder folder{TempUserFolder::GAME_FOLDER};
};

}  // namespace

TEST_F(CrashSafety, EveryFileSurvivesSigkillWhole) {
  // Generations 0 to 9 in this process: the starting files, and the time
  // one generation takes, which sets the range of the kill moments.
  auto start = std::chrono::steady_clock::now();
  for (int32_t k = 0; k < 10; ++k) SaveGeneration(k);
  auto perGeneration = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start).count() / 10;
  Seen seen;
  CheckFiles(seen);
  ASSERT_EQ(seen.game, 9);

  std::mt19937 random(20261218);
  std::uniform_int_distribution<long> delay(0, std::max(200L, 3 * long(perGeneration)));
  int kills = 0, generationsSeen = 0;
  for (int round = 0; round < kKills; ++round) {
    int32_t next = seen.game + 1;  // the first generation whose game is not on disk
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int32_t k = next;; ++k) SaveGeneration(k);
    }
    timespec wait{0, delay(random) * 1000};
    nanosleep(&wait, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving process ended on its own";
    ++kills;
    int32_t before = seen.game;
    SCOPED_TRACE(round);
    CheckFiles(seen);
    if (HasFatalFailure()) return;
    generationsSeen += seen.game - before;
  }
  EXPECT_GE(kills, 200);
  // The kills landed both between and inside generations.
  EXPECT_GT(generationsSeen, 0);
  RecordProperty("generations", generationsSeen);
}
