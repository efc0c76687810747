#include "engine/app/screen_manager.h"

void ScreenFrame() {}
int CurrentScreenId() { return -1; }
