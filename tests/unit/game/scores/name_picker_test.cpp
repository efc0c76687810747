/*
 * Checks stepwise editing of a name held as single-byte characters. A table runs one step per case
 * on a fresh buffer and compares both text and position, since a step may change either. A second
 * test covers where editing starts for empty, partly filled and full names.
 */
#include "game/scores/name_picker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(NamePicker, StepsOverLettersAndPlaces) {
  struct Case {
    const char* name;
    const char* text;
    // Counts from 0; the text's length means the free place after the letters. Anything beyond is
    // brought back before the step: 9 on "AB" becomes 2, then left gives 1.
    int position;
    PickerStep step;
    const char* want;
    int wantPosition;
  } static const cases[] = {
      {"up after the letters adds A", "AB", 2, PICKER_UP, "ABA", 2},
      {"down after the letters adds Z", "AB", 2, PICKER_DOWN, "ABZ", 2},
      {"up on a letter: the next", "AB", 1, PICKER_UP, "AC", 1},
      {"down on a letter: the one before", "AC", 1, PICKER_DOWN, "AB", 1},
      {"down from A wraps to the last mark", "A", 0, PICKER_DOWN, "&", 0},
      {"up from the last mark wraps to A", "&", 0, PICKER_UP, "A", 0},
      {"Z goes on to the accented capitals", "Z", 0, PICKER_UP, "\xc0", 0},
      {"the last of them to the digits", "\xde", 0, PICKER_UP, "0", 0},
      {"z to sharp s and the accented small letters", "z\xe9", 0, PICKER_UP, "\xdf\xe9", 0},
      {"an accented letter steps on", "Ren\xe9", 3, PICKER_UP, "Ren\xea", 3},
      {"y with diaeresis goes on to the marks", "\xff", 0, PICKER_UP, " ", 0},
      {"a letter not in the list goes to A", "\xd7", 0, PICKER_UP, "A", 0},
      {"empty name: up adds A", "", 0, PICKER_UP, "A", 0},
      {"left", "ABC", 2, PICKER_LEFT, "ABC", 1},
      {"left stops at the first letter", "ABC", 0, PICKER_LEFT, "ABC", 0},
      {"right to the place after the letters", "ABC", 2, PICKER_RIGHT, "ABC", 3},
      {"right stops there", "ABC", 3, PICKER_RIGHT, "ABC", 3},
      {"right stops at the last letter of a full name", "ABCDEFGHIJKLMNOPQRST", 19, PICKER_RIGHT,
       "ABCDEFGHIJKLMNOPQRST", 19},
      {"a full name gets no letter more", "ABCDEFGHIJKLMNOPQRST", 25, PICKER_UP, "ABCDEFGHIJKLMNOPQRSU", 19},
      {"erase on a letter closes up", "ABC", 1, PICKER_ERASE, "AC", 1},
      {"erase after the letters takes the last", "ABC", 3, PICKER_ERASE, "AB", 2},
      {"erase on an empty name does nothing", "", 0, PICKER_ERASE, "", 0},
      {"a position beyond the name is brought back", "AB", 9, PICKER_LEFT, "AB", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One zeroed byte beyond the 20 letters keeps a full name terminated, as strncpy then adds no
    // zero.
    char text[21] = {};
    std::strncpy(text, c.text, 20);
    int position = c.position;
    // The limit counts letters without the terminator. A full name has no free place, so position
    // 25 becomes 19 and up turns T into U.
    NamePickerStep(text, 20, &position, c.step);
    EXPECT_EQ(std::string(text), c.want);
    EXPECT_EQ(position, c.wantPosition);
  }
}

TEST(NamePicker, StartsAfterTheLettersOrOnTheLastOfAFullName) {
  EXPECT_EQ(NamePickerStart("", 20), 0);
  EXPECT_EQ(NamePickerStart("Hen", 20), 3);
  // Twenty letters reach the limit, so the start is 20 - 1 = 19.
  EXPECT_EQ(NamePickerStart("ABCDEFGHIJKLMNOPQRST", 20), 19);
}

}  // namespace
