#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_settings.h"
#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/menu_screens.h"
#include "tests/unit/game/frontend/menu_bed.h"

namespace {

// A mixer that only counts what it is asked to play.
int g_plays = 0;
int32_t g_lastVolume = -1;

// Calls that report a result claim success, so the start and the loading go through; no buffer
// ever counts as still playing.
SoundBackend CountingBackend() {
  SoundBackend b{};
  b.open = [](uint8_t, uint8_t, int32_t, int) { return true; };
  b.close = [] {};
  b.createBuffer = [](int, const void*, uint32_t, uint16_t, uint32_t, uint16_t) { return true; };
  b.releaseBuffer = [](int) {};
  b.play = [](int) {
    ++g_plays;
    return true;
  };
  b.stop = [](int) {};
  b.setVolume = [](int, int32_t v) {
    g_lastVolume = v;
    return true;
  };
  b.isPlaying = [](int) { return false; };
  return b;
}

// A 16-bit mono PCM WAV image of a few samples.
std::vector<uint8_t> TinyWav() {
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                            1,   0,   1,   0,   0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                            'd', 'a', 't', 'a', 8,   0,   0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  return w;
}

}  // namespace

TEST(OptionsSound, TheClickFollowsTheNewVolume) {
  MenuBed bed;
  SoundBackendTable() = CountingBackend();
  SetSoundFormat(2, 16, 22050);
  ASSERT_TRUE(SoundStart());
  auto wav = TinyWav();
  // The only sound loaded, so the plays counted below are of this one.
  ASSERT_TRUE(SoundLoadWav(SOUND_SELECT1, wav.data(), uint32_t(wav.size()), false));
  RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
  GoToScreen(SCREEN_OPTIONS, 0);
  // Normal -> Lower -> Quiet -> Off -> Loud: a click at each new volume,
  // none at "Off".
  static const struct {
    const char* label;
    int plays;
  } steps[] = {{"Sound: Lower", 1}, {"Sound: Quiet", 1}, {"Sound: Off", 0}, {"Sound: Loud", 1}};
  // "Off" and "Loud" tell the old volume from the new: a click played before the change would give
  // 1 and 0 here, not 0 and 1.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    g_plays = 0;
    bed.Click(400, 280);
    EXPECT_STREQ(WidgetAt(2)->text, step.label);
    EXPECT_EQ(g_plays, step.plays);
  }
  // Shut down while the counting mixer is still in place, then restore the table, which is shared
  // and would carry over into later tests.
  SoundShutdown();
  SoundBackendResetForTest();
}
