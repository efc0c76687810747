// How many processors the process may run on.
//
// Defined by the platform back end (engine/platform/posix on Linux), as only
// the platform knows which processors the process is allowed.
#pragma once

// The processors of this process's affinity (taskset, cgroups), else those
// online; at least 1.
int ProcessorsAvailable();
