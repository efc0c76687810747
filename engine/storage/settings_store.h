// The settings store: a process-wide table of named text values.
//
// Up to 1000 entries, kept in the order their keys were first added. Keys
// are compared ignoring the case of the ASCII letters only; values hold
// numbers as decimal text. Entries are never removed one by one, only the
// whole store is cleared. The store knows nothing of the meaning of a key;
// its file form is settings_xml.h.
#pragma once

#include <cstdint>

constexpr int SETTINGS_CAPACITY = 1000;

struct SettingEntry {
  char* key;      // owned copy (a MEM_KEEP block), any length
  char* value;    // owned copy, any length
  uint8_t inUse;  // 1 for an entry holding a setting
};

// Releases every entry's texts; the count becomes 0.
void SettingsClear();
// Stores a copy of value under key. An existing key (ASCII case ignored)
// takes both the new key's spelling and the new value. False when the store
// is full (1000 keys) and the key is new, or when memory runs out (the old
// entry is then kept); a null key is refused, a null value stores "".
bool SettingSet(const char* key, const char* value);
// As SettingSet, with the number written as "%d".
bool SettingSetInt(const char* key, int32_t value);
// The stored value text, or null when the key is missing.
const char* SettingGet(const char* key);
// The value parsed as a number (spaces and tabs skipped, one sign, digits);
// 0 when the key is missing or there are no digits.
int32_t SettingGetInt(const char* key);
// True when the key exists and its value equals text, ASCII case ignored.
bool SettingEquals(const char* key, const char* text);

// Entries in store order, for the file writer and tests: 0..count-1.
int SettingCount();
const SettingEntry* SettingAt(int index);  // null outside 0..count-1
