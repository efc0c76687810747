/*
 * Reads a WAV header and turns the sample data into plain PCM, copying PCM and decoding Microsoft
 * ADPCM to 16 bits. Parsing comes first: it fixes where the data lies and how many bytes the
 * decoded sound needs, so that the caller can allocate them before decoding. Decoding checks the
 * data and coefficient ranges against the image again, since the description arrives as a separate
 * argument. A further conversion brings 8-bit or 16-bit PCM to 16-bit little-endian. No state is
 * kept between calls.
 */
#include "engine/sound/wav_decode.h"

#include <cstring>

// ============================================================================
// Tables
// ============================================================================

const int16_t ADPCM_ADAPTATION[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                      768, 614, 512, 409, 307, 230, 230, 230};

// The pairs are in 256ths: {512, -256} predicts 2 * newer - older, a straight line through the
// last two samples.
const int16_t ADPCM_STANDARD_COEFFICIENTS[7][2] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

namespace {

// Keeps delta * 8 and delta * 768 inside 32 bits whatever a damaged block
// starts with (real streams stay far below).
constexpr int64_t ADPCM_DELTA_MAX = 0x7FFFFFFF / 768;

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t ReadS16(const uint8_t* p) { return int16_t(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void WriteS16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}

uint32_t MinU32(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Frames the whole data area of an ADPCM sound decodes to: full blocks,
// then the short last block. A block never yields more than samplesPerBlock
// frames, nor more than its bytes hold (a header claiming more would only
// add silence).
uint64_t AdpcmTotalFrames(uint32_t dataSize, uint16_t channels, uint16_t blockAlign, uint16_t samplesPerBlock) {
  // Mono blocks of 256 bytes hold 500 frames. If the header also says 500, 600 bytes of data give
  // 2 * 500 plus 164 from the last 88 bytes, 1164 in all.
  uint64_t perBlock = MinU32(AdpcmBlockFrames(blockAlign, channels), samplesPerBlock);
  uint64_t frames = uint64_t(dataSize / blockAlign) * perBlock;
  uint32_t rest = dataSize % blockAlign;
  frames += MinU32(AdpcmBlockFrames(rest, channels), samplesPerBlock);
  return frames;
}

}  // namespace

// ============================================================================
// Header
// ============================================================================

uint32_t AdpcmBlockFrames(uint32_t blockBytes, uint16_t channels) {
  // Each channel's header takes 7 bytes: predictor 1, delta 2 and two samples of 2 each. Each
  // further byte holds two nibbles, and the header samples add 2 frames: 256 mono bytes give 249 *
  // 2 + 2 = 500. A block too short for its header yields 0.
  if (channels == 0 || blockBytes < 7u * channels) return 0;
  return (blockBytes - 7u * channels) * 2 / channels + 2;
}

bool WavParse(const void* image, uint32_t imageSize, WavInfo* info) {
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  // The last fixed field read below ends at byte 35, hence the minimum of 36.
  if (!bytes || !info || imageSize < 36) return false;
  // Filled locally and copied to info only on success, so a refused image leaves the caller's
  // record unchanged.
  WavInfo w;
  w.formatTag = ReadU16(bytes + 20);
  w.channels = ReadU16(bytes + 22);
  w.sampleRate = ReadU32(bytes + 24);
  w.byteRate = ReadU32(bytes + 28);
  w.blockAlign = ReadU16(bytes + 32);
  w.bitsPerSample = ReadU16(bytes + 34);
  if (w.formatTag != WAV_FORMAT_PCM && w.formatTag != WAV_FORMAT_ADPCM) return false;
  if (w.channels == 0 || w.blockAlign == 0) return false;

  // The chunks after "fmt ": each is id (4), size (4), body. Offsets are
  // 64-bit so that a huge size cannot wrap around into the image.
  uint32_t fmtSize = ReadU32(bytes + 16);
  uint64_t chunk = 20 + uint64_t(fmtSize);
  bool found = false;
  while (chunk < WAV_CHUNK_SEARCH_LIMIT) {
    if (chunk + 8 > imageSize) return false;
    uint32_t size = ReadU32(bytes + chunk + 4);
    if (std::memcmp(bytes + chunk, "data", 4) == 0) {
      if (chunk + 8 + size > imageSize) return false;
      w.dataOffset = uint32_t(chunk + 8);
      w.dataSize = size;
      found = true;
      break;
    }
    chunk += 8 + uint64_t(size);
  }
  if (!found) return false;

  if (w.formatTag == WAV_FORMAT_PCM) {
    w.pcmBits = w.bitsPerSample;
    w.pcmBlockAlign = w.blockAlign;
    w.pcmByteRate = w.byteRate;
    w.pcmSize = w.dataSize;
    w.pcmFrames = w.dataSize / w.blockAlign;
    *info = w;
    return true;
  }

  // Microsoft ADPCM: extra size (2), samples per block (2), coefficient
  // count (2) and the pairs, all inside the fmt chunk and the image.
  uint64_t fmtEnd = 20 + uint64_t(fmtSize);
  // The fixed ADPCM fields end just before byte 42. Seven coefficient pairs need 42 + 28 = 70, so
  // a fmt size of 50 is just enough.
  if (fmtEnd < 42 || fmtEnd > imageSize) return false;
  w.samplesPerBlock = ReadU16(bytes + 38);
  w.coefficientCount = ReadU16(bytes + 40);
  w.coefficientOffset = 42;
  if (w.coefficientCount > WAV_ADPCM_MAX_COEFFICIENTS) return false;
  if (w.channels > WAV_ADPCM_MAX_CHANNELS) return false;
  if (42 + 4 * uint64_t(w.coefficientCount) > fmtEnd) return false;
  uint64_t frames = AdpcmTotalFrames(w.dataSize, w.channels, w.blockAlign, w.samplesPerBlock);
  uint64_t pcmSize = frames * w.channels * 2;
  // The size field has 32 bits; a larger result would be cut and the caller would allocate too
  // little.
  if (pcmSize > 0xFFFFFFFFull) return false;
  w.pcmBits = 16;
  w.pcmBlockAlign = uint16_t(w.channels * 2);
  w.pcmByteRate = w.sampleRate * w.pcmBlockAlign;
  w.pcmFrames = uint32_t(frames);
  w.pcmSize = uint32_t(pcmSize);
  *info = w;
  return true;
}

// ============================================================================
// Decoding
// ============================================================================

uint32_t AdpcmDecode(const uint8_t* data, uint32_t dataSize, uint16_t channels, uint16_t blockAlign,
                     uint16_t samplesPerBlock, const uint8_t* coefficients, uint16_t coefficientCount,
                     uint8_t* out, uint32_t outFrames) {
  if (!data || !out || channels == 0 || channels > WAV_ADPCM_MAX_CHANNELS || blockAlign == 0) return 0;
  int64_t coef1[WAV_ADPCM_MAX_CHANNELS], coef2[WAV_ADPCM_MAX_CHANNELS];
  int64_t delta[WAV_ADPCM_MAX_CHANNELS], newer[WAV_ADPCM_MAX_CHANNELS], older[WAV_ADPCM_MAX_CHANNELS];
  const uint32_t frameBytes = 2u * channels;
  uint32_t written = 0;
  uint64_t blockStart = 0;  // first output frame of the current block
  for (uint32_t offset = 0; offset < dataSize; offset += blockAlign, blockStart += samplesPerBlock) {
    if (blockStart >= outFrames) break;
    const uint32_t blockBytes = MinU32(blockAlign, dataSize - offset);
    uint32_t frames = MinU32(AdpcmBlockFrames(blockBytes, channels), samplesPerBlock);
    // The output limit is applied per block, so a small buffer cuts the sound short instead of
    // being overrun.
    frames = MinU32(frames, outFrames - uint32_t(blockStart));
    // A short tail without a full header yields nothing.
    if (frames == 0) continue;
    const uint8_t* block = data + offset;
    uint8_t* dst = out + blockStart * frameBytes;

    // Block header, per field all channels in turn: predictor index, delta,
    // sample 1 (the newer), sample 2 (the older).
    for (uint32_t c = 0; c < channels; ++c) {
      uint32_t predictor = block[c];
      // An index past the file's pairs falls back to pair 0 rather than reading beyond them.
      if (predictor >= coefficientCount) predictor = 0;
      if (coefficientCount == 0) {
        coef1[c] = ADPCM_STANDARD_COEFFICIENTS[predictor][0];
        coef2[c] = ADPCM_STANDARD_COEFFICIENTS[predictor][1];
      } else {
        coef1[c] = ReadS16(coefficients + 4 * predictor);
        coef2[c] = ReadS16(coefficients + 4 * predictor + 2);
      }
      delta[c] = ReadS16(block + channels + 2 * c);
      newer[c] = ReadS16(block + 3 * channels + 2 * c);
      older[c] = ReadS16(block + 5 * channels + 2 * c);
    }
    // The output starts with the older sample, then the newer one.
    for (uint32_t c = 0; c < channels; ++c) WriteS16(dst + 2 * c, int32_t(older[c]));
    if (frames >= 2)
      for (uint32_t c = 0; c < channels; ++c) WriteS16(dst + frameBytes + 2 * c, int32_t(newer[c]));

    // One sample per nibble, high nibble first, channels interleaved.
    const uint32_t nibbles = frames > 2 ? (frames - 2) * channels : 0;
    for (uint32_t k = 0; k < nibbles; ++k) {
      uint8_t byte = block[7 * channels + k / 2];
      int32_t code = (k & 1) ? (byte & 0x0F) : (byte >> 4);
      int32_t signedCode = code >= 8 ? code - 16 : code;
      uint32_t c = k % channels;
      // Worked in 64 bits because the two products together can reach 2^31. With newer 100, older
      // 80, pair {512, -256}, delta 16 and code 15 (signed -1), (51200 - 20480) >> 8 is 120, and
      // minus 16 gives 104.
      int64_t predicted = ((newer[c] * coef1[c] + older[c] * coef2[c]) >> 8) + signedCode * delta[c];
      if (predicted < -32768) predicted = -32768;
      if (predicted > 32767) predicted = 32767;
      // The clamped value becomes the history, so later predictions build on the samples actually
      // written. older must take newer's value before newer is replaced.
      older[c] = newer[c];
      newer[c] = predicted;
      // The table is indexed by the unsigned code. Delta 16 with code 15 gives 16 * 230 / 256 =
      // 14, raised to 16; the floor keeps the step from shrinking to 0 and sticking there.
      int64_t next = delta[c] * ADPCM_ADAPTATION[code] / 256;
      if (next < 16) next = 16;
      if (next > ADPCM_DELTA_MAX) next = ADPCM_DELTA_MAX;
      delta[c] = next;
      // The first nibbles land in frame 2, after the two header samples. In stereo, k = 3 is frame
      // 3, channel 1.
      WriteS16(dst + (2 + k / channels) * frameBytes + 2 * c, int32_t(predicted));
    }
    uint32_t end = uint32_t(blockStart) + frames;
    if (end > written) written = end;
  }
  return written;
}

bool WavDecode(const void* image, uint32_t imageSize, const WavInfo& info, void* out, uint32_t outSize) {
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  if (!bytes || !out) return false;
  if (uint64_t(info.dataOffset) + info.dataSize > imageSize) return false;
  uint8_t* dst = static_cast<uint8_t*>(out);
  // Frames the ADPCM decoder does not reach stay zero, which is silence in 16-bit PCM.
  std::memset(dst, 0, outSize);
  const uint8_t* data = bytes + info.dataOffset;
  if (info.formatTag == WAV_FORMAT_PCM) {
    std::memcpy(dst, data, MinU32(info.dataSize, outSize));
    return true;
  }
  if (info.formatTag != WAV_FORMAT_ADPCM || info.channels == 0) return false;
  if (uint64_t(info.coefficientOffset) + 4ull * info.coefficientCount > imageSize) return false;
  uint32_t outFrames = outSize / (2u * info.channels);
  AdpcmDecode(data, info.dataSize, info.channels, info.blockAlign, info.samplesPerBlock,
              bytes + info.coefficientOffset, info.coefficientCount, dst, outFrames);
  return true;
}

bool WavPcmToS16LE(const WavInfo& info, const void* pcm, uint32_t pcmSize, uint8_t* out, uint32_t outSize) {
  const uint8_t* src = static_cast<const uint8_t*>(pcm);
  if (!src || !out) return false;
  if (info.pcmBits == 16) {
    // The mask drops an odd last byte so that no half sample is copied.
    std::memcpy(out, src, MinU32(pcmSize, outSize) & ~1u);
    return true;
  }
  if (info.pcmBits != 8) return false;
  uint32_t samples = MinU32(pcmSize, outSize / 2);
  // 8-bit samples are unsigned around 128: 128 becomes 0, 255 becomes 32512 and 0 becomes -32768.
  for (uint32_t i = 0; i < samples; ++i) WriteS16(out + 2 * i, (int32_t(src[i]) - 128) * 256);
  return true;
}
