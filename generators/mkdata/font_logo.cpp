// The font sheet (the glyph cells of Latin-1's printable characters, white
// on black) and the logo sheet.
#include "generators/mkdata/shapes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;

// The cells as the game's font table lays them out (game_sheets.h).
constexpr int GLYPHS = GAME_FONT_GLYPHS;
const int16_t* const PER_ROW = GAME_FONT_PER_ROW;
const int16_t* const WIDTHS = GAME_FONT_WIDTHS;
constexpr int CELL_H = GAME_FONT_CELL_HEIGHT;
constexpr double FONT_SIZE = 27;
constexpr double MAX_STRETCH = 1.25;  // glyphs may widen this much to fill their cells
constexpr double EMBOLDEN = 0.7;  // stroke width added around each glyph
// An accented capital is taller than the cell: its letter is drawn this
// much shorter, and its mark squeezed into the rows left above it.
constexpr double MARKED_CAPITAL_BODY = 0.84;

// The letter under the mark of an accented Latin-1 letter (192 to 255), or
// 0 for the others; letters with marks below only (the cedillas) fit as
// they are.
char MarkedBase(int c) {
  static const char BASES[] = "AAAAAA\0\0EEEEIIII\0NOOOOO\0\0UUUUY\0\0aaaaaa\0\0eeeeiiii\0nooooo\0\0uuuuy\0y";
  return c >= 192 && c <= 255 ? BASES[c - 192] : 0;
}

// The character as UTF-8, cairo's text encoding.
void Utf8Of(int c, char out[3]) {
  if (c < 0x80) {
    out[0] = char(c), out[1] = 0;
  } else {
    out[0] = char(0xC0 | (c >> 6)), out[1] = char(0x80 | (c & 0x3F)), out[2] = 0;
  }
}

// How one glyph is drawn in its cell: horizontal scale, and a vertical
// scale for everything below markTop (glyph units above the baseline are
// negative) and another for the mark above it.
struct GlyphFit {
  double sx, sy, markTop, markSy;
};

}  // namespace

Sheet MakeFontSheet() {
  // Layout of the cells, as the game's font builder walks them.
  int cx[GLYPHS], cy[GLYPHS];
  int sheetW = 0;
  {
    int x = GAME_FONT_LEFT, y = GAME_FONT_TOP, row = 0, k = 0;
    for (int i = 0; i < GLYPHS; ++i) {
      cx[i] = x;
      cy[i] = y;
      sheetW = std::max(sheetW, x + WIDTHS[i] + 1);
      if (++k < PER_ROW[row]) {
        x += WIDTHS[i];
      } else {
        x = GAME_FONT_LEFT;
        y += CELL_H + 1;
        ++row;
        k = 0;
      }
    }
  }
  const int sheetH = GAME_FONT_TOP + GAME_FONT_ROWS * (CELL_H + 1);
  Img img = RenderCairo(sheetW, sheetH, [&](cairo_t* cr) {
    cairo_set_font_face(cr, BoldFace());
    cairo_set_font_size(cr, FONT_SIZE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // One baseline for every glyph: fit the letters' and digits' tallest
    // ascent and deepest descent into the cell; taller signs shrink alone.
    double top = 0, bottom = 0;
    for (int c = '0'; c <= 'z'; ++c) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
      char t[2] = {char(c), 0};
      cairo_text_extents_t e;
      cairo_text_extents(cr, t, &e);
      top = std::min(top, e.y_bearing);
      bottom = std::max(bottom, e.y_bearing + e.height);
    }
    double span = bottom - top + EMBOLDEN;
    double scale = std::min(1.0, (CELL_H - 2.0) / span);
    double baseline = 1 + (CELL_H - 2 - span * scale) / 2 - top * scale + EMBOLDEN / 2;
    // A sign's own fit: as tall as the letters unless it would leave the
    // cell, as wide as its cell allows up to the stretch.
    auto fitSign = [&](const cairo_text_extents_t& e, int width) {
      double sy = scale;
      if (e.y_bearing < 0) sy = std::min(sy, (baseline - 0.5) / -e.y_bearing);
      if (e.y_bearing + e.height > 0) sy = std::min(sy, (CELL_H - 0.5 - baseline) / (e.y_bearing + e.height));
      double sx = sy * MAX_STRETCH;
      if (e.width > 0) sx = std::min(sx, (width - 3.0 - EMBOLDEN) / e.width);
      return GlyphFit{sx, sy, -1e9, sy};
    };
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < GLYPHS; ++i) {
      const int c = GameFontCharacter(i);
      char t[3];
      // The soft hyphen shows where it stands, as a hyphen.
      Utf8Of(c == 0xAD ? '-' : c, t);
      cairo_text_extents_t e;
      cairo_text_extents(cr, t, &e);
      GlyphFit fit = fitSign(e, WIDTHS[i]);
      // An accented letter keeps its letter's width and, where the mark
      // fits, its letter's height; a taller one has a shorter letter and a
      // flatter mark, both joined one pixel above the letter's top.
      if (const char base = MarkedBase(c)) {
        char b[2] = {base, 0};
        cairo_text_extents_t be;
        cairo_text_extents(cr, b, &be);
        const GlyphFit letter = fitSign(be, WIDTHS[base - GAME_FONT_FIRST_CHARACTER]);
        fit.sx = std::min(letter.sx, (WIDTHS[i] - 3.0 - EMBOLDEN) / e.width);
        fit.sy = fit.markSy = letter.sy;
        if (-e.y_bearing * letter.sy > baseline - 0.5) {
          fit.markTop = be.y_bearing - 1;
          // The join on a whole pixel row, so neither part leaves a seam.
          const double join = std::round(-fit.markTop * letter.sy * MARKED_CAPITAL_BODY);
          fit.sy = join / -fit.markTop;
          fit.markSy = (baseline - 0.5 - join) / (fit.markTop - e.y_bearing);
        }
      }
      const double centre = cx[i] + (WIDTHS[i] - 1) / 2.0;
      const double join = cy[i] + baseline + fit.markTop * fit.sy;  // above the cell when unmarked
      // The letter (everything below the join), then the mark above it.
      for (int part = 0; part < 2; ++part) {
        const double partTop = part == 0 ? std::max<double>(cy[i], join) : cy[i];
        const double partBottom = part == 0 ? cy[i] + CELL_H : join;
        if (partBottom <= partTop) continue;
        const double sy = part == 0 ? fit.sy : fit.markSy;
        cairo_save(cr);
        cairo_rectangle(cr, cx[i], partTop, WIDTHS[i], partBottom - partTop);
        cairo_clip(cr);
        if (part == 0)
          cairo_translate(cr, centre, cy[i] + baseline);
        else
          cairo_translate(cr, centre, join - fit.markTop * sy);
        cairo_scale(cr, fit.sx, sy);
        cairo_move_to(cr, -e.x_bearing - e.width / 2, 0);
        cairo_text_path(cr, t);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, EMBOLDEN / sy);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
    }
  });
  Sheet s(sheetW, sheetH, {0, 0, 0});
  PutMask(s, 0, 0, img);
  return s;
}

// --- the logo ---------------------------------------------------------------------------

namespace {
constexpr int LOGO_W = 520, LOGO_H = 124;

// The letters of the wordmark as one path, each with its own little bounce.
void LogoLetters(cairo_t* cr) {
  const char* word = "Yolkshaper";
  cairo_set_font_face(cr, BoldFace());
  cairo_set_font_size(cr, 88);
  // Total advance to centre the word.
  double total = 0;
  for (const char* p = word; *p; ++p) {
    char t[2] = {*p, 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, t, &e);
    total += e.x_advance - 3;
  }
  double x = (LOGO_W - total) / 2 - 2;
  int i = 0;
  for (const char* p = word; *p; ++p, ++i) {
    char t[2] = {*p, 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, t, &e);
    double bounce = 5 * std::sin(i * 1.3 + 0.4);
    double tilt = 0.06 * std::sin(i * 2.1 + 1.0);
    cairo_save(cr);
    cairo_translate(cr, x + e.x_advance / 2, 84 + bounce);
    cairo_rotate(cr, tilt);
    cairo_move_to(cr, -e.x_advance / 2, 0);
    if (*p == 'o' && i == 1) {
      // The "o" is a yolk.
      double r = 24;
      cairo_new_sub_path(cr);
      cairo_arc(cr, -e.x_advance / 2 + e.x_bearing + e.width / 2, -e.height / 2 - 1, r, 0, 2 * PI);
    } else {
      cairo_text_path(cr, t);
    }
    cairo_restore(cr);
    x += e.x_advance - 3;
  }
}
}  // namespace

Sheet MakeLogo() {
  Img logo = RenderCairo(LOGO_W, LOGO_H, [](cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Soft shadow.
    cairo_save(cr);
    cairo_translate(cr, 4, 6);
    LogoLetters(cr);
    cairo_set_source_rgba(cr, 0.1, 0.08, 0.02, 0.35);
    cairo_set_line_width(cr, 16);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Thick dark outline, then a light inner line, then the yolk fill.
    LogoLetters(cr);
    SetRgb(cr, {92, 40, 6});
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    LogoLetters(cr);
    SetRgb(cr, {255, 250, 236});
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    LogoLetters(cr);
    VerticalGradient(cr, 20, 100, {255, 238, 120}, {246, 128, 18});
    cairo_fill(cr);
    // Gloss on the upper part of each letter.
    cairo_save(cr);
    LogoLetters(cr);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_scale(cr, 1, 0.32);
    cairo_arc(cr, LOGO_W / 2.0, 48 / 0.32, 300, 0, 2 * PI);
    cairo_restore(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 14, 0, 62);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    // Twinkles.
    const double stars[3][3] = {{40, 26, 9}, {478, 30, 11}, {300, 14, 7}};
    for (const auto& st : stars) {
      StarPath(cr, st[0], st[1], st[2], st[2] * 0.22, 4, 0);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
    }
  });
  Sheet s(LOGO_W, LOGO_H * 2, {0, 0, 0});
  PutColour(s, 0, 0, logo, {92, 40, 6});
  PutMask(s, 0, LOGO_H, logo);
  KeepArtAwayFromKey(s);
  return s;
}
