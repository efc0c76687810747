#include "game/frontend/game_sound.h"

void PlayGameSound(int, uint32_t) {}
