#include "game/frontend/game_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "tests/support/test_support.h"

namespace {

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
  void WriteConfig(const std::string& elements) {
    WriteText(folder.file("config.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<VantorXML>\n" + elements +
                                             "</VantorXML>\n");
  }
  TempUserFolder folder;
};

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
  for (int i = 0; i < 5; ++i) CycleOption(OPTION_SOUND_VOLUME);
  EXPECT_EQ(OptionIndex(OPTION_SOUND_VOLUME), 1);
  EXPECT_EQ(OptionValueCount(OPTION_SOUND_VOLUME), 5);
  EXPECT_EQ(OptionIndex(OPTION_COUNT), 0);
  EXPECT_STREQ(OptionValueText(OPTION_COUNT, 0), "");
  EXPECT_STREQ(OptionValueText(OPTION_EFFECTS_LEVEL, 4), "");
}
