/*
 * Checks that the processor count follows the affinity mask of the process, not the number of
 * processors in the machine.
 */
#include "engine/core/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include "tests/support/test_support.h"

TEST(Processors, TheAffinityIsCounted) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(ProcessorsAvailable(), CPU_COUNT(&set));
  // Narrowed to one processor (as taskset does), the count follows.
  EXPECT_TRUE(RunsToTheEndInAChild(
      [&set] {
        // Processor 0 may be outside the mask, so the first permitted one is looked up.
        int first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0 && ProcessorsAvailable() == 1;
      },
      10));
}
