// The rules' events as the player hears them: the rows of one placement.
#include "game/play/play_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine_settings.h"
#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/game_sound.h"
#include "game/play/play_look.h"
#include "game/rules/moves.h"

namespace {

std::string g_played;  // "SLOT;" for every sound the mixer was asked to play

class PlayEventSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(YS_DATA_DIR) + "/sounds.var"))
      GTEST_SKIP() << "no generated " << YS_DATA_DIR << "/sounds.var";
    SoundShutdown();
    SettingsResetForTest();
    GameSettingsResetForTest();
    SoundArchiveResetForTest();
    SetSoundFormat(2, 16, 22050);
    SoundBackend& b = SoundBackendTable();
    b.open = [](uint8_t, uint8_t, int32_t, int) { return true; };
    b.close = [] {};
    b.createBuffer = [](int, const void*, uint32_t, uint16_t, uint32_t, uint16_t) { return true; };
    b.releaseBuffer = [](int) {};
    b.play = [](int slot) {
      g_played += std::to_string(slot) + ";";
      return true;
    };
    b.stop = [](int) {};
    b.setVolume = [](int, int32_t) { return true; };
    b.isPlaying = [](int) { return false; };
    ASSERT_TRUE(SoundStart());
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(YS_DATA_DIR).parent_path());
    const int loaded = LoadSoundBank();
    std::filesystem::current_path(old);
    ASSERT_EQ(loaded, GAME_SOUND_COUNT);
    GameStateResetToLoad();
    LookResetToLoad();
  }
  void TearDown() override {
    SoundArchiveResetForTest();
    SoundShutdown();
    SoundBackendResetForTest();
    SettingsResetForTest();
    GameSettingsResetForTest();
    GameStateResetToLoad();
    LookResetToLoad();
  }
};

}  // namespace

// Every row pops as it always did; the second row of one placement adds the
// sound of several rows at once, once however many rows there are.
TEST_F(PlayEventSounds, SeveralRowsAtOnceSoundTheirOwnVariant) {
  static const struct {
    const char* name;
    bool u0, v0;
    const char* played;
  } cases[] = {
      {"one row", true, false, "9;"},
      {"two rows", true, true, "9;10;27;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetBoard();
    for (int u = 0; u < BOARD_SIZE; ++u)
      for (int v = 0; v < BOARD_SIZE; ++v)
        if (InPlayArea(u, v) && ((c.u0 && u == 0) || (c.v0 && v == 0))) CellAt(u, v).state = CELL_EGG;
    FindAndScoreLines();
    g_played.clear();
    DrainPlayEvents();
    EXPECT_EQ(g_played, c.played);
  }
}
