// The processor count in a browser page: one. The page's program runs on the
// browser's main thread without workers (no SharedArrayBuffer is asked of
// the server), so work that would be shared out runs in line.
#include "engine/core/processors.h"

int ProcessorsAvailable() { return 1; }
