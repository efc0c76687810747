// The game's sound bank as data: the slots the game plays its sounds from
// and the sound archive's entry each slot loads. The sound generator writes
// the archive's entries under these names, in slot order, and the game
// loads them by them, so both read this one list.
//
// Plain constants only: no engine header and nothing to link, so that the
// build-time generator can include it too.
#pragma once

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
  SOUND_EGG_REMOVE_MANY = 27,  // over the eggs' pops when several rows go at once
};

constexpr int GAME_SOUND_COUNT = 27;  // slots 1 .. 27; slot 0 stays empty
// Where the game opens the archive (relative to the folder that holds
// "data/"); the generator writes the same file name into its data folder.
constexpr const char* GAME_SOUND_ARCHIVE = "data/sounds.var";

// The archive entry of slot n is GAME_SOUND_NAMES[n - 1], spelled exactly as
// stored (the game's lookup ignores ASCII case).
inline constexpr const char* GAME_SOUND_NAMES[GAME_SOUND_COUNT] = {
    "Select1.wav",    "Select2.wav",      "Select3.wav",      "Select4.wav",      "oops.wav",
    "LevelUp.wav",    "GameOver.wav",     "pageturn.wav",     "EggRemove1.wav",   "EggRemove2.wav",
    "EggRotate.wav",  "LayEggs1.wav",     "LayEggs2.wav",     "LayEggs3.wav",     "LayEggs4.wav",
    "LayEggs5.wav",   "LayEggs6.wav",     "LayEggs7.wav",     "LayEggs8.wav",     "EggPlace1.wav",
    "EggPlace2.wav",  "EggPlace3.wav",    "EggCrack.wav",     "EggCracking1.wav", "EggCracking2.wav",
    "EggCracking3.wav", "EggRemoveMany.wav",
};

// The archive entry name of a game sound slot (1-27), or null.
constexpr const char* GameSoundName(int slot) {
  return slot < 1 || slot > GAME_SOUND_COUNT ? nullptr : GAME_SOUND_NAMES[slot - 1];
}
