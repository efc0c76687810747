/*
 * Keeps a fixed table of sound slots and turns slot requests into calls on a replaceable table of
 * mixer functions. SoundStart opens the output and marks the device ready; a loader then fills a
 * slot record, has SoundCreateSlotBuffer pass the PCM on, and marks the slot loaded. Playing,
 * stopping and volume changes reach the mixer only for a loaded slot on a ready device.
 * SoundShutdown empties the table again, and everything shares the one g_device record.
 */
#include "engine/sound/sound_device.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/sound/sound_backend.h"
#include "engine/storage/mem_block.h"

// ============================================================================
// Device state
// ============================================================================

namespace {

struct SoundDeviceState {
  bool ready = false;
  SoundSlot slots[SOUND_SLOT_COUNT];
  char failure[256] = "";  // why the last start left the device not ready
  SoundShutdownHook shutdownHook = nullptr;
};

SoundDeviceState g_device;
SoundBackend g_backend = MixerSoundBackend();

bool ValidSlot(int slot) { return slot >= 0 && slot < SOUND_SLOT_COUNT; }

// A loaded slot on a ready device: the only case where the mixer is asked.
bool Playable(int slot) { return g_device.ready && ValidSlot(slot) && g_device.slots[slot].loaded; }

void ReleaseSampleData(SoundSlot& s) {
  if (s.sampleData) MemFree(s.sampleData);
  s.sampleData = nullptr;
}

}  // namespace

// Hands out the live table, so a change takes effect on the next call. Swap it only while the
// device is not ready, or buffers opened by one back end are released through another.
SoundBackend& SoundBackendTable() { return g_backend; }
void SoundBackendResetForTest() { g_backend = MixerSoundBackend(); }

// ============================================================================
// Device
// ============================================================================

bool SoundStart() {
  if (g_device.ready) return true;
  const EngineSettings& settings = Settings();
  if (settings.soundChannels == 0) return false;
  for (SoundSlot& s : g_device.slots) s = SoundSlot();
  g_device.failure[0] = 0;
  if (!g_backend.open(settings.soundChannels, settings.bitsPerSample, settings.sampleRate, SOUND_SLOT_COUNT)) {
    // The back end may have no failure entry, or one returning null or ""; each case ends in the
    // general text below.
    const char* reason = g_backend.failure ? g_backend.failure() : nullptr;
    TextCopy(g_device.failure, sizeof g_device.failure,
             reason && reason[0] ? reason : "no sound device could be opened");
    return false;
  }
  g_device.ready = true;
  return true;
}

const char* SoundStartFailure() { return g_device.failure; }

void SoundSetShutdownHook(SoundShutdownHook hook) { g_device.shutdownHook = hook; }

void SoundShutdown() {
  // The hook runs before the ready check, so it is called even when the device never started, and
  // while the slots are still intact.
  if (g_device.shutdownHook) g_device.shutdownHook();
  if (!g_device.ready) return;
  for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
    SoundSlot& s = g_device.slots[slot];
    g_backend.stop(slot);
    if (s.loaded) g_backend.releaseBuffer(slot);
    ReleaseSampleData(s);
    s = SoundSlot();
  }
  g_device.ready = false;
  g_backend.close();
}

bool SoundDeviceReady() { return g_device.ready; }

// ============================================================================
// Slots
// ============================================================================

bool SoundCreateSlotBuffer(int slot) {
  if (!g_device.ready || !ValidSlot(slot)) return false;
  SoundSlot& s = g_device.slots[slot];
  if (!s.sampleData) return false;
  // Success leaves both the sample block and the loaded mark alone: the slot stays unplayable
  // until the caller sets loaded, and the block stays until the caller, SoundUnload or
  // SoundShutdown frees it.
  if (g_backend.createBuffer(slot, s.sampleData, s.dataSize, s.channels, s.sampleRate, s.bitsPerSample))
    return true;
  ReleaseSampleData(s);
  return false;
}

bool SoundPlay(int slot, uint8_t playFlags, int32_t volume) {
  // Sound switched off after the start (SetSoundFormat with 0 channels):
  // silence everything and play nothing from now on.
  if (g_device.ready && Settings().soundChannels == 0) {
    // The slots stay loaded and the device ready, so playing works again once the settings name
    // channels.
    SoundStopAll();
    return true;
  }
  if (!Playable(slot)) return true;
  SoundSlot& s = g_device.slots[slot];
  // With neither flag the earlier mark stays; with both, the second test wins and clears it.
  if (playFlags & SOUND_PLAY_REPEAT) s.repeatMark = 1;
  if (playFlags & SOUND_PLAY_NO_REPEAT) s.repeatMark = 0;
  if (playFlags & SOUND_PLAY_PAN_RIGHT)
    s.panMark = 10;
  else if (playFlags & SOUND_PLAY_PAN_LEFT)
    s.panMark = -10;
  else
    s.panMark = 0;
  // Whole seconds only: 55125 bytes at 22050 a second give 2, so the end time is 2000 ms after the
  // start.
  uint32_t seconds = s.byteRate ? s.dataSize / s.byteRate : 0;
  s.endTimeMs = ElapsedMs() + seconds * 1000;

  // The volume is set between stop and play, so the sound does not begin at the level of the
  // previous one.
  g_backend.stop(slot);
  SoundSetVolume(slot, volume);
  return g_backend.play(slot);
}

void SoundStop(int slot) {
  if (!Playable(slot)) return;
  g_device.slots[slot].repeatMark = 0;
  g_backend.stop(slot);
}

void SoundStopAll() {
  for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) SoundStop(slot);
}

bool SoundSetVolume(int slot, int32_t volume) {
  if (!Playable(slot)) return false;
  return g_backend.setVolume(slot, SoundCentibelsToMixerVolume(SoundVolumeToCentibels(volume)));
}

void SoundUnload(int slot) {
  if (!g_device.ready || !ValidSlot(slot)) return;
  SoundSlot& s = g_device.slots[slot];
  // Freed before the loaded test, because a slot whose loading did not finish can hold a block
  // without being loaded.
  ReleaseSampleData(s);
  if (!s.loaded) return;
  g_backend.stop(slot);
  g_backend.releaseBuffer(slot);
  s.loaded = 0;
}

bool SoundIsLoaded(int slot) { return ValidSlot(slot) && g_device.slots[slot].loaded; }

const SoundSlot* SoundSlotInfo(int slot) { return ValidSlot(slot) ? &g_device.slots[slot] : nullptr; }

// The loader (sound_archive.cpp) fills the slot record through this.
SoundSlot* SoundSlotForLoading(int slot) {
  return g_device.ready && ValidSlot(slot) ? &g_device.slots[slot] : nullptr;
}

bool SoundIsPlaying(int slot) {
  return g_device.ready && ValidSlot(slot) && g_device.slots[slot].loaded && g_backend.isPlaying(slot);
}

// ============================================================================
// Volume arithmetic
// ============================================================================

int32_t SoundVolumeToCentibels(int32_t volume) {
  // Clamping comes first, so 150 counts as 100 and gives 0.
  return (Clamp(volume, 0, SOUND_VOLUME_MAX) - SOUND_VOLUME_MAX) * SOUND_CENTIBELS_PER_STEP;
}

int32_t SoundCentibelsToMixerVolume(int32_t centibels) {
  if (centibels > 0) centibels = 0;
  // An amplitude ratio is 10^(dB / 20), and hundredths of a decibel make that 2000. For -500 this
  // is 0.562, giving volume 72; for -5000 it is 0.003, which rounds to 0 and is raised to 1 below.
  double linear = std::pow(10.0, double(centibels) / 2000.0);
  int32_t volume = int32_t(std::lround(128.0 * linear));
  return Clamp(volume, 1, 128);
}
