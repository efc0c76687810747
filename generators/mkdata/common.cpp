// Pictures, sheets, file writers and fonts shared by every sheet.
#include "generators/mkdata/mkdata.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- pictures -------------------------------------------------------------------

Img RenderCairo(int w, int h, const std::function<void(cairo_t*)>& draw) {
  // A new ARGB32 surface starts fully transparent, so whatever draw leaves untouched ends with
  // alpha 0.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  draw(cr);
  cairo_destroy(cr);
  // Pending drawing has to reach memory before the pixels are read directly.
  cairo_surface_flush(surface);
  Img img(w, h);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows are stepped by cairo's stride in bytes, which may be more than four times the width.
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];  // premultiplied ARGB in native order
      float* o = img.at(x, y);
      // Colours stay multiplied by alpha: half-covered white gives about 0.5 in all four channels.
      // Composite and the Put functions rely on this and scale only the background by 1 - alpha.
      o[0] = ((p >> 16) & 255) / 255.0f;
      o[1] = ((p >> 8) & 255) / 255.0f;
      o[2] = (p & 255) / 255.0f;
      o[3] = (p >> 24) / 255.0f;
    }
  }
  cairo_surface_destroy(surface);
  return img;
}

// Lays src over dst with its top left at (x0, y0), which may be negative; whatever falls outside
// dst is skipped. Alpha is blended by the same formula as the colours: 0.5 over 0.5 gives 0.5 +
// 0.5 * 0.5 = 0.75.
void Composite(Img& dst, const Img& src, int x0, int y0) {
  for (int y = 0; y < src.h; ++y) {
    int dy = y + y0;
    if (dy < 0 || dy >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      int dx = x + x0;
      if (dx < 0 || dx >= dst.w) continue;
      const float* s = src.at(x, y);
      float* d = dst.at(dx, dy);
      float k = 1.0f - s[3];
      for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * k;
    }
  }
}

// --- sheets ---------------------------------------------------------------------

Sheet::Sheet(int width, int height, Rgb fill) : w(width), h(height), rgb(size_t(width) * height * 3) {
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    rgb[i * 3] = fill.r;
    rgb[i * 3 + 1] = fill.g;
    rgb[i * 3 + 2] = fill.b;
  }
}

// Writes outside the sheet are ignored, so pictures may hang over its edges.
void Sheet::Set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// Has no range test, unlike Set: x and y must lie inside the sheet.
Rgb Sheet::Get(int x, int y) const {
  const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
  return {p[0], p[1], p[2]};
}

static uint8_t ToByte(double v) {
  return uint8_t(std::clamp(int(std::lround(v * 255.0)), 0, 255));
}

// Gives hard-edged art: coverage below threshold becomes the key colour, the rest is blended onto
// matte and is fully opaque. With threshold 0.5 and a black matte, white at alpha 0.6 becomes grey
// 153, at alpha 0.4 the key.
void PutKeyed(Sheet& s, int x0, int y0, const Img& img, Rgb matte, float threshold) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const float* p = img.at(x, y);
      if (p[3] < threshold) {
        s.Set(x0 + x, y0 + y, KEY_COLOUR);
        continue;
      }
      float k = 1.0f - p[3];
      s.Set(x0 + x, y0 + y,
            {ToByte(p[0] + matte.r / 255.0 * k), ToByte(p[1] + matte.g / 255.0 * k),
             ToByte(p[2] + matte.b / 255.0 * k)});
    }
}

// Writes every pixel of the rectangle, bare background included, and never the key colour as a
// marker.
void PutOpaque(Sheet& s, int x0, int y0, const Img& img, Rgb bg) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const float* p = img.at(x, y);
      float k = 1.0f - p[3];
      s.Set(x0 + x, y0 + y,
            {ToByte(p[0] + bg.r / 255.0 * k), ToByte(p[1] + bg.g / 255.0 * k),
             ToByte(p[2] + bg.b / 255.0 * k)});
    }
}

// Stores colour without its coverage, so soft edges are not darkened here; PutMask writes the
// coverage separately.
void PutColour(Sheet& s, int x0, int y0, const Img& img, Rgb bg) {
  // Straight colour where there is coverage; then a few rounds of spreading
  // the average of the covered neighbours outward.
  int w = img.w, h = img.h;
  std::vector<float> col(size_t(w) * h * 3, 0.0f);
  std::vector<uint8_t> known(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* p = img.at(x, y);
      // Dividing by alpha undoes the premultiplication: 0.2 at alpha 0.4 is colour 0.5. At alpha
      // 0.02 or less too few 8-bit steps are left for a usable colour, so such pixels are filled
      // from their neighbours instead.
      if (p[3] > 0.02f) {
        for (int c = 0; c < 3; ++c) col[(size_t(y) * w + x) * 3 + c] = std::min(1.0f, p[c] / p[3]);
        known[size_t(y) * w + x] = 1;
      }
    }
  // Each round grows the known area by one pixel in all eight directions, so colour reaches at
  // most six pixels out; pixels farther away get bg.
  for (int round = 0; round < 6; ++round) {
    // Pixels filled in this round are marked only in next. Reading them at once would smear
    // colours to the right and down, in scan order.
    std::vector<uint8_t> next = known;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (known[size_t(y) * w + x]) continue;
        float sum[3] = {0, 0, 0};
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += col[(size_t(ny) * w + nx) * 3 + c];
            ++n;
          }
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c) col[(size_t(y) * w + x) * 3 + c] = sum[c] / n;
        next[size_t(y) * w + x] = 1;
      }
    known.swap(next);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      if (known[i])
        s.Set(x0 + x, y0 + y, {ToByte(col[i * 3]), ToByte(col[i * 3 + 1]), ToByte(col[i * 3 + 2])});
      else
        s.Set(x0 + x, y0 + y, bg);
    }
}

void PutMask(Sheet& s, int x0, int y0, const Img& img) {
  // The engine takes alpha = (R + G + B) / 2.9 of the 16-bit pixel, so a grey
  // of g reads back as about 1.03 g; full coverage must stay pure white and
  // none pure black.
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double a = img.at(x, y)[3];
      uint8_t g;
      if (a <= 1.0 / 255.0)
        g = 0;
      else if (a >= 0.985)
        g = 255;
      else
        g = uint8_t(std::clamp(int(std::lround(a * 255.0 * 2.9 / 3.0 + 2.0)), 1, 250));
      s.Set(x0 + x, y0 + y, {g, g, g});
    }
}

// Runs over a finished sheet. Exact key pixels are left as transparent; near ones, less than 12
// away in red and blue and with green below 12, get green 12 so they are not taken for the key.
void KeepArtAwayFromKey(Sheet& s) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      Rgb c = s.Get(x, y);
      if (c.r == KEY_COLOUR.r && c.g == KEY_COLOUR.g && c.b == KEY_COLOUR.b) continue;
      if (std::abs(c.r - KEY_COLOUR.r) < 12 && c.g < 12 && std::abs(c.b - KEY_COLOUR.b) < 12) {
        c.g = 12;  // the loader's dithering only ever adds, so green 12 stays clear
        s.Set(x, y, c);
      }
    }
}

// --- the game's sheet table ----------------------------------------------------------

[[noreturn]] static void TableFault(const char* what, uint32_t id) {
  // Ends the whole run, so callers need no error path after it.
  std::fprintf(stderr, "mkdata: %s (sprite %u in the game's sheet table)\n", what, unsigned(id));
  std::exit(1);
}

// Smallest box around the rectangles of sprites id to last, gaps between them included. A last
// below id means the one sprite id.
static Box BoxOf(uint32_t id, uint32_t last, bool colour) {
  if (last < id) last = id;
  Box box{};
  for (uint32_t i = id; i <= last; ++i) {
    SpriteCut c = FindSpriteCut(i);
    // A cut whose id differs from the one asked for counts as not found.
    if (c.id != i) TableFault("no such sprite", i);
    SheetSpot at = colour ? c.colour : c.alpha;
    if (!HasSpot(at)) TableFault(colour ? "no colour rectangle" : "no alpha rectangle", i);
    Box b{at.x, at.y, c.width, c.height};
    // The first rectangle replaces the empty box; joining with that would stretch the result to
    // the sheet's corner (0, 0).
    if (i == id) {
      box = b;
      continue;
    }
    // Right and bottom are taken before x and y move, since they depend on the old ones. Joining x
    // 10, width 20 with x 40, width 5 gives right 45, x 10, width 35.
    int right = std::max(box.x + box.w, b.x + b.w), bottom = std::max(box.y + box.h, b.y + b.h);
    box.x = std::min(box.x, b.x);
    box.y = std::min(box.y, b.y);
    box.w = right - box.x;
    box.h = bottom - box.y;
  }
  return box;
}

Box ColourOf(uint32_t id, uint32_t last) { return BoxOf(id, last, true); }
Box AlphaOf(uint32_t id, uint32_t last) { return BoxOf(id, last, false); }

// Demands the exact size: a larger picture would run over neighbouring art, a smaller one would
// leave part of the rectangle unpainted.
static void CheckFits(const Box& at, const Img& img) {
  if (img.w == at.w && img.h == at.h) return;
  std::fprintf(stderr, "mkdata: a %d x %d picture for the %d x %d rectangle at (%d, %d) of the game's sheet table\n",
               img.w, img.h, at.w, at.h, at.x, at.y);
  std::exit(1);
}

// The Box forms take their place from the game's sheet table, check the size and pass on to the
// forms with plain coordinates.
void PutKeyed(Sheet& s, const Box& at, const Img& img, Rgb matte, float threshold) {
  CheckFits(at, img);
  PutKeyed(s, at.x, at.y, img, matte, threshold);
}
void PutOpaque(Sheet& s, const Box& at, const Img& img, Rgb background) {
  CheckFits(at, img);
  PutOpaque(s, at.x, at.y, img, background);
}
void PutColour(Sheet& s, const Box& at, const Img& img, Rgb background) {
  CheckFits(at, img);
  PutColour(s, at.x, at.y, img, background);
}
void PutMask(Sheet& s, const Box& at, const Img& img) {
  CheckFits(at, img);
  PutMask(s, at.x, at.y, img);
}

// Checks the right and bottom edges of every rectangle on this sheet and stops the run at the
// first that reaches too far. Touching the edge is allowed: x 90, width 10 fits a sheet 100 wide.
void CheckSheetTable(GameSheet sheet, const Sheet& s) {
  for (const SpriteGroup& g : GAME_SPRITE_GROUPS) {
    if (g.sheet != sheet) continue;
    for (int i = 0; i < g.count; ++i) {
      SpriteCut c = SpriteCutOf(g, i);
      for (SheetSpot at : {c.colour, c.alpha})
        if (HasSpot(at) && (at.x + c.width > s.w || at.y + c.height > s.h))
          TableFault("a rectangle reaches beyond its sheet", c.id);
    }
  }
}

// --- files ------------------------------------------------------------------------

static void PutBE16(uint8_t* p, uint32_t v) {
  // High byte first. Only the low 16 bits are kept, so sheet sides must stay below 65536.
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
static void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

bool WriteVxp(const std::string& path, const Sheet& s) {
  // The worst-case size, so compress2 cannot run out of room; the call then replaces packed with
  // the real length.
  uLongf packed = compressBound(s.rgb.size());
  std::vector<uint8_t> out(16 + packed);
  if (compress2(out.data() + 16, &packed, s.rgb.data(), s.rgb.size(), 9) != Z_OK) return false;
  // The reader puts the payload in a buffer of the unpacked size.
  if (packed > s.rgb.size()) return false;
  // The header fills the first 16 bytes and the compressed pixels follow it directly. Its length
  // field counts the payload alone.
  std::memcpy(out.data(), "VXP1", 4);
  out[4] = 0;
  out[5] = 0;
  PutBE16(&out[6], uint32_t(s.w));
  PutBE16(&out[8], uint32_t(s.h));
  out[10] = 24;
  out[11] = 1;  // zlib
  PutBE32(&out[12], uint32_t(packed));
  out.resize(16 + packed);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing comes first in the test, so the file is closed after a short write too, and an error
  // that shows only when buffers are flushed still counts.
  return std::fclose(f) == 0 && ok;
}

bool WritePng(const std::string& path, const Sheet& s) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.w, s.h);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < s.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < s.w; ++x) {
      Rgb c = s.Get(x, y);
      // RGB24 keeps each pixel in a 32-bit word in native byte order, with the top byte unused.
      row[x] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
  }
  // Tells cairo that the pixels were changed without its drawing calls.
  cairo_surface_mark_dirty(surface);
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// --- fonts ------------------------------------------------------------------------

namespace {
// Filled on first use by Face and kept until FontsRelease.
FT_Library g_ft = nullptr;
FT_Face g_faces[2] = {nullptr, nullptr};
cairo_font_face_t* g_cairoFaces[2] = {nullptr, nullptr};

// The first index is the weight, bold then regular; the second is the order in which files are
// tried.
const char* const FONT_FILES[2][2] = {
    {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
};

// Returns a shared face which the caller must not destroy, or null when no font opens. A failure
// is not remembered, so the next call tries again.
cairo_font_face_t* Face(int which) {
  if (g_cairoFaces[which]) return g_cairoFaces[which];
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) return nullptr;
  for (const char* file : FONT_FILES[which]) {
    if (FT_New_Face(g_ft, file, 0, &g_faces[which]) == 0) break;
    g_faces[which] = nullptr;
  }
  if (!g_faces[which]) {
    std::fprintf(stderr, "mkdata: no usable font (install fonts-comfortaa or fonts-dejavu-core)\n");
    return nullptr;
  }
  // The cairo face uses the FreeType face without owning it, so both are kept.
  g_cairoFaces[which] = cairo_ft_font_face_create_for_ft_face(g_faces[which], 0);
  return g_cairoFaces[which];
}
}  // namespace

cairo_font_face_t* BoldFace() { return Face(0); }
cairo_font_face_t* RegularFace() { return Face(1); }

// Releases in order of dependence: cairo face, FreeType face, then library. Faces handed out
// earlier must no longer be used; the cleared pointers let a later call load them afresh.
void FontsRelease() {
  for (int i = 0; i < 2; ++i) {
    if (g_cairoFaces[i]) cairo_font_face_destroy(g_cairoFaces[i]);
    g_cairoFaces[i] = nullptr;
    if (g_faces[i]) FT_Done_Face(g_faces[i]);
    g_faces[i] = nullptr;
  }
  if (g_ft) FT_Done_FreeType(g_ft);
  g_ft = nullptr;
}

// Centres the visible ink, not the advance width or the baseline, using the font already set on
// cr. With bearing 2, width 20 and cx 100 the text starts at 88 and its ink spans 90 to 110. The
// path is left for the caller to fill or stroke.
void CentredTextPath(cairo_t* cr, const char* text, double cx, double cy) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_move_to(cr, cx - e.x_bearing - e.width / 2, cy - e.y_bearing - e.height / 2);
  cairo_text_path(cr, text);
}

// --- small maths --------------------------------------------------------------------

double Smooth(double e0, double e1, double x) {
  // With e0 above e1 the ramp falls instead: from 10 to 0, x = 2.5 gives t = 0.75 and a result of
  // about 0.84.
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
// Does not clamp t, so values outside 0 to 1 extrapolate.
double Mix(double a, double b, double t) { return a + (b - a) * t; }
// Needs t from 0 to 1, as the results are cast to bytes without clamping. Mixing 100 and 200 at
// 0.25 gives 125.
Rgb MixRgb(Rgb a, Rgb b, double t) {
  return {uint8_t(std::lround(Mix(a.r, b.r, t))), uint8_t(std::lround(Mix(a.g, b.g, t))),
          uint8_t(std::lround(Mix(a.b, b.b, t)))};
}
// Takes colour not multiplied by alpha; cairo does that itself.
void SetRgb(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}
