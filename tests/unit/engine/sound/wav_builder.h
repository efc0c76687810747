// Small WAV and sound-archive images built in memory for the sound tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/wav_decode.h"

using Bytes = std::vector<uint8_t>;

// Builds byte images of RIFF/WAVE files and of a named-entry archive, plus the PCM and ADPCM data
// to fill them. The Append helpers write single fields; a format body and a list of chunks then go
// into RiffImage, which lays them out and fills in the total size. PcmWav and AdpcmWav wrap the
// usual cases, while a test that needs an unusual image can call the format builders itself or
// patch the returned bytes. Tone and AdpcmEncode supply a known signal to compare with decoded
// output.
inline void AppendU16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void AppendU32(Bytes& b, uint32_t v) {
  AppendU16(b, v & 0xFFFF);
  AppendU16(b, v >> 16);
}
inline void AppendU32BE(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}
inline void AppendText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

struct WavChunk {
  std::string id;
  Bytes body;
};

// "RIFF" size "WAVE", "fmt " with fmtBody, then the chunks in order.
inline Bytes RiffImage(const Bytes& fmtBody, const std::vector<WavChunk>& chunks) {
  Bytes b;
  AppendText(b, "RIFF");
  // Placeholder, patched below once the full length is known.
  AppendU32(b, 0);
  AppendText(b, "WAVE");
  AppendText(b, "fmt ");
  // The body starts at offset 20, so a 16-byte PCM body puts the first chunk header at 36 and that
  // chunk's data at 44. Tests that patch bytes rely on these offsets.
  AppendU32(b, uint32_t(fmtBody.size()));
  b.insert(b.end(), fmtBody.begin(), fmtBody.end());
  for (const WavChunk& c : chunks) {
    AppendText(b, c.id);
    AppendU32(b, uint32_t(c.body.size()));
    b.insert(b.end(), c.body.begin(), c.body.end());
  }
  // The RIFF size leaves out the tag and the size field itself: a 244-byte image stores 236.
  uint32_t riffSize = uint32_t(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(riffSize >> (8 * i));
  return b;
}

inline Bytes PcmFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  // Bytes per frame: 16-bit stereo gives 2 * 2 = 4, hence 88200 bytes per second at 22050 Hz.
  uint16_t blockAlign = uint16_t(channels * (bits / 8));
  AppendU16(f, tag);
  AppendU16(f, channels);
  AppendU32(f, rate);
  AppendU32(f, rate * blockAlign);
  AppendU16(f, blockAlign);
  AppendU16(f, bits);
  return f;
}

inline Bytes PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples,
                    const std::vector<WavChunk>& before = {}) {
  std::vector<WavChunk> chunks = before;
  chunks.push_back({"data", samples});
  return RiffImage(PcmFormat(WAV_FORMAT_PCM, channels, rate, bits), chunks);
}

// The ADPCM fmt body: the PCM fields, extra size, samples per block and
// the coefficient pairs.
inline Bytes AdpcmFormat(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t samplesPerBlock,
                         const std::vector<std::pair<int16_t, int16_t>>& coefficients) {
  Bytes f;
  AppendU16(f, WAV_FORMAT_ADPCM);
  AppendU16(f, channels);
  AppendU32(f, rate);
  // Average byte rate: 22050 * 256 / 500 gives 11289. A samplesPerBlock of 0 divides by 1 instead,
  // so such a header can still be built.
  AppendU32(f, rate * blockAlign / (samplesPerBlock ? samplesPerBlock : 1));
  AppendU16(f, blockAlign);
  AppendU16(f, 4);
  // Counts the bytes after this field: two 16-bit values plus 4 per pair, so 7 pairs give 32.
  AppendU16(f, uint16_t(4 + 4 * coefficients.size()));
  AppendU16(f, samplesPerBlock);
  AppendU16(f, uint16_t(coefficients.size()));
  for (auto [c1, c2] : coefficients) {
    AppendU16(f, uint16_t(c1));
    AppendU16(f, uint16_t(c2));
  }
  return f;
}

inline std::vector<std::pair<int16_t, int16_t>> StandardCoefficients() {
  std::vector<std::pair<int16_t, int16_t>> c;
  for (const auto& pair : ADPCM_STANDARD_COEFFICIENTS) c.push_back({pair[0], pair[1]});
  return c;
}

inline Bytes AdpcmWav(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t samplesPerBlock,
                      const Bytes& data) {
  return RiffImage(AdpcmFormat(channels, rate, blockAlign, samplesPerBlock, StandardCoefficients()),
                   {{"data", data}});
}

// A plain Microsoft ADPCM encoder (mono or stereo, fixed predictor per
// block, greedy nibble choice) so the decoder can be checked against a
// known signal. frames: interleaved 16-bit samples.
inline Bytes AdpcmEncode(const std::vector<int16_t>& samples, uint16_t channels, uint16_t blockAlign,
                         int predictor) {
  const int c1 = ADPCM_STANDARD_COEFFICIENTS[predictor][0], c2 = ADPCM_STANDARD_COEFFICIENTS[predictor][1];
  const size_t perBlock = AdpcmBlockFrames(blockAlign, channels);
  const size_t frames = samples.size() / channels;
  Bytes out;
  for (size_t start = 0; start < frames; start += perBlock) {
    size_t n = std::min(perBlock, frames - start);
    // A block header holds two samples per channel, so a single leftover frame is dropped. This
    // also ends the loop if perBlock is 0.
    if (n < 2) break;
    auto at = [&](size_t f, int c) { return int32_t(samples[(start + f) * channels + c]); };
    // History and step size are kept per channel, with room for two channels at most.
    int32_t delta[2], newer[2], older[2];
    for (int c = 0; c < channels; ++c) out.push_back(uint8_t(predictor));
    for (int c = 0; c < channels; ++c) {
      delta[c] = 16;
      AppendU16(out, uint16_t(delta[c]));
    }
    // Frame 1 goes before frame 0 in the header; both are stored exactly.
    for (int c = 0; c < channels; ++c) {
      newer[c] = at(1, c);
      AppendU16(out, uint16_t(int16_t(newer[c])));
    }
    for (int c = 0; c < channels; ++c) {
      older[c] = at(0, c);
      AppendU16(out, uint16_t(int16_t(older[c])));
    }
    int pending = -1;
    for (size_t f = 2; f < n; ++f) {
      for (int c = 0; c < channels; ++c) {
        int32_t predicted = (newer[c] * c1 + older[c] * c2) >> 8;
        int32_t error = at(f, c) - predicted;
        // With coefficients (256, 0), newer 100 and delta 16, a sample of 130 leaves an error of
        // 30, and 30 / 16 rounds to code 2.
        int32_t code = int32_t(std::lround(double(error) / delta[c]));
        code = std::max(-8, std::min(7, code));
        // The history takes this rebuilt value, 132 in the example, and not the input sample. The
        // decoder has only rebuilt values, so the two would drift apart otherwise.
        int32_t value = std::max(-32768, std::min(32767, predicted + code * delta[c]));
        older[c] = newer[c];
        newer[c] = value;
        delta[c] = std::max(16, delta[c] * ADPCM_ADAPTATION[code & 15] / 256);
        // The first code of a pair fills the high nibble, so a stereo byte holds left high and
        // right low. -1 means no code is waiting.
        if (pending < 0) {
          pending = (code & 15) << 4;
        } else {
          out.push_back(uint8_t(pending | (code & 15)));
          pending = -1;
        }
      }
    }
    // An odd number of codes leaves the low nibble of the last byte at 0.
    if (pending >= 0) out.push_back(uint8_t(pending));
  }
  return out;
}

struct ArchiveEntry {
  std::string name;
  Bytes bytes;
};

// count, directory (size, offset, name), data area: big-endian.
inline Bytes ArchiveImage(const std::vector<ArchiveEntry>& entries) {
  Bytes b;
  AppendU32BE(b, uint32_t(entries.size()));
  uint32_t offset = 0;
  for (const ArchiveEntry& e : entries) {
    AppendU32BE(b, uint32_t(e.bytes.size()));
    // Offsets count from the start of the data area, not of the image: entries of 10 and 20 bytes
    // get 0 and 10.
    AppendU32BE(b, offset);
    AppendText(b, e.name);
    b.push_back(0);
    offset += uint32_t(e.bytes.size());
  }
  for (const ArchiveEntry& e : entries) b.insert(b.end(), e.bytes.begin(), e.bytes.end());
  return b;
}

// A sine tone of 16-bit samples, every channel the same.
inline std::vector<int16_t> Tone(size_t frames, uint16_t channels, double hz, double rate, double amplitude) {
  // The amplitude has to stay within 32767 for the samples to fit 16 bits.
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(int16_t(std::lround(amplitude * std::sin(6.283185307179586 * hz * double(i) / rate))));
  return s;
}

inline Bytes SamplesToBytes(const std::vector<int16_t>& samples) {
  Bytes b;
  // The cast keeps the two's complement bits, so -2 becomes the bytes FE FF.
  for (int16_t v : samples) AppendU16(b, uint16_t(v));
  return b;
}
