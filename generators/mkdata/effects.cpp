// The art of a cleared row's reward on the graphics sheet: gold figures for
// the points in two sizes, the soft light laid along the row, sparks, and
// shell pieces in every egg colour.
#include "generators/mkdata/shapes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;

constexpr Rgb GOLD_LIGHT = {255, 248, 196};
constexpr Rgb GOLD = {255, 196, 40};
constexpr Rgb GOLD_DEEP = {236, 120, 12};
constexpr Rgb OUTLINE = {74, 32, 4};

// The figure path of c ("+" and "x" drawn, the digits from the typeface)
// centred in a w x h picture, as tall as the picture allows.
void FigurePath(cairo_t* cr, char c, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  if (c == '+' || c == 'x') {
    // A thick plus, turned by an eighth for the "x" of the rows' count.
    const double arm = h * 0.30, half = h * 0.085;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (c == 'x') cairo_rotate(cr, PI / 4);
    // One outline of twelve corners, so the stroke runs round the outside only.
    const double a = arm, b = half;
    const double corners[12][2] = {{-b, -a}, {b, -a}, {b, -b}, {a, -b}, {a, b},  {b, b},
                                   {b, a},   {-b, a}, {-b, b}, {-a, b}, {-a, -b}, {-b, -b}};
    cairo_move_to(cr, corners[0][0], corners[0][1]);
    for (int i = 1; i < 12; ++i) cairo_line_to(cr, corners[i][0], corners[i][1]);
    cairo_close_path(cr);
    cairo_restore(cr);
    return;
  }
  const char text[2] = {c, 0};
  cairo_set_font_face(cr, BoldFace());
  cairo_set_font_size(cr, h);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // The ink fills the picture less the outline's room, keeping its shape.
  const double room = h * 0.16;
  const double k = std::min((w - room) / std::max(e.width, 1.0), (h - room) / std::max(e.height, 1.0));
  cairo_set_font_size(cr, h * k);
  CentredTextPath(cr, text, cx, cy);
}

// A figure in warm gold with a dark outline and a light top: readable over
// eggs of every colour and over the board.
Img Figure(char c, int w, int h) {
  return RenderCairo(w, h, [c, w, h](cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    FigurePath(cr, c, w, h);
    SetRgb(cr, OUTLINE);
    cairo_set_line_width(cr, h * 0.14);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h * 0.12, 0, h * 0.88);
    cairo_pattern_add_color_stop_rgb(g, 0, GOLD_LIGHT.r / 255.0, GOLD_LIGHT.g / 255.0, GOLD_LIGHT.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 0.45, GOLD.r / 255.0, GOLD.g / 255.0, GOLD.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, GOLD_DEEP.r / 255.0, GOLD_DEEP.g / 255.0, GOLD_DEEP.b / 255.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  });
}

// The light over a cleared egg: a soft oval, brightest in its middle, wide
// enough that the lights of neighbouring eggs join into a band.
Img Flash(int w, int h) {
  Img img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
      const double r2 = dx * dx + dy * dy;
      const double a = r2 >= 1 ? 0 : std::pow(1 - r2, 2.2) * (0.75 + 0.25 * std::exp(-r2 * 9));
      float* o = img.at(x, y);
      o[0] = o[1] = o[2] = o[3] = float(a);
    }
  return img;
}

// Look 0: a four-pointed star with a halo; look 1: a round spark.
Img Spark(int look) {
  return RenderCairo(24, 24, [look](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(12, 12, 0, 12, 12, look == 0 ? 11 : 8);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (look == 0) {
      StarPath(cr, 12, 12, 11, 1.8, 4, 0);
    } else {
      cairo_arc(cr, 12, 12, 3.2, 0, 2 * PI);
    }
    cairo_fill(cr);
  });
}

// A curved piece of eggshell of one of three shapes: its outline, as a
// path in a 20 x 20 picture.
void ShellPath(cairo_t* cr, int shape) {
  static const double points[CLEAR_SHELL_SHAPES][5][2] = {
      {{3, 6}, {12, 2.5}, {17.5, 9}, {13, 16.5}, {5, 14}},
      {{2.5, 10}, {9, 3}, {17, 5}, {15, 13}, {7.5, 17}},
      {{4, 4}, {16, 3.5}, {14.5, 10}, {10, 17}, {3, 12.5}},
  };
  const auto& p = points[shape];
  cairo_move_to(cr, p[0][0], p[0][1]);
  for (int i = 1; i <= 5; ++i) {
    const auto& a = p[i - 1];
    const auto& b = p[i % 5];
    // Each edge bulges a little outward, as a piece of a curved shell does.
    const double mx = (a[0] + b[0]) / 2, my = (a[1] + b[1]) / 2;
    const double ox = (mx - 10) * 0.12, oy = (my - 10) * 0.12;
    cairo_curve_to(cr, mx + ox, my + oy, mx + ox, my + oy, b[0], b[1]);
  }
  cairo_close_path(cr);
}

// A shell piece in an egg's colour, lit from the upper left, with a pale
// inner edge.
Img Shell(int shape, Rgb colour) {
  return RenderCairo(20, 20, [shape, colour](cairo_t* cr) {
    ShellPath(cr, shape);
    cairo_pattern_t* g = cairo_pattern_create_linear(3, 3, 17, 17);
    const Rgb light = MixRgb(colour, {255, 255, 255}, 0.45), dark = MixRgb(colour, {0, 0, 0}, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r / 255.0, light.g / 255.0, light.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 0.5, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r / 255.0, dark.g / 255.0, dark.b / 255.0);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    const Rgb rim = MixRgb(colour, {250, 244, 226}, 0.7);
    SetRgb(cr, rim);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  });
}

}  // namespace

void PutClearEffects(Sheet& s) {
  for (int k = 0; k < CLEAR_FIGURE_COUNT; ++k) {
    const Box normal = ColourOf(SPRITE_CLEAR_FIGURE + k), large = ColourOf(SPRITE_CLEAR_FIGURE_LARGE + k);
    const Img small = Figure(CLEAR_FIGURES[k], normal.w, normal.h);
    PutColour(s, normal, small, GOLD);
    PutMask(s, AlphaOf(SPRITE_CLEAR_FIGURE + k), small);
    const Img big = Figure(CLEAR_FIGURES[k], large.w, large.h);
    PutColour(s, large, big, GOLD);
    PutMask(s, AlphaOf(SPRITE_CLEAR_FIGURE_LARGE + k), big);
  }
  const Box flash = AlphaOf(SPRITE_CLEAR_FLASH);
  PutMask(s, flash, Flash(flash.w, flash.h));
  for (int k = 0; k < 2; ++k) PutMask(s, AlphaOf(SPRITE_CLEAR_SPARK + k), Spark(k));
  for (int shape = 0; shape < CLEAR_SHELL_SHAPES; ++shape) {
    const uint32_t first = SPRITE_CLEAR_SHELL + uint32_t(shape * EGG_COLOURS);
    for (int c = 1; c <= EGG_COLOURS; ++c) {
      const Img piece = Shell(shape, EggColour(c));
      PutColour(s, ColourOf(first + c), piece, EggColour(c));
      if (c == 1) PutMask(s, AlphaOf(first + c), piece);
    }
  }
}
