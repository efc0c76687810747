// The player's options and the last name typed for a high score.
//
// Both live in the settings store and in "config.xml" in the user folder.
// Each option has a key, up to five value texts and a current index that the
// rest of the game reads; the store holds the value text of that index.
#pragma once

#include <cstddef>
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
// Where the start keeps a "config.xml" that is there but damaged before the
// settings are written anew (one generation: an older one is replaced).
constexpr const char* SETTINGS_DAMAGED_FILE_NAME = "config.xml.damaged";

// Fills the store from the defaults and "config.xml" and sets the option
// indices and the last name from it. A missing or damaged file leaves the
// defaults (or the last values that matched) in force. A file that is there
// but damaged (cut short, changed in its markup, empty, larger than the
// settings file limit, not a regular file, unreadable) is renamed
// SETTINGS_DAMAGED_FILE_NAME, with one line on standard error naming it,
// and then the damage hook runs.
void LoadSettings();
// What LoadSettings calls when it found "config.xml" damaged, once what
// could be read of it is in the store: the saved game takes back the
// pairing value the file may have lost (save_game.h). Null: nothing.
void SetSettingsDamageHook(void (*hook)());
// True when the document is a settings file as the game writes it, give or
// take spacing and comments: an optional declaration, one root element
// holding only elements of text (printable bytes, tabs, line ends, bytes
// above 127, the five standard entities) each closed by its own name, and
// nothing after the root. size bytes at bytes.
bool SettingsDocumentSound(const uint8_t* bytes, size_t size);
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
// The context its value texts are translated in ("display", "sound",
// "effects"; "" for an unknown option): the screen shows
// TrIn(OptionContext(option), text), config.xml keeps the English text.
const char* OptionContext(int option);

// The name buffer that name entry edits: LAST_NAME_CAPACITY bytes, always
// terminated. Empty at program start.
char* LastNameBuffer();
// Copies name into the buffer, cut at 34 characters.
void SetLastName(const char* name);

// Back to the program-start state (indices 1 for sound, 0 otherwise, empty
// name). For tests.
void GameSettingsResetForTest();
