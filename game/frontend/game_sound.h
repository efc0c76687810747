// The game's sound bank: 27 sounds in slots 1 to 27 (their slots and archive
// names: game_sound_names.h), played at the volume of the player's
// SoundVolume option.
#pragma once

#include <cstdint>

#include "game/frontend/game_sound_names.h"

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

// Opens "data/sounds.var" and loads the 27 sounds into slots 1-27. Returns
// how many loaded (with sound off: how many entries were found); missing
// sounds stay silent.
int LoadSoundBank();
