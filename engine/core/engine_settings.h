// Engine settings: the start-up configuration of the engine.
//
// One process-wide record with the engine's defaults in force from program
// load; the game's configuration hook overrides some of them before any
// subsystem starts. Capacity setters count only while their table does not
// exist yet. The record is data only: the setters that act at once (the
// display mode, the window's names and cursor) are in app/display_settings.h.
#pragma once

#include <cstdint>

constexpr int32_t FRAME_TIME_UNPACED = 26214;       // 0x6666: frames back to back
constexpr int32_t FRAME_TIME_SINGLE_FRAME = 30583;  // 0x7777: one frame, then close

struct EngineSettings {
  uint16_t displayWidth = 320, displayHeight = 240;  // logical pixels
  uint8_t bitsPerPixel = 8;
  uint8_t windowMode = 1;         // 1 windowed, 2 full screen
  int32_t frameTime = 15;         // milliseconds
  int32_t spriteCapacity = 500;
  int32_t fontCapacity = 1;
  int16_t hitRegionCapacity = 200;
  uint8_t soundChannels = 2;      // 0 = no sound, 2 = stereo
  uint8_t bitsPerSample = 8;
  int32_t sampleRate = 22050;     // Hz
  int32_t soundSlots = 50;
};

// Tables whose capacity is fixed once they exist.
enum EngineTable : uint8_t {
  ENGINE_TABLE_SPRITES = 0x01,
  ENGINE_TABLE_FONTS = 0x02,
  ENGINE_TABLE_HIT_REGIONS = 0x04,
};

const EngineSettings& Settings();

// Called by a table's owner when it allocates the table; the matching
// capacity setter is ignored from then on. EngineTableReleased undoes it.
void EngineTableCreated(EngineTable table);
void EngineTableReleased(EngineTable table);

// Records the display mode (windowMode 1 or 2); the display and
// SetDisplayMode keep the window state's copy of the window mode in step.
void SettingsNoteDisplayMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode);
void SetSpriteCapacity(int32_t count);
void SetFontCapacity(int32_t count);
void SetHitRegionCapacity(int16_t count);
void SetSoundFormat(uint8_t channels, uint8_t bitsPerSample, int32_t sampleRate);
// The frame time rule is in app/main_loop.h (SetFrameRate).
void SettingsSetFrameTime(int32_t milliseconds);

// Resets the record and every table mark to the defaults of program load
// (tests only).
void SettingsResetForTest();
