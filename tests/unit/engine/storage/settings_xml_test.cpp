/*
 * Checks how the settings store is written to and read from an XML file in a temporary user
 * folder. Saving writes one tab-indented element per setting, in store order, inside a root
 * element; loading scans tags and texts and sets each non-blank text under the tag before it.
 * Loading adds to what the store already holds, so tests that must prove a value came from the
 * file clear the store first.
 */
#include "engine/storage/settings_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "tests/support/test_support.h"

namespace {

class SettingsXml : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsClear();
    ASSERT_TRUE(folder.ok());
  }
  void TearDown() override {
    SettingsClear();
  }
  // Loads text as "config.xml" into the store as it stands.
  void Load(const std::string& text) {
    WriteText(folder.file("config.xml"), text);
    // A failed assertion here leaves only Load; the calling test goes on with its own checks.
    ASSERT_TRUE(SettingsLoadXml("config.xml", FILE_USER));
  }
  TempUserFolder folder;
};

// The exact bytes expected from a save of these two settings, also used as input for a load.
const char kFiveLines[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<VantorXML>\n"
    "\t<ScreenMode>WindowMode</ScreenMode>\n"
    "\t<SoundVolume>Normal</SoundVolume>\n"
    "</VantorXML>\n";

}  // namespace

TEST_F(SettingsXml, SavesExactlyFiveLines) {
  SettingSet("ScreenMode", "WindowMode");
  SettingSet("SoundVolume", "Normal");
  ASSERT_TRUE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  EXPECT_EQ(ReadText(folder.file("config.xml")), kFiveLines);
  EXPECT_FALSE(FileExists("config.xml.tmp", FILE_USER));
}

TEST_F(SettingsXml, EmptyStoreAndEscapedValues) {
  // With no settings the root element is still written, so the file remains a complete document.
  ASSERT_TRUE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  EXPECT_EQ(ReadText(folder.file("config.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<VantorXML>\n</VantorXML>\n");
  std::string longValue(6000, 'v');  // longer than one formatted write
  SettingSet("K", longValue.c_str());
  SettingSet("amp", "a&b");
  ASSERT_TRUE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  std::string text = ReadText(folder.file("config.xml"));
  EXPECT_NE(text.find("\t<K>" + longValue + "</K>\n"), std::string::npos);
  EXPECT_NE(text.find("\t<amp>a&amp;b</amp>\n"), std::string::npos);
}

// Whatever a player types for a name, the file stays well-formed XML and
// the name comes back whole, also at the longest text the scanner keeps.
TEST_F(SettingsXml, EveryValueComesBackWhole) {
  // Typed text that looks like an entity has its ampersand escaped again, so "&amp;" is written as
  // "&amp;amp;" and one decoding on load gives back what was typed. The longest case has exactly
  // XML_TEXT_CHARS characters before escaping and several times that in the file, so the limit
  // must count decoded characters.
  static const struct {
    const char* name;
    std::string value;
    const char* written;  // null: not checked
  } cases[] = {
      {"markup characters", "Hen & <Co> \"q\"", "\t<LastNameEntry>Hen &amp; &lt;Co&gt; &quot;q&quot;</LastNameEntry>\n"},
      {"an entity typed as text", "&amp; &lt", "\t<LastNameEntry>&amp;amp; &amp;lt</LastNameEntry>\n"},
      {"apostrophes stay", "O'Hare", "\t<LastNameEntry>O'Hare</LastNameEntry>\n"},
      {"the longest text, escaped", std::string(XML_TEXT_CHARS - 1, '<') + "&", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsClear();
    SettingSet("LastNameEntry", c.value.c_str());
    ASSERT_TRUE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
    if (c.written) {
      EXPECT_NE(ReadText(folder.file("config.xml")).find(c.written), std::string::npos);
    }
    // Empties the store so that the value can only come from the file.
    SettingsClear();
    ASSERT_TRUE(SettingsLoadXml("config.xml", FILE_USER));
    ASSERT_NE(SettingGet("LastNameEntry"), nullptr);
    EXPECT_EQ(std::string(SettingGet("LastNameEntry")), c.value);
  }
}

TEST_F(SettingsXml, UnwritableFolderIsReported) {
  SetUserFolder((folder.path() + "/missing/").c_str(), 0);
  EXPECT_FALSE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  EXPECT_FALSE(SettingsLoadXml("config.xml", FILE_USER));
}

TEST_F(SettingsXml, LoadReplacesKeyCaseWithoutGrowing) {
  SettingSet("screenmode", "Fullscreen");
  SettingSet("soundvolume", "Loud");
  Load(kFiveLines);
  // Both keys exist already in another case, so the load changes their spelling and values in
  // place. The root element has only white space before its first child and adds no setting.
  ASSERT_EQ(SettingCount(), 2);
  EXPECT_STREQ(SettingAt(0)->key, "ScreenMode");
  EXPECT_STREQ(SettingAt(0)->value, "WindowMode");
  EXPECT_STREQ(SettingAt(1)->key, "SoundVolume");
}

TEST_F(SettingsXml, ScannerCases) {
  struct Case {
    const char* name;
    std::string file;
    const char* key;
    const char* expected;  // null: the key stays absent
  };
  // Control bytes and 0xE9 each become a space before trimming, so 0xE9 disappears at the end of a
  // text but leaves a gap inside one. A text is stored when the next tag begins, which is why
  // "<a>v" stores nothing. An unfinished reference is kept as typed: in "&&amp;" the second
  // ampersand ends the first and starts an entity of its own. The key is everything between the
  // angle brackets, trimmed, attributes included.
  static const Case kCases[] = {
      {"trimmed", "<a>  \t x y \t </a>", "a", "x y"},
      {"only spaces not stored", "<a>   </a>", "a", nullptr},
      {"0xE9 inside", "<a>caf\xE9s</a>", "a", "caf s"},
      {"0xE9 at the end", "<a>caf\xE9</a>", "a", "caf"},
      {"control bytes", "<a>x\r\ny</a>", "a", "x  y"},
      {"nested", "<r><outer><inner>deep</inner></outer></r>", "inner", "deep"},
      {"attributes belong to the tag", "<a b=\"1\">v</a>", "a b=\"1\"", "v"},
      {"the five entities", "<a>&amp;&lt;&gt;&quot;&apos;</a>", "a", "&<>\"'"},
      {"other references stay", "<a>&nbsp; &#38; &AMP; &amp</a>", "a", "&nbsp; &#38; &AMP; &amp"},
      {"a bare ampersand", "<a>Hen & Co &&amp;</a>", "a", "Hen & Co &&"},
      {"an entity cut by the next tag", "<a>x &quo<b>y</b></a>", "a", "x &quo"},
      {"text after the last tag", "<a>v", "a", nullptr},
      {"trimmed tag", "< a >v</a>", "a", "v"},
      {"empty file", "", "a", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsClear();
    Load(c.file);
    if (c.expected)
      EXPECT_STREQ(SettingGet(c.key), c.expected);
    else
      EXPECT_EQ(SettingGet(c.key), nullptr);
  }
}

TEST_F(SettingsXml, BlankValueKeepsEarlierValue) {
  SettingSet("a", "earlier");
  // The text trims to nothing and is not stored, so a blank element cannot erase a setting.
  Load("<a>  </a>");
  EXPECT_STREQ(SettingGet("a"), "earlier");
}

TEST_F(SettingsXml, LongTagsAndTextsAreCut) {
  std::string tag(1000, 't'), text(1000, 'x');
  Load("<" + tag + ">" + text + "</" + tag + ">");
  // The characters past each limit are dropped; they do not spill over into a second setting.
  ASSERT_EQ(SettingCount(), 1);
  EXPECT_EQ(std::string(SettingAt(0)->key), std::string(XML_TAG_CHARS, 't'));
  EXPECT_EQ(std::string(SettingAt(0)->value), std::string(XML_TEXT_CHARS, 'x'));
}

TEST_F(SettingsXml, FullStoreStillChangesExistingKeys) {
  std::string file;
  // One key more than the store holds: k0 to k999 fill it and k1000 is refused. Load still expects
  // success, so a refused key must not make the whole load fail or stop the scan before the last
  // element.
  for (int i = 0; i < 1001; ++i) file += "<k" + std::to_string(i) + ">" + std::to_string(i) + "</k>";
  // The closing tag does not match its opening tag; the text is stored under k5 all the same.
  file += "<k5>changed</k>";
  Load(file);
  EXPECT_EQ(SettingCount(), SETTINGS_CAPACITY);
  EXPECT_EQ(SettingGet("k1000"), nullptr);
  EXPECT_STREQ(SettingGet("k5"), "changed");
}

TEST_F(SettingsXml, RoundTrip) {
  SettingSet("One", "1");
  SettingSet("Name", "Pip the Brave");
  ASSERT_TRUE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  std::string first = ReadText(folder.file("config.xml"));
  SettingsClear();
  ASSERT_TRUE(SettingsLoadXml("config.xml", FILE_USER));
  ASSERT_TRUE(SettingsSaveXml("config.xml", FILE_USER | FILE_WRITE));
  // Comparing whole files also checks that the order of the settings survives the load.
  EXPECT_EQ(ReadText(folder.file("config.xml")), first);
}
