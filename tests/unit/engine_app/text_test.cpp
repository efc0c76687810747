/*
 * Comparing without exact case treats "a" and "A" as the same text.
 */
#include "engine/app/text.h"

#include <gtest/gtest.h>

TEST(Text, Placeholder) { EXPECT_TRUE(TextEquals("a", "A", false)); }
