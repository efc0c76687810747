// The graphics sheet: cursors, menu pieces, buttons, the nest front, cracks,
// sparkles, arrows, cells, the help and instruction pictures.
#include "generators/mkdata/shapes.h"
#include "generators/mkdata/words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr int SHEET_W = 1088, SHEET_H = 1096;
constexpr Rgb OK_MATTE = {24, 80, 28};

// Colour + mask pair from one picture.
void PutPair(Sheet& s, const Box& colour, const Box& alpha, const Img& img, Rgb bg) {
  PutColour(s, colour, img, bg);
  PutMask(s, alpha, img);
}

// --- cursors ----------------------------------------------------------------------------

Img Pointer() {
  return RenderCairo(48, 48, [](cairo_t* cr) {
    // Tip on pixel (1, 1): the cursor is drawn one pixel up and left of the mouse.
    cairo_move_to(cr, 1.2, 1.2);
    cairo_line_to(cr, 1.2, 30);
    cairo_line_to(cr, 8.6, 23.4);
    cairo_line_to(cr, 13.6, 34.6);
    cairo_line_to(cr, 18.8, 32.4);
    cairo_line_to(cr, 13.8, 21.4);
    cairo_line_to(cr, 23.4, 21.4);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    VerticalGradient(cr, 1, 34, {255, 252, 236}, {255, 200, 64});
    cairo_fill_preserve(cr);
    SetRgb(cr, INK);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // A shine along the left edge.
    cairo_move_to(cr, 3.4, 6);
    cairo_line_to(cr, 3.4, 22);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  });
}

Img Holding() {
  return RenderCairo(48, 48, [](cairo_t* cr) {
    // A closed hand that carries the formation, its grip at the top left.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.6);
    auto fill = [&]() {
      VerticalGradient(cr, 2, 32, {255, 250, 232}, {252, 204, 96});
      cairo_fill_preserve(cr);
      SetRgb(cr, INK);
      cairo_stroke(cr);
    };
    RoundedRect(cr, 4.5, 9.5, 22, 19, 7);  // palm
    fill();
    for (int i = 0; i < 4; ++i) {  // curled fingers
      RoundedRect(cr, 5 + i * 5.3, 3.5, 6, 11, 3);
      fill();
    }
    cairo_move_to(cr, 4.8, 15);  // thumb across the fingers
    cairo_curve_to(cr, 1.2, 16, 1.5, 23, 6, 22.5);
    cairo_line_to(cr, 15, 20.5);
    cairo_curve_to(cr, 17.5, 19.8, 17, 16.2, 14.5, 16.2);
    cairo_close_path(cr);
    fill();
    cairo_move_to(cr, 8, 26);
    cairo_line_to(cr, 22, 26);
    cairo_set_source_rgba(cr, 0.55, 0.35, 0.15, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
}

// --- small menu pieces ------------------------------------------------------------------

Img Footer(const PictureWords& words) {
  return RenderCairo(300, 18, [&](cairo_t* cr) {
    SetWordStyle(cr, FOOTER_STYLE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    CentredTextPath(cr, words.footer.c_str(), 150, 11.5);
    cairo_fill(cr);
  });
}

Img OkBadge(const PictureWords& words) {
  return RenderCairo(50, 25, [&](cairo_t* cr) {
    RoundedRect(cr, 0, 0, 50, 25, 12.5);
    VerticalGradient(cr, 0, 25, {126, 206, 86}, {46, 140, 52});
    cairo_fill_preserve(cr);
    SetRgb(cr, {24, 80, 28});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    RoundedRect(cr, 4, 2.5, 42, 9, 4.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_fill(cr);
    SetWordStyle(cr, OK_STYLE);
    CentredTextPath(cr, words.ok.c_str(), 25, 13);
    cairo_set_source_rgba(cr, 0.1, 0.3, 0.1, 0.6);
    cairo_save(cr);
    cairo_translate(cr, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    CentredTextPath(cr, words.ok.c_str(), 25, 12.5);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  });
}

Img EggBadge() {
  return RenderCairo(32, 32, [](cairo_t* cr) {
    RoundedRect(cr, 0, 0, 32, 32, 8);
    VerticalGradient(cr, 0, 32, {120, 170, 96}, {70, 116, 58});
    cairo_fill(cr);
    Img egg = DrawEggAt(18, 24, EggColour(3), 0, {0, 0, 0}, 0);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, egg.w, egg.h);
    unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < egg.h; ++y)
      for (int x = 0; x < egg.w; ++x) {
        const float* p = egg.at(x, y);
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): the drawn art depends on this exact rounding
        auto b = [](float v) { return uint32_t(std::clamp(int(v * 255 + 0.5f), 0, 255)); };
        reinterpret_cast<uint32_t*>(d + y * stride)[x] = (b(p[3]) << 24) | (b(p[0]) << 16) | (b(p[1]) << 8) | b(p[2]);
      }
    cairo_surface_mark_dirty(s);
    cairo_set_source_surface(cr, s, 7, 4);
    cairo_paint(cr);
    cairo_surface_destroy(s);
  });
}

Img PanelFrame() {
  // 96 x 96: the nine 32 x 32 tiles of the translucent menu panel.
  return RenderCairo(96, 96, [](cairo_t* cr) {
    RoundedRect(cr, 1, 1, 94, 94, 22);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.86);
    cairo_fill(cr);
    RoundedRect(cr, 5, 5, 86, 86, 18);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_stroke(cr);
  });
}

// 5 x 9 pixel glyphs for the version number, '#' lit.
const char* const VERSION_GLYPHS[12][9] = {
    {".....", ".....", ".....", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // v
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {".###.", "#...#", "#..##", "#.#.#", "#.#.#", "##..#", "#...#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},  // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#....", "#....", "#####"},  // 2
    {".###.", "#...#", "....#", "..##.", "....#", "....#", "....#", "#...#", ".###."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#..#.", "#####", "...#.", "...#.", "...#."},  // 4
    {"#####", "#....", "#....", "####.", "....#", "....#", "....#", "#...#", ".###."},  // 5
    {".###.", "#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "...#.", "..#..", "..#..", ".#...", ".#...", ".#..."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", "#...#", ".####", "....#", "....#", "....#", ".###."},  // 9
};

void PutVersionGlyph(Sheet& s, const Box& at, int k) {
  // White on the menu border's own dark green: drawn at half strength over
  // that border, the background of the cell vanishes. The 5 x 9 glyph sits
  // one pixel inside its cell.
  const Rgb border = {0, 24, 0};
  for (int y = 0; y < at.h; ++y)
    for (int x = 0; x < at.w; ++x) {
      bool lit = x >= 1 && x <= 5 && y >= 1 && y <= 9 && VERSION_GLYPHS[k][y - 1][x - 1] == '#';
      s.Set(at.x + x, at.y + y, lit ? Rgb{255, 255, 255} : border);
    }
}

Img Glint(int frame) {
  return RenderCairo(30, 27, [frame](cairo_t* cr) {
    double t = (frame + 0.5) / 9.0;
    double size = std::sin(PI * t);
    double turn = t * 0.9;
    cairo_pattern_t* g = cairo_pattern_create_radial(15, 13.5, 0, 15, 13.5, 9 * size + 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    StarPath(cr, 15, 13.5, 13 * size + 1, 1.6 * size + 0.4, 4, turn);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    StarPath(cr, 15, 13.5, 6 * size + 0.5, 1.0 * size + 0.3, 4, turn + PI / 4);
    cairo_fill(cr);
  });
}

Img Buttons() {
  // 114 x 65: left end, middle and right end of the button, 38 wide each.
  return RenderCairo(114, 65, [](cairo_t* cr) {
    double top = 6, h = 52, r = 26;
    RoundedRect(cr, 1.5, top, 111, h, r);
    VerticalGradient(cr, top, top + h, {255, 196, 72}, {222, 100, 16});
    cairo_fill_preserve(cr);
    SetRgb(cr, {128, 58, 8});
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    // Gloss on the upper half and a warm glow along the bottom.
    RoundedRect(cr, 8, top + 4, 98, h * 0.42, h * 0.21);
    VerticalGradient(cr, top + 4, top + 4 + h * 0.42, {255, 255, 255}, {255, 238, 170}, 1);
    cairo_push_group(cr);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.45);
    RoundedRect(cr, 10, top + h - 11, 94, 7, 3.5);
    cairo_set_source_rgba(cr, 1, 0.85, 0.45, 0.35);
    cairo_fill(cr);
  });
}

Img ShareIcon(int kind) {  // 0 failed, 1 already there, 2 sent
  return RenderCairo(32, 34, [kind](cairo_t* cr) {
    Rgb top[3] = {{250, 110, 90}, {120, 176, 250}, {130, 220, 100}};
    Rgb bottom[3] = {{190, 36, 30}, {40, 96, 200}, {34, 140, 50}};
    cairo_arc(cr, 16, 17, 14.5, 0, 2 * PI);
    VerticalGradient(cr, 2, 32, top[kind], bottom[kind]);
    cairo_fill_preserve(cr);
    SetRgb(cr, MixRgb(bottom[kind], {0, 0, 0}, 0.45));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 16, 14, 10, 0, 2 * PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.6);
    if (kind == 0) {
      cairo_move_to(cr, 11, 12);
      cairo_line_to(cr, 21, 22);
      cairo_move_to(cr, 21, 12);
      cairo_line_to(cr, 11, 22);
    } else if (kind == 2) {
      cairo_move_to(cr, 9.5, 17.5);
      cairo_line_to(cr, 14, 22.5);
      cairo_line_to(cr, 23, 11.5);
    } else {
      cairo_set_line_width(cr, 3);
      cairo_move_to(cr, 7.5, 17.5);
      cairo_line_to(cr, 11.5, 22);
      cairo_line_to(cr, 19, 12.5);
      cairo_move_to(cr, 15.5, 20);
      cairo_line_to(cr, 17.5, 22);
      cairo_line_to(cr, 25, 12.5);
    }
    cairo_stroke(cr);
  });
}

Img Spinner(int frame) {
  return RenderCairo(22, 22, [frame](cairo_t* cr) {
    for (int i = 0; i < 8; ++i) {
      double a = i * PI / 4;
      int age = (i - frame * 3 + 24) % 8;  // 0 = the leading dot
      double bright = 1.0 - age / 9.0;
      cairo_arc(cr, 11 + 8.6 * std::sin(a), 11 - 8.6 * std::cos(a), 2.5, 0, 2 * PI);
      SetRgb(cr, MixRgb({120, 90, 40}, {255, 220, 90}, bright));
      cairo_fill(cr);
    }
  });
}

Img RowHighlight() {
  return RenderCairo(40, 56, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 56);
    for (int i = 0; i <= 14; ++i) {
      double t = i / 14.0;
      double d = (t - 0.5) / 0.19;
      cairo_pattern_add_color_stop_rgba(g, t, 1, 1, 1, 0.95 * std::exp(-d * d * 0.5));
    }
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  });
}

Img RefillFrame() {
  return RenderCairo(74, 14, [](cairo_t* cr) {
    RoundedRect(cr, 0.8, 0.8, 72.4, 12.4, 6.2);
    cairo_set_source_rgba(cr, 0.12, 0.08, 0.04, 0.55);
    cairo_fill_preserve(cr);
    SetRgb(cr, {70, 44, 18});
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    RoundedRect(cr, 2.2, 2, 69.6, 10, 5);
    cairo_set_source_rgba(cr, 1, 0.9, 0.6, 0.35);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  });
}

Img RefillSegment() {
  return RenderCairo(1, 12, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 12);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.95, 0.62);
    cairo_pattern_add_color_stop_rgb(g, 0.35, 1.0, 0.72, 0.16);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.84, 0.28, 0.06);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  });
}

Img EggGlow() {
  // 88 x 103, drawn 4 pixels up and left of the egg: brightest on the outline,
  // a soft halo outside and a faint wash inside.
  Img img(88, 103);
  EggShape e = FullEgg();
  e.cx += 4;
  e.cy += 4;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // Distance from the outline, measured along the radius of a slightly
      // widened ellipse (good enough for a glow).
      double dx = (px - e.cx) / (e.a * 1.04), dy = (py - e.cy) / e.b;
      double rho = std::sqrt(dx * dx + dy * dy);
      double d = (rho - 1) * 33;  // pixels, + outside
      double a = d > 0 ? std::exp(-(d / 3.4) * (d / 3.4)) : 0.42 + 0.58 * std::exp(-(d / 6.0) * (d / 6.0));
      if (d > 9) a = 0;
      float* o = img.at(x, y);
      o[0] = o[1] = o[2] = o[3] = float(a);
    }
  return img;
}

Img PopupDigit(char c) {
  return RenderCairo(14, 17, [c](cairo_t* cr) {
    char text[2] = {c, 0};
    cairo_set_font_face(cr, BoldFace());
    cairo_set_font_size(cr, 19);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    double sx = std::min(1.0, 12.0 / e.width), sy = std::min(1.0, 15.0 / e.height);
    cairo_translate(cr, 7, 8.5);
    cairo_scale(cr, sx, sy);
    CentredTextPath(cr, text, 0, 0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  });
}

// --- menu background bands --------------------------------------------------------------

// Everything in the bands repeats every 340 pixels: each element is drawn at
// x and at x +- 340.
template <typename F>
void Wrapped(cairo_t* cr, F draw) {
  for (int k = -1; k <= 1; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 340.0 * k, 0);
    draw();
    cairo_restore(cr);
  }
}

void Daisy(cairo_t* cr, double x, double y, double r, double turn) {
  for (int i = 0; i < 8; ++i) {
    double a = turn + i * PI / 4;
    cairo_save(cr);
    cairo_translate(cr, x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55 * 0.8);
    cairo_rotate(cr, a);
    cairo_scale(cr, r * 0.5, r * 0.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
  }
  cairo_set_source_rgb(cr, 1, 1, 0.98);
  cairo_fill(cr);
  cairo_arc(cr, x, y, r * 0.24, 0, 2 * PI);
  cairo_set_source_rgb(cr, 1, 0.78, 0.15);
  cairo_fill(cr);
}

Img MeadowBand() {
  return RenderCairo(340, 87, [](cairo_t* cr) {
    VerticalGradient(cr, 0, 87, {206, 234, 170}, {164, 208, 118});
    cairo_paint(cr);
    // Rolling hills, two layers, each a whole number of waves per 340 pixels.
    struct Layer {
      double base, amp, waves, phase;
      Rgb colour;
    } layers[] = {{44, 9, 2, 0.4, {148, 196, 104}}, {60, 7, 3, 1.7, {118, 172, 82}}};
    for (const Layer& l : layers) {
      cairo_move_to(cr, 0, 87);
      for (int x = 0; x <= 340; x += 2)
        cairo_line_to(cr, x, l.base - l.amp * std::sin(2 * PI * l.waves * x / 340 + l.phase));
      cairo_line_to(cr, 340, 87);
      cairo_close_path(cr);
      SetRgb(cr, l.colour);
      cairo_fill(cr);
    }
    // Grass tufts and daisies.
    Rng rng(252);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 60; ++i) {
      double x = rng.Range(0, 340), y = rng.Range(62, 86), hgt = rng.Range(3, 7), lean = rng.Range(-2, 2);
      Wrapped(cr, [&] {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + lean, y - hgt);
        cairo_set_source_rgba(cr, 0.3, 0.55, 0.2, 0.6);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
      });
    }
    for (int i = 0; i < 9; ++i) {
      double x = 18 + i * 37.7 + rng.Range(-8, 8), y = rng.Range(30, 80), r = rng.Range(4.5, 7), t = rng.Range(0, 1);
      Wrapped(cr, [&] { Daisy(cr, x, y, r, t); });
    }
  });
}

void BraidStrip(cairo_t* cr, double y0, double h) {
  // A woven straw band: two rows of slanted plaits, 20 pixels a stitch.
  VerticalGradient(cr, y0, y0 + h, {196, 146, 66}, {150, 100, 40});
  cairo_rectangle(cr, 0, y0, 340, h);
  cairo_fill(cr);
  for (int row = 0; row < 2; ++row) {
    double cy = y0 + h * (row == 0 ? 0.3 : 0.7);
    double slant = row == 0 ? 1 : -1;
    for (int i = -1; i <= 17; ++i) {
      double cx = i * 20 + (row ? 10 : 0);
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, slant * 0.55);
      cairo_scale(cr, 13.5, 6.6);
      cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
      cairo_restore(cr);
      cairo_pattern_t* g = cairo_pattern_create_linear(cx, cy - 7, cx, cy + 7);
      cairo_pattern_add_color_stop_rgb(g, 0, 0.99, 0.90, 0.62);
      cairo_pattern_add_color_stop_rgb(g, 0.5, 0.90, 0.72, 0.36);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.66, 0.46, 0.18);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      cairo_set_source_rgba(cr, 0.42, 0.27, 0.1, 0.8);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // Fibres.
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, slant * 0.55);
      for (int f = -2; f <= 2; ++f) {
        cairo_move_to(cr, -9, f * 2.2);
        cairo_line_to(cr, 9, f * 2.2);
      }
      cairo_restore(cr);
      cairo_set_source_rgba(cr, 0.55, 0.36, 0.12, 0.35);
      cairo_set_line_width(cr, 0.6);
      cairo_stroke(cr);
    }
  }
  // Sheen along the top, shade along the bottom.
  cairo_rectangle(cr, 0, y0, 340, 3);
  cairo_set_source_rgba(cr, 1, 0.95, 0.75, 0.35);
  cairo_fill(cr);
}

Img StrawBandFull() {
  // Rows 0..8 the top fringe, 9..56 the band, 57..66 the shadow below.
  return RenderCairo(340, 67, [](cairo_t* cr) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 9, 340, 48);
    cairo_clip(cr);
    BraidStrip(cr, 9, 48);
    cairo_restore(cr);
    // Top fringe: short straw tips poking up out of the band.
    Rng rng(253);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 70; ++i) {
      double x = rng.Range(0, 340), len = rng.Range(3, 8.5), lean = rng.Range(-3, 3);
      Rgb c = MixRgb(STRAW_LIGHT, STRAW_DARK, rng.Unit() * 0.6);
      Wrapped(cr, [&] {
        cairo_move_to(cr, x, 10);
        cairo_line_to(cr, x + lean, 10 - len);
        SetRgb(cr, c);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
      });
    }
    cairo_rectangle(cr, 0, 7, 340, 2.5);
    SetRgb(cr, {212, 166, 84}, 0.8);
    cairo_fill(cr);
    // The shadow the band casts on the meadow below.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 57, 0, 67);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.16, 0.2, 0.06, 0.62);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.16, 0.2, 0.06, 0.0);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 57, 340, 10);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  });
}

Img Crop(const Img& src, int x0, int y0, int w, int h) {
  Img out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(out.at(x, y), src.at(x0 + x, y0 + y), 4 * sizeof(float));
  return out;
}

// Menu border, 60 x 60 for the nine 20 x 20 tiles: solid towards the screen
// edge, fading inward; the bottom edge is a solid bar that carries the
// version number and the footer.
Img Border() {
  Img img(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      int tr = y / 20, tc = x / 20;
      double lx = x % 20 + 0.5, ly = y % 20 + 0.5;
      // Depth inward from the screen edge in each direction (large = inside).
      double dx = tc == 0 ? lx : tc == 2 ? 20 - lx : 99;
      double dy = tr == 0 ? ly : tr == 2 ? 20 - ly : 99;
      double depth;
      if (dx < 99 && dy < 99) {
        double ix = 20 - dx, iy = 20 - dy;  // from the corner's inner point
        depth = 20 - std::sqrt(ix * ix + iy * iy);
        if (ix < 0 || iy < 0) depth = std::min(dx, dy);
      } else {
        depth = std::min(dx, dy);
      }
      double a = 1 - Smooth(9, 20, depth);
      if (tr == 2) a = 1;  // the bottom bar
      if (tr == 1 && tc == 1) a = 0;
      float* o = img.at(x, y);
      o[0] = o[1] = o[2] = o[3] = float(a);
    }
  return img;
}

// --- sparkles, cracks, arrows -------------------------------------------------------------

Img Sparkle(int frame) {
  return RenderCairo(60, 56, [frame](cairo_t* cr) {
    double t = frame / 11.0;
    double grow = Smooth(0, 0.25, t), fade = 1 - Smooth(0.35, 1.0, t);
    double cx = 30, cy = 28;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 6 + 18 * t);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.75 * fade);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, fade);
    StarPath(cr, cx, cy, 4 + 12 * grow * (1 - 0.5 * t), 1.2 + 1.5 * grow, 4, t * 1.2);
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
      double a = i * PI / 3 + 0.3;
      double r = 5 + 20 * Smooth(0, 1, t);
      cairo_arc(cr, cx + r * std::cos(a), cy + r * std::sin(a) * 0.9, 2.2 * (1 - 0.6 * t) + 0.3, 0, 2 * PI);
      cairo_fill(cr);
    }
  });
}

// A jagged crack across the top of an egg; picture coordinates are the egg
// picture's shifted by (-ox, -oy).
Img Crack(int variant, int w, int h, double ox, double oy) {
  Img img = RenderCairo(w, h, [&](cairo_t* cr) {
    Rng rng(290 + variant);
    cairo_translate(cr, -ox, -oy);  // egg picture coordinates from here on
    EggShape e = FullEgg();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The main crack runs from side to side at this height, in zigzags.
    double yMain = e.cy - e.b * (0.45 - 0.06 * variant) + rng.Range(-3, 3);
    std::vector<double> xs, ys;
    double x = e.cx - e.a * 1.1, y = yMain + rng.Range(-4, 4);
    while (x < e.cx + e.a * 1.1) {
      xs.push_back(x);
      ys.push_back(y);
      x += rng.Range(4, 7);
      y = yMain + rng.Range(-5, 5) + 3 * std::sin(x * 0.2 + variant);
    }
    xs.push_back(x);
    ys.push_back(y);
    // A hole where the shell broke in, on the upper side of the crack.
    int hi = int(xs.size() / 2) + int(rng.Next() % 3) - 1;
    double hx = xs[hi], hy = ys[hi];
    double hr = 6 + variant * 1.1;
    cairo_new_path(cr);
    for (int k = 0; k < 9; ++k) {
      double a = PI + k * PI / 8;
      double r = hr * rng.Range(0.6, 1.15);
      cairo_line_to(cr, hx + r * std::cos(a) * 1.3, hy + r * std::sin(a) * 0.9);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.16, 0.1, 0.06, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 0.98, 0.9, 0.9);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    auto stroke = [&](const std::vector<double>& px, const std::vector<double>& py) {
      cairo_new_path(cr);
      for (size_t i = 0; i < px.size(); ++i) cairo_line_to(cr, px[i] + 0.8, py[i] + 1.0);
      cairo_set_source_rgba(cr, 1, 0.98, 0.92, 0.85);
      cairo_set_line_width(cr, 1.3);
      cairo_stroke(cr);
      cairo_new_path(cr);
      for (size_t i = 0; i < px.size(); ++i) cairo_line_to(cr, px[i], py[i]);
      cairo_set_source_rgba(cr, 0.14, 0.08, 0.04, 1);
      cairo_set_line_width(cr, 1.9);
      cairo_stroke(cr);
    };
    stroke(xs, ys);
    // Branches.
    int branches = 2 + variant % 3;
    for (int b = 0; b < branches; ++b) {
      int from = int(rng.Next() % xs.size());
      std::vector<double> bx{xs[from]}, by{ys[from]};
      double dir = (rng.Next() & 1) ? 1 : -1;
      double ang = rng.Range(0.6, 1.3) * dir;
      double px = xs[from], py = ys[from];
      int steps = 2 + int(rng.Next() % 3);
      for (int k = 0; k < steps; ++k) {
        px += std::sin(ang) * rng.Range(3, 6) + rng.Range(-1.5, 1.5);
        py += std::cos(ang) * rng.Range(3, 6) * (rng.Next() & 1 ? 1 : -1);
        bx.push_back(px);
        by.push_back(py);
      }
      stroke(bx, by);
    }
    if (variant == 5) {  // the long one runs down the side of the egg
      std::vector<double> lx{hx}, ly{hy};
      double px = hx, py = hy;
      while (py < e.cy + e.b * 0.45) {
        py += rng.Range(4, 7);
        px += rng.Range(-4, 4);
        lx.push_back(px);
        ly.push_back(py);
      }
      stroke(lx, ly);
    }
  });
  // Keep it on the shell.
  EggShape e = FullEgg();
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double cov = EggCoverage(e, int(x + ox), int(y + oy));
      float* p = img.at(x, y);
      for (int c = 0; c < 4; ++c) p[c] *= float(cov);
    }
  return img;
}

Img CrackMarks(int variant) {
  // Hairline cracks of an old egg, drawn at (3, 29) of the egg picture.
  Img img = RenderCairo(72, 21, [variant](cairo_t* cr) {
    Rng rng(300 + variant);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    for (int line = 0; line < 2; ++line) {
      double x = line == 0 ? 4 : 36 + rng.Range(-4, 4), y = rng.Range(6, 15);
      double end = line == 0 ? 38 + rng.Range(0, 8) : 68;
      cairo_move_to(cr, x, y);
      while (x < end) {
        x += rng.Range(3, 6);
        y = std::clamp(y + rng.Range(-3.5, 3.5), 2.0, 19.0);
        cairo_line_to(cr, x, y);
        if (rng.Unit() < 0.22) {  // a short branch
          double bx = x + rng.Range(1, 4), by = std::clamp(y + rng.Range(-5, 5), 1.0, 20.0);
          cairo_line_to(cr, bx, by);
          cairo_move_to(cr, x, y);
        }
      }
      cairo_set_line_width(cr, 1.1);
      cairo_stroke(cr);
    }
  });
  EggShape e = FullEgg();
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double cov = EggCoverage(e, x + 3, y + 29);
      // Fade out towards the outline so the marks wrap around the shell.
      float* p = img.at(x, y);
      for (int c = 0; c < 4; ++c) p[c] *= float(cov);
    }
  return img;
}

// Direction of hint arrow k, clockwise from up, along the board's rows.
double ArrowAngle(int k) {
  const double side = std::atan2(59.0, 28.0);  // a step along U, measured from straight down
  const double a[6] = {0, PI - side, side, PI, PI + side, 2 * PI - side};
  return a[k];
}

Img Arrow(int k, int size) {
  return RenderCairo(size, size, [k, size](cairo_t* cr) {
    double c = size / 2.0, s = size / 24.0;
    cairo_translate(cr, c, c);
    cairo_rotate(cr, ArrowAngle(k));
    cairo_scale(cr, s, s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (size >= 20) {
      cairo_move_to(cr, 0, -10.5);
      cairo_line_to(cr, 9, -1);
      cairo_line_to(cr, 3.6, -1);
      cairo_line_to(cr, 3.6, 9.5);
      cairo_line_to(cr, -3.6, 9.5);
      cairo_line_to(cr, -3.6, -1);
      cairo_line_to(cr, -9, -1);
    } else {
      cairo_move_to(cr, 0, -9.5);
      cairo_line_to(cr, 9, 6.5);
      cairo_line_to(cr, 0, 2.5);
      cairo_line_to(cr, -9, 6.5);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -10, 0, 10);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.97, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.62, 0.08);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.24, 0.04);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  });
}

Img SourceMarker() {
  // A glowing dashed ring around the nest the carried formation came from.
  // The nest point is at (85, 29) of this picture.
  return RenderCairo(160, 79, [](cairo_t* cr) {
    double cx = 85 - 7.5, cy = 29 + 18, rx = 74, ry = 30;
    for (int pass = 0; pass < 3; ++pass) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
      cairo_restore(cr);
      if (pass == 0) {
        cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.22);
        cairo_set_line_width(cr, 9);
      } else if (pass == 1) {
        cairo_set_source_rgba(cr, 1, 0.8, 0.25, 0.45);
        cairo_set_line_width(cr, 4.5);
      } else {
        double dash[2] = {9, 6};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_source_rgba(cr, 1, 0.98, 0.8, 1);
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      }
      cairo_stroke(cr);
    }
  });
}

// --- the keyboard and pad focus ---------------------------------------------------------------

// A warm glowing outline, as a mask the game tints: a wide faint halo, a
// brighter band and a crisp core line along the path set on cr.
void FocusGlow(cairo_t* cr) {
  static const struct {
    double width, alpha;
  } passes[] = {{14, 0.42}, {8, 0.78}, {4, 1.0}};
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& p : passes) {
    cairo_set_source_rgba(cr, 1, 1, 1, p.alpha);
    cairo_set_line_width(cr, p.width);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

Img ButtonFocus() {
  // 130 x 77: just outside the button's outline (Buttons()), 8 pixels
  // further right and 6 lower, so the glow has room all round; cut as a
  // left end and a right end of 46 and a middle piece of 38, drawn 8 pixels
  // left of and 6 above the button's pieces.
  return RenderCairo(130, 77, [](cairo_t* cr) {
    RoundedRect(cr, 8.5, 11, 113, 54, 27);
    FocusGlow(cr);
  });
}

Img CellFocus() {
  // 96 x 80: the cell's hexagon (CellMask()) centred on (47.5, 40), drawn
  // 10 pixels left of and 12 below the egg's corner of its cell.
  return RenderCairo(96, 80, [](cairo_t* cr) {
    HexPath(cr, 47.5, 40, 38, 27, 9);
    FocusGlow(cr);
  });
}

Img NestFocus() {
  // 180 x 96: an ellipse around the nest a little wider than the marker of
  // the nest the hand came from (SourceMarker()), centred on (89.5, 48),
  // which lies 7.5 pixels left of the nest point and 18 below it.
  return RenderCairo(180, 96, [](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 89.5, 48);
    cairo_scale(cr, 80, 36);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    FocusGlow(cr);
  });
}

// --- instruction panel and pictures ----------------------------------------------------------

Img InstructionFrame() {
  // 108 x 108 for the nine 36 x 36 tiles: shadow, a honey wood rim, paper.
  return RenderCairo(108, 108, [](cairo_t* cr) {
    for (int i = 6; i >= 1; --i) {
      RoundedRect(cr, 6 - i + 2, 6 - i + 3, 100 + 2 * i - 4, 100 + 2 * i - 4, 20 + i);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.07);
      cairo_fill(cr);
    }
    RoundedRect(cr, 5, 5, 98, 98, 20);
    VerticalGradient(cr, 5, 103, WOOD_LIGHT, WOOD_DARK);
    cairo_fill_preserve(cr);
    SetRgb(cr, {96, 56, 22});
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    RoundedRect(cr, 8, 8, 92, 92, 17);
    cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.5);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    RoundedRect(cr, 17, 17, 74, 74, 9);
    SetRgb(cr, {110, 66, 26});
    cairo_fill(cr);
    RoundedRect(cr, 18, 18.5, 72, 72, 8);
    SetRgb(cr, PAPER);
    cairo_fill(cr);
  });
}

void PaperCard(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 0, 0, w, h);
  SetRgb(cr, PAPER);
  cairo_fill(cr);
  cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
  SetRgb(cr, {214, 190, 140});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void PaintImg(cairo_t* cr, const Img& img, double x, double y) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
  unsigned char* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int yy = 0; yy < img.h; ++yy)
    for (int xx = 0; xx < img.w; ++xx) {
      const float* p = img.at(xx, yy);
      // NOLINTNEXTLINE(bugprone-incorrect-roundings): the drawn art depends on this exact rounding
      auto b = [](float v) { return uint32_t(std::clamp(int(v * 255 + 0.5f), 0, 255)); };
      reinterpret_cast<uint32_t*>(d + yy * stride)[xx] = (b(p[3]) << 24) | (b(p[0]) << 16) | (b(p[1]) << 8) | b(p[2]);
    }
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(cr, s, x, y);
  cairo_paint(cr);
  cairo_surface_destroy(s);
}

// A small hex board patch: cells at (cx + 22 * i, ...) for the help pictures.
void MiniCell(cairo_t* cr, double cx, double cy, double hw) {
  HexPath(cr, cx, cy, hw, hw * 0.72, 3);
  SetRgb(cr, {150, 160, 120});
  cairo_fill_preserve(cr);
  SetRgb(cr, {104, 114, 80});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void MiniEgg(cairo_t* cr, double cx, double cy, double w, int colour, int pattern = 0, Rgb tint = {255, 255, 255}) {
  Img egg = DrawEggAt(w, w * 1.3, EggColour(colour), pattern, tint, 0.9);
  PaintImg(cr, egg, cx - egg.w / 2.0, cy - egg.h * 0.8);
}

void ArrowCurve(cairo_t* cr, double x0, double y0, double cx, double cy, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, cx, cy, cx, cy, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgb(cr, 0.93, 0.45, 0.08);
  cairo_set_line_width(cr, 3.2);
  cairo_stroke(cr);
  double a = std::atan2(y1 - cy, x1 - cx);
  cairo_move_to(cr, x1 + 2 * std::cos(a), y1 + 2 * std::sin(a));
  cairo_line_to(cr, x1 - 9 * std::cos(a - 0.5), y1 - 9 * std::sin(a - 0.5));
  cairo_line_to(cr, x1 - 9 * std::cos(a + 0.5), y1 - 9 * std::sin(a + 0.5));
  cairo_close_path(cr);
  cairo_fill(cr);
}

Img HelpMove() {  // 155 x 99: from the nest onto the board
  return RenderCairo(155, 99, [](cairo_t* cr) {
    PaperCard(cr, 155, 99);
    // Board patch on the right.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) MiniCell(cr, 104 + 20 * i, 26 + 28 * j + (i % 2) * 14, 13);
    MiniEgg(cr, 104, 26 + 28 + 6, 17, 1);
    MiniEgg(cr, 124, 40 + 28 + 6, 17, 2);
    // Nest with a formation on the left.
    cairo_save(cr);
    cairo_translate(cr, 34, 66);
    cairo_scale(cr, 0.36, 0.36);
    DrawNestBack(cr, 0, 0, 77);
    cairo_restore(cr);
    MiniEgg(cr, 26, 72, 12, 3);
    MiniEgg(cr, 38, 74, 12, 4);
    Img front = DrawNestFront();
    cairo_save(cr);
    cairo_translate(cr, 34 + NEST_FRONT_X * 0.36, 66 + NEST_FRONT_Y * 0.36);
    cairo_scale(cr, 0.36, 0.36);
    PaintImg(cr, front, 0, 0);
    cairo_restore(cr);
    ArrowCurve(cr, 36, 50, 56, 10, 88, 38);
  });
}

Img HelpRotate(const PictureWords& words) {  // 155 x 156: the right button turns the formation
  return RenderCairo(155, 156, [&](cairo_t* cr) {
    PaperCard(cr, 155, 156);
    // A mouse with its right button lit.
    double mx = 44, my = 78;
    RoundedRect(cr, mx - 24, my - 36, 48, 74, 22);
    VerticalGradient(cr, my - 36, my + 38, {250, 250, 246}, {204, 200, 190});
    cairo_fill_preserve(cr);
    SetRgb(cr, INK);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, mx - 23, my - 8);
    cairo_line_to(cr, mx + 23, my - 8);
    cairo_move_to(cr, mx, my - 35);
    cairo_line_to(cr, mx, my - 8);
    cairo_stroke(cr);
    cairo_move_to(cr, mx + 1, my - 35);
    cairo_arc(cr, mx + 2, my - 14, 21, -PI / 2, 0);
    cairo_line_to(cr, mx + 23, my - 9);
    cairo_line_to(cr, mx + 1, my - 9);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 0.55, 0.1, 0.85);
    cairo_fill(cr);
    RoundedRect(cr, mx - 3, my - 30, 6, 14, 3);
    SetRgb(cr, {120, 110, 100});
    cairo_fill(cr);
    cairo_move_to(cr, mx, my + 38);  // cable
    cairo_curve_to(cr, mx, my + 56, mx + 30, my + 50, mx + 26, my + 74);
    SetRgb(cr, INK);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A formation turning.
    double fx = 114, fy = 84;
    MiniEgg(cr, fx - 10, fy - 10, 17, 5);
    MiniEgg(cr, fx + 10, fy, 17, 5);
    MiniEgg(cr, fx - 10, fy + 14, 17, 5);
    cairo_new_path(cr);
    cairo_arc(cr, fx, fy - 10, 30, -2.4, -0.4);
    cairo_set_source_rgb(cr, 0.93, 0.45, 0.08);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    double ex = fx + 30 * std::cos(-0.4), ey = fy - 10 + 30 * std::sin(-0.4);
    cairo_move_to(cr, ex + 6, ey - 4);
    cairo_line_to(cr, ex + 1, ey + 9);
    cairo_line_to(cr, ex - 8, ey - 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetWordStyle(cr, TURN_STYLE);
    SetRgb(cr, INK);
    CentredTextPath(cr, words.turn.c_str(), 114, 136);
    cairo_fill(cr);
  });
}

Img HelpLines(const PictureWords& words) {  // 155 x 187: a full row disappears
  return RenderCairo(155, 187, [&](cairo_t* cr) {
    PaperCard(cr, 155, 187);
    // A column of hex cells, the full row glowing.
    double cx = 77.5;
    for (int col = -2; col <= 2; ++col) {
      int n = 5 - std::abs(col);
      for (int j = 0; j < n; ++j) {
        double x = cx + col * 25, y = 40 + j * 28 + std::abs(col) * 14;
        MiniCell(cr, x, y, 16);
      }
    }
    cairo_save(cr);
    RoundedRect(cr, cx - 17, 18, 34, 146, 14);
    cairo_set_source_rgba(cr, 1, 0.93, 0.4, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    static const int colours[5] = {1, 2, 3, 4, 8};
    for (int j = 0; j < 5; ++j) MiniEgg(cr, cx, 40 + j * 28 + 6, 20, colours[j]);
    MiniEgg(cr, cx - 25, 54 + 28 + 6, 20, 6);
    MiniEgg(cr, cx + 50, 68 + 28 + 6, 20, 7);
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      StarPath(cr, cx + (i % 2 ? 24 : -24), 30 + i * 38, 7, 1.6, 4, 0);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 0.9, 0.6, 0.1, 1);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    SetWordStyle(cr, POINTS_STYLE);
    CentredTextPath(cr, words.points.c_str(), cx, 176);
    cairo_set_source_rgb(cr, 0.1, 0.55, 0.15);
    cairo_fill(cr);
  });
}

Img ColourfulRow() {  // 340 x 47: eggs of many colours and patterns
  return RenderCairo(340, 47, [](cairo_t* cr) {
    static const int colour[9] = {1, 6, 3, 12, 4, 7, 2, 5, 8};
    static const int pattern[9] = {0, 1, 2, 0, 5, 3, 6, 11, 4};
    static const Rgb tint[9] = {{0, 0, 0}, {255, 255, 255}, {246, 43, 125}, {0, 0, 0}, {255, 255, 0},
                                {255, 255, 255}, {255, 136, 39}, {255, 255, 255}, {0, 0, 255}};
    for (int i = 0; i < 9; ++i) {
      // Slightly larger than the strip, so the eggs reach all four edges.
      Img egg = DrawEggAt(37, 48.5, EggColour(colour[i]), pattern[i], tint[i], 0.9);
      PaintImg(cr, egg, -0.5 + i * 38.0, -0.8);
    }
  });
}

Img Instructions(const Img& move, const Img& lines, const PictureWords& words) {
  // 380 x 420; the two help pictures sit in its left column, where the
  // sheet's own rectangles for them lie.
  const Box whole = ColourOf(SPRITE_INSTRUCTIONS);
  const Box place = ColourOf(SPRITE_HELP_PLACE), rows = ColourOf(SPRITE_HELP_LINES);
  return RenderCairo(380, 420, [&](cairo_t* cr) {
    SetRgb(cr, PAPER);
    cairo_paint(cr);
    PaintImg(cr, move, place.x - whole.x, place.y - whole.y);
    PaintImg(cr, lines, rows.x - whole.x, rows.y - whole.y);
    // An old cracked egg under them.
    Img egg = DrawEgg(FullEgg(), 78, 93, EggColour(2), true);
    Img crack = Crack(2, 64, 48, 8, -2);
    Composite(egg, crack, 8, -2);
    cairo_save(cr);
    cairo_translate(cr, 40, 314);
    cairo_scale(cr, 0.9, 0.9);
    PaintImg(cr, egg, 0, 0);
    cairo_restore(cr);
    SetWordStyle(cr, HEADING_STYLE);
    SetRgb(cr, {196, 96, 14});
    cairo_move_to(cr, 172, 40);
    cairo_show_text(cr, words.heading.c_str());
    SetWordStyle(cr, PARAGRAPH_STYLE);
    SetRgb(cr, INK);
    for (const Paragraph& p : LayOutParagraphs(cr, words))
      for (size_t i = 0; i < p.lines.size(); ++i) {
        cairo_move_to(cr, PARAGRAPH_X, p.y + PARAGRAPH_LINE * double(i));
        cairo_show_text(cr, p.lines[i].c_str());
      }
    SetWordStyle(cr, START_STYLE);
    SetRgb(cr, {40, 130, 50});
    CentredTextPath(cr, words.start.c_str(), 270, 404);
    cairo_fill(cr);
    cairo_rectangle(cr, 164, 60, 1.5, 320);
    SetRgb(cr, {226, 206, 160});
    cairo_fill(cr);
  });
}

// --- cells --------------------------------------------------------------------------------

// Empty-cell picture: 79 x 64, drawn at (x - 3, y + 20) of the cell origin, so
// the hexagon's centre sits at (40.5, 30).
constexpr double CELL_CX = 40.5, CELL_CY = 30, CELL_HW = 36.5, CELL_HH = 25.5;

Img CellMask() {
  return RenderCairo(79, 64, [](cairo_t* cr) {
    HexPath(cr, CELL_CX, CELL_CY + 2, CELL_HW, CELL_HH, 9);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    cairo_fill(cr);
  });
}

Img CellLook(int level) {
  return RenderCairo(79, 64, [level](cairo_t* cr) {
    DrawCellWell(cr, CELL_CX, CELL_CY, CELL_HW, CELL_HH, CellHue(level));
    // A faint mark in the middle of the well, one per level, so that
    // levels differ in more than colour.
    Rgb mark = MixRgb(CellHue(level), {255, 255, 240}, 0.35);
    SetRgb(cr, mark, 0.55);
    int m = (level - 1) % 4;
    if (m == 0) {
      cairo_arc(cr, CELL_CX, CELL_CY + 2, 3.2, 0, 2 * PI);
      cairo_fill(cr);
    } else if (m == 1) {
      StarPath(cr, CELL_CX, CELL_CY + 2, 5.5, 2.4, 5, 0);
      cairo_fill(cr);
    } else if (m == 2) {
      HexPath(cr, CELL_CX, CELL_CY + 2, 6, 4.4, 1.5);
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
    } else {
      for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, CELL_CX - 7 + i * 7, CELL_CY + 2, 1.8, 0, 2 * PI);
        cairo_fill(cr);
      }
    }
  });
}
}  // namespace

Sheet MakeGraphics() {
  const PictureWords words = EnglishWords();
  Sheet s(SHEET_W, SHEET_H);
  const Rgb shadowMatte = {40, 28, 14};

  PutMask(s, AlphaOf(SPRITE_FOOTER), Footer(words));
  PutKeyed(s, ColourOf(SPRITE_CURSOR_POINTER), Pointer(), INK, 0.5f);
  PutKeyed(s, ColourOf(SPRITE_CURSOR_HOLDING), Holding(), INK, 0.5f);
  PutKeyed(s, ColourOf(SPRITE_SPARE_ICON), EggBadge(), {70, 116, 58});
  PutKeyed(s, ColourOf(SPRITE_OK), OkBadge(words), OK_MATTE);
  PutMask(s, AlphaOf(SPRITE_PANEL, SPRITE_PANEL + 8), PanelFrame());
  for (int k = 0; k < 12; ++k) PutVersionGlyph(s, ColourOf(SPRITE_VERSION_V + k), k);
  for (int k = 0; k < 9; ++k) PutMask(s, AlphaOf(SPRITE_GLINT + k), Glint(k));
  Img buttons = Buttons();  // the raised buttons are cut from the same rectangles
  PutPair(s, ColourOf(SPRITE_BUTTON, SPRITE_BUTTON + 2), AlphaOf(SPRITE_BUTTON, SPRITE_BUTTON + 2), buttons,
          {222, 120, 30});
  for (int k = 0; k < 3; ++k)
    PutPair(s, ColourOf(SPRITE_SHARE_FAILED + k), AlphaOf(SPRITE_SHARE_FAILED + k), ShareIcon(k), {200, 200, 200});
  for (int k = 0; k < 3; ++k) PutKeyed(s, ColourOf(SPRITE_WAITING + k), Spinner(k), {60, 44, 20});
  PutMask(s, AlphaOf(SPRITE_HIGHLIGHT), RowHighlight());
  // Small eggs with their shared mask, small patterns.
  EggShape small = SmallEgg();
  for (int c = 1; c <= EGG_COLOURS; ++c) {
    const Box at = ColourOf(SPRITE_EGG_SMALL + c);
    Img egg = DrawEgg(small, at.w, at.h, EggColour(c), false);
    PutColour(s, at, egg, EggColour(c));
    if (c == 1) PutMask(s, AlphaOf(SPRITE_EGG_SMALL + c), egg);
  }
  for (int p = 1; p <= EGG_PATTERNS; ++p) {
    const Box at = AlphaOf(SPRITE_PATTERN_SMALL + p);
    PutMask(s, at, DrawEggPattern(small, at.w, at.h, p));
  }
  PutPair(s, ColourOf(SPRITE_REFILL_FRAME), AlphaOf(SPRITE_REFILL_FRAME), RefillFrame(), {40, 26, 12});
  PutOpaque(s, ColourOf(SPRITE_REFILL_SEGMENT), RefillSegment(), {0, 0, 0});
  Img front = DrawNestFront();
  PutPair(s, ColourOf(SPRITE_NEST_FRONT), AlphaOf(SPRITE_NEST_FRONT), front, STRAW_DARK);
  PutMask(s, AlphaOf(SPRITE_GLOW), EggGlow());  // over the unused SPRITE_SPARE_PICTURE
  for (int k = 0; k < 11; ++k)
    PutMask(s, AlphaOf(SPRITE_POPUP_CHAR + '0' + k), PopupDigit(k < 10 ? char('0' + k) : ':'));

  // Menu bands: the meadow, and the straw band cut into its top fringe, the
  // band itself and its shadow.
  PutOpaque(s, ColourOf(SPRITE_BAND_UPPER), MeadowBand(), {164, 208, 118});
  Img straw = StrawBandFull();
  const Box top = ColourOf(SPRITE_BAND_LOWER_TOP), mid = ColourOf(SPRITE_BAND_LOWER),
            bottom = ColourOf(SPRITE_BAND_LOWER_BOTTOM);
  Img topPart = Crop(straw, 0, 0, top.w, top.h), midPart = Crop(straw, 0, top.h, mid.w, mid.h),
      bottomPart = Crop(straw, 0, top.h + mid.h, bottom.w, bottom.h);
  PutColour(s, top, topPart, STRAW);
  PutMask(s, AlphaOf(SPRITE_BAND_LOWER_TOP), topPart);
  PutOpaque(s, mid, midPart, STRAW);
  PutColour(s, bottom, bottomPart, {40, 52, 16});
  PutMask(s, AlphaOf(SPRITE_BAND_LOWER_BOTTOM), bottomPart);
  PutMask(s, AlphaOf(SPRITE_BORDER, SPRITE_BORDER + 8), Border());
  for (int k = 0; k < 12; ++k) PutMask(s, AlphaOf(SPRITE_SPARKLE + k), Sparkle(k));
  for (int k = 0; k < 6; ++k) {
    const Box colour = ColourOf(SPRITE_CRACKED + 1 + k);
    PutPair(s, colour, AlphaOf(SPRITE_CRACKED + 1 + k), Crack(k, colour.w, colour.h, 8, -2), shadowMatte);
  }
  PutMask(s, AlphaOf(SPRITE_CRACK_MARKS), CrackMarks(0));
  PutMask(s, AlphaOf(SPRITE_CRACK_MARKS + 1), CrackMarks(1));
  PutPair(s, ColourOf(SPRITE_SOURCE_MARKER), AlphaOf(SPRITE_SOURCE_MARKER), SourceMarker(), {255, 220, 110});
  Img move = HelpMove(), lines = HelpLines(words);
  PutOpaque(s, ColourOf(SPRITE_INSTRUCTIONS), Instructions(move, lines, words), PAPER);  // with two help pictures inside
  PutPair(s, ColourOf(SPRITE_PANEL_TILE, SPRITE_PANEL_TILE + 8), AlphaOf(SPRITE_PANEL_TILE, SPRITE_PANEL_TILE + 8),
          InstructionFrame(), WOOD_DARK);
  PutOpaque(s, ColourOf(SPRITE_HELP_ROTATE), HelpRotate(words), PAPER);
  PutKeyed(s, ColourOf(SPRITE_HELP_LEVELS), ColourfulRow(), {30, 50, 30});
  for (int k = 0; k < 6; ++k) {
    const Box end = ColourOf(SPRITE_HINT_END + k), middle = ColourOf(SPRITE_HINT_MIDDLE + k);
    PutPair(s, end, AlphaOf(SPRITE_HINT_END + k), Arrow(k, end.w), {255, 200, 60});
    PutPair(s, middle, AlphaOf(SPRITE_HINT_MIDDLE + k), Arrow(k, middle.w), {255, 200, 60});
  }
  PutMask(s, AlphaOf(SPRITE_EMPTY_CELL), CellMask());  // shared by every cell look
  PutMask(s, AlphaOf(SPRITE_BUTTON_FOCUS, SPRITE_BUTTON_FOCUS + 2), ButtonFocus());
  PutMask(s, AlphaOf(SPRITE_CELL_FOCUS), CellFocus());
  PutMask(s, AlphaOf(SPRITE_NEST_FOCUS), NestFocus());
  for (int k = 0; k < 16; ++k) PutColour(s, ColourOf(SPRITE_EMPTY_CELL + k), CellLook(k + 1), CellHue(k + 1));
  PutClearEffects(s);
  KeepArtAwayFromKey(s);
  return s;
}

Sheet MakeLanguageArt(const PictureWords& words) {
  // The same pictures as on the graphics sheet, placed the same way, at
  // the language sheet's rectangles (game_sheets.h); the board's patch is
  // cut from the background drawn with the language's labels.
  Sheet s(LANGUAGE_ART_WIDTH, LANGUAGE_ART_HEIGHT);
  auto at = [](uint32_t id) {
    for (const SpriteGroup& g : LANGUAGE_ART_GROUPS)
      if (g.first == id) {
        const SheetSpot spot = HasSpot(g.colour) ? g.colour : g.alpha;
        return Box{spot.x, spot.y, g.width, g.height};
      }
    std::fprintf(stderr, "mkdata: sprite %u is no language picture\n", unsigned(id));
    std::exit(1);
  };
  Img move = HelpMove(), lines = HelpLines(words);
  PutOpaque(s, at(SPRITE_INSTRUCTIONS), Instructions(move, lines, words), PAPER);
  PutOpaque(s, at(SPRITE_HELP_ROTATE), HelpRotate(words), PAPER);
  PutKeyed(s, at(SPRITE_OK), OkBadge(words), OK_MATTE);
  PutMask(s, at(SPRITE_FOOTER), Footer(words));
  const Sheet desktop = MakeDesktop(words);
  for (int y = 0; y < LANGUAGE_BOARD_PATCH_HEIGHT; ++y)
    for (int x = 0; x < LANGUAGE_BOARD_PATCH_WIDTH; ++x)
      s.Set(LANGUAGE_BOARD_PATCH_SPOT.x + x, LANGUAGE_BOARD_PATCH_SPOT.y + y,
            desktop.Get(LANGUAGE_BOARD_PATCH_X + x, LANGUAGE_BOARD_PATCH_Y + y));
  KeepArtAwayFromKey(s);
  return s;
}
