// The WAV header walk and the PCM / Microsoft ADPCM decoder on arbitrary
// bytes: every read stays inside the image, every write inside the output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/wav_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // A copy of exactly the input's size, so any read beyond it is caught.
  std::vector<uint8_t> image(data, data + size);
  WavInfo info;
  if (!WavParse(image.data(), uint32_t(image.size()), &info)) return 0;
  std::vector<uint8_t> pcm(info.pcmSize);
  WavDecode(image.data(), uint32_t(image.size()), info, pcm.data(), uint32_t(pcm.size()));
  std::vector<uint8_t> shorter(info.pcmSize / 3);
  WavDecode(image.data(), uint32_t(image.size()), info, shorter.data(), uint32_t(shorter.size()));
  std::vector<uint8_t> s16(size_t(info.pcmFrames) * info.channels * 2);
  WavPcmToS16LE(info, pcm.data(), uint32_t(pcm.size()), s16.data(), uint32_t(s16.size()));
  return 0;
}
