// The sound device's mixer: SDL2_mixer with one channel and one static chunk
// per slot.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstring>

#include "engine/core/text.h"

#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"

namespace {

// 1024 frames at 22050 Hz is about 46 ms between a click and its sound:
// short enough for effects, long enough not to crackle on a busy desktop.
constexpr int MIXER_CHUNK_FRAMES = 1024;

struct MixerState {
  bool open = false;
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_Chunk* chunks[SOUND_SLOT_COUNT] = {};
};

MixerState g_mixer;
char g_failure[256] = "";

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints several lines of its own on standard error when there is no
// sound card or its configuration names a missing device; the game says so
// once in its own words instead. The library is the one SDL loads later,
// and stays loaded so that the quiet handler stays in place. An SDL built
// without ALSA (a browser's) loads nothing.
bool SdlHasAlsa() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (const char* name = SDL_GetAudioDriver(i); name && std::strcmp(name, "alsa") == 0) return true;
  return false;
}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!SdlHasAlsa()) return;
  void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set) set(IgnoreAlsaMessage);
}

bool OpenFailed(const char* what) {
  const char* reason = SDL_GetError();
  TextFormat(g_failure, sizeof g_failure, "%s%s%s", what, reason && reason[0] ? ": " : "", reason ? reason : "");
  return false;
}

bool MixerOpen(uint8_t channels, uint8_t bits, int32_t sampleRate, int slotCount) {
  if (g_mixer.open) return true;
  g_failure[0] = 0;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return OpenFailed("no audio driver could be started");
  Uint16 format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  // The device may run at another rate or channel count; chunks are then
  // converted to what it really runs at.
  if (Mix_OpenAudio(sampleRate, format, channels, MIXER_CHUNK_FRAMES) != 0) {
    OpenFailed("no sound device could be opened");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if (Mix_QuerySpec(&g_mixer.frequency, &g_mixer.format, &g_mixer.channels) == 0 ||
      Mix_AllocateChannels(slotCount) != slotCount) {
    OpenFailed("the sound device refused the mixer's channels");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  g_mixer.open = true;
  return true;
}

const char* MixerFailure() { return g_failure; }

void MixerReleaseBuffer(int slot) {
  if (!g_mixer.chunks[slot]) return;
  Mix_HaltChannel(slot);
  Mix_FreeChunk(g_mixer.chunks[slot]);
  g_mixer.chunks[slot] = nullptr;
}

void MixerClose() {
  if (!g_mixer.open) return;
  Mix_HaltChannel(-1);
  for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) MixerReleaseBuffer(slot);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_mixer = MixerState();
}

bool MixerCreateBuffer(int slot, const void* pcm, uint32_t bytes, uint16_t channels, uint32_t sampleRate,
                       uint16_t bits) {
  if (!g_mixer.open || !pcm) return false;
  if ((bits != 8 && bits != 16) || channels == 0 || channels > 8 || sampleRate == 0 || sampleRate > 0x7FFFFFFF)
    return false;
  // Whole frames only; the mixer's converter refuses partial ones.
  uint32_t frameBytes = uint32_t(channels) * (bits / 8);
  uint32_t usable = bytes - bytes % frameBytes;
  if (usable == 0 || usable > 0x7FFFFFFF / 16) return false;

  SDL_AudioCVT cvt;
  SDL_AudioFormat source = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (SDL_BuildAudioCVT(&cvt, source, Uint8(channels), int(sampleRate), g_mixer.format, Uint8(g_mixer.channels),
                        g_mixer.frequency) < 0)
    return false;
  cvt.len = int(usable);
  size_t capacity = size_t(usable) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1);
  cvt.buf = static_cast<Uint8*>(SDL_malloc(capacity));
  if (!cvt.buf) return false;
  std::memcpy(cvt.buf, pcm, usable);
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) != 0) {
      SDL_free(cvt.buf);
      return false;
    }
  } else {
    cvt.len_cvt = cvt.len;
  }
  Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!chunk) {
    SDL_free(cvt.buf);
    return false;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees abuf with SDL_free
  chunk->abuf = cvt.buf;
  chunk->alen = Uint32(cvt.len_cvt);
  chunk->volume = MIX_MAX_VOLUME;
  MixerReleaseBuffer(slot);
  g_mixer.chunks[slot] = chunk;
  return true;
}

bool MixerPlay(int slot) {
  if (!g_mixer.chunks[slot]) return false;
  return Mix_PlayChannel(slot, g_mixer.chunks[slot], 0) == slot;
}

void MixerStop(int slot) {
  if (g_mixer.open) Mix_HaltChannel(slot);
}

bool MixerSetVolume(int slot, int32_t mixerVolume) {
  if (!g_mixer.open) return false;
  Mix_Volume(slot, mixerVolume);
  return true;
}

bool MixerIsPlaying(int slot) { return g_mixer.open && Mix_Playing(slot) != 0; }

}  // namespace

SoundBackend MixerSoundBackend() {
  SoundBackend b;
  b.open = MixerOpen;
  b.close = MixerClose;
  b.createBuffer = MixerCreateBuffer;
  b.releaseBuffer = MixerReleaseBuffer;
  b.play = MixerPlay;
  b.stop = MixerStop;
  b.setVolume = MixerSetVolume;
  b.isPlaying = MixerIsPlaying;
  b.failure = MixerFailure;
  return b;
}
