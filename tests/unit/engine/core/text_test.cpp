/*
 * Checks the text helpers: comparing, searching, case, bounded copying, formatting, replacing,
 * trimming and number parsing. Most tests run a table of named rows, with the name traced so a
 * failure shows its row. Text is treated as single bytes, and only ASCII letters have case.
 * Writing helpers take the size of the buffer, terminator included, and answer false when the
 * result does not fit.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(Text, EqualsFoldsOnlyAsciiLetters) {
  static const struct {
    const char* name;
    const char* a;
    const char* b;
    // True compares case as it stands, false folds it.
    bool exact;
    bool equal;
  } cases[] = {
      {"same", "Yolk", "Yolk", true, true},
      {"case exact", "Yolk", "yolk", true, false},
      {"case folded", "YoLK", "yolk", false, true},
      {"latin-1 byte not folded", "\xC9t\xE9", "\xE9t\xE9", false, false},
      {"latin-1 byte exact", "\xE9", "\xE9", false, true},
      {"prefix", "Yolk", "Yolks", false, false},
      {"empty", "", "", true, true},
      {"null as empty", nullptr, "", true, true},
      {"bracket vs underscore", "[", "{", false, false},
  };
  // The bytes '[' and '{' differ by 0x20, just as 'A' and 'a' do, so folding by that bit without a
  // check for letters would make them equal. The same holds for 0xC9 and 0xE9.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextEquals(c.a, c.b, c.exact), c.equal);
  }
}

// An absent part gives -1, an empty part is found at 0, and null text counts as empty.
TEST(Text, FindReturnsFirstIndex) {
  static const struct {
    const char* name;
    const char* text;
    const char* part;
    bool exact;
    int index;
  } cases[] = {
      {"middle", "Game Over", "Over", true, 5},
      {"folded", "Game Over", "oVER", false, 5},
      {"exact misses other case", "Game Over", "over", true, -1},
      {"empty part at start", "abc", "", true, 0},
      {"empty text", "", "a", true, -1},
      {"first of two", "abab", "b", true, 1},
      {"longer than text", "ab", "abc", true, -1},
      {"null text", nullptr, "a", false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextFind(c.text, c.part, c.exact), c.index);
  }
}

TEST(Text, CaseConversionLeavesOtherBytes) {
  char text[] = "Ab\xE9z[9";
  TextToUpper(text);
  EXPECT_STREQ(text, "AB\xE9Z[9");
  TextToLower(text);
  EXPECT_STREQ(text, "ab\xE9z[9");
  // '{' comes right after 'z' and '@' right before 'A', so these catch a letter range that is one
  // too wide.
  EXPECT_EQ(CharToUpper('{'), '{');
  EXPECT_EQ(CharToLower('@'), '@');
}

TEST(Text, BoundedCopiesNeverOverrun) {
  char small[6];
  // Filled with a non-zero byte, so a missing terminator would show.
  memset(small, 'x', sizeof small);
  // Five characters and the terminator fill the six bytes exactly; one more character is refused.
  EXPECT_TRUE(TextCopy(small, sizeof small, "hello"));
  EXPECT_STREQ(small, "hello");
  EXPECT_FALSE(TextCopy(small, sizeof small, "hello!"));
  EXPECT_STREQ(small, "hello");
  EXPECT_FALSE(TextAppend(small, sizeof small, "x"));
  EXPECT_STREQ(small, "hello");
  TextCopy(small, sizeof small, "ab");
  EXPECT_TRUE(TextAppend(small, sizeof small, "cd"));
  EXPECT_STREQ(small, "abcd");
  TextClear(small);
  EXPECT_EQ(TextLength(small), 0u);
  EXPECT_EQ(TextLength(nullptr), 0u);

  char fixed[6];
  memset(fixed, 'x', sizeof fixed);
  TextCopyFixed(fixed, "ab", 5);
  EXPECT_EQ(std::string(fixed, 6), std::string("ab\0\0\0x", 6));  // zero-filled to n, no further
  // A source longer than n fills all five bytes and leaves no terminator, hence the explicit
  // length in the check.
  TextCopyFixed(fixed, "abcdefg", 5);
  EXPECT_EQ(std::string(fixed, 5), "abcde");
}

TEST(Text, FormatAndNumbers) {
  char buf[8];
  EXPECT_TRUE(TextFormat(buf, sizeof buf, "%d-%s", 12, "ab"));
  EXPECT_STREQ(buf, "12-ab");
  // False here means cut, not untouched: seven characters and the terminator remain.
  EXPECT_FALSE(TextFormat(buf, sizeof buf, "%s", "too long text"));
  EXPECT_STREQ(buf, "too lon");
  // The smallest int is written as a difference because 2147483648 alone does not fit an int.
  TextFromInt(buf, sizeof buf, -2147483647 - 1);
  EXPECT_STREQ(buf, "-214748");  // cut, still terminated
  char wide[16];
  TextFromInt(wide, sizeof wide, -2147483647 - 1);
  EXPECT_STREQ(wide, "-2147483648");
}

TEST(Text, ReplaceAllIsLeftToRightAndBounded) {
  static const struct {
    const char* name;
    const char* text;
    const char* find;
    const char* repl;
    bool ok;
    const char* result;
  } cases[] = {
      {"each occurrence", "a&b&c", "&", "%26", true, "a%26b%26c"},
      {"non-overlapping", "aaa", "aa", "b", true, "ba"},
      {"replacement contains find", "ab", "a", "aa", true, "aab"},
      {"to nothing", "x--y--", "--", "", true, "xy"},
      {"none found", "abc", "z", "y", true, "abc"},
      {"empty find refused", "abc", "", "y", false, "abc"},
  };
  // In "aaa" the first two letters become "b" and the last stays. Replaced text is not searched
  // again, or turning "a" into "aa" would never end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char text[64];
    TextCopy(text, sizeof text, c.text);
    EXPECT_EQ(ReplaceAll(text, sizeof text, c.find, c.repl), c.ok);
    EXPECT_STREQ(text, c.result);
  }
  char tight[6] = "aaaa";
  EXPECT_FALSE(ReplaceAll(tight, sizeof tight, "a", "bb"));  // 8 characters do not fit 6 bytes
  // Unlike TextFormat, a replacement that does not fit changes nothing.
  EXPECT_STREQ(tight, "aaaa");

  std::string big(TEXT_REPLACE_MAX - 1, 'a');
  // The buffer has 19999 bytes, just enough for the 19998 doubled characters and a terminator. The
  // refusal below therefore comes from TEXT_REPLACE_MAX and not from the buffer size.
  std::string buffer = big + std::string(TEXT_REPLACE_MAX, '\0');
  EXPECT_FALSE(ReplaceAll(buffer.data(), buffer.size(), "a", "aa"));  // past 10000 bytes
  EXPECT_TRUE(ReplaceAll(buffer.data(), buffer.size(), "a", "b"));     // 9999 characters fit
  // Going through c_str() stops at the first zero and drops the unused rest of the buffer.
  EXPECT_EQ(std::string(buffer.c_str()), std::string(TEXT_REPLACE_MAX - 1, 'b'));
}

TEST(Text, TrimPrefixAndStrip) {
  static const struct {
    const char* name;
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"both sides", " \t Yolk \t", "Yolk"},
      {"inner kept", "a b", "a b"},
      {"only blanks", " \t ", ""},
      {"empty", "", ""},
      {"newline kept", "\nx\n", "\nx\n"},
  };
  // Blanks here are spaces and tabs; a newline is kept and also shields what lies inside it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char text[32];
    TextCopy(text, sizeof text, c.text);
    TrimText(text);
    EXPECT_STREQ(text, c.trimmed);
  }
  char text[10] = "Shaper";
  // "YoShaper" needs 9 of the 10 bytes; a second prefix would need 11 and is refused with the text
  // unchanged.
  EXPECT_TRUE(TextInsertPrefix(text, sizeof text, "Yo"));
  EXPECT_STREQ(text, "YoShaper");
  EXPECT_FALSE(TextInsertPrefix(text, sizeof text, "ab"));
  EXPECT_STREQ(text, "YoShaper");
  char zeros[] = "000120";
  TextStripLeading(zeros, '0');
  // Stripping stops at the first other character, so the last zero stays.
  EXPECT_STREQ(zeros, "120");
  char all[] = "000";
  TextStripLeading(all, '0');
  EXPECT_STREQ(all, "");
}

TEST(Text, ParseIntTakesSignAndDigits) {
  static const struct {
    const char* name;
    const char* text;
    int32_t value;
  } cases[] = {
      {"plain", "42", 42},
      {"blanks first", " \t 7", 7},
      {"minus", "-15", -15},
      {"plus", "+3", 3},
      {"stops at other", "12ab3", 12},
      {"no digits", "abc", 0},
      {"sign only", "-", 0},
      {"two signs", "--4", 0},
      {"blank after sign", "- 4", 0},
      {"empty", "", 0},
      {"null", nullptr, 0},
      {"largest", "2147483647", 2147483647},
      {"smallest", "-2147483648", -2147483647 - 1},
      {"saturates high", "99999999999", 2147483647},
      {"saturates low", "-99999999999", -2147483647 - 1},
  };
  // Blanks may come before the sign but not after it, only one sign is taken, and values beyond 32
  // bits stop at the nearest limit instead of wrapping.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseInt(c.text), c.value);
  }
}

TEST(Text, SmallNumberHelpers) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-5, 0, 3), 0);
  EXPECT_EQ(Clamp(2, 0, 3), 2);
  // Zero counts as positive, so the result can be used as a factor without wiping out a value.
  EXPECT_EQ(Sign(0), 1);
  EXPECT_EQ(Sign(-9), -1);
  EXPECT_EQ(Abs(-9), 9);
  EXPECT_EQ(Min(2, -2), -2);
  EXPECT_EQ(Max(2, -2), 2);
  // In C++ -3 % 2 is -1, so a test for a remainder of 1 would miss negative odd numbers.
  EXPECT_TRUE(IsOdd(-3));
  EXPECT_FALSE(IsOdd(4));
}
