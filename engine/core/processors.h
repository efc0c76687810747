// How many processors the process may run on.
#pragma once

// The processors of this process's affinity (taskset, cgroups), else those
// online; at least 1.
int ProcessorsAvailable();
