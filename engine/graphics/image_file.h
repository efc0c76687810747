// Image files: the VXP1 container, uncompressed BMP and TGA.
//
// VXP1 (big-endian): "VXP1", two unused bytes, width (2), height (2), bits
// per pixel (1, the game's files are 24), compression (1: 0 none, bit 0 set
// zlib), payload size (4), then the payload: rows top to bottom without
// padding, 24-bit pixels as red, green, blue; compressed, one zlib stream
// that inflates to exactly width x height x bytes per pixel. BMP: 24 bits,
// no compression, rows without padding, bottom to top, blue-green-red. TGA:
// image types 1 and 2 at 24 or 32 bits, blue-green-red (a fourth byte at 32
// bits), rows bottom to top, or top to bottom when the descriptor's origin
// bit (0x20) puts the first row at the top; the descriptor's other bits are
// not read. JPEG and PNG names are refused.
//
// A file that is damaged or shorter than its header says is refused: the
// loader returns false and no sprite is left half made (the id keeps what it
// had). Nothing is read past the file or written past a buffer. The one
// exception: a VXP1 file whose compression byte is not 0 but has bit 0
// clear makes the new sprite, zero-filled, and still returns false.
//
// Pictures are capped far above the game's largest sheet (1248 x 187,
// 1088 x 888): a side above IMAGE_SIDE_LIMIT or more than IMAGE_PIXEL_LIMIT
// pixels is refused before anything is unpacked or allocated, and a file
// above IMAGE_FILE_LIMIT bytes before it is read.
#pragma once

#include <cstdint>

constexpr uint32_t IMAGE_SIDE_LIMIT = 8192;                 // pixels per side
constexpr uint32_t IMAGE_PIXEL_LIMIT = 4096u * 4096u;       // pixels in all
// The largest picture a file can hold (4 bytes a pixel) and room for headers.
constexpr int32_t IMAGE_FILE_LIMIT = int32_t(4 * IMAGE_PIXEL_LIMIT + (4u << 20));

// Load flags select the new sprite's depth; without them it takes the
// display's bits per pixel. A VXP1 payload that is not 24-bit always loads at
// its own depth.
constexpr uint8_t IMAGE_LOAD_16 = 0x04;          // 16 bits (wins over IMAGE_LOAD_24)
constexpr uint8_t IMAGE_LOAD_24 = 0x08;          // 24 bits
constexpr uint8_t IMAGE_LOAD_FILE_DEPTH = 0x20;  // BMP and TGA: the file's own depth (wins over both)

constexpr uint8_t RGB_ORDER_RGB = 0;  // source bytes red, green, blue
constexpr uint8_t RGB_ORDER_BGR = 1;  // source bytes blue, green, red

// Loads the file path (lowered to a-z, at most 255 characters, opened
// through the file layer) into sprite id; the reader is chosen by the first
// of ".vxp", ".jpg"/".jpeg" (refused), ".bmp", ".png" (refused) that the
// lowered path contains, anything else being read as TGA.
bool LoadImage(uint32_t id, const char* path, uint8_t flags);
// The same on the bytes of a file already in memory; name chooses the
// reader exactly as a path does.
bool LoadImageBytes(uint32_t id, const uint8_t* bytes, uint32_t size, const char* name, uint8_t flags);

// Starts unpacking the named files on worker threads (one each, at most
// IMAGE_PREFETCH_LIMIT and one fewer than the processors available, the
// first files first), so that a later LoadImage of the same path with the
// same flags takes the finished picture instead of unpacking it then: the
// same sprite as a load from scratch, found sooner. Only packed 24-bit VXP1
// pictures loading at 16 bits are unpacked ahead; any other file, and any
// file that turns out damaged, loads as usual when asked for. The files are
// read now, through the file layer; the pixel format and the colour key must
// not change until the pictures are taken.
constexpr int IMAGE_PREFETCH_LIMIT = 8;
void ImagePrefetch(const char* const* paths, int count, uint8_t flags);
// Waits for every picture still being unpacked ahead and drops those not
// taken. Whoever prefetches calls it before the engine's memory is released.
void ImagePrefetchRelease();

// Converts count 3-byte source pixels into destination at destinationBits:
// 24 writes red, green, blue bytes; 16 packs with PackRgb and a row error
// diffusion that never alters the colour key; other depths write nothing.
void ConvertRgbRow(uint8_t* destination, const uint8_t* source, int32_t count, uint8_t destinationBits,
                   uint8_t order);
// Inflates the zlib stream in the first packedSize bytes of buffer into the
// buffer itself (unpackedSize bytes long) through a scratch buffer that is
// kept between calls up to 64 KiB. True only when the stream inflates to
// exactly unpackedSize bytes.
bool InflateInPlace(uint8_t* buffer, uint32_t packedSize, uint32_t unpackedSize);
// Releases the scratch buffer (display stop, tests).
void ImageScratchRelease();
