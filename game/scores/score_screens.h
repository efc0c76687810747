// The high-score screen (7) and the name entry screen after a game (8).
#pragma once

#include <cstdint>

bool HighScoresOpen(uint8_t argument);
void HighScoresFrame();
bool NameEntryOpen(uint8_t argument);
void NameEntryFrame();
