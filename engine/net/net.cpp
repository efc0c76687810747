#include "engine/net/net.h"

bool NetStart() { return true; }
void NetStop() {}
