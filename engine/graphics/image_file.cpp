#include "engine/graphics/image_file.h"

#include <zlib.h>

#include <cstring>
#include <thread>

#include "engine/core/engine_settings.h"
#include "engine/core/processors.h"
#include "engine/core/text.h"
#include "engine/graphics/sprite.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------
namespace {

constexpr uint32_t VXP_HEADER_BYTES = 16;
constexpr uint32_t BMP_HEADER_BYTES = 54;
constexpr uint32_t TGA_HEADER_BYTES = 18;
constexpr uint32_t SCRATCH_MIN_BYTES = 32768;
constexpr uint32_t SCRATCH_KEEP_BYTES = 65536;  // a larger scratch buffer is released after use
constexpr int IMAGE_NAME_CAPACITY = 256;
// Deflate cannot expand data by more than about 1032 : 1, so a payload that
// claims to unpack to more than this many bytes per packed byte is damaged.
constexpr uint64_t ZLIB_MAX_RATIO = 1100;

struct ImageScratch {
  uint8_t* bytes = nullptr;  // memory block (MEM_KEEP)
  uint32_t size = 0;
};

ImageScratch g_scratch;

bool PictureSizeAllowed(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= IMAGE_SIDE_LIMIT && height <= IMAGE_SIDE_LIMIT &&
         uint64_t(width) * height <= IMAGE_PIXEL_LIMIT;
}

uint16_t GetU16BE(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t GetU32BE(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Depth of a new 24-bit-source sprite: the display's, unless the load flags
// pick one.
uint8_t ChosenDepth(uint8_t flags) {
  if (flags & IMAGE_LOAD_16) return 16;
  if (flags & IMAGE_LOAD_24) return 24;
  return Settings().bitsPerPixel;
}

// Sprite row r of a sprite whose rows are width * bytesPerPixel bytes.
uint8_t* SpriteRow(const Sprite& sprite, uint32_t r) {
  return sprite.pixels + size_t(r) * sprite.width * sprite.bytesPerPixel;
}

void ConvertRgbRowStride(uint8_t* destination, const uint8_t* source, int32_t count, int32_t stride,
                         uint8_t destinationBits, uint8_t order);
void PackRgbRow16(uint8_t* destination, const uint8_t* source, int32_t count, int32_t stride, bool bgr, bool is555,
                  uint16_t key);

// Stores one file row of 3- or 4-byte pixels (order as given) into a sprite
// row: 16 and 24 bits as ConvertRgbRow converts them (a fourth byte
// skipped), 32 bits as 4-byte pixels (a 3-byte row widened with an opaque
// fourth byte), any other depth nothing.
void StoreRow(const Sprite& sprite, uint32_t r, const uint8_t* fileRow, uint32_t fileBytesPerPixel,
              uint8_t order) {
  const uint32_t w = sprite.width;
  const uint8_t bits = uint8_t(sprite.bytesPerPixel * 8);
  uint8_t* dest = SpriteRow(sprite, r);
  if (bits == 16 || bits == 24) {
    ConvertRgbRowStride(dest, fileRow, int32_t(w), int32_t(fileBytesPerPixel), bits, order);
  } else if (bits == 32) {
    if (fileBytesPerPixel == 4) {
      std::memcpy(dest, fileRow, size_t(w) * 4);
    } else {
      for (uint32_t i = 0; i < w; ++i) {
        std::memcpy(dest + i * 4, fileRow + i * 3, 3);
        dest[i * 4 + 3] = 0xFF;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Readers: the whole file is in memory; every size is checked before the
// sprite is made, so a refused file leaves the id as it was.
// ---------------------------------------------------------------------------
// False for sizes no undamaged zlib payload has: nothing packed, more than deflate
// can expand, or more packed than unpacked.
bool PayloadSizesPlausible(uint32_t packed, uint32_t unpacked) {
  return packed != 0 && uint64_t(unpacked) <= uint64_t(packed) * ZLIB_MAX_RATIO + 64 && packed <= unpacked;
}

// The payload inflated into a new block of exactly unpacked bytes, or null.
uint8_t* InflatePayload(const uint8_t* payload, uint32_t packed, uint32_t unpacked) {
  if (!PayloadSizesPlausible(packed, unpacked)) return nullptr;
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(unpacked, 0));
  if (!buffer) return nullptr;
  // Straight from the file's bytes: no copy of the packed data is needed.
  uLongf size = unpacked;
  if (uncompress(buffer, &size, payload, packed) != Z_OK || size != unpacked) {
    MemFree(buffer);
    return nullptr;
  }
  return buffer;
}

// The window InflateRows unpacks through: a whole number of rows, about
// 64 KiB (at least one row).
constexpr uint32_t INFLATE_WINDOW_BYTES = 65536;
uint32_t WindowRows(uint32_t rowBytes) { return rowBytes >= INFLATE_WINDOW_BYTES ? 1 : INFLATE_WINDOW_BYTES / rowBytes; }

// Inflates a zlib payload that must unpack to exactly rows rows of rowBytes
// bytes, handing each row to store(row, bytes) as it comes out, through
// window (WindowRows(rowBytes) rows) instead of a block of the whole
// picture. True only for a whole, undamaged stream of exactly that size (the
// same streams uncompress takes); on false some rows may have been stored.
// Touches nothing but its arguments (zlib allocates with malloc), so a
// worker thread may run it.
template <typename Store>
bool InflateRows(const uint8_t* payload, uint32_t packed, uint32_t rowBytes, uint32_t rows, uint8_t* window,
                 const Store& store) {
  const uint32_t windowBytes = WindowRows(rowBytes) * rowBytes;
  z_stream z = {};
  z.next_in = const_cast<Bytef*>(payload);
  z.avail_in = packed;
  if (inflateInit(&z) != Z_OK) return false;
  bool good = false;
  uint32_t row = 0;
  for (;;) {
    z.next_out = window;
    z.avail_out = windowBytes;
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    // Whole rows only; a stream that stops inside a row, or runs past the
    // last one, has the wrong size.
    const uint32_t produced = windowBytes - z.avail_out;
    if (produced % rowBytes != 0 || produced / rowBytes > rows - row) break;
    for (uint32_t k = 0; k < produced / rowBytes; ++k) store(row++, window + size_t(k) * rowBytes);
    if (status == Z_STREAM_END) {
      good = row == rows;
      break;
    }
    if (produced == 0 && z.avail_in == 0) break;  // cut short
  }
  inflateEnd(&z);
  return good;
}

// What a packed 24-bit VXP1 file for the 16-bit display holds: its sizes and
// payload, when its header is whole and plausible.
struct PackedPicture {
  uint32_t width = 0, height = 0;
  const uint8_t* payload = nullptr;
  uint32_t packed = 0;
};

bool ReadPackedHeader(const uint8_t* file, uint32_t size, PackedPicture& picture) {
  if (size < VXP_HEADER_BYTES) return false;
  const uint32_t width = GetU16BE(file + 6), height = GetU16BE(file + 8);
  const uint8_t bits = file[10], compression = file[11];
  const uint32_t payloadSize = GetU32BE(file + 12);
  if (bits != 24 || compression == 0 || !(compression & 0x01) || !PictureSizeAllowed(width, height)) return false;
  const uint64_t expected = uint64_t(width) * height * 3;
  if (payloadSize > expected || payloadSize > size - VXP_HEADER_BYTES) return false;
  if (!PayloadSizesPlausible(payloadSize, uint32_t(expected))) return false;
  picture = {width, height, file + VXP_HEADER_BYTES, payloadSize};
  return true;
}

// Inflates and packs a packed picture into pixels (width * height 16-bit
// pixels) through window; the pixel format and key are given, so that a
// worker thread may run it.
bool UnpackPicture(const PackedPicture& p, uint8_t* pixels, uint8_t* window, bool is555, uint16_t key) {
  const auto store = [&](uint32_t r, const uint8_t* row) {
    PackRgbRow16(pixels + size_t(r) * p.width * 2, row, int32_t(p.width), 3, false, is555, key);
  };
  return InflateRows(p.payload, p.packed, p.width * 3, p.height, window, store);
}

bool LoadVxp(uint32_t id, const uint8_t* file, uint32_t size, uint8_t flags) {
  if (size < VXP_HEADER_BYTES) return false;
  const uint32_t width = GetU16BE(file + 6), height = GetU16BE(file + 8);
  const uint8_t bits = file[10], compression = file[11];
  const uint32_t payloadSize = GetU32BE(file + 12);
  const uint8_t* payload = file + VXP_HEADER_BYTES;
  const uint32_t available = size - VXP_HEADER_BYTES;
  if (!PictureSizeAllowed(width, height)) return false;
  const uint32_t bytesPerPixel = (uint32_t(bits) + 1) / 8;
  if (bytesPerPixel == 0) return false;
  const uint64_t expected64 = uint64_t(width) * height * bytesPerPixel;
  if (expected64 > 0x7FFFFFFF || payloadSize > expected64) return false;
  const uint32_t expected = uint32_t(expected64);
  if (compression != 0 && !(compression & 0x01)) {
    // An unknown packing: the sprite is made as for any picture but receives
    // nothing, so the id shows an empty (zero) picture, not its old one.
    SpriteCreate(id, uint16_t(width), uint16_t(height), bits == 24 ? ChosenDepth(flags) : bits);
    return false;
  }

  PackedPicture picture;
  if (ChosenDepth(flags) == 16 && ReadPackedHeader(file, size, picture)) {
    // The common case, a packed picture for the 16-bit display: rows
    // packed as they unpack, into memory the sprite takes once the whole
    // stream has proved good.
    uint8_t* pixels = static_cast<uint8_t*>(MemAlloc(width * height * 2, MEM_KEEP));
    uint8_t* window = static_cast<uint8_t*>(MemAlloc(WindowRows(width * 3) * width * 3, 0));
    const bool good = pixels && window &&
                      UnpackPicture(picture, pixels, window, SpritePixelFormat() == PIXEL_FORMAT_555, ColourKey());
    MemFree(window);
    if (!good) {
      MemFree(pixels);
      return false;
    }
    return SpriteAdoptPixels(id, uint16_t(width), uint16_t(height), 16, pixels);
  }
  if (bits == 24) {
    uint8_t* unpacked = nullptr;
    const uint8_t* rows = payload;
    if (compression == 0) {
      if (available < expected) return false;
    } else {
      if (payloadSize > available) return false;
      unpacked = InflatePayload(payload, payloadSize, expected);
      if (!unpacked) return false;
      rows = unpacked;
    }
    const bool made = SpriteCreate(id, uint16_t(width), uint16_t(height), ChosenDepth(flags));
    if (made) {
      const Sprite& sprite = *SpriteAt(id);
      for (uint32_t r = 0; r < height; ++r) StoreRow(sprite, r, rows + size_t(r) * width * 3, 3, RGB_ORDER_RGB);
    }
    MemFree(unpacked);
    return made;
  }

  // Any other depth is stored as it is (unpacked first when compressed); a
  // plain payload must hold the whole picture.
  if (payloadSize > available) return false;
  if (compression == 0 && payloadSize != expected) return false;
  uint8_t* unpacked = nullptr;
  const uint8_t* pixels = payload;
  if (compression != 0) {
    unpacked = InflatePayload(payload, payloadSize, expected);
    if (!unpacked) return false;
    pixels = unpacked;
  }
  const bool made = SpriteCreate(id, uint16_t(width), uint16_t(height), bits);
  if (made) std::memcpy(SpriteAt(id)->pixels, pixels, expected);
  MemFree(unpacked);
  return made;
}

bool LoadBmp(uint32_t id, const uint8_t* file, uint32_t size, uint8_t flags) {
  if (size < BMP_HEADER_BYTES || file[0] != 'B' || file[1] != 'M') return false;
  const uint32_t width = GetU32LE(file + 18) & 0xFFFF, height = GetU32LE(file + 22) & 0xFFFF;
  const uint16_t bits = GetU16LE(file + 28);
  const uint32_t compression = GetU32LE(file + 30), imageSize = GetU32LE(file + 34);
  if (bits != 24 || compression != 0 || !PictureSizeAllowed(width, height)) return false;
  if (uint64_t(imageSize) != uint64_t(width) * height * 3) return false;
  if (uint64_t(imageSize) + BMP_HEADER_BYTES > size) return false;
  const uint8_t depth = (flags & IMAGE_LOAD_FILE_DEPTH) ? 24 : ChosenDepth(flags);
  if (!SpriteCreate(id, uint16_t(width), uint16_t(height), depth)) return false;
  // The pixels are the last imageSize bytes of the file, rows bottom to top.
  const uint8_t* pixels = file + (size - imageSize);
  const Sprite& sprite = *SpriteAt(id);
  for (uint32_t r = 0; r < height; ++r)
    StoreRow(sprite, height - 1 - r, pixels + size_t(r) * width * 3, 3, RGB_ORDER_BGR);
  return true;
}

bool LoadTga(uint32_t id, const uint8_t* file, uint32_t size, uint8_t flags) {
  if (size < TGA_HEADER_BYTES) return false;
  const uint32_t idLength = file[0], mapType = file[1], imageType = file[2];
  const uint32_t mapLength = GetU16LE(file + 5), mapBits = file[7];
  const uint32_t width = GetU16LE(file + 12), height = GetU16LE(file + 14);
  const uint32_t bits = file[16], descriptor = file[17];
  if ((imageType != 1 && imageType != 2) || (bits != 24 && bits != 32) || !PictureSizeAllowed(width, height))
    return false;
  uint64_t offset = TGA_HEADER_BYTES + idLength;
  if (mapType != 0) offset += uint64_t(mapLength) * mapBits / 8;
  const uint32_t fileBytesPerPixel = bits / 8;
  const uint64_t rowBytes = uint64_t(width) * fileBytesPerPixel;
  if (offset + rowBytes * height > size) return false;
  const uint8_t depth = (flags & IMAGE_LOAD_FILE_DEPTH) ? uint8_t(bits) : ChosenDepth(flags);
  if (!SpriteCreate(id, uint16_t(width), uint16_t(height), depth)) return false;
  // Rows run bottom to top unless the descriptor's origin bit says the first
  // row is the top one (as writers set it for top-left pictures): read
  // bottom to top, such a file would show upside down.
  const bool topDown = (descriptor & 0x20) != 0;
  const Sprite& sprite = *SpriteAt(id);
  for (uint32_t r = 0; r < height; ++r) {
    const uint32_t spriteRow = topDown ? r : height - 1 - r;
    StoreRow(sprite, spriteRow, file + offset + rowBytes * r, fileBytesPerPixel, RGB_ORDER_BGR);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversion and inflation
// ---------------------------------------------------------------------------
namespace {

// The 16-bit conversion in one pixel format and channel order, with the
// three channels side by side in one 32-bit word: red in bits 0-9, green in
// 10-19, blue in 20-29. Each channel is at most 255 + 14 (its carried error,
// below), so the fields never run into each other and one addition, one
// test and one mask do for all three. stride: bytes from one source pixel to
// the next (3, or 4 with a fourth byte skipped).
constexpr uint32_t FIELD_LOW8 = 0xFFu | 0xFFu << 10 | 0xFFu << 20;
constexpr uint32_t FIELD_BIT8 = 0x100u | 0x100u << 10 | 0x100u << 20;
constexpr uint32_t FIELD_LOW7 = 0x7Fu | 0x7Fu << 10 | 0x7Fu << 20;

template <bool k555, bool kBgr>
void ConvertRow16(uint8_t* destination, const uint8_t* source, int32_t count, int32_t stride, uint16_t key) {
  // Error diffusion along the row: each channel carries the bits its pack
  // dropped, halved at every pixel. Key pixels are written exactly and
  // restart the error. The carried errors stay within 0..14.
  const uint32_t greenTop = k555 ? 0xF8 : 0xFC;
  const uint32_t top = 0xF8u | greenTop << 10 | 0xF8u << 20;
  const uint32_t dropped = 0x7u | (k555 ? 0x7u : 0x3u) << 10 | 0x7u << 20;
  // The channel bits a pixel must have to pack to the key; a key no pixel
  // packs to (set under another format) gets bits no pixel has.
  const uint32_t keyR = k555 ? (key >> 7) & 0xF8 : (key >> 8) & 0xF8;
  const uint32_t keyG = k555 ? (key >> 2) & 0xF8 : (key >> 3) & 0xFC;
  const uint32_t keyB = (key << 3) & 0xF8;
  const uint32_t keyPacked =
      k555 ? (keyR << 7) | (keyG << 2) | (keyB >> 3) : (keyR << 8) | (keyG << 3) | (keyB >> 3);
  const uint32_t keyFields = keyPacked == key ? keyR | keyG << 10 | keyB << 20 : 0xFFFFFFFFu;
  uint32_t error = 0;
  for (int32_t i = 0; i < count; ++i, source += stride, destination += 2) {
    const uint32_t fields = uint32_t(source[kBgr ? 2 : 0]) | uint32_t(source[1]) << 10 | uint32_t(source[kBgr ? 0 : 2]) << 20;
    error = (error >> 1) & FIELD_LOW7;
    uint16_t packed;
    if ((fields & top) == keyFields) {
      error = 0;
      packed = key;
    } else {
      // Each field at most 255: one that passed it has bit 8 set.
      const uint32_t sum = fields + error, over = sum & FIELD_BIT8;
      const uint32_t c = (sum | (over - (over >> 8))) & FIELD_LOW8;
      packed = k555 ? uint16_t(((c & 0xF8) << 7) | ((c >> 8) & 0x03E0) | (c >> 23))
                    : uint16_t(((c & 0xF8) << 8) | ((c >> 7) & 0x07E0) | (c >> 23));
      error += c & dropped;
    }
    std::memcpy(destination, &packed, 2);
  }
}

// A 16-bit row packed for the given pixel format and key (a worker thread
// reads neither from the sprite state).
void PackRgbRow16(uint8_t* destination, const uint8_t* source, int32_t count, int32_t stride, bool bgr, bool is555,
                  uint16_t key) {
  if (is555) {
    bgr ? ConvertRow16<true, true>(destination, source, count, stride, key)
        : ConvertRow16<true, false>(destination, source, count, stride, key);
  } else {
    bgr ? ConvertRow16<false, true>(destination, source, count, stride, key)
        : ConvertRow16<false, false>(destination, source, count, stride, key);
  }
}

void ConvertRgbRowStride(uint8_t* destination, const uint8_t* source, int32_t count, int32_t stride,
                         uint8_t destinationBits, uint8_t order) {
  const bool bgr = order == RGB_ORDER_BGR;
  if (destinationBits == 24) {
    for (int32_t i = 0; i < count; ++i, source += stride, destination += 3) {
      destination[0] = bgr ? source[2] : source[0];
      destination[1] = source[1];
      destination[2] = bgr ? source[0] : source[2];
    }
    return;
  }
  if (destinationBits != 16) return;
  PackRgbRow16(destination, source, count, stride, bgr, SpritePixelFormat() == PIXEL_FORMAT_555, ColourKey());
}

}  // namespace

void ConvertRgbRow(uint8_t* destination, const uint8_t* source, int32_t count, uint8_t destinationBits,
                   uint8_t order) {
  ConvertRgbRowStride(destination, source, count, 3, destinationBits, order);
}

bool InflateInPlace(uint8_t* buffer, uint32_t packedSize, uint32_t unpackedSize) {
  if (!buffer || packedSize == 0) return false;
  if (g_scratch.size < packedSize) {
    MemFree(g_scratch.bytes);
    g_scratch = ImageScratch();
    const uint32_t size = packedSize > SCRATCH_MIN_BYTES ? packedSize : SCRATCH_MIN_BYTES;
    g_scratch.bytes = static_cast<uint8_t*>(MemAlloc(size, MEM_KEEP));
    if (!g_scratch.bytes) return false;
    g_scratch.size = size;
  }
  std::memcpy(g_scratch.bytes, buffer, packedSize);
  uLongf unpacked = unpackedSize;
  const int status = uncompress(buffer, &unpacked, g_scratch.bytes, packedSize);
  if (g_scratch.size > SCRATCH_KEEP_BYTES) ImageScratchRelease();
  return status == Z_OK && unpacked == unpackedSize;
}

void ImageScratchRelease() {
  MemFree(g_scratch.bytes);
  g_scratch = ImageScratch();
}

// ---------------------------------------------------------------------------
// Unpacking ahead
// ---------------------------------------------------------------------------
namespace {

// One picture unpacked ahead. Everything a worker touches is allocated
// before it starts and released after it is joined, on the engine's thread.
struct Prefetch {
  bool used = false;
  char path[IMAGE_NAME_CAPACITY] = "";  // lowered
  uint8_t flags = 0;
  uint8_t format = 0;
  uint16_t key = 0;
  void* file = nullptr;       // the file's bytes
  PackedPicture picture;      // inside file
  uint8_t* pixels = nullptr;  // width * height 16-bit pixels (MEM_KEEP), handed to the sprite when taken
  uint8_t* window = nullptr;
  bool good = false;          // written by the worker, read after the join
  std::thread worker;
};

Prefetch g_prefetch[IMAGE_PREFETCH_LIMIT];

void ReleasePrefetch(Prefetch& p) {
  if (p.worker.joinable()) p.worker.join();
  MemFree(p.file);
  MemFree(p.pixels);
  MemFree(p.window);
  p.file = nullptr;
  p.pixels = p.window = nullptr;
  p.used = false;
  p.good = false;
}

// Lowers path into out (false when it does not fit), as LoadImage does.
bool LoweredPath(const char* path, char (&out)[IMAGE_NAME_CAPACITY]) {
  if (!path || !*path || !TextCopy(out, sizeof out, path)) return false;
  TextToLower(out);
  return true;
}

// The file's bytes through the file layer, with LoadImage's size limit.
void* ReadImageFile(const char* lowered) {
  const int32_t length = FileLength(lowered, 0);
  if (length < 0 || length > IMAGE_FILE_LIMIT) return nullptr;
  return FileLoadWhole(lowered, nullptr, 0);
}

bool StartPrefetch(Prefetch& p, const char* path, uint8_t flags) {
  if (!LoweredPath(path, p.path) || TextFind(p.path, ".vxp", true) < 0 || ChosenDepth(flags) != 16) return false;
  p.file = ReadImageFile(p.path);
  if (!p.file || !ReadPackedHeader(static_cast<const uint8_t*>(p.file), MemSize(p.file), p.picture)) return false;
  const uint32_t w = p.picture.width, h = p.picture.height;
  p.pixels = static_cast<uint8_t*>(MemAlloc(w * h * 2, MEM_KEEP));
  p.window = static_cast<uint8_t*>(MemAlloc(WindowRows(w * 3) * w * 3, 0));
  if (!p.pixels || !p.window) return false;
  p.flags = flags;
  p.format = SpritePixelFormat();
  p.key = ColourKey();
  Prefetch* self = &p;
  try {
    p.worker = std::thread([self] {
      self->good =
          UnpackPicture(self->picture, self->pixels, self->window, self->format == PIXEL_FORMAT_555, self->key);
    });
  } catch (...) {
    return false;  // no thread to be had: the picture loads when it is asked for
  }
  return true;
}

// The picture unpacked ahead for lowered and flags, taken into sprite id;
// false when there is none (or it is damaged, or the format or key changed
// meanwhile): the caller loads as usual.
bool TakePrefetch(uint32_t id, const char* lowered, uint8_t flags) {
  for (Prefetch& p : g_prefetch) {
    if (!p.used || p.flags != flags || !TextEquals(p.path, lowered, true)) continue;
    p.worker.join();
    const bool take = p.good && p.format == SpritePixelFormat() && p.key == ColourKey();
    bool taken = false;
    if (take) {
      taken = SpriteAdoptPixels(id, uint16_t(p.picture.width), uint16_t(p.picture.height), 16, p.pixels);
      p.pixels = nullptr;  // the sprite's now (or freed by the refusal)
    }
    ReleasePrefetch(p);
    return taken;
  }
  return false;
}

}  // namespace

void ImagePrefetch(const char* const* paths, int count, uint8_t flags) {
  // One worker for each processor beside this thread's; on one processor
  // unpacking ahead would only take turns with the loads themselves.
  const int workers = ProcessorsAvailable() - 1;
  if (count > workers) count = workers;
  for (int i = 0; i < count && paths; ++i) {
    Prefetch* slot = nullptr;
    for (Prefetch& p : g_prefetch)
      if (!p.used) {
        slot = &p;
        break;
      }
    if (!slot) return;
    slot->used = true;
    if (!StartPrefetch(*slot, paths[i], flags)) ReleasePrefetch(*slot);
  }
}

void ImagePrefetchRelease() {
  for (Prefetch& p : g_prefetch) ReleasePrefetch(p);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
bool LoadImageBytes(uint32_t id, const uint8_t* bytes, uint32_t size, const char* name, uint8_t flags) {
  if (id >= uint32_t(SpriteCapacity()) || !name || !*name || !bytes) return false;
  char lowered[IMAGE_NAME_CAPACITY];
  if (!TextCopy(lowered, sizeof lowered, name)) return false;
  TextToLower(lowered);
  if (TextFind(lowered, ".vxp", true) >= 0) return LoadVxp(id, bytes, size, flags);
  if (TextFind(lowered, ".jpg", true) >= 0 || TextFind(lowered, ".jpeg", true) >= 0) return false;
  if (TextFind(lowered, ".bmp", true) >= 0) return LoadBmp(id, bytes, size, flags);
  if (TextFind(lowered, ".png", true) >= 0) return false;
  return LoadTga(id, bytes, size, flags);
}

bool LoadImage(uint32_t id, const char* path, uint8_t flags) {
  if (id >= uint32_t(SpriteCapacity()) || !path || !*path) return false;
  // A longer path is refused rather than cut, which could name another file.
  char lowered[IMAGE_NAME_CAPACITY];
  if (!LoweredPath(path, lowered)) return false;
  if (TakePrefetch(id, lowered, flags)) return true;
  void* file = ReadImageFile(lowered);
  if (!file) return false;
  const bool loaded = LoadImageBytes(id, static_cast<const uint8_t*>(file), MemSize(file), lowered, flags);
  MemFree(file);
  return loaded;
}
