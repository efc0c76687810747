// The game's sound bank: 26 sounds in slots 1 to 26, played at the volume
// of the player's SoundVolume option.
#pragma once

#include <cstdint>

enum GameSound : int {
  SOUND_SELECT1 = 1,
  SOUND_SELECT2 = 2,
  SOUND_SELECT3 = 3,
  SOUND_SELECT4 = 4,
  SOUND_OOPS = 5,
  SOUND_LEVEL_UP = 6,
  SOUND_GAME_OVER = 7,
  SOUND_PAGE_TURN = 8,
  SOUND_EGG_REMOVE1 = 9,
  SOUND_EGG_REMOVE2 = 10,
  SOUND_EGG_ROTATE = 11,
  SOUND_LAY_EGGS1 = 12,  // LayEggs1 .. LayEggs8 are 12 .. 19
  SOUND_EGG_PLACE1 = 20,
  SOUND_EGG_PLACE2 = 21,
  SOUND_EGG_PLACE3 = 22,
  SOUND_EGG_CRACK = 23,
  SOUND_EGG_CRACKING1 = 24,
  SOUND_EGG_CRACKING2 = 25,
  SOUND_EGG_CRACKING3 = 26,
};

// Plays a slot at the volume the SoundVolume option gives ("Off" plays
// nothing). Does nothing while the sound device is absent.
void PlayGameSound(int slot, uint32_t playFlags);
