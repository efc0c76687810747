// The game-data generator: draws every sprite sheet and synthesises every
// sound of the game into the data folder. Everything it writes is a pure
// function of this source: fixed seeds, no clocks, no environment. Where on
// the sheets the pictures go, and the names of the sounds, come from the
// game's own tables (game_sheets.h, game_sound_names.h), which the game cuts
// and loads by.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/game_sheets.h"

struct PictureWords;  // words.h

// --- colours ------------------------------------------------------------------
struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb KEY_COLOUR = {GAME_KEY_RED, GAME_KEY_GREEN, GAME_KEY_BLUE};  // transparent in every sheet
// The board's surface. Packs to the same 16-bit value as the colour the game
// paints into the background's transparent box (129, 138, 106), and carries
// no dithering error, so recoloured and drawn surface pixels match exactly.
constexpr Rgb BOARD_SURFACE = {128, 136, 104};

// --- a picture being drawn: premultiplied RGBA, channels 0..1 -------------------
struct Img {
  int w = 0, h = 0;
  std::vector<float> px;  // 4 floats per pixel: r, g, b, a (premultiplied)
  Img() = default;
  Img(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0.0f) {}
  float* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
  const float* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

// Draws with cairo on a transparent surface of w x h and returns the result.
Img RenderCairo(int w, int h, const std::function<void(cairo_t*)>& draw);
// Composites src over dst at (x, y) (premultiplied "over").
void Composite(Img& dst, const Img& src, int x, int y);

// --- a sheet: 24-bit RGB, starts filled with the colour key ---------------------
struct Sheet {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  Sheet(int width, int height, Rgb fill = KEY_COLOUR);
  void Set(int x, int y, Rgb c);
  Rgb Get(int x, int y) const;
};

// Placing a picture into a rectangle of a sheet (the whole picture, at x, y):
// keyed: coverage >= threshold becomes the colour composited over matte, the
//   rest the colour key (hard-edged pictures drawn with key transparency);
void PutKeyed(Sheet& s, int x, int y, const Img& img, Rgb matte, float threshold = 0.5f);
// opaque: composited over a background colour, no key pixel at all;
void PutOpaque(Sheet& s, int x, int y, const Img& img, Rgb background);
// colour of a colour + mask pair: the straight colour, bled outward over the
// transparent parts so that soft mask edges blend towards the picture's own
// colour; background is used where nothing bleeds;
void PutColour(Sheet& s, int x, int y, const Img& img, Rgb background);
// mask: the coverage as a grey whose brightness the engine reads back as alpha
// (0 black, 255 white).
void PutMask(Sheet& s, int x, int y, const Img& img);
// Moves every non-key pixel that is nearly the key colour away from it, so
// that the loader's dithering can never turn art into key.
void KeepArtAwayFromKey(Sheet& s);

// --- where the game cuts: its sheet table ---------------------------------------
// A rectangle of a sheet, pixels.
struct Box {
  int x, y, w, h;
};
// The rectangle of sprite id's colour picture or alpha plane in the game's
// sheet table; with last, the box around those of the sprites id to last
// (one picture drawn over several sprites). A sprite the table lacks, or
// one without such a rectangle, stops mkdata with an error line and status
// 1: the art would not be where the game cuts it.
Box ColourOf(uint32_t id, uint32_t last = 0);
Box AlphaOf(uint32_t id, uint32_t last = 0);
// The same placing as above, into a rectangle of the table: the picture must
// be exactly its size, or mkdata stops the same way.
void PutKeyed(Sheet& s, const Box& at, const Img& img, Rgb matte, float threshold = 0.5f);
void PutOpaque(Sheet& s, const Box& at, const Img& img, Rgb background);
void PutColour(Sheet& s, const Box& at, const Img& img, Rgb background);
void PutMask(Sheet& s, const Box& at, const Img& img);
// Stops mkdata the same way when a rectangle of the table for sheet does not
// lie inside s.
void CheckSheetTable(GameSheet sheet, const Sheet& s);

bool WriteVxp(const std::string& path, const Sheet& s);  // 24-bit, zlib
bool WritePng(const std::string& path, const Sheet& s);  // previews only

// --- fonts --------------------------------------------------------------------
// The game's typeface (an OFL font from the system's font packages), bold and
// regular; falls back to DejaVu Sans when Comfortaa is not installed.
cairo_font_face_t* BoldFace();
cairo_font_face_t* RegularFace();
void FontsRelease();
// Draws text with its ink box centred on (cx, cy) as a path (cairo_text_path).
void CentredTextPath(cairo_t* cr, const char* text, double cx, double cy);

// --- deterministic randomness --------------------------------------------------
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    s ^= s << 13; s ^= s >> 7; s ^= s << 17;
    return uint32_t(s >> 16);
  }
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
};

// --- small maths ----------------------------------------------------------------
double Smooth(double e0, double e1, double x);  // smoothstep
double Mix(double a, double b, double t);
Rgb MixRgb(Rgb a, Rgb b, double t);
void SetRgb(cairo_t* cr, Rgb c, double alpha = 1.0);

// --- the eggs (shared by the textures, the graphics sheet and the background) ---
// An egg body: centre (cx, cy) in pixels, half width a, half height b; the
// blunt end is at the bottom.
struct EggShape {
  double cx, cy, a, b;
};
// Full-size egg in its 78 x 93 picture, and the small egg in 48 x 57.
EggShape FullEgg();
EggShape SmallEgg();
// Coverage (0..1) of the egg at pixel (x, y), 4 x 4 supersampled.
double EggCoverage(const EggShape& e, int x, int y);
// Unit surface normal (nx right, ny down, nz towards the viewer) at a point
// inside the egg; false outside.
bool EggNormal(const EggShape& e, double x, double y, double n[3]);
// The lit egg of one colour with its contact shadow, in a w x h picture.
Img DrawEgg(const EggShape& e, int w, int h, Rgb base, bool shadow);
// Pattern p (1..16) as coverage on the egg's surface.
Img DrawEggPattern(const EggShape& e, int w, int h, int p);
Rgb EggColour(int c);  // c 1..12

// --- the sheets -----------------------------------------------------------------
Sheet MakeTextures();
Sheet MakeGraphics();
// The reward of a cleared row (figures, light, sparks, shell pieces) into
// its rectangles of the graphics sheet.
void PutClearEffects(Sheet& s);
Sheet MakeDesktop();
// The background with the words of another language on its score board.
Sheet MakeDesktop(const PictureWords& words);
// The pictures that carry words, with a language's words, on the language
// sheet (game_sheets.h: LANGUAGE_ART_GROUPS and the board's patch).
Sheet MakeLanguageArt(const PictureWords& words);
Sheet MakeFontSheet();
Sheet MakeLogo();

// --- the sounds -----------------------------------------------------------------
bool WriteSoundArchive(const std::string& path);
