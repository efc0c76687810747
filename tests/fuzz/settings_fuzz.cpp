// The settings scanner on arbitrary bytes: whatever the file holds, the
// store stays within its limits, and saving what was read and reading it
// back gives the same store.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/storage/file_table.h"
#include "tests/fuzz/fuzz_user_folder.h"
#include "engine/storage/settings_store.h"
#include "engine/storage/settings_xml.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

// Every entry as one text, in store order.
std::string StoreText() {
  std::string s;
  for (int i = 0; i < SettingCount(); ++i) s += std::string(SettingAt(i)->key) + "=" + SettingAt(i)->value + "\n";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzUseScratchUserFolder("settings-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsClear();
  XmlScanner scanner;
  XmlScanStart(scanner);
  XmlScanBytes(scanner, data, size);
  Require(SettingCount() <= SETTINGS_CAPACITY);
  for (int i = 0; i < SettingCount(); ++i) {
    const SettingEntry* e = SettingAt(i);
    size_t keyLength = strlen(e->key), valueLength = strlen(e->value);
    Require(keyLength <= size_t(XML_TAG_CHARS) && valueLength > 0 && valueLength <= size_t(XML_TEXT_CHARS));
    // "<" can come from "&lt;"; the writer escapes it again.
    for (const char* p = e->value; *p; ++p) Require(uint8_t(*p) >= 0x20 && uint8_t(*p) < 0x80);
    Require(e->value[0] != ' ' && e->value[valueLength - 1] != ' ');
  }
  std::string scanned = StoreText();
  Require(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  SettingsClear();
  Require(SettingsLoadXml("config.xml", FILE_USER));
  Require(StoreText() == scanned);
  return 0;
}
