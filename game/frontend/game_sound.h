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

constexpr int GAME_SOUND_COUNT = 26;  // slots 1 .. 26; slot 0 stays empty
constexpr const char* GAME_SOUND_ARCHIVE = "data/sounds.var";

// SoundVolume option indices ("Loud", "Normal", "Lower", "Quiet", "Off").
constexpr int SOUND_VOLUME_LOUD = 0;
constexpr int SOUND_VOLUME_NORMAL = 1;
constexpr int SOUND_VOLUME_LOWER = 2;
constexpr int SOUND_VOLUME_QUIET = 3;
constexpr int SOUND_VOLUME_OFF = 4;

// Plays a slot at the volume the player's SoundVolume option gives at this
// moment (OptionIndex(OPTION_SOUND_VOLUME)): Loud 100, Normal 90, Lower 75,
// Quiet 60, Off plays nothing. Does nothing while the sound device is absent.
// The game passes the play flags 0, 4 and 16; they have no audible effect.
void PlayGameSound(int slot, uint32_t playFlags);

// Volume 0-100 for an option index, or -1 for "Off" and unknown indices.
int32_t SoundVolumeForOption(int32_t index);

// The archive entry name of a game sound slot (1-26), or null.
const char* GameSoundName(int slot);
// Opens "data/sounds.var" and loads the 26 sounds into slots 1-26. Returns
// how many loaded (with sound off: how many entries were found); missing
// sounds stay silent.
int LoadSoundBank();
