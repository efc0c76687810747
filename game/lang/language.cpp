/*
 * Settles which language the game's texts are in and looks them up. A wish from the command line,
 * the stored setting or the environment is reduced to an index into one table; the index picks a
 * catalog slot, filled from its file on first use, and lookups read the slot of the current index.
 * One global state holds the slots, the index and the setting's text. Until start-up has run, the
 * index is English and texts come back as they were passed.
 */
#include "game/lang/language.h"

#include <cstdio>

#include "engine/core/text.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/settings_store.h"
#include "game/lang/catalog.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------
namespace {

// A row's position is the language's index, so English must stay first. "Fran\xe7" ends its
// literal early because the "a" after it is a hex digit and would be read into the escape.
const GameLanguage LANGUAGES[LANGUAGE_COUNT] = {
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Fran\xe7" "ais"},
    {"es", "Espa\xf1" "ol"},
    {"it", "Italiano"},
    {"pt_BR", "Portugu\xea" "s (Brasil)"},
    {"nl", "Nederlands"},
};

constexpr size_t LOCALE_CAPACITY = 64;   // a locale name longer than this names none of ours
constexpr size_t CHOICE_CAPACITY = 16;

struct LanguageState {
  // Slot 0 stays empty: English has no file.
  Catalog catalogs[LANGUAGE_COUNT];
  bool tried[LANGUAGE_COUNT] = {};  // read (or failed to) once; never read again
  int current = LANGUAGE_ENGLISH;
  char choice[CHOICE_CAPACITY] = "System";
  // Kept from start-up, so that a later choice of "System" can ask again.
  const char* (*getValue)(const char* name) = nullptr;
};

LanguageState g_language;

// "de_at.utf-8@euro" -> "de_AT" in out: the codeset and modifier dropped,
// "-" (a browser's "pt-BR") read as "_", the language small and the
// territory capital. False when it does not fit.
bool NormalLocale(const char* locale, char* out, size_t capacity) {
  size_t n = 0;
  bool territory = false;
  for (const char* p = locale; *p && *p != '.' && *p != '@'; ++p) {
    // Keeps a byte for the terminator: 64 bytes take 63 characters.
    if (n + 1 >= capacity) return false;
    char c = *p == '-' ? '_' : *p;
    // Stays set from the first separator on, so "zh-hant-tw" becomes "zh_HANT_TW".
    if (c == '_') territory = true;
    out[n++] = territory ? CharToUpper(c) : CharToLower(c);
  }
  out[n] = 0;
  return true;
}

// An empty variable counts as unset. The getter is reached through the global state because
// LanguageOfSystem takes a plain function pointer.
const char* SystemValue(const char* name) {
  const char* value = g_language.getValue ? g_language.getValue(name) : nullptr;
  return value && *value ? value : nullptr;
}

// The catalog of index, read from its file the first time it is asked for.
void ReadCatalog(int index) {
  if (index <= LANGUAGE_ENGLISH || index >= LANGUAGE_COUNT || g_language.tried[index]) return;
  // Marked before the attempt, so a failure is reported once. Reading a slot again would also free
  // the texts Tr has handed out.
  g_language.tried[index] = true;
  char file[LANGUAGE_FILE_CAPACITY];
  LanguageFileName(index, file, sizeof file);
  // This reason stands when the file has no length or does not load; the other failures replace
  // it.
  char reason[CATALOG_REASON_CAPACITY] = "it is missing or cannot be read";
  bool read = false;
  const int32_t length = FileLength(file, 0);
  if (length > int32_t(CATALOG_BYTES_LIMIT)) {
    TextCopy(reason, sizeof reason, "larger than 1 MB");
  } else if (length > 0) {
    auto* bytes = static_cast<uint8_t*>(FileLoadWhole(file, nullptr, 0));
    if (bytes) {
      read = CatalogRead(bytes, MemSize(bytes), &g_language.catalogs[index], reason, sizeof reason);
      // The catalog holds its texts in a block of its own, so the file's bytes can go.
      MemFree(bytes);
    }
  }
  if (!read) {
    std::fprintf(stderr, "Yolkshaper: the %s texts cannot be used: %s %s; they stay in English\n",
                 LANGUAGES[index].code, file, reason);
  } else if (g_language.catalogs[index].leftOut > 0) {
    std::fprintf(stderr,
                 "Yolkshaper: %u texts of %s hold other %%-conversions than their English ones and stay in English\n",
                 unsigned(g_language.catalogs[index].leftOut), file);
  }
}

// Makes the choice ("System" or a code) the one in use.
void Use(const char* choice) {
  int index = LanguageOfLocale(choice);
  if (TextEquals(choice, LANGUAGE_SYSTEM, false) || index < 0) {
    TextCopy(g_language.choice, sizeof g_language.choice, LANGUAGE_SYSTEM);
    index = LanguageOfSystem(SystemValue);
  } else {
    // Stores the table's code, not the wish: "de_AT.UTF-8" is kept as "de".
    TextCopy(g_language.choice, sizeof g_language.choice, LANGUAGES[index].code);
  }
  ReadCatalog(index);
  // Set even when the catalog failed: lookups in the empty slot then fall back to English.
  g_language.current = index;
}

}  // namespace

// ---------------------------------------------------------------------------
// Languages and locales
// ---------------------------------------------------------------------------
const GameLanguage& LanguageAt(int index) {
  return LANGUAGES[index >= 0 && index < LANGUAGE_COUNT ? index : LANGUAGE_ENGLISH];
}

int LanguageIndex(const char* code) {
  for (int i = 0; code && i < LANGUAGE_COUNT; ++i)
    if (TextEquals(code, LANGUAGES[i].code, true)) return i;
  return -1;
}

int LanguageOfLocale(const char* locale) {
  char name[LOCALE_CAPACITY];
  // The last test catches a name with nothing before its codeset, such as ".UTF-8".
  if (!locale || !NormalLocale(locale, name, sizeof name) || !name[0]) return -1;
  if (TextEquals(name, "c", true) || TextEquals(name, "posix", true)) return LANGUAGE_ENGLISH;
  const int exact = LanguageIndex(name);
  if (exact >= 0) return exact;
  char language[LOCALE_CAPACITY];
  TextCopy(language, sizeof language, name);
  for (char* p = language; *p; ++p)
    if (*p == '_') *p = 0;
  const int plain = LanguageIndex(language);
  if (plain >= 0) return plain;
  // Another country's form of the language: "pt" or "pt_PT" finds pt_BR.
  const size_t length = TextLength(language);
  // For "pt_PT" the language is "pt", length 2; "pt_BR" agrees so far and has "_" at 2, so its
  // index 5 is returned. A code shorter than the language differs at its terminator, which ends
  // the comparison before its end is passed.
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    const char* code = LANGUAGES[i].code;
    bool same = true;
    for (size_t k = 0; k < length && same; ++k) same = code[k] == language[k];
    if (same && code[length] == '_') return i;
  }
  return -1;
}

int LanguageOfSystem(const char* (*getValue)(const char* name)) {
  if (!getValue) return LANGUAGE_ENGLISH;
  auto value = [getValue](const char* name) -> const char* {
    const char* v = getValue(name);
    return v && *v ? v : nullptr;
  };
  // The first one set decides, even if the game lacks its language: LC_ALL "ja" hides LANG "de"
  // and ends in English.
  const char* locale = value("LC_ALL");
  if (!locale) locale = value("LC_MESSAGES");
  if (!locale) locale = value("LANG");
  // The C locale is English whatever LANGUAGE says, as in gettext; so is
  // C.UTF-8.
  char name[LOCALE_CAPACITY];
  if (locale && NormalLocale(locale, name, sizeof name) &&
      (TextEquals(name, "c", true) || TextEquals(name, "posix", true)))
    return LANGUAGE_ENGLISH;
  if (const char* list = value("LANGUAGE")) {
    // The first entry the game has a language for; none of them: English.
    char entry[LOCALE_CAPACITY];
    // With "ja:de:fr", "ja" finds nothing, p moves past the colon and "de" returns 1. Empty
    // entries and those of 64 characters or more are skipped.
    for (const char* p = list;;) {
      size_t n = 0;
      while (p[n] && p[n] != ':') ++n;
      if (n > 0 && n < sizeof entry) {
        TextCopyFixed(entry, p, n);
        entry[n] = 0;
        const int index = LanguageOfLocale(entry);
        if (index >= 0) return index;
      }
      if (!p[n]) break;
      p += n + 1;
    }
    // The locale is not a fallback here: LANGUAGE "ja" with LANG "de_DE" gives English.
    return LANGUAGE_ENGLISH;
  }
  const int index = locale ? LanguageOfLocale(locale) : -1;
  return index >= 0 ? index : LANGUAGE_ENGLISH;
}

void LanguageFileName(int index, char* out, size_t capacity) {
  if (!out || !capacity) return;
  if (index <= LANGUAGE_ENGLISH || index >= LANGUAGE_COUNT)
    TextClear(out);
  else
    TextFormat(out, capacity, "data/lang-%s.mo", LANGUAGES[index].code);
}

// ---------------------------------------------------------------------------
// The language in use
// ---------------------------------------------------------------------------
bool LanguageStartup(const char* commandLine, const char* (*getValue)(const char* name)) {
  int forced = -1;
  if (commandLine) {
    // Checked before anything is stored, so a refusal leaves the state and the setting untouched.
    forced = LanguageOfLocale(commandLine);
    if (forced < 0) return false;
  }
  // Must come before Use, which may ask for the system's language through it.
  g_language.getValue = getValue;
  const char* stored = SettingGet(LANGUAGE_SETTING);
  Use(stored ? stored : LANGUAGE_SYSTEM);
  SettingSet(LANGUAGE_SETTING, g_language.choice);
  // Comes after the setting is stored, so the forced language changes the one in use but not the
  // saved choice.
  if (forced >= 0) {
    ReadCatalog(forced);
    g_language.current = forced;
  }
  return true;
}

void LanguageChoose(const char* choice) {
  Use(choice ? choice : LANGUAGE_SYSTEM);
  SettingSet(LANGUAGE_SETTING, g_language.choice);
}

const char* LanguageChoice() { return g_language.choice; }

int LanguageCurrent() { return g_language.current; }

const char* Tr(const char* english) { return TrIn(nullptr, english); }

const char* TrIn(const char* context, const char* english) {
  if (!english || g_language.current == LANGUAGE_ENGLISH) return english;
  // A missing translation gives back the caller's own pointer, which lives only as long as that
  // text does.
  const char* translation = CatalogFind(g_language.catalogs[g_language.current], context, english);
  return translation ? translation : english;
}

void LanguageResetForTest() {
  // Frees first, as the assignment below overwrites the only pointers to the blocks. Translations
  // handed out earlier are invalid afterwards.
  for (Catalog& catalog : g_language.catalogs) CatalogFree(&catalog);
  g_language = LanguageState();
}
