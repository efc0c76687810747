/*
 * Checks how the game loads its sound bank and turns the volume option into mixer calls. Most
 * tests replace the sound backend with a double that logs volume and play calls, start the sound,
 * build an archive in a temporary folder and load it from there, since the bank's path is relative
 * to the working directory. The last test uses the generated archive and the real backend instead.
 * Backend, archive and settings are global, so the fixture resets them on both sides of a test.
 */
#include "game/frontend/game_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine_settings.h"
#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"
#include "game/frontend/game_settings.h"
#include "tests/support/test_support.h"
#include "tests/unit/engine/sound/wav_builder.h"

namespace {

std::string g_log;  // "volume SLOT V;play SLOT;" of the mixer double

// Must run before SoundStart, so that the device opens on the double. Buffers are accepted without
// being kept, and only setVolume and play write to the log, in the order they are called.
void InstallMixerDouble() {
  g_log.clear();
  SoundBackend& b = SoundBackendTable();
  b.open = [](uint8_t, uint8_t, int32_t, int) { return true; };
  b.close = [] {};
  b.createBuffer = [](int, const void*, uint32_t, uint16_t, uint32_t, uint16_t) { return true; };
  b.releaseBuffer = [](int) {};
  b.play = [](int slot) {
    g_log += "play " + std::to_string(slot) + ";";
    return true;
  };
  b.stop = [](int) {};
  b.setVolume = [](int slot, int32_t volume) {
    g_log += "volume " + std::to_string(slot) + " " + std::to_string(volume) + ";";
    return true;
  };
  b.isPlaying = [](int) { return false; };
}

// Runs the test inside a folder, so "data/sounds.var" resolves there.
class InFolder {
 public:
  explicit InFolder(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  // Declared after its TempFolder, this object is destroyed first, so the working directory is
  // restored before the temporary folder goes.
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

class GameSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundShutdown();
    SettingsResetForTest();
    GameSettingsResetForTest();
    SoundArchiveResetForTest();
    SetSoundFormat(2, 16, 22050);
  }
  void TearDown() override {
    SoundArchiveResetForTest();
    // The device is shut down while its own backend is still installed; resetting the table first
    // would send the closing calls to a different one.
    SoundShutdown();
    SoundBackendResetForTest();
    SettingsResetForTest();
    GameSettingsResetForTest();
  }
  // An archive of all 26 sounds (minus skip) in folder/data/sounds.var,
  // alternating 8-bit PCM, 16-bit PCM and stereo ADPCM.
  void WriteBank(const TempFolder& folder, int skip = 0) {
    std::vector<ArchiveEntry> entries;
    for (int slot = 1; slot <= GAME_SOUND_COUNT; ++slot) {
      // Slots start at 1, so the default skip of 0 leaves none out. Slot 1 becomes 16-bit PCM,
      // slot 2 ADPCM and slot 3 8-bit PCM filled with 131; the highest fill, for slot 27, is 155
      // and still fits a byte.
      if (slot == skip) continue;
      Bytes wav;
      if (slot % 3 == 0)
        wav = PcmWav(1, 22050, 8, Bytes(300, uint8_t(128 + slot)));
      else if (slot % 3 == 1)
        wav = PcmWav(2, 22050, 16, SamplesToBytes(Tone(400, 2, 200 + slot * 10, 22050, 6000)));
      else
        wav = AdpcmWav(2, 22050, 512, 500, AdpcmEncode(Tone(700, 2, 300, 22050, 6000), 2, 512, 1));
      std::string name = GameSoundName(slot);
      if (slot == 1) name = "sELECT1.WAV";  // the lookup ignores case
      entries.push_back({name, wav});
    }
    std::filesystem::create_directories(folder.file("data"));
    ASSERT_TRUE(WriteBytes(folder.file("data/sounds.var"), ArchiveImage(entries)));
  }
};

TEST_F(GameSoundTest, VolumeFollowsTheSoundVolumeOption) {
  InstallMixerDouble();
  ASSERT_TRUE(SoundStart());
  TempFolder folder;
  WriteBank(folder);
  {
    InFolder in(folder.path());
    ASSERT_EQ(GAME_SOUND_COUNT, LoadSoundBank());
  }
  static const struct {
    const char* name;
    int32_t option;
    const char* log;
  } cases[] = {
      {"Loud", SOUND_VOLUME_LOUD, "volume 20 128;play 20;"},
      {"Normal", SOUND_VOLUME_NORMAL, "volume 20 72;play 20;"},
      {"Lower", SOUND_VOLUME_LOWER, "volume 20 30;play 20;"},
      {"Quiet", SOUND_VOLUME_QUIET, "volume 20 13;play 20;"},
      {"Off", SOUND_VOLUME_OFF, ""},
  };
  EXPECT_EQ(1, OptionIndex(OPTION_SOUND_VOLUME));  // "Normal" at program start
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptionIndex(OPTION_SOUND_VOLUME, c.option);
    // Cleared after the option is set, so the log holds only what PlayGameSound causes: the volume
    // first, then the play. With "Off" the mixer is not called at all.
    g_log.clear();
    PlayGameSound(SOUND_EGG_PLACE1, 4);
    EXPECT_EQ(c.log, g_log);
  }
  EXPECT_EQ(90, SoundVolumeForOption(SOUND_VOLUME_NORMAL));
  // The options run from 0 to 4, so 5 is the first index without a volume.
  EXPECT_EQ(-1, SoundVolumeForOption(5));
  // Loud again, because the loop ended on "Off", which would keep the log empty whatever the slot.
  SetOptionIndex(OPTION_SOUND_VOLUME, SOUND_VOLUME_LOUD);
  g_log.clear();
  PlayGameSound(0, 0);   // slot 0 stays empty
  PlayGameSound(50, 0);  // outside the table
  EXPECT_EQ("", g_log);
}

TEST_F(GameSoundTest, BankLoadsSlots1To27AndMissingSoundsStaySilent) {
  InstallMixerDouble();
  ASSERT_TRUE(SoundStart());
  TempFolder folder;
  WriteBank(folder, SOUND_GAME_OVER);
  InFolder in(folder.path());
  EXPECT_EQ(GAME_SOUND_COUNT - 1, LoadSoundBank());
  EXPECT_FALSE(SoundIsLoaded(0));
  for (int slot = 1; slot <= GAME_SOUND_COUNT; ++slot) {
    SCOPED_TRACE(GameSoundName(slot));
    EXPECT_EQ(slot != SOUND_GAME_OVER, SoundIsLoaded(slot));
  }
  EXPECT_FALSE(SoundIsLoaded(GAME_SOUND_COUNT + 1));  // past the bank
  g_log.clear();
  PlayGameSound(SOUND_GAME_OVER, 0);
  EXPECT_EQ("", g_log);
}

TEST_F(GameSoundTest, MissingArchiveLeavesTheGameSilent) {
  InstallMixerDouble();
  ASSERT_TRUE(SoundStart());
  TempFolder folder;
  InFolder in(folder.path());
  EXPECT_EQ(0, LoadSoundBank());
  for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) EXPECT_FALSE(SoundIsLoaded(slot));
}

// The generator's own 27 sounds through the real mixer (SDL's dummy driver).
TEST_F(GameSoundTest, GeneratedSoundsAllLoad) {
  if (!std::filesystem::exists(std::string(YS_DATA_DIR) + "/sounds.var"))
    GTEST_SKIP() << "no generated " << YS_DATA_DIR << "/sounds.var";
  // SDL reads the driver's name when its audio starts, so this has to come before SoundStart.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(SoundStart());
  // The bank is looked up as "data/sounds.var", so the test enters the parent of the data folder.
  InFolder in(std::filesystem::path(YS_DATA_DIR).parent_path().string());
  EXPECT_EQ(GAME_SOUND_COUNT, LoadSoundBank());
  for (int slot = 1; slot <= GAME_SOUND_COUNT; ++slot) {
    SCOPED_TRACE(GameSoundName(slot));
    ASSERT_TRUE(SoundIsLoaded(slot));
    EXPECT_GT(SoundSlotInfo(slot)->sampleRate, 0u);
  }
  EXPECT_TRUE(SoundPlay(SOUND_LEVEL_UP, 0, 100));
}

}  // namespace
