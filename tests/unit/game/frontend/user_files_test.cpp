// What the start finds in place of its three user files: a FIFO, or a file
// far larger than any the game writes, is refused before anything of it is
// read, and the game goes on with its defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "engine/storage/settings_xml.h"
#include "game/frontend/game_settings.h"
#include "game/rules/game_state.h"
#include "game/play/save_game.h"
#include "game/scores/score_table.h"
#include "tests/support/test_support.h"

namespace {

// Counts the bytes the file layer reads.
class ReadCountingOs : public OSEnvironment {
 public:
  size_t bytesRead = 0;
  size_t OsRead(FILE* stream, void* buffer, size_t count) override {
    const size_t got = OSEnvironment::OsRead(stream, buffer, count);
    bytesRead += got;
    return got;
  }
};

class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    GameSettingsResetForTest();
    SettingsClear();
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    GameStateResetToLoad();
  }
  void TearDown() override {
    ScoresClear();
    SettingsClear();
  }
  TempUserFolder folder{TempUserFolder::GAME_FOLDER};  // "data/icons.vxp" lands in it
};

// The three loaders of the start, each true when it fell back as it should.
bool SettingsFallBack() {
  LoadSettings();
  return OptionIndex(OPTION_SOUND_VOLUME) == 1 && SettingGet("LastNameEntry") == nullptr;
}
bool ScoresFallBack() { return !ScoresLoad(SCORE_FILE_NAME); }
bool NoSavedGame() { return !HasValidSave(); }

}  // namespace

TEST_F(UserFiles, FifosAndHugeFilesAreRefusedUnread) {
  static const struct {
    const char* name;
    const char* file;
    int64_t size;  // -1: a FIFO
    bool (*fallsBack)();
  } cases[] = {
      {"config.xml as a FIFO", "config.xml", -1, SettingsFallBack},
      {"scores.vhs as a FIFO", "scores.vhs", -1, ScoresFallBack},
      {"fruitback.dat as a FIFO", "fruitback.dat", -1, NoSavedGame},
      {"config.xml above its cap", "config.xml", SETTINGS_FILE_LIMIT + 1, SettingsFallBack},
      {"scores.vhs of 5 GB", "scores.vhs", int64_t(5) << 30, ScoresFallBack},
      {"scores.vhs above its cap", "scores.vhs", SCORE_FILE_LIMIT + 1, ScoresFallBack},
      {"fruitback.dat above its cap", "fruitback.dat", SAVE_FILE_LIMIT + 1, NoSavedGame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("user/") + c.file;
    std::filesystem::remove(path);
    if (c.size < 0) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      // A file that starts like a real settings file, then runs on (sparse).
      WriteText(path, "<VantorXML><LastNameEntry>Huge</LastNameEntry>");
      std::filesystem::resize_file(path, uint64_t(c.size));
    }
    EXPECT_TRUE(RunsToTheEndInAChild(
        [&] {
          ReadCountingOs os;
          OsInstall(&os);
          const bool fellBack = c.fallsBack();
          OsInstall(nullptr);
          return fellBack && os.bytesRead == 0;
        },
        30));
  }
}
