// The player's options and the last name typed for a high score.
//
// Both live in the settings store and in "config.xml" in the user folder.
// Each option has a key, up to five value texts and a current index that the
// rest of the game reads; the store holds the value text of that index.
#pragma once

#include <cstdint>

enum GameOption : int {
  OPTION_SCREEN_MODE = 0,    // 0 "Window Mode", 1 "Fullscreen"
  OPTION_SOUND_VOLUME = 1,   // 0 "Loud", 1 "Normal", 2 "Lower", 3 "Quiet", 4 "Off"
  OPTION_EFFECTS_LEVEL = 2,  // 0 "Full", 1 "Reduced"
  OPTION_COUNT = 3,
};

constexpr int OPTION_VALUE_SLOTS = 5;        // value texts per option; unused ones are ""
constexpr int OPTION_VALUE_CHARS = 31;       // longest value text
constexpr int LAST_NAME_CAPACITY = 35;       // 34 characters and the terminator
constexpr const char* SETTINGS_FILE_NAME = "config.xml";

// Fills the store from the defaults and "config.xml" and sets the option
// indices and the last name from it. A missing or damaged file leaves the
// defaults (or the last values that matched) in force.
void LoadSettings();
// Puts the option texts and (when not empty) the last name into the store
// and writes "config.xml" with every key of the store. False when the file
// could not be written; the options stay in memory.
bool SaveSettings();

// The option's current index (0 for an unknown option).
int32_t OptionIndex(int option);
// Sets the index; values outside the option's texts are refused.
void SetOptionIndex(int option, int32_t index);
// Moves to the next value text, wrapping to 0 after the last.
void CycleOption(int option);
// How many value texts the option has (0 for an unknown option).
int OptionValueCount(int option);
// Value text at index, "" outside the option's texts.
const char* OptionValueText(int option, int32_t index);
// Value text at the current index.
const char* OptionCurrentText(int option);

// The name buffer that name entry edits: LAST_NAME_CAPACITY bytes, always
// terminated. Empty at program start.
char* LastNameBuffer();
// Copies name into the buffer, cut at 34 characters.
void SetLastName(const char* name);

// Back to the program-start state (indices 1 for sound, 0 otherwise, empty
// name). For tests.
void GameSettingsResetForTest();
