/*
 * Checks the WAV parser and decoder against images built in memory. WavParse fills a WavInfo from
 * the headers, and its pcmSize then sets the size of the buffer that WavDecode fills; DecodeS16
 * runs that sequence for the tests that only compare samples. Header tests patch or cut a valid
 * image and look at acceptance alone. ADPCM tests use small blocks with results worked out by
 * hand, then encoded tones compared within a tolerance, then block sizes and values at their
 * limits.
 */
#include "engine/sound/wav_decode.h"

#include <gtest/gtest.h>

#include "tests/unit/engine/sound/wav_builder.h"

namespace {

std::vector<int16_t> DecodeS16(const Bytes& image, WavInfo* infoOut = nullptr) {
  WavInfo info;
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used in
  // a function that returns one.
  EXPECT_TRUE(WavParse(image.data(), uint32_t(image.size()), &info));
  Bytes pcm(info.pcmSize);
  EXPECT_TRUE(WavDecode(image.data(), uint32_t(image.size()), info, pcm.data(), uint32_t(pcm.size())));
  std::vector<int16_t> s(pcm.size() / 2);
  // Joins low byte and high byte whatever the byte order of the host.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  if (infoOut) *infoOut = info;
  return s;
}

// One mono block: predictor 0 (256, 0), delta 16, sample 1 = 100,
// sample 2 = 50, then the nibbles 1, -1, 7, 0, -8, 0 (delta 16, 16, 16,
// 38, 34, then 102).
Bytes HandBlock() { return {0, 16, 0, 100, 0, 50, 0, 0x1F, 0x70, 0x80}; }

TEST(WavParse, AcceptsAndRefusesHeaders) {
  Bytes tone = SamplesToBytes(Tone(100, 1, 440, 22050, 8000));
  Bytes pad4096(4096 - 44);  // puts the data chunk exactly at 4096
  Bytes pad4088(4088 - 44);
  Bytes shortImage = PcmWav(1, 22050, 16, tone);
  // Ends one byte before the 16-byte fmt body does, at 36.
  shortImage.resize(35);
  auto withTag = [&](uint16_t tag) { return RiffImage(PcmFormat(tag, 1, 22050, 16), {{"data", tone}}); };
  // Overwrites a 16-bit little-endian field at an image offset. The fmt body starts at 20, so the
  // channel count is at 22 and the block align at 32.
  auto patched = [&](size_t at, uint16_t value) {
    Bytes b = PcmWav(1, 22050, 16, tone);
    b[at] = uint8_t(value);
    b[at + 1] = uint8_t(value >> 8);
    return b;
  };
  Bytes past = PcmWav(1, 22050, 16, tone);
  past.resize(past.size() - 1);  // the data chunk now claims one byte too many
  Bytes hugeChunk = PcmWav(1, 22050, 16, tone, {{"LIST", Bytes(4)}});
  // Sets the LIST size to 0xFFFFFFF8. In 32-bit arithmetic 44 plus this size wraps to 36, the LIST
  // header itself, so a scan that trusted the sum would go round in circles.
  hugeChunk[40] = 0xF8, hugeChunk[41] = 0xFF, hugeChunk[42] = 0xFF, hugeChunk[43] = 0xFF;
  Bytes adpcmShortFmt = RiffImage(PcmFormat(WAV_FORMAT_ADPCM, 1, 22050, 4), {{"data", HandBlock()}});
  // One pair above the accepted count, then exactly at it. The data chunks start at 4046 and 4042,
  // both below the 4096 that is refused, so the position does not decide the result.
  std::vector<std::pair<int16_t, int16_t>> many(1001, {256, 0});
  Bytes tooManyPairs = RiffImage(AdpcmFormat(1, 22050, 10, 8, many), {{"data", HandBlock()}});
  many.resize(1000);
  Bytes mostPairs = RiffImage(AdpcmFormat(1, 22050, 10, 8, many), {{"data", HandBlock()}});
  Bytes pairsPastFmt = AdpcmWav(1, 22050, 10, 8, HandBlock());
  // Offset 40 is the low byte of the pair count, 20 bytes into the fmt body. The chunk size stays
  // as it was.
  pairsPastFmt[40] = 8;  // 8 pairs declared, 7 present in the fmt chunk

  static const struct {
    const char* name;
    Bytes image;
    bool accepted;
  } cases[] = {
      {"plain 16-bit PCM", PcmWav(1, 22050, 16, tone), true},
      {"a chunk between fmt and data", PcmWav(1, 22050, 16, tone, {{"LIST", Bytes(26, 'x')}}), true},
      {"data chunk starting at 4088", PcmWav(1, 22050, 16, tone, {{"pad ", pad4088}}), true},
      {"data chunk starting at 4096", PcmWav(1, 22050, 16, tone, {{"pad ", pad4096}}), false},
      {"format tag 3", withTag(3), false},
      {"format tag 0", withTag(0), false},
      {"no data chunk", RiffImage(PcmFormat(1, 1, 22050, 16), {{"LIST", tone}}), false},
      {"data past the image", past, false},
      {"chunk size wrapping past the image", hugeChunk, false},
      {"0 channels", patched(22, 0), false},
      {"block align 0", patched(32, 0), false},
      {"shorter than the header", shortImage, false},
      {"ADPCM without its extension", adpcmShortFmt, false},
      {"1000 coefficient pairs", mostPairs, true},
      {"1001 coefficient pairs", tooManyPairs, false},
      {"pairs past the fmt chunk", pairsPastFmt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WavInfo info;
    // A channel count that none of the images holds, so it survives only if the parser leaves the
    // struct alone.
    info.channels = 77;
    EXPECT_EQ(c.accepted, WavParse(c.image.data(), uint32_t(c.image.size()), &info));
    if (!c.accepted) {
      EXPECT_EQ(77, info.channels);  // untouched on refusal
    }
  }
}

TEST(WavParse, PcmFieldsAndChunkSkipping) {
  Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
  // The LIST and fact chunks have to be stepped over by their sizes: data then starts at 74 in an
  // image of 82 bytes.
  Bytes image = PcmWav(2, 11025, 8, samples, {{"LIST", Bytes(10)}, {"fact", Bytes(4)}});
  WavInfo info;
  ASSERT_TRUE(WavParse(image.data(), uint32_t(image.size()), &info));
  EXPECT_EQ(2, info.channels);
  EXPECT_EQ(11025u, info.sampleRate);
  EXPECT_EQ(8, info.pcmBits);
  EXPECT_EQ(8u, info.pcmSize);
  // 8 bytes at 2 channels of one byte each.
  EXPECT_EQ(4u, info.pcmFrames);
  EXPECT_EQ(image.size() - 8, info.dataOffset);
  Bytes pcm(8);
  ASSERT_TRUE(WavDecode(image.data(), uint32_t(image.size()), info, pcm.data(), 8));
  EXPECT_EQ(samples, pcm);
  Bytes s16(16);
  // Each 8-bit sample becomes two bytes, so the output needs twice the input size.
  ASSERT_TRUE(WavPcmToS16LE(info, pcm.data(), 8, s16.data(), 16));
  EXPECT_EQ(0x00, s16[0]);  // 1 - 128 = -127 -> -32512 = 0x8100
  EXPECT_EQ(0x81, s16[1]);
  // The second sample: 2 - 128 = -126, times 256 is -32256 = 0x8200.
  EXPECT_EQ(0x82, s16[3]);
}

TEST(AdpcmDecode, HandAssembledBlock) {
  std::vector<int16_t> s = DecodeS16(AdpcmWav(1, 22050, 10, 8, HandBlock()));
  // The two header samples come out oldest first. Then 100 + 16 = 116, 116 - 16 = 100, 100 + 7 *
  // 16 = 212, 212 + 0, 212 - 8 * 34 = -60 and -60 + 0.
  EXPECT_EQ((std::vector<int16_t>{50, 100, 116, 100, 212, 212, -60, -60}), s);
}

TEST(AdpcmDecode, FileCoefficientsAndOutOfRangePredictor) {
  // Pair 1 is the file's own (128, 0): each prediction is half the newer
  // sample. Predictor 9 is beyond the 2 pairs and falls back to pair 0.
  Bytes block = {1, 16, 0, 100, 0, 50, 0, 0x00};
  // A block of 8 bytes is the 7-byte header and one byte of two nibbles, which makes 2 + 2 = 4
  // samples.
  Bytes image = RiffImage(AdpcmFormat(1, 22050, 8, 4, {{256, 0}, {128, 0}}), {{"data", block}});
  EXPECT_EQ((std::vector<int16_t>{50, 100, 50, 25}), DecodeS16(image));
  block[0] = 9;
  image = RiffImage(AdpcmFormat(1, 22050, 8, 4, {{256, 0}, {128, 0}}), {{"data", block}});
  // Pair 0 is (256, 0), so with zero nibbles the newer sample repeats.
  EXPECT_EQ((std::vector<int16_t>{50, 100, 100, 100}), DecodeS16(image));
}

TEST(AdpcmDecode, MonoBlockOf256BytesGives500Frames) {
  std::vector<int16_t> tone = Tone(500, 1, 300, 22050, 12000);
  Bytes data = AdpcmEncode(tone, 1, 256, 1);
  // 7 header bytes leave 249 bytes, or 498 nibbles; with the two header samples that is 500
  // frames.
  ASSERT_EQ(256u, data.size());
  WavInfo info;
  std::vector<int16_t> s = DecodeS16(AdpcmWav(1, 22050, 256, 500, data), &info);
  ASSERT_EQ(500u, s.size());
  EXPECT_EQ(500u, info.pcmFrames);
  EXPECT_EQ(16, info.pcmBits);
  EXPECT_EQ(2, info.pcmBlockAlign);
  EXPECT_EQ(44100u, info.pcmByteRate);
  // Mono header: predictor at 0, delta at 1, sample 1 at 3, sample 2 at 5. Sample 2 is the older
  // one and plays first.
  int16_t sample1 = int16_t(data[3] | (data[4] << 8)), sample2 = int16_t(data[5] | (data[6] << 8));
  EXPECT_EQ(sample2, s[0]);
  EXPECT_EQ(sample1, s[1]);
  // The coding is lossy, so the match is within 600, which is 5% of the amplitude.
  for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(tone[i], s[i], 600) << "frame " << i;
}

TEST(AdpcmDecode, StereoChannelsInterleaved) {
  // Left a rising tone, right its opposite: a swapped nibble order or
  // channel mix-up shows at once.
  std::vector<int16_t> samples;
  std::vector<int16_t> left = Tone(300, 1, 220, 22050, 9000);
  for (int16_t v : left) {
    samples.push_back(v);
    samples.push_back(int16_t(-v));
  }
  // 300 frames do not fill a block of 500: the data is 14 + 298 = 312 bytes, so the decoder also
  // meets a short block here.
  Bytes data = AdpcmEncode(samples, 2, 512, 1);
  WavInfo info;
  std::vector<int16_t> s = DecodeS16(AdpcmWav(2, 22050, 512, 500, data), &info);
  EXPECT_EQ(2, info.channels);
  EXPECT_EQ(4, info.pcmBlockAlign);
  ASSERT_EQ(600u, s.size());
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], s[i], 600) << "sample " << i;
}

TEST(AdpcmDecode, ShortLastBlockAndFrameCounts) {
  // A remainder adds two frames for its header and one per nibble and channel: 20 mono bytes give
  // 2 + 13 * 2 = 28. Below 7 bytes per channel there is no whole header and nothing is added.
  static const struct {
    const char* name;
    uint32_t dataSize;
    uint16_t channels, blockAlign, samplesPerBlock;
    uint32_t frames;
  } cases[] = {
      {"one full mono block", 256, 1, 256, 500, 500},
      {"full block and 20 bytes", 276, 1, 256, 500, 500 + 28},
      {"remainder below 7 bytes", 262, 1, 256, 500, 500},
      {"remainder of exactly 7 bytes", 263, 1, 256, 500, 502},
      {"stereo remainder of 14 bytes", 526, 2, 512, 500, 500 + 2},
      {"blocks limited by samples per block", 512, 1, 256, 100, 200},
      {"no data", 0, 1, 256, 500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data(c.dataSize, 0x11);
    // Clears the header of each block, so predictor 0 is used and the history starts at silence.
    for (size_t at = 0; at < data.size(); at += c.blockAlign)
      for (size_t i = at; i < std::min(data.size(), at + 7 * c.channels); ++i) data[i] = 0;
    Bytes image = AdpcmWav(c.channels, 22050, c.blockAlign, c.samplesPerBlock, data);
    WavInfo info;
    ASSERT_TRUE(WavParse(image.data(), uint32_t(image.size()), &info));
    EXPECT_EQ(c.frames, info.pcmFrames);
    EXPECT_EQ(c.frames * c.channels * 2, info.pcmSize);
    // Decoding into exactly that size, or into less, never writes beyond it.
    Bytes out(info.pcmSize + 16, 0xEE);
    ASSERT_TRUE(WavDecode(image.data(), uint32_t(image.size()), info, out.data(), info.pcmSize));
    for (size_t i = info.pcmSize; i < out.size(); ++i) ASSERT_EQ(0xEE, out[i]);
    // A smaller buffer is not an error: decoding stops at the given size, even inside a block, and
    // the 16 guard bytes keep their value.
    Bytes half(info.pcmSize / 2 + 16, 0xEE);
    ASSERT_TRUE(WavDecode(image.data(), uint32_t(image.size()), info, half.data(), info.pcmSize / 2));
    for (size_t i = info.pcmSize / 2; i < half.size(); ++i) ASSERT_EQ(0xEE, half[i]);
  }
}

TEST(AdpcmDecode, ExtremeValuesClampWithoutOverflow) {
  // Full-scale history, the largest coefficients and delta, every nibble -8
  // or 7: samples stay in range and the delta never overflows.
  Bytes block = {0, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80};
  for (int i = 0; i < 60; ++i) block.push_back(i % 2 ? 0x78 : 0x87);
  // Two products of -32768 * 32767 add up to -2147418112, just inside the 32-bit range. The 60
  // bytes of nibbles plus the two header samples give 122 frames.
  Bytes image = RiffImage(AdpcmFormat(1, 22050, uint16_t(block.size()), 122, {{32767, 32767}}), {{"data", block}});
  std::vector<int16_t> s = DecodeS16(image);
  ASSERT_EQ(122u, s.size());
  EXPECT_EQ(-32768, s[0]);
  EXPECT_EQ(-32768, s[1]);
}

}  // namespace
