/*
 * Checks the game's options, last player name and stored integers against a real config.xml in a
 * temporary user folder. Tests write the file as raw text or through SaveSettings, load it, and
 * read back indices, texts and the name. The settings are shared by the whole process, so the
 * fixture resets them around each test, and tests reset them again before a reload so that the
 * values seen come from the file. The last test damages a saved file in various ways and checks
 * which results are set aside.
 */
#include "game/frontend/game_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "engine/storage/settings_xml.h"
#include "tests/support/test_support.h"

namespace {

// Keeps the lines the program would write to standard error.
class ErrorLinesOs : public OSEnvironment {
 public:
  std::vector<std::string> lines;
  void OsShowError(const char* text) override { lines.push_back(text); }
};

class GameSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    GameSettingsResetForTest();
    ASSERT_TRUE(folder.ok());
  }
  void TearDown() override {
    GameSettingsResetForTest();
    SettingsClear();
  }
  // Supplies the declaration and the root, so a case gives only the inner elements. An element
  // left open there spoils the whole document, since the root's end tag then comes too early.
  void WriteConfig(const std::string& elements) {
    WriteText(folder.file("config.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<VantorXML>\n" + elements +
                                             "</VantorXML>\n");
  }
  TempUserFolder folder;
};

bool CheckSettingsSound(const std::string& path) {
  const std::string text = ReadText(path);
  return SettingsDocumentSound(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

TEST_F(GameSettings, FirstStartWritesTheDefaults) {
  LoadSettings();
  EXPECT_EQ(OptionIndex(OPTION_SCREEN_MODE), 0);
  EXPECT_EQ(OptionIndex(OPTION_SOUND_VOLUME), 1);
  EXPECT_EQ(OptionIndex(OPTION_EFFECTS_LEVEL), 0);
  EXPECT_STREQ(LastNameBuffer(), "");
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadText(folder.file("config.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<VantorXML>\n"
            "\t<ScreenMode>Window Mode</ScreenMode>\n"
            "\t<SoundVolume>Normal</SoundVolume>\n"
            "\t<EffectsLevel>Full</EffectsLevel>\n"
            "</VantorXML>\n");
}

TEST_F(GameSettings, StoredTextsSelectIndices) {
  struct Case {
    const char* name;
    const char* elements;
    int option;
    int32_t expected;
  };
  static const Case kCases[] = {
      {"fullscreen any case", "<ScreenMode>fULLsCREEN</ScreenMode>", OPTION_SCREEN_MODE, 1},
      {"window mode", "<ScreenMode>Window Mode</ScreenMode>", OPTION_SCREEN_MODE, 0},
      {"unknown volume keeps Normal", "<SoundVolume>Medium</SoundVolume>", OPTION_SOUND_VOLUME, 1},
      {"last volume", "<SoundVolume>off</SoundVolume>", OPTION_SOUND_VOLUME, 4},
      {"reduced effects", "<EffectsLevel>Reduced</EffectsLevel>", OPTION_EFFECTS_LEVEL, 1},
      {"damaged file", "<EffectsLevel>Redu", OPTION_EFFECTS_LEVEL, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this reset the 1 from "Reduced" could linger, and the damaged file, which has to end
    // at the default 0, would be judged on the case before it.
    GameSettingsResetForTest();
    WriteConfig(c.elements);
    LoadSettings();
    EXPECT_EQ(OptionIndex(c.option), c.expected);
  }
}

TEST_F(GameSettings, LastNameRoundTrip) {
  LoadSettings();
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadText(folder.file("config.xml")).find("LastNameEntry"), std::string::npos);
  SetLastName("Henrietta");
  SettingSetInt("CValue", 1234);
  SetOptionIndex(OPTION_SOUND_VOLUME, 3);
  ASSERT_TRUE(SaveSettings());
  GameSettingsResetForTest();
  LoadSettings();
  EXPECT_STREQ(LastNameBuffer(), "Henrietta");
  EXPECT_EQ(OptionIndex(OPTION_SOUND_VOLUME), 3);
  EXPECT_EQ(SettingGetInt("CValue"), 1234);
}

// A name that is too long is cut, not refused. The capacity includes the closing zero, so one
// character fewer than LAST_NAME_CAPACITY survives.
TEST_F(GameSettings, LongStoredNameIsCut) {
  WriteConfig("<LastNameEntry>" + std::string(100, 'n') + "</LastNameEntry>");
  LoadSettings();
  EXPECT_EQ(std::string(LastNameBuffer()), std::string(LAST_NAME_CAPACITY - 1, 'n'));
}

TEST_F(GameSettings, IndicesStayInRange) {
  SetOptionIndex(OPTION_SCREEN_MODE, 2);
  SetOptionIndex(OPTION_SCREEN_MODE, -1);
  EXPECT_EQ(OptionIndex(OPTION_SCREEN_MODE), 0);
  CycleOption(OPTION_SCREEN_MODE);
  EXPECT_STREQ(OptionCurrentText(OPTION_SCREEN_MODE), "Fullscreen");
  CycleOption(OPTION_SCREEN_MODE);
  EXPECT_EQ(OptionIndex(OPTION_SCREEN_MODE), 0);
  // Five steps from Normal give 2, 3, 4, 0, 1: the index wraps after the last value and ends where
  // it began.
  for (int i = 0; i < 5; ++i) CycleOption(OPTION_SOUND_VOLUME);
  EXPECT_EQ(OptionIndex(OPTION_SOUND_VOLUME), 1);
  EXPECT_EQ(OptionValueCount(OPTION_SOUND_VOLUME), 5);
  // OPTION_COUNT is one past the last option and 4 is past the effects levels; such lookups answer
  // 0 or an empty text.
  EXPECT_EQ(OptionIndex(OPTION_COUNT), 0);
  EXPECT_STREQ(OptionValueText(OPTION_COUNT, 0), "");
  EXPECT_STREQ(OptionValueText(OPTION_EFFECTS_LEVEL, 4), "");
}

TEST_F(GameSettings, ADamagedFileIsKeptBesideTheNewOne) {
  SetLastName("Henrietta");
  SetOptionIndex(OPTION_SOUND_VOLUME, 3);
  SettingSetInt("CValue", 4321);
  ASSERT_TRUE(SaveSettings());
  const std::string base = ReadText(folder.file("config.xml"));
  enum Kind { TEXT, MISSING, FIFO, FOLDER, HUGE };
  // Works on a copy, so base stays intact for later cases. The searched text must occur, because
  // replace throws when find returns npos.
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    Kind kind;
    std::function<std::string(const std::string&)> change;
    bool damaged;
  };
  // Damage is a matter of markup, not of values: "Quiex" is no known volume, yet the file stays
  // well formed. Cutting one byte loses only the final line end, while cutting two also takes the
  // root's closing bracket. The zero byte needs a string with an explicit length of 4, as a plain
  // literal would stop at it.
  const Case kCases[] = {
      {"as written", TEXT, [](const std::string& t) { return t; }, false},
      {"missing", MISSING, nullptr, false},
      {"spacing and a comment", TEXT,
       [&](const std::string& t) { return replace(t, "\t<SoundVolume>", "<!-- mine -->\n  <SoundVolume>"); }, false},
      {"a value's letter changed: still a settings file", TEXT,
       [&](const std::string& t) { return replace(t, "Quiet", "Quiex"); }, false},
      {"the last line end cut", TEXT, [](const std::string& t) { return t.substr(0, t.size() - 1); }, false},
      {"cut in half", TEXT, [](const std::string& t) { return t.substr(0, t.size() / 2); }, true},
      {"the root's close cut", TEXT, [](const std::string& t) { return t.substr(0, t.size() - 2); }, true},
      {"empty", TEXT, [](const std::string&) { return std::string(); }, true},
      {"a tag's letter changed", TEXT,
       [&](const std::string& t) { return replace(t, "<SoundVolume>", "<SoundVolumf>"); }, true},
      {"a tag's bracket changed", TEXT,
       [&](const std::string& t) { return replace(t, "</EffectsLevel>", "x/EffectsLevel>"); }, true},
      {"a zero byte in a value", TEXT, [&](const std::string& t) { return replace(t, "Henr", std::string("He\0r", 4)); },
       true},
      {"an entity the file never holds", TEXT, [&](const std::string& t) { return replace(t, "Full", "&nbsp;"); },
       true},
      {"noise", TEXT, [](const std::string&) { return std::string(64, '\xFF'); }, true},
      {"a FIFO", FIFO, nullptr, true},
      {"a folder", FOLDER, nullptr, true},
      {"above the size limit", HUGE, nullptr, true},
  };
  const std::string file = folder.file("config.xml"), kept = folder.file(SETTINGS_DAMAGED_FILE_NAME);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case before may have left a file, a FIFO or a folder under either name; remove_all
    // handles each and accepts a missing path.
    std::filesystem::remove_all(file);
    std::filesystem::remove_all(kept);
    std::string written;
    switch (c.kind) {
      case TEXT:
        written = c.change(base);
        ASSERT_TRUE(WriteText(file, written));
        break;
      case FIFO:
        // A plain blocking open of a FIFO for reading waits for a writer. None comes here, so a
        // load that did so would hang the test.
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        break;
      case FOLDER:
        ASSERT_TRUE(std::filesystem::create_directory(file));
        break;
      case HUGE:
        written = base;
        ASSERT_TRUE(WriteText(file, written));
        // Growing the file pads it with zero bytes to one byte above the limit, behind settings
        // that are still valid.
        std::filesystem::resize_file(file, uint64_t(SETTINGS_FILE_LIMIT) + 1);
        break;
      case MISSING:
        break;
    }
    GameSettingsResetForTest();
    ErrorLinesOs os;
    OsInstall(&os);
    LoadSettings();
    // os lives for one pass of the loop, so it is uninstalled before a failing ASSERT can leave
    // the test.
    OsInstall(nullptr);
    if (c.damaged) {
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kept)));
      // Only the text cases have content to compare; reading a kept FIFO could wait forever.
      if (c.kind == TEXT) {
        EXPECT_EQ(ReadText(kept), written);
      }
      ASSERT_EQ(os.lines.size(), 1u);
      EXPECT_NE(os.lines[0].find(kept), std::string::npos) << os.lines[0];
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
      EXPECT_TRUE(SaveSettings());  // the new file takes its place
      EXPECT_TRUE(CheckSettingsSound(file));
    } else {
      EXPECT_FALSE(std::filesystem::exists(kept));
      EXPECT_TRUE(os.lines.empty());
      if (c.kind == TEXT) {
        EXPECT_STREQ(LastNameBuffer(), "Henrietta");
      }
    }
  }
}
