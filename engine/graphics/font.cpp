#include "engine/graphics/font.h"

bool FontTableCreate(int32_t) { return false; }
void FontTableFree() {}
int32_t FontCapacity() { return 0; }
const Font* CurrentFont() { return nullptr; }
void BuildFont(uint32_t, uint16_t, uint16_t, int16_t, const int16_t*, const int16_t*) {}
void SelectFont(int32_t) {}
uint16_t MeasureText(const char*, uint8_t) { return 0; }
int16_t FontLineHeight() { return 0; }
void DrawText(int16_t, int16_t, const char*, uint8_t, uint16_t, int16_t) {}
int16_t DrawTextWrapped(int16_t, int16_t, int16_t, const char*, uint8_t, uint16_t, int16_t) { return 0; }
