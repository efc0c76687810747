/*
 * Tests the image loader from file bytes to finished sprite: VXP, BMP and TGA input, the dithered
 * conversion to 16 bits, pictures unpacked ahead, and the refusal of damaged or oversized files.
 * Small helpers build files byte by byte or read fixtures; these go through LoadImageBytes or,
 * from a folder on disk, LoadImage, and the sprite's size and pixels are compared with expected
 * ones. Display depth, pixel format and colour key are shared settings that a load reads, so a
 * test that depends on one sets it before loading. Refusal tests first put a tiny sprite under the
 * id and then check that it is still there.
 */
#include "engine/graphics/image_file.h"

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "tests/support/test_support.h"
#include "tests/unit/engine/graphics/graphics_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The image loader lowers whole paths, so the files live in a folder whose
// name has no capitals.
class LowerCaseFolder {
 public:
  // The process id keeps test programs that run at the same time out of each other's folder, and
  // its digits are not changed by lowering the path.
  LowerCaseFolder() : path_("/tmp/ys-graphics-" + std::to_string(getpid())) {
    std::filesystem::create_directories(path_);
  }
  // The error_code form of remove_all reports a failure instead of throwing, which must not happen
  // in a destructor.
  ~LowerCaseFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// compressBound gives room for the worst case; compress2 then writes the real length back into
// size, and the resize cuts the unused tail, which would otherwise count as payload.
Bytes Compress(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9);
  packed.resize(size);
  return packed;
}

// A VXP1 file; payloadSize -1 writes the payload's own size.
Bytes MakeVxp(uint16_t w, uint16_t h, uint8_t bits, uint8_t compression, const Bytes& payload,
              int64_t payloadSize = -1) {
  // Only the header field changes with payloadSize. The payload itself is appended whole, so a
  // test can claim a size that the file does not have.
  const uint32_t size = payloadSize < 0 ? uint32_t(payload.size()) : uint32_t(payloadSize);
  // A header of 16 bytes with the high byte first: width at 6, height at 8, depth at 10,
  // compression at 11, payload size at 12. A width of 700 is written as 0x02 0xBC.
  Bytes file = {'V', 'X', 'P', '1', 0, 0, uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), bits,
                compression, uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

// The fixtures' expected pixels: source.ppm, plain text, rows of r g b.
struct Picture {
  int width = 0, height = 0;
  Bytes rgb;  // rows top to bottom, 3 bytes a pixel
};

Picture ReadPpm(const std::string& path) {
  std::ifstream in(path);
  std::string magic;
  Picture p;
  int maximum = 0;
  in >> magic >> p.width >> p.height >> maximum;
  // Stops at the first sample that cannot be read. A missing file leaves width and height 0 and
  // rgb empty, so tests check the width before they use the picture.
  for (int i = 0, v; i < p.width * p.height * 3 && in >> v; ++i) p.rgb.push_back(uint8_t(v));
  return p;
}

std::string Fixture(const std::string& name) { return std::string(YS_FIXTURE_DIR) + "/graphics/" + name; }

class ImageFileTest : public GraphicsTest {
 protected:
  // Nothing is opened under name. Its ending picks the reader for the bytes, which is why callers
  // pass names such as "a.bmp" for files that exist only in memory.
  bool Load(uint32_t id, const Bytes& bytes, const char* name, uint8_t flags) {
    return LoadImageBytes(id, bytes.data(), uint32_t(bytes.size()), name, flags);
  }
  // The 24-bit pixels of a sprite row by row, cropped to width columns.
  static Bytes Rgb24(uint32_t id) {
    // Copies all pixelBytes of the sprite, so a comparison with expected pixels checks the size of
    // the buffer too.
    const Sprite& s = *SpriteAt(id);
    return Bytes(s.pixels, s.pixels + s.pixelBytes);
  }
  static Bytes Crop(const Picture& p, int width) {
    // Keeps the left width pixels of each row. With a picture 5 wide cropped to 4, row 1 copies
    // bytes 15 to 26 and leaves out 27 to 29.
    Bytes out;
    for (int y = 0; y < p.height; ++y)
      out.insert(out.end(), p.rgb.begin() + y * p.width * 3, p.rgb.begin() + (y * p.width + width) * 3);
    return out;
  }
  // What a 16-bit load must hold: each row converted with its dithering.
  static std::vector<uint16_t> Rgb16(const Bytes& rgb, int width, int height) {
    // Converts row by row because the dithering error starts at zero on each row; one call over
    // the whole picture would carry error from the end of a row into the next. The values come
    // from the loader's own converter, which RowConversionMatchesItsFirstWriting checks
    // separately.
    std::vector<uint16_t> out(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      ConvertRgbRow(reinterpret_cast<uint8_t*>(out.data() + y * width), rgb.data() + y * width * 3, width, 16,
                    RGB_ORDER_RGB);
    return out;
  }
  // Reads two bytes for each pixel, so the sprite must be 16-bit; where the depth can vary, the
  // test checks it first.
  static std::vector<uint16_t> Pixels16(uint32_t id) {
    return std::vector<uint16_t>(Px(id), Px(id) + SpriteWidth(id) * SpriteHeight(id));
  }
};

// A picture that compresses: a compressed payload must not be larger than
// the pixels it unpacks to.
Bytes Gradient(int w, int h) {
  // Three colours take turns: (3, 255, 5), (43, 205, 18) and (83, 155, 31). The pattern runs on
  // across row ends, so in a picture 4 wide row 1 starts with the second colour. With a width
  // divisible by 3 all rows are equal, and such a picture cannot show rows in the wrong order.
  Bytes rgb;
  for (int i = 0; i < w * h; ++i) {
    const int k = i % 3;
    rgb.push_back(uint8_t(40 * k + 3));
    rgb.push_back(uint8_t(255 - 50 * k));
    rgb.push_back(uint8_t(13 * k + 5));
  }
  return rgb;
}

}  // namespace

TEST_F(ImageFileTest, VxpPlainAndZlibAtEachDepth) {
  const Bytes rgb = Gradient(6, 4);
  static const struct {
    const char* name;
    uint8_t flags, displayBits, bits;
  } cases[] = {
      {"display depth", 16, 16, 16},     {"flag 24", IMAGE_LOAD_24, 16, 24},
      {"16 wins over 24", 0x0C, 24, 16}, {"display at 24", 0, 24, 24},
      {"file depth flag is for BMP and TGA only", IMAGE_LOAD_FILE_DEPTH, 16, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the load: where the flags do not choose a depth, the display's depth
    // does.
    SettingsNoteDisplayMode(800, 600, c.displayBits, 1);
    // The plain file states a payload size of 0 and must load all the same, so the reader has to
    // work out the length of plain 24-bit rows from width and height.
    for (const Bytes& file : {MakeVxp(6, 4, 24, 0, rgb, 0), MakeVxp(6, 4, 24, 1, Compress(rgb))}) {
      ASSERT_TRUE(Load(12, file, "sheet.vxp", c.flags));
      ASSERT_EQ(SpriteBitsPerPixel(12), c.bits);
      EXPECT_EQ(SpriteWidth(12), 6);
      EXPECT_EQ(SpriteHeight(12), 4);
      // At 24 bits the file's bytes must arrive unchanged, red first; at 16 bits each row must
      // have been dithered.
      if (c.bits == 24) EXPECT_EQ(Rgb24(12), rgb);
      else EXPECT_EQ(Pixels16(12), Rgb16(rgb, 6, 4));
    }
  }
}

TEST_F(ImageFileTest, SixteenBitZlibVxpLoadsUnconverted) {
  std::vector<uint16_t> pixels;
  pixels.reserve(40);
  // Four values repeat: 0x8015, 0x1234, 0x2468, 0x369C. The repetition makes the 80 bytes shrink
  // when packed, which a compressed payload needs to be accepted.
  for (int i = 0; i < 40; ++i) pixels.push_back(uint16_t(i % 4 == 0 ? 0x8015 : 0x1234 * (i % 4)));
  // The pixels go into the file in the machine's own byte order, since the loader copies a 16-bit
  // payload into the sprite as it is.
  Bytes raw(reinterpret_cast<const uint8_t*>(pixels.data()),
            reinterpret_cast<const uint8_t*>(pixels.data()) + pixels.size() * 2);
  // None of these flags may change the depth of a payload that is already 16-bit, packed or plain.
  for (uint8_t flags : {0, 0x08, 0x20}) {
    SCOPED_TRACE(int(flags));
    ASSERT_TRUE(Load(12, MakeVxp(8, 5, 16, 1, Compress(raw)), "a.vxp", flags));
    EXPECT_EQ(SpriteBitsPerPixel(12), 16);
    EXPECT_EQ(Pixels16(12), pixels);
    ASSERT_TRUE(Load(13, MakeVxp(8, 5, 16, 0, raw), "a.vxp", flags));
    EXPECT_EQ(Pixels16(13), pixels);
  }
}

// The same valid VXP bytes are stored under each name, so whether a load succeeds depends on the
// name alone.
TEST_F(ImageFileTest, NamesChooseTheReader) {
  LowerCaseFolder folder;
  const Bytes rgb = Gradient(2, 2);  // plain rows: too small to compress
  const Bytes vxp = MakeVxp(2, 2, 24, 0, rgb);
  for (const char* name : {"pic.vxp", "pic.png.vxp", "pic.png", "pic.jpg", "pic.jpeg", "pic.bmp", "pic"})
    ASSERT_TRUE(WriteBytes(folder.file(name), vxp));
  static const struct {
    const char* name;
    const char* path;
    bool loads;
  } cases[] = {
      {"lower case", "pic.vxp", true},        {"capitals are lowered", "PIC.VXP", true},
      {".vxp is tested first", "pic.png.vxp", true}, {"png refused", "pic.png", false},
      {"jpg refused", "pic.jpg", false},      {"jpeg refused", "Pic.JPEG", false},
      {"bmp reader refuses VXP1 bytes", "pic.bmp", false}, {"other names read as TGA", "pic", false},
      {"missing file", "none.vxp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadImage(20, folder.file(c.path).c_str(), 0x10), c.loads);
  }
  EXPECT_FALSE(LoadImage(20, "", 0));
  // Ids run from 0 to kCapacity - 1, so this is the first one outside the table.
  EXPECT_FALSE(LoadImage(kCapacity, folder.file("pic.vxp").c_str(), 0));
  // The name has 304 characters, more than the 255 that common Linux file systems allow, so no
  // such file is written; the load just has to return false.
  const std::string tooLong = folder.file(std::string(300, 'a') + ".vxp");
  EXPECT_FALSE(LoadImage(20, tooLong.c_str(), 0));
}

TEST_F(ImageFileTest, DitheringCarriesTheErrorAndKeepsKeyPixels) {
  SetColourKey(128, 0, 168);
  auto reds = [](const Bytes& rgb) {
    std::vector<uint16_t> out(rgb.size() / 3);
    ConvertRgbRow(reinterpret_cast<uint8_t*>(out.data()), rgb.data(), int32_t(out.size()), 16, RGB_ORDER_RGB);
    return out;
  };
  const Bytes red4 = {4, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0};
  std::vector<uint16_t> row = reds(red4);
  // Red 4 alone lies below the step of 8 that 5 bits can show. Half of the collected error is
  // added to the next pixel, so the sums run 4, 6, 8, 6, 8, 6, 8, and red 1 appears at each 8.
  const int expected[] = {0, 0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(row[i] >> 11, expected[i]) << i;

  // A key pixel is written exactly and the error starts again after it.
  const Bytes keyed = {4, 0, 0, 4, 0, 0, 4, 0, 0, 128, 0, 168, 4, 0, 0, 4, 0, 0, 4, 0, 0};
  // After the key pixel the sums begin again with 4, 6, 8, so red 1 returns only at pixel 6.
  row = reds(keyed);
  EXPECT_EQ(row[3], ColourKey());
  EXPECT_EQ(row[4] >> 11, 0);
  EXPECT_EQ(row[5] >> 11, 0);
  EXPECT_EQ(row[6] >> 11, 1);

  // Key pixels survive a whole load next to pixels that carry error.
  Bytes picture;
  for (int i = 0; i < 16; ++i) {
    const bool key = i % 3 == 1;
    // The other pixels, (133, 5, 171), pack to 16, 1, 21 in 5-6-5, a single green step from the
    // key's 16, 0, 21. Carried error only adds to them, so none may turn into the key.
    picture.insert(picture.end(), {uint8_t(key ? 128 : 133), uint8_t(key ? 0 : 5), uint8_t(key ? 168 : 171)});
  }
  ASSERT_TRUE(Load(12, MakeVxp(4, 4, 24, 1, Compress(picture)), "k.vxp", 16));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Px(12)[i] == ColourKey(), i % 3 == 1) << i;

  // 5-5-5 drops three green bits, so green error grows by g & 7.
  SelectSpritePixelFormat(PIXEL_FORMAT_555);
  // Green 4 is below the step of 8 in 5-5-5, so the sums 4, 6, 8 first show green 1 in the third
  // pixel. In 5-6-5 the step is 4 and the first pixel would already show it.
  const Bytes green4 = {0, 4, 0, 0, 4, 0, 0, 4, 0};
  std::vector<uint16_t> g(3);
  ConvertRgbRow(reinterpret_cast<uint8_t*>(g.data()), green4.data(), 3, 16, RGB_ORDER_RGB);
  EXPECT_EQ((g[2] >> 5) & 0x1F, 1);
}

namespace {

// The 16-bit conversion as it was first written: PackRgb for every pixel,
// signed errors, a clamp at both ends.
void ConvertRowAsWritten(uint16_t* out, const uint8_t* source, int count, bool bgr) {
  const uint16_t key = ColourKey();
  // A mask of the green bits that packing drops: three in 5-5-5, two in 5-6-5. Red and blue lose
  // three in both formats.
  const int greenDropped = SpritePixelFormat() == PIXEL_FORMAT_555 ? 7 : 3;
  int eR = 0, eG = 0, eB = 0;
  for (int i = 0; i < count; ++i, source += 3) {
    const int r = bgr ? source[2] : source[0], g = source[1], b = bgr ? source[0] : source[2];
    // The error is halved before it is used, so the influence of earlier pixels fades along the
    // row.
    eR /= 2;
    eG /= 2;
    eB /= 2;
    // The key test looks at the colour before any error is added; otherwise error from a neighbour
    // could move a key pixel off the key.
    uint16_t packed = PackRgb(uint8_t(r), uint8_t(g), uint8_t(b));
    if (packed == key) {
      eR = eG = eB = 0;
    } else {
      // Without the upper clamp a bright channel would wrap: 255 with an error of 3 makes 258,
      // which becomes 2 in a uint8_t. The error itself stays below 14, because each step halves it
      // and adds at most 7.
      const int r2 = Clamp(r + eR, 0, 255), g2 = Clamp(g + eG, 0, 255), b2 = Clamp(b + eB, 0, 255);
      packed = PackRgb(uint8_t(r2), uint8_t(g2), uint8_t(b2));
      eR += r2 & 7;
      eG += g2 & greenDropped;
      eB += b2 & 7;
    }
    out[i] = packed;
  }
}

}  // namespace

// Random rows (bright channels that overflow with their error, key colours,
// near-key colours) in both pixel formats and byte orders, also with a key
// set under the other format that no pixel of this one packs to.
TEST_F(ImageFileTest, RowConversionMatchesItsFirstWriting) {
  uint32_t seed = 12345;
  // A fixed seed gives the same rows in each run. The result comes from the upper 16 bits because
  // the low bits of such a generator repeat after a short period. The seed runs on through all the
  // loops, so a failing round can only be reached by playing those before it.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (uint8_t format : {PIXEL_FORMAT_565, PIXEL_FORMAT_555}) {
    for (int keyUnder : {0, 1}) {
      // SetColourKey packs the key in the format selected at that moment, hence the order: select
      // the format for the key, set the key, then select the format under test.
      SelectSpritePixelFormat(keyUnder ? (format == PIXEL_FORMAT_565 ? PIXEL_FORMAT_555 : PIXEL_FORMAT_565) : format);
      SetColourKey(uint8_t(200 + keyUnder * 40), 8, 168);
      SelectSpritePixelFormat(format);
      for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "format " << int(format) << " key " << keyUnder << " round " << round);
        const int count = int(next() % 70);
        Bytes rgb(size_t(count) * 3);
        for (int i = 0; i < count; ++i) {
          const int pick = int(next() % 4);
          for (int c = 0; c < 3; ++c) {
            static const uint8_t keyBytes[3] = {200, 8, 168};
            uint8_t v = uint8_t(next());
            // Values of 250 to 255 overflow as soon as error is added, which exercises the clamp.
            if (pick == 0) v = uint8_t(250 + next() % 6);
            // Adds 0 to 2 to each byte of the key colour. The bits this changes are dropped in
            // packing (200 to 202 all give 25), so with keyUnder 0 these pixels are key pixels
            // although their bytes differ.
            if (pick == 1) v = uint8_t(keyBytes[c] + next() % 3);
            rgb[size_t(i) * 3 + c] = v;
          }
        }
        for (bool bgr : {false, true}) {
          // One element more than the row needs: both start as 0x5A5A, so a converter that writes
          // a pixel too many shows up in the comparison. For a count of 0 it is the only element.
          std::vector<uint16_t> expected(size_t(count) + 1, 0x5A5A), actual(size_t(count) + 1, 0x5A5A);
          ConvertRowAsWritten(expected.data(), rgb.data(), count, bgr);
          ConvertRgbRow(reinterpret_cast<uint8_t*>(actual.data()), rgb.data(), count, 16,
                        bgr ? RGB_ORDER_BGR : RGB_ORDER_RGB);
          ASSERT_EQ(actual, expected) << (bgr ? "blue first" : "red first");
        }
      }
    }
  }
}

namespace {

// What a load left in a sprite, to compare two loads.
struct Loaded {
  // Holds copies rather than pointers, so the defaulted comparison works on values. For alpha only
  // its presence is kept.
  bool result = false;
  uint16_t width = 0, height = 0;
  uint8_t bytesPerPixel = 0;
  int16_t originX = 0, originY = 0;
  bool hasKeyPixels = false, hasAlpha = false;
  Bytes pixels;
  bool operator==(const Loaded&) const = default;
};

Loaded LoadedInto(uint32_t id, bool result) {
  const Sprite& s = *SpriteAt(id);
  Loaded l{result, s.width, s.height, s.bytesPerPixel, s.originX, s.originY, s.hasKeyPixels, s.alpha != nullptr, {}};
  // A failed load may leave an id without pixels; the copy then stays empty and two such results
  // compare equal.
  if (s.pixels) l.pixels.assign(s.pixels, s.pixels + s.pixelBytes);
  return l;
}

}  // namespace

// Every kind of file, unpacked ahead or not, ends in the same sprite: packed
// pictures (one with key pixels, one of many rows), a damaged and a cut
// stream, an unpacked picture, a 16-bit payload, a TGA, a missing file; at
// the display's depth (unpacked ahead) and at 24 bits (not); and a key
// changed after the start, which the pictures unpacked ahead must not keep.
TEST_F(ImageFileTest, PicturesUnpackedAheadAreTheSpritesOfALoad) {
  LowerCaseFolder folder;
  SetColourKey(128, 0, 168);
  Bytes keyed = Gradient(33, 17);
  // A step of 21 bytes is 7 whole pixels, so i stays on a red byte and every seventh pixel becomes
  // the key.
  for (size_t i = 0; i + 2 < keyed.size(); i += 21) keyed[i] = 128, keyed[i + 1] = 0, keyed[i + 2] = 168;
  const Bytes tall = Gradient(700, 120);
  Bytes damaged = Compress(Gradient(40, 30));
  // Changes a byte in the middle, so the stream starts as a valid one and goes wrong only after
  // unpacking has begun.
  damaged[damaged.size() / 2] ^= 0x5A;
  // Loses its last 9 bytes below: zlib's 4-byte checksum and the end of the packed data.
  const Bytes cut = Compress(Gradient(40, 30));
  // An uncompressed true-colour TGA of 2 x 1 pixels at 24 bits, top row first: the 18-byte header
  // and then six bytes of pixels.
  const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, 1, 2, 3, 4, 5, 6};
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {
      {"keyed.vxp", MakeVxp(33, 17, 24, 1, Compress(keyed))},
      {"tall.vxp", MakeVxp(700, 120, 24, 1, Compress(tall))},
      {"damaged.vxp", MakeVxp(40, 30, 24, 1, damaged)},
      {"cut.vxp", MakeVxp(40, 30, 24, 1, Bytes(cut.begin(), cut.end() - 9))},
      {"plain.vxp", MakeVxp(2, 2, 24, 0, Gradient(2, 2))},
      {"sixteen.vxp", MakeVxp(4, 4, 16, 1, Compress(Bytes(32, 7)))},
      {"picture.tga", tga},
  };
  std::vector<std::string> paths;
  for (const auto& f : files) {
    ASSERT_TRUE(WriteBytes(folder.file(f.name), f.bytes));
    paths.push_back(folder.file(f.name));
  }
  paths.push_back(folder.file("missing.vxp"));
  // These pointers lead into the strings of paths, so they are collected only after its last
  // push_back; growing the vector moves the strings and would leave pointers dangling.
  std::vector<const char*> names;
  for (const std::string& p : paths) names.push_back(p.c_str());

  for (uint8_t flags : {uint8_t(0x10), IMAGE_LOAD_24}) {
    for (bool keyChanges : {false, true}) {
      SCOPED_TRACE(testing::Message() << "flags " << int(flags) << (keyChanges ? ", key changed" : ""));
      // The round before may have left the other key, and the prefetch has to start from this one.
      SetColourKey(128, 0, 168);
      // Counted before the prefetch and compared once the prefetched pictures and both sets of
      // sprites are gone, so a block that either path fails to give back is noticed.
      const uint32_t blocks = MemBlockCount();
      ImagePrefetch(names.data(), int(names.size()), flags);
      if (keyChanges) SetColourKey(4, 255, 4);
      for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The first load after the prefetch is the one meant to take the picture unpacked ahead.
        // The second reads the same file into another id, and both the results and the sprites
        // must agree.
        const bool ahead = LoadImage(uint32_t(100 + i), names[i], flags);
        const bool now = LoadImage(uint32_t(200 + i), names[i], flags);
        EXPECT_EQ(LoadedInto(uint32_t(100 + i), ahead), LoadedInto(uint32_t(200 + i), now));
      }
      ImagePrefetchRelease();
      for (size_t i = 0; i < names.size(); ++i) {
        SpriteFree(uint32_t(100 + i));
        SpriteFree(uint32_t(200 + i));
      }
      EXPECT_EQ(MemBlockCount(), blocks);
    }
  }
  // Pictures unpacked ahead and never asked for are dropped.
  const uint32_t blocks = MemBlockCount();
  ImagePrefetch(names.data(), int(names.size()), 0x10);
  ImagePrefetchRelease();
  EXPECT_EQ(MemBlockCount(), blocks);
}

TEST_F(ImageFileTest, DamagedVxpIsRefusedAndLeavesTheSprite) {
  const Bytes rgb = Gradient(4, 3);
  const Bytes packed = Compress(rgb);
  // One pixel too many: 39 bytes for a picture of 36.
  Bytes tooLong = rgb;
  tooLong.insert(tooLong.end(), {1, 2, 3});
  // Only the 4-byte checksum is missing. The pixels are all there, yet the load must fail because
  // the stream never reaches its end.
  Bytes truncatedStream(packed.begin(), packed.end() - 4);
  // The low four bits of the first byte must be 8 for deflate; here they are 10, so the stream is
  // refused at its header.
  Bytes garbage(packed.size(), 0x5A);
  // The limits these cases step over: 4 x 3 pixels of 3 bytes are 36 bytes, and 2 x 2 pixels of 16
  // bits are 8, missed by payloads of 9 and 7. The 6 bytes of a 2 x 1 picture grow when packed, as
  // zlib's header and checksum alone take 6. For 65535 x 65535 the byte count no longer fits in 32
  // bits.
  static const struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"header only", MakeVxp(4, 3, 24, 1, {})},
      {"shorter than a header", Bytes(10, 0)},
      {"width 0", MakeVxp(0, 3, 24, 1, packed)},
      {"height 0", MakeVxp(4, 0, 24, 1, packed)},
      {"payload size above width x height x 3", MakeVxp(4, 3, 24, 1, packed, 4 * 3 * 3 + 1)},
      {"payload size beyond the file", MakeVxp(4, 3, 24, 1, packed, int64_t(packed.size()) + 5)},
      {"stream inflates short", MakeVxp(4, 3, 24, 1, Compress(Bytes(rgb.begin(), rgb.end() - 3)))},
      {"stream inflates long", MakeVxp(4, 3, 24, 1, Compress(tooLong))},
      {"stream cut", MakeVxp(4, 3, 24, 1, truncatedStream)},
      {"not a zlib stream", MakeVxp(4, 3, 24, 1, garbage)},
      {"plain rows cut", MakeVxp(4, 3, 24, 0, Bytes(rgb.begin(), rgb.end() - 1), 0)},
      {"16-bit payload above its size", MakeVxp(2, 2, 16, 0, Bytes(9, 1))},
      {"16-bit plain payload short of the picture", MakeVxp(2, 2, 16, 0, Bytes(7, 1))},
      {"32-bit plain payload empty", MakeVxp(20000, 20000, 32, 0, Bytes())},
      {"16-bit stream inflates short", MakeVxp(8, 8, 16, 1, Compress(Bytes(100, 1)))},
      {"compressed payload larger than the pixels", MakeVxp(2, 1, 24, 1, Compress(Bytes{1, 2, 3, 4, 5, 6}))},
      {"depth without bytes", MakeVxp(2, 2, 4, 0, Bytes(4, 1))},
      {"huge size from a tiny stream", MakeVxp(65535, 65535, 24, 1, Compress(Bytes(8, 0)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made afresh for each case, so a load that wrongly replaced it cannot affect the next one.
    MakeSprite(12, {{0x1111, 0x2222}});
    EXPECT_FALSE(Load(12, c.file, "bad.vxp", 0x10));
    ASSERT_EQ(SpriteWidth(12), 2);
    EXPECT_EQ(At(12, 1, 0), 0x2222);
  }
}

// A packing the loader does not know leaves the id with the new picture,
// all zero, not the picture it had.
TEST_F(ImageFileTest, CompressionWithoutBitZeroLeavesAZeroFilledSprite) {
  static const struct {
    const char* name;
    Bytes file;
    int width, height;
  } cases[] = {
      {"24-bit", MakeVxp(4, 3, 24, 2, Compress(Gradient(4, 3))), 4, 3},
      {"16-bit", MakeVxp(3, 2, 16, 0x80, Bytes(12, 0x77)), 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSprite(12, {{0x1111, 0x2222}});
    // The result is false although the sprite has changed, so a caller may not take a failed load
    // to mean that the old picture is still there.
    EXPECT_FALSE(Load(12, c.file, "odd.vxp", 0x10));
    ASSERT_EQ(SpriteWidth(12), c.width);
    ASSERT_EQ(SpriteHeight(12), c.height);
    // Both payloads hold values other than zero, so a zero in each pixel shows that nothing was
    // copied from the file.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(At(12, x, y), 0);
  }
}

// Records the largest allocation asked for.
class LargestAllocationOs : public OSEnvironment {
 public:
  size_t largest = 0;
  // The size is noted before the request is passed on, so one that fails counts too.
  void* OsAlloc(size_t size, uint32_t flags) override {
    if (size > largest) largest = size;
    return OSEnvironment::OsAlloc(size, flags);
  }
};

// A picture larger than any sheet could need is refused from its header,
// before its payload is unpacked or a sprite is made; pictures at the side
// limit still load.
TEST_F(ImageFileTest, PicturesAboveTheCapsAreRefusedFromTheirHeader) {
  auto bmp = [](uint32_t w, uint32_t h) {
    // The 54-byte header keeps numbers low byte first: width at 18, height at 22, planes at 26,
    // depth at 28, image size at 34. Rows follow without padding.
    Bytes file(54, 0);
    file[0] = 'B', file[1] = 'M';
    PutU32LE(&file[18], w), PutU32LE(&file[22], h), PutU16LE(&file[26], 1), PutU16LE(&file[28], 24);
    PutU32LE(&file[34], w * h * 3);
    file.resize(54 + size_t(w) * h * 3, 0x40);
    return file;
  };
  auto tga = [](uint16_t w, uint16_t h) {
    Bytes file(18, 0);
    // Type 2 is uncompressed true colour; width and height follow at 12 and 14, low byte first.
    file[2] = 2, file[16] = 24;
    PutU16LE(&file[12], w), PutU16LE(&file[14], h);
    file.resize(18 + size_t(w) * h * 3, 0x40);
    return file;
  };
  // 746 KB that claim 16000 x 16000 pixels, within deflate's ratio.
  const Bytes claim(746 * 1024, 0x5A);
  static const struct {
    const char* name;
    Bytes file;
    const char* as;
    bool loads;
  } cases[] = {
      {"vxp 16000 x 16000", MakeVxp(16000, 16000, 24, 1, claim), "big.vxp", false},
      {"vxp wider than the side limit", MakeVxp(IMAGE_SIDE_LIMIT + 1, 1, 24, 0, Bytes((IMAGE_SIDE_LIMIT + 1) * 3, 1)),
       "wide.vxp", false},
      {"vxp taller than the side limit", MakeVxp(1, IMAGE_SIDE_LIMIT + 1, 24, 0, Bytes((IMAGE_SIDE_LIMIT + 1) * 3, 1)),
       "tall.vxp", false},
      {"vxp 16-bit above the pixel limit", MakeVxp(4097, 4096, 16, 1, claim), "many.vxp", false},
      {"vxp at the side limit", MakeVxp(IMAGE_SIDE_LIMIT, 2, 24, 0, Bytes(IMAGE_SIDE_LIMIT * 2 * 3, 1)), "edge.vxp", true},
      {"bmp wider than the side limit", bmp(IMAGE_SIDE_LIMIT + 1, 1), "wide.bmp", false},
      {"bmp at the side limit", bmp(IMAGE_SIDE_LIMIT, 1), "edge.bmp", true},
      {"tga taller than the side limit", tga(1, IMAGE_SIDE_LIMIT + 1), "tall.tga", false},
      {"tga at the side limit", tga(1, IMAGE_SIDE_LIMIT), "edge.tga", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSprite(12, {{0x1111, 0x2222}});
    LargestAllocationOs os;
    // Installed after MakeSprite, so only what the load allocates is recorded, and removed before
    // os goes out of scope, as the installed pointer would otherwise outlive it.
    OsInstall(&os);
    const bool loaded = Load(12, c.file, c.as, 0x10);
    OsInstall(nullptr);
    EXPECT_EQ(loaded, c.loads);
    // A successful load replaces the small sprite, so the checks below hold for refused files
    // only.
    if (c.loads) continue;
    EXPECT_EQ(SpriteWidth(12), 2);
    EXPECT_LE(os.largest, c.file.size());  // nothing in proportion to the claimed size
  }
}

// Files above the cap for pictures are refused before they are read.
TEST_F(ImageFileTest, OversizedFilesAreNotRead) {
  LowerCaseFolder folder;
  const std::string path = folder.file("huge.vxp");
  {
    // The inner block closes the stream, so the header is on disk before the file is resized.
    std::ofstream out(path, std::ios::binary);
    const Bytes header = MakeVxp(2, 1, 24, 0, Bytes(6, 9));
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  }
  // More than 32 bits can hold: a size cut to 32 bits would read as 1 GB.
  std::filesystem::resize_file(path, uint64_t(5) << 30);  // 5 GB, sparse
  LargestAllocationOs os;
  OsInstall(&os);
  EXPECT_FALSE(LoadImage(12, path.c_str(), 0x10));
  OsInstall(nullptr);
  EXPECT_LT(os.largest, size_t(1) << 20);
  // Back to the 16-byte header and 6 bytes of pixels. The same file now loads, so its size was the
  // only reason for the refusal.
  std::filesystem::resize_file(path, 16 + 6);
  EXPECT_TRUE(LoadImage(12, path.c_str(), 0x10));
}

TEST_F(ImageFileTest, BmpFromAnIndependentWriter) {
  const Picture source = ReadPpm(Fixture("source.ppm"));
  ASSERT_EQ(source.width, 5);
  const Bytes bmp = ReadBytes(Fixture("rgb24_4x3.bmp"));
  ASSERT_FALSE(bmp.empty());
  ASSERT_TRUE(Load(12, bmp, "a.bmp", IMAGE_LOAD_FILE_DEPTH));
  ASSERT_EQ(SpriteBitsPerPixel(12), 24);
  ASSERT_EQ(SpriteWidth(12), 4);
  ASSERT_EQ(SpriteHeight(12), 3);
  // BMP stores blue first and the bottom row first, so equality with the source shows that the
  // loader both swapped the channels and turned the rows over.
  EXPECT_EQ(Rgb24(12), Crop(source, 4));
  ASSERT_TRUE(Load(12, bmp, "a.bmp", 0x10));
  EXPECT_EQ(Pixels16(12), Rgb16(Crop(source, 4), 4, 3));

  MakeSprite(12, {{0x1111}});
  // Rows of 5 pixels take 15 bytes and are padded to 16, a layout the reader refuses. The next
  // cases lack the last byte, end inside the 54-byte header, or have a compression other than 0 at
  // offset 30.
  EXPECT_FALSE(Load(12, ReadBytes(Fixture("rgb24_5x3_padded.bmp")), "a.bmp", 0));
  EXPECT_FALSE(Load(12, Bytes(bmp.begin(), bmp.end() - 1), "a.bmp", 0));
  EXPECT_FALSE(Load(12, Bytes(bmp.begin(), bmp.begin() + 40), "a.bmp", 0));
  Bytes compressed = bmp;
  compressed[30] = 1;
  EXPECT_FALSE(Load(12, compressed, "a.bmp", 0));
  EXPECT_EQ(At(12, 0, 0), 0x1111);
}

TEST_F(ImageFileTest, TgaFromAnIndependentWriter) {
  const Picture source = ReadPpm(Fixture("source.ppm"));
  // The same picture in both row orders and with a fourth channel; each file must give the same
  // red, green and blue from the top row down.
  for (const char* name : {"rgb24_5x3.tga", "rgb24_5x3_topdown.tga", "rgba32_5x3.tga"}) {
    SCOPED_TRACE(name);
    const Bytes tga = ReadBytes(Fixture(name));
    ASSERT_FALSE(tga.empty());
    ASSERT_TRUE(Load(12, tga, "a.tga", IMAGE_LOAD_24));
    ASSERT_EQ(SpriteWidth(12), 5);
    EXPECT_EQ(Rgb24(12), source.rgb);
    ASSERT_TRUE(Load(12, tga, "a.tga", 0));
    EXPECT_EQ(Pixels16(12), Rgb16(source.rgb, 5, 3));
    MakeSprite(12, {{0x1111}});
    EXPECT_FALSE(Load(12, Bytes(tga.begin(), tga.end() - 1), "a.tga", 0));
    EXPECT_EQ(At(12, 0, 0), 0x1111);
  }
  // At its own depth a 32-bit file keeps its fourth byte.
  const Bytes rgba = ReadBytes(Fixture("rgba32_5x3.tga"));
  ASSERT_TRUE(Load(12, rgba, "a.tga", IMAGE_LOAD_FILE_DEPTH));
  ASSERT_EQ(SpriteBitsPerPixel(12), 32);
  const uint8_t* p = SpritePixels(12);
  // The sprite keeps the file's blue, green, red order at this depth, while the source is red
  // first, hence the crossed indices. The fixture's fourth byte is 128 throughout.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(p[i * 4 + 0], source.rgb[i * 3 + 2]);
    EXPECT_EQ(p[i * 4 + 1], source.rgb[i * 3 + 1]);
    EXPECT_EQ(p[i * 4 + 2], source.rgb[i * 3 + 0]);
    EXPECT_EQ(p[i * 4 + 3], 128);
  }
  Bytes wrongType = rgba;
  wrongType[2] = 3;
  EXPECT_FALSE(Load(12, wrongType, "a.tga", 0));
  Bytes wrongBits = rgba;
  wrongBits[16] = 16;
  EXPECT_FALSE(Load(12, wrongBits, "a.tga", 0));
  // An id field and a colour map are skipped.
  Bytes withMap = ReadBytes(Fixture("rgb24_5x3.tga"));
  withMap[0] = 2;
  withMap[1] = 1;
  withMap[5] = 2;   // two entries
  withMap[7] = 24;  // of three bytes
  // Two bytes of id field and two map entries of three bytes make 8, placed right after the
  // 18-byte header. If they were not skipped, the 0xEE bytes would appear as the first pixels.
  withMap.insert(withMap.begin() + 18, 8, 0xEE);
  ASSERT_TRUE(Load(12, withMap, "a.tga", IMAGE_LOAD_24));
  EXPECT_EQ(Rgb24(12), source.rgb);
}

// The descriptor's origin bit (0x20) decides the row order: clear, the
// first file row is the bottom one; set, the top one. Its other bits (the
// alpha depth 0-3, the right-to-left bit 0x10) change nothing.
TEST_F(ImageFileTest, TgaRowOrderFollowsTheOriginBit) {
  struct Case {
    const char* name;
    uint8_t descriptor;
    bool topDown;
  } static const cases[] = {
      {"bottom left", 0x00, false},        {"bottom left, 8 alpha bits", 0x08, false},
      {"top left", 0x20, true},            {"top left, 8 alpha bits", 0x28, true},
      {"right-to-left bit alone", 0x10, false}, {"every bit", 0xFF, true},
  };
  // Two rows of two pixels, blue-green-red: the first row (10, 20, 30),
  // (40, 50, 60), the second (70, 80, 90), (100, 110, 120).
  Bytes file(18, 0);
  file[2] = 2, file[12] = 2, file[14] = 2, file[16] = 24;
  for (uint8_t v = 10; v <= 120; v += 10) file.push_back(v);
  const Bytes first = {30, 20, 10, 60, 50, 40}, second = {90, 80, 70, 120, 110, 100};  // as red, green, blue
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file[17] = c.descriptor;
    ASSERT_TRUE(Load(12, file, "rows.tga", IMAGE_LOAD_24));
    // Starts with the row that must end up on top; the other row is appended below it.
    Bytes want = c.topDown ? first : second;
    const Bytes& lower = c.topDown ? second : first;
    want.insert(want.end(), lower.begin(), lower.end());
    EXPECT_EQ(Rgb24(12), want);
  }
}

// Packed bytes and result share one buffer: the input lies at its start and the output overwrites
// it, so the buffer has to hold the larger of the two.
TEST_F(ImageFileTest, InflateInPlaceNeedsTheExactSize) {
  const Bytes rgb = Gradient(50, 50);
  const Bytes packed = Compress(rgb);
  Bytes buffer(rgb.size());
  std::copy(packed.begin(), packed.end(), buffer.begin());
  EXPECT_TRUE(InflateInPlace(buffer.data(), uint32_t(packed.size()), uint32_t(rgb.size())));
  EXPECT_EQ(buffer, rgb);
  // The first call replaced the packed bytes with pixels, so they are copied in again before the
  // second try.
  std::copy(packed.begin(), packed.end(), buffer.begin());
  // The stream holds 7500 bytes and 7499 are asked for; output that does not fit exactly is a
  // failure, not a shorter result.
  EXPECT_FALSE(InflateInPlace(buffer.data(), uint32_t(packed.size()), uint32_t(rgb.size() - 1)));
  EXPECT_FALSE(InflateInPlace(buffer.data(), 0, 10));
}
