// Image conversions and the sprite sheet of everything the game cuts.
#include "tools/vantor-data/image_commands.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/display_settings.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_art.h"
#include "tools/common/whole_file.h"
#include "tools/vantor-data/png_io.h"

namespace {
constexpr size_t IMAGE_FILE_LIMIT = size_t(256) << 20;  // bytes; no image file is this large
constexpr int32_t TOOL_SPRITE_CAPACITY = 1200;  // as the game
constexpr uint32_t CONVERT_SPRITE = 1;
// Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 128, 0, 168 packs to
// 0x8000A8. The value is not negative and cannot be mistaken for ReadPng's -1, which means no key.
constexpr int32_t KEY_RGB = (GAME_KEY_RED << 16) | (GAME_KEY_GREEN << 8) | GAME_KEY_BLUE;

// Returns the failure status itself, so a command can report and leave in one return statement.
int Fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "vantor-data %s: %s\n", command, message.c_str());
  return 1;
}

// A 16-bit sprite's pixels as 8-bit RGB, low bits filled from the high ones.
void SpriteToRgb(uint32_t id, RgbImage* out) {
  // Neither the sprite nor its pixels are checked here; the caller must pass an id that has both.
  const Sprite* s = SpriteAt(id);
  out->width = s->width;
  out->height = s->height;
  // The zero fill is also the result for a pixel size the loop does not handle: such a sprite
  // comes out black.
  out->rgb.assign(size_t(s->width) * s->height * 3, 0);
  for (size_t i = 0; i < size_t(s->width) * s->height; ++i) {
    uint8_t* o = &out->rgb[i * 3];
    // Three bytes are copied as they stand; the fourth of a 4-byte pixel is dropped.
    if (s->bytesPerPixel == 3 || s->bytesPerPixel == 4) {
      std::memcpy(o, s->pixels + i * s->bytesPerPixel, 3);
    } else if (s->bytesPerPixel == 2) {
      uint16_t p;
      // Copied rather than read through a uint16_t pointer, because the pixel buffer is addressed
      // as bytes and need not be aligned for that type.
      std::memcpy(&p, s->pixels + i * 2, 2);
      uint8_t r, g, b;
      UnpackRgb(p, r, g, b);
      // Without the fill, full brightness would stop short of 255: a five-bit channel at its top
      // is 248, and 248 | (248 >> 5) = 248 | 7 = 255. Green in 565 has six bits, so it shifts by
      // 6: 252 | 3 = 255.
      o[0] = uint8_t(r | (r >> 5));
      o[1] = uint8_t(g | (g >> (SpritePixelFormat() == PIXEL_FORMAT_565 ? 6 : 5)));
      o[2] = uint8_t(b | (b >> 5));
    } else if (s->bytesPerPixel == 1) {
      o[0] = o[1] = o[2] = s->pixels[i];
    }
  }
}

// Brings up just enough of the engine to load and draw without a window loop. The order matters:
// the pixel format is chosen before a 16-bit sprite is made, the sprite table exists before the
// screen sprite goes into it, and the screen exists before it becomes the drawing target.
void EngineForTool() {
  SetDisplayMode(800, 600, 16, 1);
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  SpriteTableCreate(TOOL_SPRITE_CAPACITY);
  FontTableCreate(3);
  SpriteCreate(SPRITE_SCREEN, 800, 600, 16);
  SetTarget(SPRITE_SCREEN);
}

// --- to-png, to-vxp ------------------------------------------------------------------

int ToPng(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantor-data to-png IN.vxp|IN.bmp|IN.tga OUT.png\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(argv[1], IMAGE_FILE_LIMIT, &bytes)) return Fail("to-png", std::string("cannot read ") + argv[1]);
  EngineForTool();
  // The reader is chosen by the name, as the game's loader chooses it.
  std::string name = argv[1];
  // Lowers ASCII letters only, so "IN.VXP" is recognised too. The file has already been read under
  // its original name; the lowered copy serves just to choose the reader.
  for (char& c : name) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (name.find(".vxp") == std::string::npos && name.find(".bmp") == std::string::npos &&
      name.find(".tga") == std::string::npos)
    return Fail("to-png", std::string(argv[1]) + " is not named .vxp, .bmp or .tga");
  // SpriteToRgb reads the pixels unchecked, so a sprite left without a pixel buffer is refused
  // here as well.
  if (!LoadImageBytes(CONVERT_SPRITE, bytes.data(), uint32_t(bytes.size()), name.c_str(), IMAGE_LOAD_24) ||
      !SpritePixels(CONVERT_SPRITE))
    return Fail("to-png", std::string(argv[1]) + " is not a readable VXP1, BMP or TGA image");
  RgbImage image;
  SpriteToRgb(CONVERT_SPRITE, &image);
  std::string error;
  if (!WritePng(argv[2], image, &error)) return Fail("to-png", std::string("cannot write ") + argv[2] + ": " + error);
  return 0;
}

// Writes the low bytes of v, most significant first: 800 in two bytes is 03 20. The vector must
// already reach at + bytes, since nothing is grown here.
void PutBE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

int ToVxp(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantor-data to-vxp IN.png OUT.vxp\n");
    return 2;
  }
  RgbImage image;
  std::string error;
  if (!ReadPng(argv[1], KEY_RGB, &image, &error)) return Fail("to-vxp", std::string(argv[1]) + ": " + error);
  // Going into compress2, packed is the room available; coming out, it is the size used.
  // compressBound is zlib's worst case, so noise cannot run out of room.
  uLongf packed = compressBound(uLong(image.rgb.size()));
  std::vector<uint8_t> out(16 + packed);
  if (compress2(out.data() + 16, &packed, image.rgb.data(), uLong(image.rgb.size()), 9) != Z_OK)
    return Fail("to-vxp", "compression failed");
  // The game's reader puts the payload in a buffer of the unpacked size; a
  // picture of noise that does not shrink is stored unpacked.
  bool compressed = packed <= image.rgb.size();
  // A 100 by 100 picture has 30000 bytes of RGB; if zlib needs 30011, the raw 30000 are written
  // instead. Equal sizes still count as compressed.
  if (!compressed) {
    packed = uLongf(image.rgb.size());
    out.resize(16 + packed);
    std::memcpy(out.data() + 16, image.rgb.data(), image.rgb.size());
  }
  // Drops the unused tail of the worst-case buffer, so that out.size() is exactly the header and
  // payload to be written.
  out.resize(16 + packed);
  // The header takes 16 bytes: the tag in 0 to 3, zeros in 4 and 5, width in 6 and 7, height in 8
  // and 9, bits per pixel in 10, the compression flag in 11 and the payload size in 12 to 15. An
  // 800 by 600 picture has 03 20 02 58 at byte 6.
  std::memcpy(out.data(), "VXP1", 4);
  out[4] = out[5] = 0;
  PutBE(out, 6, image.width, 2);
  PutBE(out, 8, image.height, 2);
  out[10] = 24;
  out[11] = compressed ? 1 : 0;
  PutBE(out, 12, uint32_t(packed), 4);
  FILE* f = std::fopen(argv[2], "wb");
  bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered bytes may reach the disk only at the close, so a failed fclose counts as a failed
  // write. The file is closed even after a short write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) return Fail("to-vxp", std::string("cannot write ") + argv[2]);
  return 0;
}

// --- sprites -------------------------------------------------------------------------------

constexpr uint32_t CANVAS_SPRITE = 11;  // an id the game leaves unused
constexpr int CANVAS_WIDTH = 1640, GAP = 10, LABEL_H = 14;

// Digit sprites have consecutive ids, so a character's distance from '0' selects its sprite, and
// each digit advances x by 7. The number must not be negative, as a minus sign has no sprite in
// that run.
void DrawNumber(int x, int y, int n) {
  // With the game's own version digits.
  char text[12];
  std::snprintf(text, sizeof text, "%d", n);
  for (const char* p = text; *p; ++p, x += 7)
    DrawSprite(SPRITE_VERSION_DIGIT + uint32_t(*p - '0'), int16_t(x), int16_t(y), 0, 0, -1);
}

// Squares are 8 pixels wide and FillRect is given the last pixel of each, hence x + 7. The edge
// squares are cut to the area: a width of 20 gives columns 0 to 7, 8 to 15 and 16 to 19. Since x
// and y are multiples of 8, the colour follows the parity of column plus row.
void Checkerboard(int x0, int y0, int w, int h) {
  const uint16_t dark = MakeColour(84, 88, 96), light = MakeColour(116, 120, 128);
  for (int y = 0; y < h; y += 8)
    for (int x = 0; x < w; x += 8)
      FillRect(int16_t(x0 + x), int16_t(y0 + y), int16_t(x0 + std::min(x + 7, w - 1)), int16_t(y0 + std::min(y + 7, h - 1)),
               ((x + y) / 8) % 2 ? dark : light, 2, 0);
}

int Sprites(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: vantor-data sprites OUT.png [FOLDER holding data/]\n");
    return 2;
  }
  std::string out = argv[1];
  // Made absolute before any chdir below; otherwise a relative name would end up in the data
  // folder instead of the caller's.
  if (out[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/" + out;
  }
  // A folder given by the user is taken first, then the current folder if the graphics sheet can
  // be read from it, and last the tool's own folder.
  if (argc == 3) {
    if (chdir(argv[2]) != 0) return Fail("sprites", std::string("no folder ") + argv[2]);
  } else if (access(GAME_SHEET_PATHS[SHEET_GRAPHICS], R_OK) != 0) {
    // Beside the tool itself, where the build puts the data.
    char self[4096];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      self[n] = 0;
      if (char* slash = std::strrchr(self, '/')) *slash = 0;
      if (chdir(self) != 0) return Fail("sprites", "cannot find the data folder");
    }
  }
  EngineForTool();
  if (!LoadGameArt()) return Fail("sprites", AppStartFailure());
  // Of the 1200 ids the last 256 are left out, so the sheet lists ids 1 to 943. The font is shown
  // as drawn text further down.
  const int32_t fontFirst = TOOL_SPRITE_CAPACITY - 256;

  // Lay the sprites out in rows, in id order.
  struct Place {
    uint32_t id;
    int x, y, w, h;
  };
  std::vector<Place> places;
  int x = GAP, y = GAP, rowH = 0;
  for (uint32_t id = 1; id < uint32_t(fontFirst); ++id) {
    if (id == CANVAS_SPRITE || !SpriteExists(id, DRAW_ALPHA | DRAW_FILL)) continue;
    int w = SpriteWidth(id), h = SpriteHeight(id);
    // Ids here have at most three digits, 21 pixels wide when drawn, so a cell of at least 24
    // keeps the labels of narrow sprites apart.
    int cellW = std::max(w, 24);
    // At x = 1500 a cell of 130 still fits, as 1500 + 130 + 10 is exactly 1640; one of 131 starts
    // a new row. The old row's tallest picture sets how far y moves.
    if (x + cellW + GAP > CANVAS_WIDTH) {
      x = GAP;
      y += rowH + LABEL_H + GAP;
      rowH = 0;
    }
    places.push_back({id, x, y, w, h});
    x += cellW + GAP;
    rowH = std::max(rowH, h);
  }
  // The loop moves y only when a row wraps, so the last row's height is added here.
  int textTop = y + rowH + LABEL_H + GAP;
  int canvasH = textTop + 5 * 34 + GAP;
  // The canvas can be made only now, because its height comes out of the layout; that is why the
  // places are collected first and drawn in a second pass.
  if (!SpriteCreate(CANVAS_SPRITE, CANVAS_WIDTH, uint16_t(canvasH), 16)) return Fail("sprites", "out of memory");
  SetTarget(CANVAS_SPRITE);
  SpriteClear(CANVAS_SPRITE, MakeColour(40, 42, 48), 0);
  for (const Place& p : places) {
    Checkerboard(p.x, p.y, p.w, p.h);
    const Sprite* s = SpriteAt(p.id);
    uint8_t flags = 0;
    // A sprite with alpha but no pixels has no colours of its own, so it is drawn as a fill in the
    // white passed below.
    if (s->alpha) flags = s->pixels ? DRAW_ALPHA : DRAW_ALPHA | DRAW_FILL;
    // Place the picture's top left on the cell, whatever its origin.
    DrawSprite(p.id, int16_t(p.x + s->originX), int16_t(p.y + s->originY), flags, Colours().white, -1);
    DrawNumber(p.x, p.y + p.h + 2, int(p.id));
  }
  // The font, through the game's own text drawing.
  SelectFont(0);
  const char* lines[] = {
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ  abcdefghijklmnopqrstuvwxyz",
      "0123456789  ! \" # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \\ ] ^ _ ` { | } ~",
      "Score 12345   Level 16   Play Game   Help & Tips   High Scores   Options   Exit",
  };
  for (int i = 0; i < 3; ++i)
    DrawText(GAP, int16_t(textTop + i * 34), lines[i], i == 2 ? TEXT_SHADOW : 0, Colours().white, -1);
  RgbImage image;
  SpriteToRgb(CANVAS_SPRITE, &image);
  std::string error;
  if (!WritePng(out.c_str(), image, &error)) return Fail("sprites", "cannot write " + out + ": " + error);
  return 0;
}
}  // namespace

int VantorDataImageCommand(int argc, char** argv) {
  if (std::strcmp(argv[0], "to-png") == 0) return ToPng(argc, argv);
  if (std::strcmp(argv[0], "to-vxp") == 0) return ToVxp(argc, argv);
  if (std::strcmp(argv[0], "sprites") == 0) return Sprites(argc, argv);
  return -1;
}
