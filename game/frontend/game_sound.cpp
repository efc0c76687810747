/*
 * Loads the archive's sounds into numbered slots, and looks the volume up from the player's option
 * afresh for each sound played.
 */
#include "game/frontend/game_sound.h"

#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_device.h"
#include "game/frontend/game_settings.h"

namespace {

const int32_t OPTION_VOLUMES[] = {100, 90, 75, 60};

}  // namespace

int32_t SoundVolumeForOption(int32_t index) {
  // Off (4) is one past the table's last index, so it must return here.
  if (index < SOUND_VOLUME_LOUD || index >= SOUND_VOLUME_OFF) return -1;
  return OPTION_VOLUMES[index];
}

void PlayGameSound(int slot, uint32_t playFlags) {
  int32_t volume = SoundVolumeForOption(OptionIndex(OPTION_SOUND_VOLUME));
  if (volume < 0) return;
  SoundPlay(slot, uint8_t(playFlags), volume);
}

int LoadSoundBank() {
  SoundArchiveOpen(GAME_SOUND_ARCHIVE);
  int loaded = 0;
  // A slot that fails goes uncounted and the rest still load.
  for (int slot = 1; slot <= GAME_SOUND_COUNT; ++slot)
    if (SoundArchiveLoad(slot, GameSoundName(slot))) ++loaded;
  return loaded;
}
