// The game in the player's language: which language, its catalog, and the
// translation of every text the player sees.
//
// English is the source language: the code holds English texts, marked for
// the catalogs by Tr (translated where it stands) or TrMark (translated
// later, where it is drawn). The other languages' catalogs are compiled at
// build time from po/LL.po into "data/lang-LL.mo" (catalog.h reads them).
//
// The language, in this order: "--lang LL" on the command line (for tests
// and screenshots; it is not saved); the setting "Language" in config.xml
// (the options screen's choice: "System" or a language code); the system's,
// as gettext takes it: LANGUAGE (a list such as "fr:de", read unless the
// locale is C), then the first set of LC_ALL, LC_MESSAGES and LANG (a
// locale such as "de_AT.UTF-8@euro"; a browser build is to set LANG from
// navigator.language, "pt-BR" reading as pt_BR). A locale names a language when its "ll_CC" or "ll"
// is one of the game's, or failing that another country's form of "ll"
// (Portuguese finds pt_BR); anything else, "C" and "POSIX" are English.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/text_mark.h"

struct GameLanguage {
  const char* code;  // "de", "pt_BR": the catalog's po/ name and the setting's value
  const char* name;  // in the language itself, as Latin-1 bytes: "Deutsch", "Nederlands"
};

constexpr int LANGUAGE_ENGLISH = 0;  // the source language: no catalog
constexpr int LANGUAGE_COUNT = 7;
constexpr const char* LANGUAGE_SETTING = "Language";   // key in config.xml
constexpr const char* LANGUAGE_SYSTEM = "System";      // its value for "follow the system"
constexpr const char* LANGUAGE_SWITCH = "--lang";
constexpr size_t LANGUAGE_FILE_CAPACITY = 32;           // "data/lang-pt_BR.mo" and its terminator

// English first, then the translations in the order the options offer them.
// index from 0 below LANGUAGE_COUNT; others give English.
const GameLanguage& LanguageAt(int index);
// The index of a language code (exact, as in the table), or -1.
int LanguageIndex(const char* code);
// The game's language for one locale or LANGUAGE entry ("de_DE.UTF-8",
// "pt", "C"); -1 when it names none of the game's languages (English
// included: "en_GB" gives LANGUAGE_ENGLISH).
int LanguageOfLocale(const char* locale);
// The system's language through getValue (the environment: getenv in the
// game), English when nothing names one of the game's.
int LanguageOfSystem(const char* (*getValue)(const char* name));
// Where language index's catalog is read from: "data/lang-LL.mo" (the data
// folder); "" for English.
void LanguageFileName(int index, char* out, size_t capacity);

// At start-up, after the settings are loaded: takes the command line's
// "--lang" (commandLine, may be null), the setting (put into the store as
// "System" when it has none) and the system's language through getValue,
// and loads that language's catalog. False, with nothing changed, only for
// a "--lang" value that names no language of the game; a catalog that
// cannot be read leaves the texts English, said in one line on standard
// error.
bool LanguageStartup(const char* commandLine, const char* (*getValue)(const char* name));
// The options screen's choice: "System" or a code (anything else counts as
// "System"); stored as the setting (written with the other settings) and
// used from now on, in place of any "--lang".
void LanguageChoose(const char* choice);
// The setting's value as LanguageStartup or LanguageChoose left it.
const char* LanguageChoice();
// The index of the language in use.
int LanguageCurrent();

// The text in the language in use, or english itself when that is English or
// the catalog has no translation for it. The result stays valid for the
// rest of the run (catalogs once read are kept). context tells apart two
// uses of one English text ("Normal" a volume, "Normal" a speed).
const char* Tr(const char* english);
const char* TrIn(const char* context, const char* english);

// Frees every catalog read and goes back to English with the setting
// "System"; for tests.
void LanguageResetForTest();
