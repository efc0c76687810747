/*
 * Keeps the current index of each option and the last typed name in memory, and translates them to
 * and from the texts in the settings store. Loading fills the store with defaults, lays the file
 * over them and then matches the texts to indices; saving puts the current texts back into the
 * store and writes it out. The accessors check the option number, so an unknown one gives 0 or an
 * empty text.
 */
#include "game/frontend/game_settings.h"

#include "engine/core/text.h"
#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "engine/storage/settings_xml.h"

namespace {

struct OptionDefinition {
  const char* key;
  const char* values[OPTION_VALUE_SLOTS];
  int32_t startIndex;
  // Put into the store before loading. The screen default "WindowMode"
  // matches no value text on purpose: without a stored value the index
  // simply stays at a window.
  const char* storeDefault;
};

// The rows are indexed by GameOption and must keep its order. Used texts come first in a row,
// since counting stops at the first blank one.
const OptionDefinition kOptions[OPTION_COUNT] = {
    {"ScreenMode", {"Window Mode", "Fullscreen", "", "", ""}, 0, "WindowMode"},
    {"SoundVolume", {"Loud", "Normal", "Lower", "Quiet", "Off"}, 1, "Normal"},
    {"EffectsLevel", {"Full", "Reduced", "", "", ""}, 0, "Full"},
};

constexpr const char* kLastNameKey = "LastNameEntry";
constexpr uint8_t kReadFlags = FILE_USER;
constexpr uint8_t kWriteFlags = FILE_USER | FILE_WRITE;

// These starting values also serve as the state that GameSettingsResetForTest restores.
struct GameSettings {
  int32_t index[OPTION_COUNT] = {0, 1, 0};
  char lastName[LAST_NAME_CAPACITY] = "";
};

GameSettings g_settings;

bool ValidOption(int option) { return option >= 0 && option < OPTION_COUNT; }

}  // namespace

int OptionValueCount(int option) {
  if (!ValidOption(option)) return 0;
  int count = 0;
  while (count < OPTION_VALUE_SLOTS && kOptions[option].values[count][0]) ++count;
  return count;
}

int32_t OptionIndex(int option) { return ValidOption(option) ? g_settings.index[option] : 0; }

void SetOptionIndex(int option, int32_t index) {
  if (ValidOption(option) && index >= 0 && index < OptionValueCount(option)) g_settings.index[option] = index;
}

void CycleOption(int option) {
  if (!ValidOption(option)) return;
  // With five volume texts, index 4 goes to (4 + 1) % 5 = 0.
  g_settings.index[option] = (g_settings.index[option] + 1) % OptionValueCount(option);
}

const char* OptionKey(int option) { return ValidOption(option) ? kOptions[option].key : ""; }

const char* OptionValueText(int option, int32_t index) {
  if (!ValidOption(option) || index < 0 || index >= OPTION_VALUE_SLOTS) return "";
  return kOptions[option].values[index];
}

const char* OptionCurrentText(int option) { return OptionValueText(option, OptionIndex(option)); }

char* LastNameBuffer() { return g_settings.lastName; }

void SetLastName(const char* name) { TextCopy(g_settings.lastName, sizeof g_settings.lastName, name ? name : ""); }

void LoadSettings() {
  // The order matters: the defaults go into an emptied store and the file is read after them, so a
  // key the file lacks keeps its default.
  SettingsClear();
  for (const OptionDefinition& option : kOptions) SettingSet(option.key, option.storeDefault);
  SettingsLoadXml(SETTINGS_FILE_NAME, kReadFlags);
  for (int option = 0; option < OPTION_COUNT; ++option) {
    if (!SettingGet(kOptions[option].key)) continue;
    // Every text that matches moves the index there, so the last one wins;
    // a value matching none leaves the index as it was.
    for (int i = 0; i < OptionValueCount(option); ++i)
      if (SettingEquals(kOptions[option].key, kOptions[option].values[i])) g_settings.index[option] = i;
  }
  // The name has no default in the store, so without a stored one the buffer keeps what it held.
  const char* name = SettingGet(kLastNameKey);
  if (name) SetLastName(name);
}

bool SaveSettings() {
  for (int option = 0; option < OPTION_COUNT; ++option)
    SettingSet(kOptions[option].key, OptionCurrentText(option));
  if (g_settings.lastName[0]) SettingSet(kLastNameKey, g_settings.lastName);
  return SettingsSaveXml(SETTINGS_FILE_NAME, kWriteFlags);
}

void GameSettingsResetForTest() { g_settings = GameSettings(); }
