/*
 * Maps sound slots to archive entries and plays them at the volume of the player's option. The
 * option is read on each call, so a change applies from the next sound on.
 */
#include "game/frontend/game_sound.h"

#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_device.h"
#include "game/frontend/game_settings.h"

namespace {

// Slot n plays entry n - 1.
const char* const GAME_SOUND_NAMES[GAME_SOUND_COUNT] = {
    "Select1.wav",    "Select2.wav",      "Select3.wav",      "Select4.wav",      "oops.wav",
    "LevelUp.wav",    "GameOver.wav",     "pageturn.wav",     "EggRemove1.wav",   "EggRemove2.wav",
    "EggRotate.wav",  "LayEggs1.wav",     "LayEggs2.wav",     "LayEggs3.wav",     "LayEggs4.wav",
    "LayEggs5.wav",   "LayEggs6.wav",     "LayEggs7.wav",     "LayEggs8.wav",     "EggPlace1.wav",
    "EggPlace2.wav",  "EggPlace3.wav",    "EggCrack.wav",     "EggCracking1.wav", "EggCracking2.wav",
    "EggCracking3.wav"};

// Indexed by the SoundVolume option. "Off" has no entry here; SoundVolumeForOption turns index 4
// into -1 before the lookup.
const int32_t OPTION_VOLUMES[] = {100, 90, 75, 60};

}  // namespace

int32_t SoundVolumeForOption(int32_t index) {
  if (index < SOUND_VOLUME_LOUD || index >= SOUND_VOLUME_OFF) return -1;
  return OPTION_VOLUMES[index];
}

void PlayGameSound(int slot, uint32_t playFlags) {
  int32_t volume = SoundVolumeForOption(OptionIndex(OPTION_SOUND_VOLUME));
  // A negative volume means "Off", and nothing reaches the sound device.
  if (volume < 0) return;
  SoundPlay(slot, uint8_t(playFlags), volume);
}

const char* GameSoundName(int slot) {
  if (slot < 1 || slot > GAME_SOUND_COUNT) return nullptr;
  return GAME_SOUND_NAMES[slot - 1];
}

// The archive is opened before the loop that loads from it. A sound that fails to load is just not
// counted, and the rest still load.
int LoadSoundBank() {
  SoundArchiveOpen(GAME_SOUND_ARCHIVE);
  int loaded = 0;
  for (int slot = 1; slot <= GAME_SOUND_COUNT; ++slot)
    if (SoundArchiveLoad(slot, GameSoundName(slot))) ++loaded;
  return loaded;
}
