// WAV images in memory: the header walk, PCM and Microsoft ADPCM decoding.
//
// Pure functions: bytes in, PCM out, no device and no allocation. The sound
// device (SoundLoadWav), the data tool and the tests all go through them.
//
// A WAV image is read with the fixed layout our sounds use (all integers
// little-endian): "RIFF", size, "WAVE", then the "fmt " chunk at offset 12
// whose body starts at 20, then any chunks up to "data". Every read stays
// inside the image: a chunk that points past it, a "data" chunk starting at
// offset 4096 or later, a format tag other than 1 (PCM) or 2 (Microsoft
// ADPCM), 0 channels, a block align of 0, more than 1000 ADPCM
// coefficient pairs or more than 8 ADPCM channels refuse the image.
#pragma once

#include <cstdint>

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_FORMAT_ADPCM = 2;          // Microsoft ADPCM, 4 bits a sample
constexpr uint32_t WAV_CHUNK_SEARCH_LIMIT = 4096; // a "data" chunk must start below this
constexpr uint16_t WAV_ADPCM_MAX_COEFFICIENTS = 1000;  // pairs the decoder keeps
constexpr uint16_t WAV_ADPCM_MAX_CHANNELS = 8;         // as many as the mixer can play

// What the header says, and what the decoded PCM will look like.
struct WavInfo {
  // As found in the file.
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;      // frames per second
  uint32_t byteRate = 0;        // bytes per second
  uint16_t blockAlign = 0;      // bytes per frame (PCM) or per block (ADPCM)
  uint16_t bitsPerSample = 0;   // 8 or 16 for playable PCM, 4 for ADPCM
  uint32_t dataOffset = 0;      // first byte of the "data" body in the image
  uint32_t dataSize = 0;        // bytes of the "data" body
  // ADPCM only.
  uint16_t samplesPerBlock = 0; // frames one block decodes to
  uint16_t coefficientCount = 0;
  uint32_t coefficientOffset = 0;  // first coefficient pair in the image
  // The PCM the decoder produces: the data copied for PCM (8-bit unsigned
  // or 16-bit signed little-endian), 16-bit signed little-endian for ADPCM
  // (bits 16, blockAlign = channels * 2, byteRate to match).
  uint16_t pcmBits = 0;
  uint16_t pcmBlockAlign = 0;
  uint32_t pcmByteRate = 0;
  uint32_t pcmFrames = 0;
  uint32_t pcmSize = 0;         // bytes of decoded PCM
};

// The standard Microsoft ADPCM tables (step adaptation, seven coefficient
// pairs in 1/256 units), used by the decoder and by encoders in tests.
extern const int16_t ADPCM_ADAPTATION[16];
extern const int16_t ADPCM_STANDARD_COEFFICIENTS[7][2];

// Reads and checks the header; false refuses the image (info untouched).
bool WavParse(const void* image, uint32_t imageSize, WavInfo* info);

// Frames one ADPCM block of blockBytes yields: 0 below 7 bytes a channel,
// else (blockBytes - 7 * channels) * 2 / channels + 2.
uint32_t AdpcmBlockFrames(uint32_t blockBytes, uint16_t channels);

// Writes the decoded PCM (info from WavParse on the same image) into out,
// never more than outSize bytes; a shorter out receives the beginning.
// Bytes out holds beyond what the data yields are zeroed. False when info
// does not describe this image.
bool WavDecode(const void* image, uint32_t imageSize, const WavInfo& info, void* out, uint32_t outSize);

// Decodes Microsoft ADPCM blocks (the last may be short) into 16-bit
// signed little-endian samples, channels interleaved (2 * channels bytes a
// frame). Block k starts at frame
// k * samplesPerBlock of out; each block yields at most samplesPerBlock
// frames. coefficients holds coefficientCount pairs of little-endian
// signed 16-bit values (the file's own); with 0 pairs the seven standard
// ones are used. Returns the frames written (never beyond outFrames).
uint32_t AdpcmDecode(const uint8_t* data, uint32_t dataSize, uint16_t channels, uint16_t blockAlign,
                     uint16_t samplesPerBlock, const uint8_t* coefficients, uint16_t coefficientCount,
                     uint8_t* out, uint32_t outFrames);

// Converts decoded PCM (8-bit unsigned or 16-bit signed, the pcmBits of
// info) to 16-bit signed little-endian in out (frames *
// channels * 2 bytes; pcmFrames of info gives frames). False for other bits.
bool WavPcmToS16LE(const WavInfo& info, const void* pcm, uint32_t pcmSize, uint8_t* out, uint32_t outSize);
