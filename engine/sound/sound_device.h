// Sound device and its 50 slots.
//
// Short effects, fully decoded at load time: each loaded slot holds one
// static mixer buffer with the whole sound in PCM, played on the slot's own
// mixer channel. Playing a slot restarts it from the beginning, so one slot
// never overlaps itself while different slots sound together. There is no
// streaming and no music.
//
// Without a device (sound off through 0 channels, or no audio device) the
// game keeps running silently: loading and playing report success and do
// nothing. Slot numbers outside 0-49 are ignored by every operation.
#pragma once

#include <cstdint>

constexpr int SOUND_SLOT_COUNT = 50;

// Play flags. They are recorded in the slot and have no audible effect:
// every sound plays once, centred.
constexpr uint8_t SOUND_PLAY_REPEAT = 0x01;       // sets the slot's repeat mark
constexpr uint8_t SOUND_PLAY_NO_REPEAT = 0x02;    // clears it
constexpr uint8_t SOUND_PLAY_PAN_RIGHT = 0x04;    // pan mark +10
constexpr uint8_t SOUND_PLAY_PAN_LEFT = 0x10;     // pan mark -10 (when bit 2 is clear)

// Volume 0-100 becomes (volume - 100) * 50 hundredths of a decibel: 100 is
// full level, 0 is -50 dB (quiet, not silent).
constexpr int32_t SOUND_VOLUME_MAX = 100;
constexpr int32_t SOUND_CENTIBELS_PER_STEP = 50;

struct SoundSlot {
  uint8_t loaded = 0;          // 1 when the slot holds a playable buffer
  uint16_t formatTag = 0;      // as found in the file: 1 PCM, 2 Microsoft ADPCM
  uint16_t channels = 0;
  uint32_t sampleRate = 0;     // frames per second
  uint16_t blockAlign = 0;     // bytes per frame of the PCM
  uint32_t byteRate = 0;       // bytes per second of the PCM
  uint16_t bitsPerSample = 0;  // of the PCM: 8 (unsigned) or 16 (signed little-endian)
  uint32_t dataSize = 0;       // bytes of PCM sample data
  uint32_t dataOffset = 0;     // where the sample data starts in the file image (while loading)
  void* sampleData = nullptr;  // MEM_KEEP block with the PCM while the buffer is filled
  const void* fileImage = nullptr;  // the WAV image while it is being loaded
  // Recorded from the play flags; nothing reads them.
  uint8_t repeatMark = 0;
  int8_t panMark = 0;          // -10, 0 or +10
  uint32_t endTimeMs = 0;      // start time plus the whole seconds the sound lasts
};

// --- device ---------------------------------------------------------------------
// Opens the mixer with the format of the engine settings (channels, bits,
// rate; the engine calls this only when channels is not 0) and empties every
// slot. False leaves the device not ready and the game silent. A second call
// while ready changes nothing and returns true.
bool SoundStart();
// Why the last SoundStart left the device not ready, in words for the
// player; "" when it did not fail (or was never asked).
const char* SoundStartFailure();
// Runs the shutdown hook (the game's sound archive goes with it), stops
// every slot, releases every buffer and closes the mixer; repeatable.
void SoundShutdown();
// What SoundShutdown runs first: the sound archive sets its release here
// when it opens an archive (sound_archive.h), so no address into its data
// survives the shutdown. Null sets none.
using SoundShutdownHook = void (*)();
void SoundSetShutdownHook(SoundShutdownHook hook);
bool SoundDeviceReady();

// --- slots ----------------------------------------------------------------------
// Hands the slot's sample data (channels, rate, bits, dataSize) to the mixer
// as the slot's static buffer, converted once to the mixer's format. On
// failure the slot's sample data block is released. The loader (SoundLoadWav)
// marks the slot loaded on true.
bool SoundCreateSlotBuffer(int slot);
// Restarts a loaded slot from the beginning at volume 0-100 (clamped), once.
// True when nothing needs doing (no device, slot outside the table, slot not
// loaded); false only when a loaded slot failed to start. Once the settings
// say 0 channels (sound switched off while running) it stops every slot
// and plays nothing.
bool SoundPlay(int slot, uint8_t playFlags, int32_t volume);
void SoundStop(int slot);
void SoundStopAll();
// Sets a loaded slot's volume 0-100 (clamped); false without a device or a
// loaded slot.
bool SoundSetVolume(int slot, int32_t volume);
// Stops the slot, releases its buffer and any sample data, marks it empty.
void SoundUnload(int slot);
// True when the slot number is below 50 and the slot is loaded.
bool SoundIsLoaded(int slot);
// The slot's record, or null outside the table (read only; tests and tools).
const SoundSlot* SoundSlotInfo(int slot);
// True while the slot's channel is sounding (false without a device).
bool SoundIsPlaying(int slot);

// --- volume arithmetic ---------------------------------------------------------
// (Clamp(volume, 0, 100) - 100) * 50: 100 -> 0, 90 -> -500, 0 -> -5000.
int32_t SoundVolumeToCentibels(int32_t volume);
// Hundredths of a decibel (<= 0) to the mixer's linear volume 1-128:
// round(128 * 10^(centibels / 2000)), never below 1, the mixer's quietest
// step that is not silence.
int32_t SoundCentibelsToMixerVolume(int32_t centibels);
