/*
 * Drives the sound slot functions with WAV images built in memory and compares the recording
 * mixer's text log, so both the backend calls and their order are pinned down. Slot state and
 * MemBlockCount() cover what the log can't show, such as whether an owned image was released.
 * Tests clear the log after their preparation so the expected strings hold just the calls being
 * checked. The last test runs outside the fixture on the real mixer and therefore does its own
 * resetting.
 */
#include "engine/sound/sound_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/engine_settings.h"
#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_backend.h"
#include "engine/storage/mem_block.h"
#include "tests/support/test_support.h"
#include "tests/unit/engine/sound/recording_backend.h"
#include "tests/unit/engine/sound/wav_builder.h"

namespace {

class SoundDeviceTest : public ::testing::Test {
 protected:
  // Sound is configured but not started, so a test can still change the format or the recorder's
  // results before SoundStart uses them.
  void SetUp() override {
    SoundShutdown();
    SettingsResetForTest();
    SetSoundFormat(2, 16, 22050);
    InstallRecordingMixer();
  }
  void TearDown() override {
    SoundShutdown();
    SoundBackendResetForTest();
    SettingsResetForTest();
  }
  // Loads a tenth of a second of mono tone (2205 frames at 22050 Hz), then clears the log so the
  // open and create entries don't appear in later comparisons. It can be called again while the
  // device is running, because SoundStart then just returns true.
  void StartAndLoad(int slot) {
    ASSERT_TRUE(SoundStart());
    Bytes wav = PcmWav(1, 22050, 16, SamplesToBytes(Tone(2205, 1, 440, 22050, 8000)));
    ASSERT_TRUE(SoundLoadWav(slot, wav.data(), uint32_t(wav.size()), false));
    Recorder().log.clear();
  }
};

TEST_F(SoundDeviceTest, StartOpensTheConfiguredFormat) {
  EXPECT_TRUE(SoundStart());
  EXPECT_TRUE(SoundDeviceReady());
  // The fields are channels, bits, rate and the number of slots.
  EXPECT_EQ("open 2 16 22050 50;", Recorder().log);
  EXPECT_TRUE(SoundStart());  // already ready: nothing reopened
  EXPECT_EQ("open 2 16 22050 50;", Recorder().log);
  SoundShutdown();
  EXPECT_FALSE(SoundDeviceReady());
  SoundShutdown();  // repeatable
}

TEST_F(SoundDeviceTest, WithoutDeviceEverythingSucceedsSilently) {
  static const struct {
    const char* name;
    uint8_t channels;
    bool deviceOpens;
  } cases[] = {
      {"--nosound: 0 channels", 0, true},
      {"no audio device", 2, false},
  };
  Bytes wav = PcmWav(1, 22050, 16, Bytes(400, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoundShutdown();
    InstallRecordingMixer();
    SetSoundFormat(c.channels, c.channels ? 16 : 8, 22050);
    Recorder().openResult = c.deviceOpens;
    EXPECT_FALSE(SoundStart());
    EXPECT_FALSE(SoundDeviceReady());
    uint32_t blocks = MemBlockCount();
    // Passing true below hands this block to SoundLoadWav, which must release it even though
    // nothing is loaded. The test must not touch it afterwards.
    void* owned = MemAlloc(uint32_t(wav.size()), 0);
    MemCopy(owned, wav.data(), uint32_t(wav.size()));
    EXPECT_TRUE(SoundLoadWav(4, owned, uint32_t(wav.size()), true));
    EXPECT_EQ(blocks, MemBlockCount());  // the owned image was released
    EXPECT_FALSE(SoundIsLoaded(4));
    EXPECT_TRUE(SoundPlay(4, 0, 100));
    EXPECT_FALSE(SoundSetVolume(4, 50));
    SoundStop(4);
    SoundUnload(4);
    // With 0 channels the mixer is not even asked to open. When the open fails, that attempt is
    // the only entry: no create, play, stop or close follows.
    EXPECT_EQ(c.deviceOpens ? "" : "open 2 16 22050 50;", Recorder().log);
  }
}

TEST_F(SoundDeviceTest, SoundSwitchedOffWhileRunningPlaysNothing) {
  StartAndLoad(3);
  // Only the setting changes; the device stays open and slot 3 stays loaded. Play then reports
  // success and still halts the slot, but starts nothing.
  SetSoundFormat(0, 8, 22050);
  EXPECT_TRUE(SoundPlay(3, 0, 100));
  EXPECT_EQ(std::string::npos, Recorder().log.find("play"));
  EXPECT_NE(std::string::npos, Recorder().log.find("stop 3;"));
}

TEST_F(SoundDeviceTest, PlayRestartsTheSlotOnItsOwnChannel) {
  StartAndLoad(3);
  Bytes wav = PcmWav(2, 22050, 8, Bytes(400, 200));
  ASSERT_TRUE(SoundLoadWav(7, wav.data(), uint32_t(wav.size()), false));
  Recorder().log.clear();
  EXPECT_TRUE(SoundPlay(3, 0, 100));
  EXPECT_TRUE(SoundPlay(7, 0, 90));
  EXPECT_TRUE(SoundPlay(3, 0, 60));
  // Each play halts the slot's own channel first, so a slot never
  // overlaps itself; slot 7 keeps sounding while 3 restarts.
  EXPECT_EQ("stop 3;volume 3 128;play 3;stop 7;volume 7 72;play 7;stop 3;volume 3 13;play 3;", Recorder().log);
}

TEST_F(SoundDeviceTest, VolumeInHundredthsOfADecibel) {
  // The rows fit 50 hundredths of a decibel per volume step below 100, and a mixer level of 128 *
  // 10^(centibels / 2000), rounded. Volume 90 gives -500 and 128 * 0.562 = 72; volume 60 gives
  // -2000 and 12.8, so 13. At -5000 the formula yields 0.4, which is raised to 1.
  static const struct {
    int32_t volume, centibels, mixer;
  } cases[] = {
      {100, 0, 128}, {90, -500, 72}, {75, -1250, 30}, {60, -2000, 13},
      {0, -5000, 1},     // -50 dB is quiet, not silent
      {150, 0, 128},     // above the range: full level
      {-20, -5000, 1},   // below the range: the quietest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(c.centibels, SoundVolumeToCentibels(c.volume));
    EXPECT_EQ(c.mixer, SoundCentibelsToMixerVolume(c.centibels));
  }
  StartAndLoad(2);
  EXPECT_TRUE(SoundSetVolume(2, 75));
  EXPECT_EQ("volume 2 30;", Recorder().log);
  EXPECT_FALSE(SoundSetVolume(5, 75));  // not loaded
}

TEST_F(SoundDeviceTest, SlotNumbersOutsideTheTableAreIgnored) {
  StartAndLoad(49);
  Bytes wav = PcmWav(1, 22050, 16, Bytes(400, 1));
  // Slot 49 is the last valid one and 50 the first beyond the table. Playing a bad slot counts as
  // success, while loading it or setting its volume reports false.
  for (int slot : {50, 51, -1, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(SoundPlay(slot, 0, 100));
    EXPECT_FALSE(SoundLoadWav(slot, wav.data(), uint32_t(wav.size()), false));
    EXPECT_FALSE(SoundIsLoaded(slot));
    EXPECT_FALSE(SoundSetVolume(slot, 10));
    EXPECT_EQ(nullptr, SoundSlotInfo(slot));
    SoundStop(slot);
    SoundUnload(slot);
  }
  EXPECT_EQ("", Recorder().log);
  EXPECT_TRUE(SoundIsLoaded(49));
  EXPECT_TRUE(SoundPlay(49, 0, 100));
  EXPECT_EQ("stop 49;volume 49 128;play 49;", Recorder().log);
}

TEST_F(SoundDeviceTest, FailedBufferLeavesTheSlotEmpty) {
  ASSERT_TRUE(SoundStart());
  Recorder().createResult = false;
  uint32_t blocks = MemBlockCount();
  Bytes wav = PcmWav(1, 22050, 16, Bytes(400, 1));
  EXPECT_FALSE(SoundLoadWav(6, wav.data(), uint32_t(wav.size()), false));
  EXPECT_FALSE(SoundIsLoaded(6));
  // A valid slot number yields slot info even when the slot is empty; only numbers outside the
  // table give null.
  EXPECT_EQ(nullptr, SoundSlotInfo(6)->sampleData);
  EXPECT_EQ(blocks, MemBlockCount());
  Recorder().log.clear();
  // Playing an empty slot succeeds without any backend call, not even a stop.
  EXPECT_TRUE(SoundPlay(6, 0, 100));
  EXPECT_EQ("", Recorder().log);
}

TEST_F(SoundDeviceTest, FailedStartReportsFalse) {
  StartAndLoad(1);
  Recorder().playResult = false;
  // False is reserved for a loaded slot that the mixer refuses to start.
  EXPECT_FALSE(SoundPlay(1, 0, 100));
}

TEST_F(SoundDeviceTest, PlayFlagsAreRecordedOnly) {
  StartAndLoad(8);
  // When both pan flags are set the right one wins, giving 10, and SOUND_PLAY_NO_REPEAT overrides
  // SOUND_PLAY_REPEAT.
  static const struct {
    uint8_t flags;
    uint8_t repeat;
    int8_t pan;
  } cases[] = {
      {0, 0, 0}, {SOUND_PLAY_PAN_RIGHT, 0, 10}, {SOUND_PLAY_PAN_LEFT, 0, -10},
      {SOUND_PLAY_PAN_RIGHT | SOUND_PLAY_PAN_LEFT, 0, 10}, {SOUND_PLAY_REPEAT, 1, 0},
      {SOUND_PLAY_REPEAT | SOUND_PLAY_NO_REPEAT, 0, 0},
  };
  for (const auto& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.flags));
    Recorder().log.clear();
    EXPECT_TRUE(SoundPlay(8, c.flags, 100));
    EXPECT_EQ(c.repeat, SoundSlotInfo(8)->repeatMark);
    EXPECT_EQ(c.pan, SoundSlotInfo(8)->panMark);
    EXPECT_EQ("stop 8;volume 8 128;play 8;", Recorder().log);  // played the same way
  }
  // Stopping must also clear the repeat mark left by the last play.
  SoundPlay(8, SOUND_PLAY_REPEAT, 100);
  SoundStop(8);
  EXPECT_EQ(0, SoundSlotInfo(8)->repeatMark);
}

TEST_F(SoundDeviceTest, LoadingAgainUnloadsFirstAndShutdownReleasesAll) {
  StartAndLoad(5);
  // A 512-byte stereo ADPCM block holds 500 frames: its 14 header bytes carry two, and each of the
  // other 498 bytes carries one. The 1000 frames therefore fill two blocks.
  Bytes adpcm = AdpcmWav(2, 22050, 512, 500, AdpcmEncode(Tone(1000, 2, 330, 22050, 7000), 2, 512, 1));
  ASSERT_TRUE(SoundLoadWav(5, adpcm.data(), uint32_t(adpcm.size()), false));
  EXPECT_EQ("stop 5;release 5;create 5;", Recorder().log);
  EXPECT_EQ(1, Recorder().buffers);
  // The buffer receives 16-bit stereo PCM, block align 4.
  const SoundSlot* s = SoundSlotInfo(5);
  // The tag still names the source encoding, while the fields after it describe the decoded
  // samples: 2 channels * 2 bytes = 4 per frame, and 22050 * 4 = 88200 bytes per second.
  EXPECT_EQ(WAV_FORMAT_ADPCM, s->formatTag);
  EXPECT_EQ(16, s->bitsPerSample);
  EXPECT_EQ(4, s->blockAlign);
  EXPECT_EQ(88200u, s->byteRate);
  EXPECT_EQ(2u, Recorder().lastChannels);
  EXPECT_EQ(16u, Recorder().lastBits);
  EXPECT_EQ(1000u * 4, Recorder().lastBytes);
  EXPECT_EQ(nullptr, s->sampleData);
  EXPECT_EQ(nullptr, s->fileImage);

  SoundUnload(5);
  EXPECT_FALSE(SoundIsLoaded(5));
  EXPECT_EQ(0, Recorder().buffers);
  StartAndLoad(6);
  SoundShutdown();
  EXPECT_EQ(0, Recorder().buffers);
  EXPECT_FALSE(SoundIsLoaded(6));
  Recorder().log.clear();
  EXPECT_TRUE(SoundPlay(6, 0, 100));
  EXPECT_EQ("", Recorder().log);
}

TEST_F(SoundDeviceTest, RefusedImagesLeaveTheSlotEmptyAndReleaseOwnedImages) {
  StartAndLoad(9);
  Bytes tag3 = RiffImage(PcmFormat(3, 1, 22050, 32), {{"data", Bytes(400)}});
  // Counted while slot 9 is loaded and before the owned image exists, so equality at the end means
  // that image was released.
  uint32_t blocks = MemBlockCount();
  void* owned = MemAlloc(uint32_t(tag3.size()), 0);
  MemCopy(owned, tag3.data(), uint32_t(tag3.size()));
  EXPECT_FALSE(SoundLoadWav(9, owned, uint32_t(tag3.size()), true));
  EXPECT_FALSE(SoundIsLoaded(9));  // the old sound went too
  EXPECT_EQ(blocks, MemBlockCount());
}

// The real mixer through SDL's "disk" driver: a played slot reaches the
// output file as non-silent samples.
TEST(SoundDeviceMixer, PlayedSlotReachesTheOutput) {
  TempFolder folder;
  std::string output = folder.file("out.raw");
  SoundShutdown();
  SoundBackendResetForTest();
  SettingsResetForTest();
  SetSoundFormat(2, 16, 22050);
  // SDL reads these variables when audio is initialised, so they must be set before SoundStart.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  bool started = SoundStart();
  // Switched back before the assertion, so that even a failed start doesn't leave later tests
  // writing to the disk driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(started);
  Bytes wav = PcmWav(1, 11025, 8, Bytes(5512, 0));
  // Samples begin after the 44-byte WAV header. Unsigned 8-bit audio is centred on 128, so 220 and
  // 36 swing 92 either way; 20 samples per half wave at 11025 Hz make a tone of about 276 Hz.
  for (size_t i = 44; i < wav.size(); ++i) wav[i] = (i / 20) % 2 ? 220 : 36;  // a square wave
  ASSERT_TRUE(SoundLoadWav(12, wav.data(), uint32_t(wav.size()), false));
  ASSERT_TRUE(SoundPlay(12, 0, 100));
  EXPECT_TRUE(SoundIsPlaying(12));

  bool heard = false;
  // The output is written while the test runs, so the file is polled for up to 100 * 30 ms, about
  // three seconds, and the loop ends at the first non-zero sample.
  for (int wait = 0; wait < 100 && !heard; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Bytes out = ReadBytes(output);
    // Samples are 16-bit little-endian pairs; the i + 1 bound skips a lone last byte if the file
    // is read in the middle of a write.
    for (size_t i = 0; i + 1 < out.size() && !heard; i += 2)
      heard = int16_t(out[i] | (out[i + 1] << 8)) != 0;
  }
  SoundShutdown();
  SettingsResetForTest();
  EXPECT_TRUE(heard);
}

}  // namespace
