#include "engine/app/input.h"

bool HitRegionsCreate(int16_t) { return true; }
void HitRegionsFree() {}
uint8_t InputFocusState() { return FOCUS_ACTIVE; }
