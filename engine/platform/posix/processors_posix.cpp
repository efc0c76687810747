// The processor count on Linux: the process's affinity (taskset, cgroups),
// else the processors online.
#include <sched.h>
#include <unistd.h>

#include "engine/core/processors.h"

int ProcessorsAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}
