/*
 * Counts the CPUs in the affinity mask, with sysconf as fallback and 1 as last resort.
 */
#include "engine/core/processors.h"

#include <sched.h>
#include <unistd.h>

int ProcessorsAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}
