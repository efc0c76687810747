/*
 * Fills the table from SoundBackendTable() with lambdas that append one text entry per call to a
 * shared record and answer from its result flags, so a test can choose what open, create and play
 * return and then read the calls back in order. The lambdas capture nothing and reach the record
 * through file-scope state, so installing again also discards the flags a test has set. The
 * isPlaying entry leaves no trace in the log.
 */
#include "tests/unit/engine/sound/recording_backend.h"

#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"

namespace {

RecordingMixer g_recorder;
bool g_held[SOUND_SLOT_COUNT];

void Note(const std::string& text) { g_recorder.log += text + ";"; }

}  // namespace

RecordingMixer& Recorder() { return g_recorder; }

void InstallRecordingMixer() {
  g_recorder = RecordingMixer();
  for (bool& held : g_held) held = false;
  SoundBackend& b = SoundBackendTable();
  b.open = [](uint8_t channels, uint8_t bits, int32_t rate, int slots) {
    Note("open " + std::to_string(channels) + " " + std::to_string(bits) + " " + std::to_string(rate) + " " +
         std::to_string(slots));
    return g_recorder.openResult;
  };
  b.close = [] { Note("close"); };
  b.createBuffer = [](int slot, const void* pcm, uint32_t bytes, uint16_t channels, uint32_t rate, uint16_t bits) {
    Note("create " + std::to_string(slot));
    g_recorder.lastBytes = bytes;
    g_recorder.lastChannels = channels;
    g_recorder.lastRate = rate;
    g_recorder.lastBits = bits;
    // Copied before createResult is checked, so a refused buffer still shows up in the last*
    // fields.
    g_recorder.lastPcm.assign(static_cast<const char*>(pcm), bytes);
    if (!g_recorder.createResult) return false;
    // A slot counts once: creating over a held slot leaves the total unchanged.
    if (!g_held[slot]) ++g_recorder.buffers;
    g_held[slot] = true;
    return true;
  };
  b.releaseBuffer = [](int slot) {
    Note("release " + std::to_string(slot));
    if (g_held[slot]) --g_recorder.buffers;
    g_held[slot] = false;
  };
  b.play = [](int slot) {
    Note("play " + std::to_string(slot));
    return g_recorder.playResult;
  };
  b.stop = [](int slot) { Note("stop " + std::to_string(slot)); };
  b.setVolume = [](int slot, int32_t volume) {
    Note("volume " + std::to_string(slot) + " " + std::to_string(volume));
    return true;
  };
  b.isPlaying = [](int) { return false; };
}
