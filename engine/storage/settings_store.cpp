/*
 * Keeps settings in one fixed global array, filled from the front, with both texts of an entry in
 * heap blocks the store owns. Reads and writes find their entry by the same linear, case-blind key
 * search, and the number and comparison calls go through the text ones. A pointer from SettingGet
 * or SettingAt belongs to the store: setting that key again or clearing the store frees the texts
 * behind it.
 */
#include "engine/storage/settings_store.h"

#include "engine/core/text.h"
#include "engine/storage/mem_block.h"

namespace {

struct SettingsStore {
  SettingEntry entries[SETTINGS_CAPACITY];
  int count;
};

SettingsStore g_store;

// A copy in a block of its own; the store lives until the process ends, so
// its texts survive the shutdown sweep.
char* CopyText(const char* text) {
  size_t length = TextLength(text);
  auto* copy = static_cast<char*>(MemAlloc(uint32_t(length + 1), MEM_KEEP));
  if (!copy) return nullptr;
  MemCopy(copy, text ? text : "", uint32_t(length));
  copy[length] = 0;
  return copy;
}

SettingEntry* FindEntry(const char* key) {
  for (int i = 0; i < g_store.count; ++i)
    if (TextEquals(g_store.entries[i].key, key, false)) return &g_store.entries[i];
  return nullptr;
}

}  // namespace

void SettingsClear() {
  for (int i = 0; i < g_store.count; ++i) {
    MemFree(g_store.entries[i].key);
    MemFree(g_store.entries[i].value);
    g_store.entries[i] = SettingEntry{nullptr, nullptr, 0};
  }
  g_store.count = 0;
}

bool SettingSet(const char* key, const char* value) {
  if (!key) return false;
  SettingEntry* entry = FindEntry(key);
  // A full store still accepts new values for keys it already has.
  if (!entry && g_store.count >= SETTINGS_CAPACITY) return false;
  // Both copies are made before the old texts are freed. A failure therefore leaves the entry
  // whole, and value may point into the very entry being replaced.
  char* newKey = CopyText(key);
  char* newValue = CopyText(value);
  if (!newKey || !newValue) {
    MemFree(newKey);
    MemFree(newValue);
    return false;
  }
  if (entry) {
    MemFree(entry->key);
    MemFree(entry->value);
  } else {
    entry = &g_store.entries[g_store.count++];
  }
  *entry = SettingEntry{newKey, newValue, 1};
  return true;
}

bool SettingSetInt(const char* key, int32_t value) {
  // The longest number, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  TextFromInt(text, sizeof text, value);
  return SettingSet(key, text);
}

const char* SettingGet(const char* key) {
  const SettingEntry* entry = FindEntry(key);
  return entry ? entry->value : nullptr;
}

int32_t SettingGetInt(const char* key) {
  const char* value = SettingGet(key);
  return value ? ParseInt(value) : 0;
}

bool SettingEquals(const char* key, const char* text) {
  const char* value = SettingGet(key);
  return value && TextEquals(value, text, false);
}

int SettingCount() { return g_store.count; }

const SettingEntry* SettingAt(int index) {
  return index >= 0 && index < g_store.count ? &g_store.entries[index] : nullptr;
}
