/*
 * Checks the in-memory store of text settings: lookup by key without regard to ASCII case,
 * replacement in place, reading values as integers, and the limit on the number of keys. The store
 * is shared by the whole process, so the fixture empties it before and after each test.
 */
#include "engine/storage/settings_store.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { SettingsClear(); }
  void TearDown() override { SettingsClear(); }
};

}  // namespace

TEST_F(SettingsStore, SetReplacesKeySpellingAndValue) {
  EXPECT_TRUE(SettingSet("screenmode", "a"));
  EXPECT_TRUE(SettingSet("Other", "b"));
  // Matches the first entry despite the different case, so it takes over slot 0 with the new
  // spelling and the count stays at 2.
  EXPECT_TRUE(SettingSet("ScreenMode", "c"));
  ASSERT_EQ(SettingCount(), 2);
  EXPECT_STREQ(SettingAt(0)->key, "ScreenMode");
  EXPECT_STREQ(SettingAt(0)->value, "c");
  EXPECT_STREQ(SettingGet("SCREENMODE"), "c");
  EXPECT_EQ(SettingGet("missing"), nullptr);
  EXPECT_TRUE(SettingEquals("screenMODE", "C"));
  // A missing key is not the same as an empty value.
  EXPECT_FALSE(SettingEquals("missing", ""));
  EXPECT_FALSE(SettingSet(nullptr, "x"));
  EXPECT_TRUE(SettingSet("null value", nullptr));
  EXPECT_STREQ(SettingGet("null value"), "");
}

// Case folding touches only A-Z.
TEST_F(SettingsStore, KeysFoldOnlyAsciiLetters) {
  // The two last bytes differ by 0x20, just as 'a' and 'A' do, yet must count as different keys.
  SettingSet("caf\xE9", "1");
  SettingSet("CAF\xC9", "2");
  EXPECT_EQ(SettingCount(), 2);
}

TEST_F(SettingsStore, GetInt) {
  struct Case {
    const char* name;
    const char* value;
    int32_t expected;
  };
  static const Case kCases[] = {
      {"space minus digits letters", " -12abc", -12},
      {"plus seven", "+7", 7},
      {"letters only", "abc", 0},
      {"tabs", "\t\t42", 42},
      {"largest", "2147483647", 2147483647},
      {"smallest", "-2147483648", -2147483647 - 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingSet("n", c.value);
    EXPECT_EQ(SettingGetInt("n"), c.expected);
  }
  EXPECT_EQ(SettingGetInt("missing"), 0);
  // The smallest value is written as a subtraction because 2147483648 does not fit in a 32-bit
  // int.
  SettingSetInt("n", -2147483647 - 1);
  EXPECT_STREQ(SettingGet("n"), "-2147483648");
}

TEST_F(SettingsStore, FullStoreRefusesNewKeysOnly) {
  for (int i = 0; i < SETTINGS_CAPACITY; ++i) ASSERT_TRUE(SettingSetInt(("key" + std::to_string(i)).c_str(), i));
  // The keys run from key0, so the names key999 and key1000 rely on a capacity of 1000. A changed
  // capacity needs changed names here.
  EXPECT_FALSE(SettingSet("key1000", "x"));
  EXPECT_EQ(SettingGet("key1000"), nullptr);
  EXPECT_TRUE(SettingSet("KEY999", "changed"));
  EXPECT_STREQ(SettingGet("key999"), "changed");
  EXPECT_EQ(SettingCount(), SETTINGS_CAPACITY);
  SettingsClear();
  EXPECT_EQ(SettingCount(), 0);
  EXPECT_EQ(SettingGet("key0"), nullptr);
}
