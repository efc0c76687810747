#include "game/frontend/game_settings.h"

#include <cerrno>
#include <cstring>

#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/settings_store.h"
#include "engine/storage/settings_xml.h"
#include "game/rules/text_mark.h"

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

// The value texts are what config.xml stores, in English whatever the
// language; the options screen shows them translated in the option's
// context (OptionContext).
const OptionDefinition kOptions[OPTION_COUNT] = {
    {"ScreenMode",
     // TRANSLATORS: the values of the options screen's buttons "Display: %s",
     // "Sound: %s" and "Effects: %s".
     {TrMarkIn("display", "Window Mode"), TrMarkIn("display", "Fullscreen"), "", "", ""},
     0,
     "WindowMode"},
    {"SoundVolume",
     {TrMarkIn("sound", "Loud"), TrMarkIn("sound", "Normal"), TrMarkIn("sound", "Lower"), TrMarkIn("sound", "Quiet"),
      TrMarkIn("sound", "Off")},
     1,
     "Normal"},
    {"EffectsLevel", {TrMarkIn("effects", "Full"), TrMarkIn("effects", "Reduced"), "", "", ""}, 0, "Full"},
};
const char* const kContexts[OPTION_COUNT] = {"display", "sound", "effects"};

constexpr const char* kLastNameKey = "LastNameEntry";
constexpr uint8_t kReadFlags = FILE_USER;
constexpr uint8_t kWriteFlags = FILE_USER | FILE_WRITE;

// These starting values also serve as the state that GameSettingsResetForTest restores.
struct GameSettings {
  int32_t index[OPTION_COUNT] = {0, 1, 0};
  char lastName[LAST_NAME_CAPACITY] = "";
};

GameSettings g_settings;
void (*g_damageHook)() = nullptr;

bool ValidOption(int option) { return option >= 0 && option < OPTION_COUNT; }

// --- checking a settings document --------------------------------------------

struct Document {
  const uint8_t* bytes;
  size_t size;
  size_t at;
  bool More() const { return at < size; }
  bool Starts(const char* text) const {
    const size_t n = std::strlen(text);
    return size - at >= n && std::memcmp(bytes + at, text, n) == 0;
  }
};

bool SpaceByte(uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; }
// What a text may hold besides "&": printable ASCII but "<", tabs, line
// ends, and bytes above 127 (a typed name's letters).
bool TextByte(uint8_t b) { return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b != '<' && b != 0x7F); }
bool NameByte(uint8_t b) { return b >= 0x20 && b < 0x7F && b != '<' && b != '>'; }

// Skips spacing and comments; false on a comment that never ends.
bool SkipFiller(Document& d) {
  for (;;) {
    while (d.More() && SpaceByte(d.bytes[d.at])) ++d.at;
    if (!d.Starts("<!--")) return true;
    d.at += 4;
    while (d.More() && !d.Starts("-->")) ++d.at;
    if (!d.More()) return false;
    d.at += 3;
  }
}

// A tag's name between "<" (or "</") and ">", spaces around it trimmed,
// into name (XML_TAG_CHARS at most). False for anything else.
bool ReadTagName(Document& d, char (&name)[XML_TAG_CHARS + 1]) {
  size_t length = 0;
  while (d.More() && d.bytes[d.at] != '>') {
    if (!NameByte(d.bytes[d.at]) || length >= size_t(XML_TAG_CHARS)) return false;
    name[length++] = char(d.bytes[d.at++]);
  }
  if (!d.More()) return false;
  ++d.at;  // ">"
  name[length] = 0;
  TrimText(name);
  return name[0] != 0 && name[0] != '/' && name[0] != '?' && name[0] != '!';
}

bool OpenTag(Document& d, char (&name)[XML_TAG_CHARS + 1]) {
  if (!d.Starts("<") || d.Starts("</")) return false;
  ++d.at;
  return ReadTagName(d, name);
}

bool CloseTag(Document& d, const char* expected) {
  if (!d.Starts("</")) return false;
  d.at += 2;
  char name[XML_TAG_CHARS + 1];
  return ReadTagName(d, name) && std::strcmp(name, expected) == 0;
}

// An element's text up to its "<": text bytes and the five entities.
bool ReadText(Document& d) {
  static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  while (d.More() && d.bytes[d.at] != '<') {
    if (d.bytes[d.at] == '&') {
      bool known = false;
      for (const char* e : kEntities) {
        if (!d.Starts(e)) continue;
        d.at += std::strlen(e);
        known = true;
        break;
      }
      if (!known) return false;
      continue;
    }
    if (!TextByte(d.bytes[d.at])) return false;
    ++d.at;
  }
  return d.More();
}

// --- reading and keeping the file ------------------------------------------------

// Reads "config.xml" into the store. True when it was there and sound;
// false when it is missing, cannot be read, is empty or too large (nothing
// read then) or damaged (what the scanner could make of it is stored).
bool ReadSettingsFile() {
  const int32_t length = FileLength(SETTINGS_FILE_NAME, kReadFlags);
  if (length <= 0 || length > SETTINGS_FILE_LIMIT) return false;
  auto* bytes = static_cast<uint8_t*>(FileLoadWhole(SETTINGS_FILE_NAME, nullptr, kReadFlags));
  if (!bytes) return false;
  const uint32_t size = MemSize(bytes);
  XmlScanner scanner;
  XmlScanStart(scanner);
  XmlScanBytes(scanner, bytes, size);
  const bool sound = SettingsDocumentSound(bytes, size);
  MemFree(bytes);
  return sound;
}

// Renames whatever stands as "config.xml" and did not read as a sound file
// out of the way of the settings about to be written, and says so. False
// when nothing was there.
bool KeepDamagedSettings() {
  char kept[FILE_PATH_CAPACITY];
  if (!FileResolveName(SETTINGS_DAMAGED_FILE_NAME, kReadFlags, kept, sizeof kept)) kept[0] = 0;
  errno = 0;
  if (FileRename(SETTINGS_FILE_NAME, SETTINGS_DAMAGED_FILE_NAME, kReadFlags)) {
    char line[FILE_PATH_CAPACITY + 160];
    TextFormat(line, sizeof line,
               "Yolkshaper: %s is damaged; it is kept as %s, and the options it no longer holds are back at "
               "their defaults",
               SETTINGS_FILE_NAME, kept);
    Os().OsShowError(line);
    return true;
  }
  if (errno == ENOENT) return false;
  const int reason = errno ? errno : ENAMETOOLONG;
  char line[FILE_PATH_CAPACITY + 160];
  TextFormat(line, sizeof line, "Yolkshaper: %s is damaged, and it could not be renamed to %s (%s)",
             SETTINGS_FILE_NAME, kept, strerror(reason));
  Os().OsShowError(line);
  return true;
}

}  // namespace

bool SettingsDocumentSound(const uint8_t* bytes, size_t size) {
  if (!bytes) return false;
  Document d{bytes, size, 0};
  if (!SkipFiller(d)) return false;
  if (d.Starts("<?")) {
    while (d.More() && !d.Starts("?>")) ++d.at;
    if (!d.More()) return false;
    d.at += 2;
  }
  char root[XML_TAG_CHARS + 1];
  if (!SkipFiller(d) || !OpenTag(d, root)) return false;
  for (;;) {
    if (!SkipFiller(d)) return false;
    if (d.Starts("</")) {
      if (!CloseTag(d, root)) return false;
      break;
    }
    char key[XML_TAG_CHARS + 1];
    if (!OpenTag(d, key) || !ReadText(d) || !CloseTag(d, key)) return false;
  }
  return SkipFiller(d) && !d.More();
}

void SetSettingsDamageHook(void (*hook)()) { g_damageHook = hook; }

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


const char* OptionValueText(int option, int32_t index) {
  if (!ValidOption(option) || index < 0 || index >= OPTION_VALUE_SLOTS) return "";
  return kOptions[option].values[index];
}

const char* OptionCurrentText(int option) { return OptionValueText(option, OptionIndex(option)); }

const char* OptionContext(int option) { return ValidOption(option) ? kContexts[option] : ""; }

char* LastNameBuffer() { return g_settings.lastName; }

void SetLastName(const char* name) { TextCopy(g_settings.lastName, sizeof g_settings.lastName, name ? name : ""); }

void LoadSettings() {
  SettingsClear();
  for (const OptionDefinition& option : kOptions) SettingSet(option.key, option.storeDefault);
  const bool sound = ReadSettingsFile();
  for (int option = 0; option < OPTION_COUNT; ++option) {
    if (!SettingGet(kOptions[option].key)) continue;
    // Every text that matches moves the index there, so the last one wins;
    // a value matching none leaves the index as it was.
    for (int i = 0; i < OptionValueCount(option); ++i)
      if (SettingEquals(kOptions[option].key, kOptions[option].values[i])) g_settings.index[option] = i;
  }
  const char* name = SettingGet(kLastNameKey);
  if (name) SetLastName(name);
  if (!sound && KeepDamagedSettings() && g_damageHook) g_damageHook();
}

bool SaveSettings() {
  for (int option = 0; option < OPTION_COUNT; ++option)
    SettingSet(kOptions[option].key, OptionCurrentText(option));
  if (g_settings.lastName[0]) SettingSet(kLastNameKey, g_settings.lastName);
  return SettingsSaveXml(SETTINGS_FILE_NAME, kWriteFlags);
}

void GameSettingsResetForTest() { g_settings = GameSettings(); }
