/*
 * Checks how the game picks its language and what Tr and TrIn then return. The first two tests
 * turn locale names and environment variables into a language index; the others run
 * LanguageStartup and LanguageChoose over a temporary game folder. Variables are looked up through
 * FakeEnvironment in a global table, so the machine's own locale has no say. The language and the
 * settings are global too, so both are reset before each start. Most results are compared by
 * LanguageAt's code, which keeps the tests independent of the order of the languages.
 */
#include "game/lang/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/storage/settings_store.h"
#include "tests/support/test_support.h"

namespace {

// The environment the language is taken from, as a table.
std::map<std::string, std::string> g_environment;

// Returns null for an unset variable but "" for one set to nothing, a difference the cases with
// empty variables need. The pointer leads into the table and is good only until that entry
// changes.
const char* FakeEnvironment(const char* name) {
  auto it = g_environment.find(name);
  return it == g_environment.end() ? nullptr : it->second.c_str();
}

// Replaces the whole table, so no variable of an earlier case is left over.
int SystemLanguage(const std::map<std::string, std::string>& environment) {
  g_environment = environment;
  return LanguageOfSystem(FakeEnvironment);
}

// A game folder whose data/ holds the test catalog as the German one and a
// damaged file as the French one.
class LanguageTest : public ::testing::Test {
 protected:
  // Only German and French get a file; the "nl" case below relies on Dutch having none.
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    const std::vector<unsigned char> catalog = ReadBytes(std::string(YS_BUILD_DIR) + "/tests/lang/fixture-le.mo");
    ASSERT_FALSE(catalog.empty());
    ASSERT_TRUE(WriteBytes(folder_.file("data/lang-de.mo"), catalog));
    ASSERT_TRUE(WriteText(folder_.file("data/lang-fr.mo"), "not a catalog"));
    SettingsClear();
    LanguageResetForTest();
    g_environment.clear();
  }
  // Runs while folder_ still exists, since members are destroyed after TearDown.
  void TearDown() override {
    LanguageResetForTest();
    SettingsClear();
  }
  TempUserFolder folder_{TempUserFolder::GAME_FOLDER};
};

}  // namespace

TEST(Language, LocaleNames) {
  // The codeset and the "@" modifier are ignored, as are case and the choice of "-" or "_". An
  // unknown region falls back to the language, so pt_PT gives pt_BR, but the language part must
  // match whole: "deutsch" is not "de". A name too long for the buffer is refused, not cut, though
  // its start would match.
  static const struct {
    const char* locale;
    const char* code;  // null: none of the game's
  } cases[] = {
      {"de", "de"},
      {"de_DE.UTF-8", "de"},
      {"de_AT.ISO-8859-1@euro", "de"},
      {"fr_CA", "fr"},
      {"pt_BR.UTF-8", "pt_BR"},
      {"pt-BR", "pt_BR"},
      {"pt_br", "pt_BR"},
      {"pt_PT", "pt_BR"},
      {"pt", "pt_BR"},
      {"nl_BE.UTF-8", "nl"},
      {"en_GB.UTF-8", "en"},
      {"C", "en"},
      {"POSIX", "en"},
      {"C.UTF-8", "en"},
      {"ja_JP.UTF-8", nullptr},
      {"d", nullptr},
      {"", nullptr},
      {".UTF-8", nullptr},
      {"deutsch", nullptr},
      {"de_DE_this_is_a_very_long_locale_name_that_does_not_fit_the_buffer_at_all", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const int index = LanguageOfLocale(c.locale);
    // The index itself is checked here, because LanguageAt answers -1 with English and the code
    // alone couldn't tell "none" from "en".
    if (!c.code)
      EXPECT_EQ(index, -1);
    else
      EXPECT_STREQ(LanguageAt(index).code, c.code);
  }
  EXPECT_EQ(LanguageOfLocale(nullptr), -1);
  // An index outside the table, at either end, gives English, so a -1 from LanguageOfLocale may be
  // passed straight on.
  EXPECT_STREQ(LanguageAt(LANGUAGE_COUNT).code, "en");
  EXPECT_STREQ(LanguageAt(-1).code, "en");
}

TEST(Language, FollowsTheSystemAsGettextDoes) {
  // LC_ALL goes before LC_MESSAGES and that before LANG; LANGUAGE then overrides the result unless
  // it is the C locale. In "ja:sv_SE:de_CH:fr" the game lacks the first two, so de_CH decides and
  // gives "de". Once LANGUAGE is in force, a list without a match gives English and doesn't go
  // back to LANG.
  static const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* code;
  } cases[] = {
      {"nothing set", {}, "en"},
      {"LANG", {{"LANG", "nl_NL.UTF-8"}}, "nl"},
      {"LC_MESSAGES over LANG", {{"LANG", "nl_NL.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}}, "it"},
      {"LC_ALL over both", {{"LANG", "nl_NL"}, {"LC_MESSAGES", "it_IT"}, {"LC_ALL", "es_ES"}}, "es"},
      {"an empty LC_ALL counts as unset", {{"LANG", "nl_NL"}, {"LC_ALL", ""}}, "nl"},
      {"LANGUAGE over the locale", {{"LANG", "nl_NL"}, {"LANGUAGE", "fr"}}, "fr"},
      {"the first of LANGUAGE the game has", {{"LANG", "nl_NL"}, {"LANGUAGE", "ja:sv_SE:de_CH:fr"}}, "de"},
      {"English in LANGUAGE before another", {{"LANG", "de_DE"}, {"LANGUAGE", "en_GB:de"}}, "en"},
      {"none of LANGUAGE: English", {{"LANG", "de_DE"}, {"LANGUAGE", "ja:ko"}}, "en"},
      {"empty entries of LANGUAGE", {{"LANG", "de_DE"}, {"LANGUAGE", "::it::"}}, "it"},
      {"an empty LANGUAGE counts as unset", {{"LANG", "de_DE"}, {"LANGUAGE", ""}}, "de"},
      {"the C locale ignores LANGUAGE", {{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, "en"},
      {"so does C.UTF-8", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, "en"},
      {"LANGUAGE without a locale", {{"LANGUAGE", "pt_BR"}}, "pt_BR"},
      {"a language the game lacks", {{"LANG", "ja_JP.UTF-8"}}, "en"},
      {"the browser's pt-BR.UTF-8", {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(LanguageAt(SystemLanguage(c.environment)).code, c.code);
  }
  EXPECT_EQ(LanguageOfSystem(nullptr), LANGUAGE_ENGLISH);
}

TEST_F(LanguageTest, TheSettingTheSystemAndTheCommandLine) {
  // The language in use and the stored choice can differ: with "en" stored and "de" on the command
  // line the game runs in German but keeps "en". A missing or damaged catalog doesn't fail the
  // start: the language stays selected and its texts come out in English.
  static const struct {
    const char* name;
    const char* stored;       // null: no setting yet
    const char* commandLine;  // null: no --lang
    const char* lang;         // LANG
    const char* code;         // the language in use
    const char* choice;       // the setting afterwards
    const char* playGame;     // Tr("Play Game")
  } cases[] = {
      {"first start follows the system", nullptr, nullptr, "de_DE.UTF-8", "de", "System", "Spiel starten"},
      {"System follows the system", "System", nullptr, "de_DE.UTF-8", "de", "System", "Spiel starten"},
      {"a stored language", "de", nullptr, "nl_NL", "de", "de", "Spiel starten"},
      {"a stored English", "en", nullptr, "de_DE", "en", "en", "Play Game"},
      {"a stored value of no language", "Klingon", nullptr, "de_DE", "de", "System", "Spiel starten"},
      {"--lang over the setting, not saved", "en", "de", "nl_NL", "de", "en", "Spiel starten"},
      {"--lang en", "de", "en", "de_DE", "en", "de", "Play Game"},
      {"a language without its catalog", "nl", nullptr, nullptr, "nl", "nl", "Play Game"},
      {"a damaged catalog", "fr", nullptr, nullptr, "fr", "fr", "Play Game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a start of its own, and the setting has to be stored before LanguageStartup
    // reads it.
    LanguageResetForTest();
    SettingsClear();
    if (c.stored) SettingSet(LANGUAGE_SETTING, c.stored);
    g_environment.clear();
    // A null must not reach the std::string, and leaving the entry out keeps LANG unset, not
    // empty.
    if (c.lang) g_environment["LANG"] = c.lang;
    ASSERT_TRUE(LanguageStartup(c.commandLine, FakeEnvironment));
    EXPECT_STREQ(LanguageAt(LanguageCurrent()).code, c.code);
    EXPECT_STREQ(LanguageChoice(), c.choice);
    // The start also writes the setting: "System" when there was none, or in place of a value that
    // names no language.
    EXPECT_STREQ(SettingGet(LANGUAGE_SETTING), c.choice);
    // Shows which catalog is really loaded, which the language's code alone doesn't.
    EXPECT_STREQ(Tr("Play Game"), c.playGame);
  }
  // A --lang of no language fails the start and changes nothing.
  LanguageResetForTest();
  SettingsClear();
  EXPECT_FALSE(LanguageStartup("xx", FakeEnvironment));
  // Not even the "System" of a first start has been stored.
  EXPECT_EQ(SettingGet(LANGUAGE_SETTING), nullptr);
  EXPECT_EQ(LanguageCurrent(), LANGUAGE_ENGLISH);
}

TEST_F(LanguageTest, ChoosingOnTheOptionsScreen) {
  g_environment["LANG"] = "de_DE.UTF-8";
  // The system is German here, so the English text below can only come from the command line.
  ASSERT_TRUE(LanguageStartup("en", FakeEnvironment));
  EXPECT_STREQ(Tr("Options"), "Options");
  // A choice replaces the command line's language and is stored.
  LanguageChoose("de");
  EXPECT_STREQ(Tr("Options"), "Einstellungen");
  EXPECT_STREQ(SettingGet(LANGUAGE_SETTING), "de");
  LanguageChoose("en");
  EXPECT_STREQ(Tr("Options"), "Options");
  // LanguageChoose is given no environment, so the German of LANG has to come by way of what
  // LanguageStartup was passed.
  LanguageChoose("System");
  EXPECT_STREQ(Tr("Options"), "Einstellungen");
  EXPECT_STREQ(LanguageChoice(), "System");
  LanguageChoose(nullptr);
  EXPECT_STREQ(LanguageChoice(), "System");
}

TEST_F(LanguageTest, TranslatesOrKeepsTheEnglish) {
  ASSERT_TRUE(LanguageStartup("de", FakeEnvironment));
  // Where CatalogFind would give null, TrIn gives the English back. The empty text stays empty,
  // although a catalog's header is stored under that very original.
  static const struct {
    const char* context;
    const char* english;
    const char* want;
  } cases[] = {
      {nullptr, "Play Game", "Spiel starten"},
      {"volume", "Normal", "Mittel"},
      {nullptr, "Normal", "Normal"},
      {"speed", "Normal", "Normal"},
      {nullptr, "Score: %d", "Score: %d"},  // its translation's conversion differs
      {nullptr, "Not in the catalog", "Not in the catalog"},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_STREQ(TrIn(c.context, c.english), c.want);
  }
  EXPECT_EQ(Tr(nullptr), nullptr);
  // The untranslated text comes back as the very same pointer.
  static const char kText[] = "Not in the catalog";
  // EXPECT_EQ compares the addresses here, not the characters. A caller must therefore keep its
  // text alive for as long as it uses the result.
  EXPECT_EQ(Tr(kText), kText);
  // TrMark returns the English even while German is in use; translating is left to Tr.
  EXPECT_STREQ(TrMark("Play Game"), "Play Game");
  char file[LANGUAGE_FILE_CAPACITY];
  LanguageFileName(LanguageIndex("pt_BR"), file, sizeof file);
  EXPECT_STREQ(file, "data/lang-pt_BR.mo");
  // English has no catalog file. The buffer still holds the Portuguese name, so this also shows
  // that it is emptied.
  LanguageFileName(LANGUAGE_ENGLISH, file, sizeof file);
  EXPECT_STREQ(file, "");
}
