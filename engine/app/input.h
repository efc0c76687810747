// Input state, event queues and hit regions.
#pragma once

#include <cstdint>

// Allocates capacity hit regions, all inactive. False leaves no table (hit
// tests then find nothing).
bool HitRegionsCreate(int16_t capacity);
void HitRegionsFree();

// Focus state: FOCUS_ACTIVE while the window has the input focus,
// FOCUS_LOST after it lost it.
constexpr uint8_t FOCUS_ACTIVE = 8;
constexpr uint8_t FOCUS_LOST = 4;
uint8_t InputFocusState();
