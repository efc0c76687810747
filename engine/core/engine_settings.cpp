/*
 * Keeps one settings record and a byte of marks, one bit for each kind of table that exists.
 * Readers get a const reference to the live record, so later setter calls show through it. A
 * capacity setter tests its table's bit and silently keeps the old value while that is set.
 */
#include "engine/core/engine_settings.h"

namespace {
EngineSettings g_settings;
uint8_t g_tablesCreated = 0;
}  // namespace

const EngineSettings& Settings() { return g_settings; }

void EngineTableCreated(EngineTable table) { g_tablesCreated |= table; }
// Marks are bits, not counts, so one release reopens the setter after any number of creations.
void EngineTableReleased(EngineTable table) { g_tablesCreated &= uint8_t(~table); }

void SettingsNoteDisplayMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode) {
  g_settings.displayWidth = width;
  g_settings.displayHeight = height;
  g_settings.bitsPerPixel = bitsPerPixel;
  g_settings.windowMode = windowMode;
}

void SetSpriteCapacity(int32_t count) {
  if (!(g_tablesCreated & ENGINE_TABLE_SPRITES)) g_settings.spriteCapacity = count;
}

void SetFontCapacity(int32_t count) {
  if (!(g_tablesCreated & ENGINE_TABLE_FONTS)) g_settings.fontCapacity = count;
}

void SetHitRegionCapacity(int16_t count) {
  if (!(g_tablesCreated & ENGINE_TABLE_HIT_REGIONS)) g_settings.hitRegionCapacity = count;
}

void SetSoundFormat(uint8_t channels, uint8_t bitsPerSample, int32_t sampleRate) {
  g_settings.soundChannels = channels;
  g_settings.bitsPerSample = bitsPerSample;
  g_settings.sampleRate = sampleRate;
}

void SettingsSetFrameTime(int32_t milliseconds) { g_settings.frameTime = milliseconds; }

void SettingsResetForTest() {
  g_settings = EngineSettings();
  g_tablesCreated = 0;
}
