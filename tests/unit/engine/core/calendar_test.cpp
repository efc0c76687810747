/*
 * Checks the conversions between seconds since 1970, days written as the number YYYYMMDD, day
 * counts from 1970-01-01 and text. Times outside the supported span are clamped to its ends, while
 * days that do not exist give -1, 0 or false, depending on the function.
 */
#include "engine/core/calendar.h"

#include <gtest/gtest.h>

#include <string>

TEST(Calendar, DaysOfTimes) {
  static const struct {
    const char* name;
    int64_t seconds;
    uint32_t day;
  } cases[] = {{"the start", 0, 19700101},          {"before it", -5, 19700101},
               {"a day's last second", 86399, 19700101}, {"the next", 86400, 19700102},
               {"2027-01-02 12:00", 1798891200, 20270102}, {"a leap day", 951782400, 20000229},
               {"far on", INT64_MAX, 99991231}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CalendarDay(c.seconds), c.day);
  }
}

TEST(Calendar, CountingDays) {
  EXPECT_EQ(CalendarDayNumber(19700101), 0);
  EXPECT_EQ(CalendarDayNumber(20270102), 20820);
  EXPECT_EQ(CalendarDayNumber(20230229), -1);
  EXPECT_EQ(CalendarAddDays(20241231, 1), 20250101u);
  EXPECT_EQ(CalendarAddDays(20240301, -1), 20240229u);
  EXPECT_EQ(CalendarAddDays(21000301, -1), 21000228u);  // no leap day in 2100
  EXPECT_EQ(CalendarAddDays(19700101, -1), 0u);
  EXPECT_EQ(CalendarAddDays(20230229, 3), 0u);
  // Walks through 2023 and the leap year 2024, so each month end and February 29 must advance the
  // count by exactly one.
  for (uint32_t day = 20230101; day != 20250101; day = CalendarAddDays(day, 1)) {
    ASSERT_TRUE(CalendarDayExists(day)) << day;
    ASSERT_EQ(CalendarDayNumber(CalendarAddDays(day, 1)), CalendarDayNumber(day) + 1) << day;
  }
  // Ten characters and the terminator; a size of 10 is refused below.
  char text[11];
  ASSERT_TRUE(CalendarDayText(20270102, text, sizeof text));
  EXPECT_EQ(std::string(text), "2027-01-02");
  EXPECT_FALSE(CalendarDayText(20270132, text, sizeof text));
  EXPECT_FALSE(CalendarDayText(20270102, text, 10));
}
