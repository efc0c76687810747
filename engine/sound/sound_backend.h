// The mixer behind the sound device: one table of entry points.
//
// The real table is the back end's, SDL2_mixer
// (engine/platform/sdl/sound_output_sdl.cpp): one mixer channel per slot,
// one static chunk per loaded slot. Tests install a recording double
// instead. Slot numbers reaching the backend are always 0-49.
#pragma once

#include <cstdint>

struct SoundBackend {
  // Opens the output (channels, bits 8 or 16, rate in Hz) with one channel
  // per slot; false when there is no usable device.
  bool (*open)(uint8_t channels, uint8_t bits, int32_t sampleRate, int slotCount);
  void (*close)();
  // Converts the PCM (8-bit unsigned or 16-bit signed little-endian, frames
  // interleaved) once to the output format and keeps it as the slot's chunk,
  // replacing any previous one. The PCM is only read.
  bool (*createBuffer)(int slot, const void* pcm, uint32_t bytes, uint16_t channels, uint32_t sampleRate,
                       uint16_t bits);
  void (*releaseBuffer)(int slot);
  // Starts the slot's chunk on the slot's channel from the beginning, once.
  bool (*play)(int slot);
  void (*stop)(int slot);
  // Linear volume 0-128 of the slot's channel.
  bool (*setVolume)(int slot, int32_t mixerVolume);
  bool (*isPlaying)(int slot);
  // Why the last open failed, in words for the player ("" when it did not);
  // may be null.
  const char* (*failure)() = nullptr;
};

// The table in use; tests replace it before SoundStart.
SoundBackend& SoundBackendTable();
void SoundBackendResetForTest();  // back to the mixer
// The SDL2_mixer entry points.
SoundBackend MixerSoundBackend();

struct SoundSlot;
// The slot record the loader fills (sound_archive.cpp); null without a
// ready device or outside the table.
SoundSlot* SoundSlotForLoading(int slot);
