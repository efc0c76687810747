#include "game/play/replay_watch.h"

bool WatchOpen() { return false; }
bool Watching() { return false; }
void WatchFrame() {}
