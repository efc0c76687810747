// Shared drawing pieces: paths, straw, the nest, cells, small eggs.
#include "generators/mkdata/shapes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
}

// Appends to the current path and draws nothing. The radius is capped at half the shorter side, so
// 40 x 10 with r = 9 uses 5 and gets fully round ends. The straight sides come from cairo_arc,
// which joins each arc to the point before it.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
}

// Appends an outline without clearing earlier ones, which DrawCellWell relies on to combine a
// hexagon with a rectangle. The flat edges are hw long, so hw must be above 0 (the edge length is
// a divisor) and round at most hw / 2, or neighbouring cuts overlap.
void HexPath(cairo_t* cr, double cx, double cy, double hw, double hh, double round) {
  // Corners: left, upper left, upper right, right, lower right, lower left.
  double px[6] = {cx - hw, cx - hw / 2, cx + hw / 2, cx + hw, cx + hw / 2, cx - hw / 2};
  double py[6] = {cy, cy - hh, cy - hh, cy, cy + hh, cy + hh};
  cairo_new_sub_path(cr);
  for (int i = 0; i < 6; ++i) {
    // Previous and next corner. Adding 5 instead of subtracting 1 keeps the index from going
    // negative: i = 0 gives p = 5.
    int p = (i + 5) % 6, n = (i + 1) % 6;
    // Cut each corner by "round" pixels along both edges, joined by a curve.
    auto towards = [&](int j, double d, double& x, double& y) {
      double dx = px[j] - px[i], dy = py[j] - py[i];
      double l = std::sqrt(dx * dx + dy * dy);
      x = px[i] + dx / l * d;
      y = py[i] + dy / l * d;
    };
    double ax, ay, bx, by;
    towards(p, round, ax, ay);
    towards(n, round, bx, by);
    if (i == 0)
      cairo_move_to(cr, ax, ay);
    else
      cairo_line_to(cr, ax, ay);
    // Both control points sit on the corner itself, so the curve leaves and arrives along the two
    // edges and joins them without a kink.
    cairo_curve_to(cr, px[i], py[i], px[i], py[i], bx, by);
  }
  cairo_close_path(cr);
}

// Vertices alternate between outer (even i) and inner (odd i); 5 points give 10 vertices, 36
// degrees apart. turn is in radians, and the -PI / 2 makes the first tip point straight up when
// turn is 0.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    double a = turn + PI * i / points - PI / 2;
    double r = (i % 2) ? inner : outer;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Only sets the source for a later fill or stroke. y0 and y1 are read in the coordinates in force
// at this call; beyond them the end colours continue.
void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0, alpha);
  cairo_set_source(cr, g);
  // The context holds its own reference after cairo_set_source, so this one can be dropped at
  // once.
  cairo_pattern_destroy(g);
}

// --- straw ------------------------------------------------------------------------

namespace {
Rgb StrawTone(Rng& rng, double depth) {
  // depth 0 = in the light, 1 = deep in the nest
  static const Rgb tones[4] = {STRAW_LIGHT, STRAW, {236, 200, 120}, STRAW_DARK};
  Rgb c = tones[rng.Next() % 4];
  // Stops at three quarters of the way to the shadow colour, so even at depth 1 the four tones
  // still differ.
  return MixRgb(c, STRAW_SHADOW, depth * 0.75);
}

// Strands along an elliptical band between radii r0 and r1 (as fractions of the
// ellipse), for angles a0..a1, centre (cx, cy), radii (rx, ry).
void StrawBand(cairo_t* cr, Rng& rng, double cx, double cy, double rx, double ry, double r0, double r1,
               double a0, double a1, int strands, double depth, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < strands; ++i) {
    // Each strand takes seven numbers from rng in a fixed order, the last two for its tone.
    // Adding, dropping or reordering a draw changes every later strand, also in the bands the
    // caller draws next with the same rng.
    double a = rng.Range(a0, a1);
    double len = rng.Range(0.35, 0.8);
    double r = rng.Range(r0, r1);
    double dr = rng.Range(-0.08, 0.08);
    int steps = 6;
    double lw = width * rng.Range(0.7, 1.3);
    Rgb c = StrawTone(rng, depth * rng.Range(0.6, 1.0));
    // A darker under-stroke first gives every strand a little roundness.
    for (int pass = 0; pass < 2; ++pass) {
      cairo_new_path(cr);
      for (int k = 0; k <= steps; ++k) {
        double t = double(k) / steps;
        // The strand is centred on a, so it can run past a0 or a1 by up to 0.4 radians; callers
        // that need a sharp border set a clip.
        double aa = a + len * (t - 0.5);
        // The radius drifts from r - dr to r + dr along the strand, and the sine, shifted by i,
        // adds a small wobble that differs between neighbours.
        double rr = r + dr * (t - 0.5) * 2 + 0.015 * std::sin(t * 9 + i);
        double x = cx + rx * rr * std::cos(aa), y = cy + ry * rr * std::sin(aa);
        if (pass == 0) y += 0.8;
        if (k == 0)
          cairo_move_to(cr, x, y);
        else
          cairo_line_to(cr, x, y);
      }
      if (pass == 0)
        SetRgb(cr, MixRgb(c, STRAW_SHADOW, 0.55), 0.85);
      else
        SetRgb(cr, c);
      // Being 0.8 wider and 0.8 lower, the under-stroke of a level strand shows 1.2 below it and
      // nothing above, as if lit from the top.
      cairo_set_line_width(cr, pass == 0 ? lw + 0.8 : lw);
      cairo_stroke(cr);
    }
  }
}
}  // namespace

// Nest ellipse in nest-point coordinates.
namespace {
// Shared by the front and the back so that the two line up. Both derive the hollow from it: 0.8 of
// the width, 0.55 of the height and 6 higher, which spans x -65.1 to 50.1 and y -2.7 to 34.7.
constexpr double NEST_CX = -7.5, NEST_CY = 22, NEST_RX = 72, NEST_RY = 34;
}

Img DrawNestFront() {
  return RenderCairo(NEST_FRONT_W, NEST_FRONT_H, [](cairo_t* cr) {
    cairo_translate(cr, -NEST_FRONT_X, -NEST_FRONT_Y);  // nest-point coordinates
    Rng rng(251);
    // Body of the front rim: the lower half of a thick elliptical ring.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, NEST_CX, NEST_CY);
    cairo_scale(cr, NEST_RX, NEST_RY);
    // y grows downwards, so angles 0 to PI are the near, lower half.
    cairo_arc(cr, 0, 0, 1, 0.02 * PI, 0.98 * PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, NEST_CX, NEST_CY - 6);
    cairo_scale(cr, NEST_RX * 0.8, NEST_RY * 0.55);
    // Runs backwards, from the end of the outer arc to its start, so that closing the path gives a
    // crescent and not crossing lines.
    cairo_arc_negative(cr, 0, 0, 1, 0.98 * PI, 0.02 * PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 14, 0, 58);
    cairo_pattern_add_color_stop_rgb(g, 0, STRAW.r / 255.0, STRAW.g / 255.0, STRAW.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, STRAW_DARK.r / 255.0, STRAW_DARK.g / 255.0, STRAW_DARK.b / 255.0);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    // Keeps the path, because the clip on the next line needs the same crescent.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Strands woven around the rim, the lower ones in shade.
    StrawBand(cr, rng, NEST_CX, NEST_CY, NEST_RX, NEST_RY, 0.62, 1.0, 0.0, PI, 160, 0.45, 2.2);
    StrawBand(cr, rng, NEST_CX, NEST_CY - 3, NEST_RX, NEST_RY, 0.7, 0.95, 0.1, 0.9 * PI, 90, 0.1, 1.8);
    // Ends the clip. The loose strands further down must come after this, or they would be cut off
    // at the rim.
    cairo_restore(cr);
    // The lip where the eggs sink in: a sunlit edge over a line of shade.
    for (int pass = 0; pass < 2; ++pass) {
      cairo_save(cr);
      cairo_translate(cr, NEST_CX, NEST_CY - 6 + (pass == 0 ? 1.6 : 0));
      cairo_scale(cr, NEST_RX * 0.8, NEST_RY * 0.55);
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, 1, 0.06 * PI, 0.94 * PI);
      // The scale is undone before the stroke; otherwise the pen would be stretched with the
      // ellipse.
      cairo_restore(cr);
      if (pass == 0)
        SetRgb(cr, STRAW_SHADOW, 0.7);
      else
        SetRgb(cr, STRAW_LIGHT, 0.95);
      cairo_set_line_width(cr, pass == 0 ? 2.6 : 1.6);
      cairo_stroke(cr);
    }
    // A few loose strands that stick out over the edges.
    StrawBand(cr, rng, NEST_CX, NEST_CY, NEST_RX, NEST_RY, 0.9, 1.06, 0.1 * PI, 0.9 * PI, 26, 0.2, 1.4);
    StrawBand(cr, rng, NEST_CX, NEST_CY - 6, NEST_RX * 0.8, NEST_RY * 0.55, 0.95, 1.05, 0.1 * PI, 0.9 * PI, 22,
              0.0, 1.3);
  });
}

// Paints from back to front: shadow, rim, far straw, hollow, straw inside it. (nx, ny) is where
// the nest point lies in cr. The seed changes only the straw, not the outline.
void DrawNestBack(cairo_t* cr, double nx, double ny, uint64_t seed) {
  Rng rng(seed);
  cairo_save(cr);
  cairo_translate(cr, nx, ny);
  // Soft shadow of the whole nest on the ground.
  cairo_save(cr);
  cairo_translate(cr, NEST_CX + 6, NEST_CY + 12);
  cairo_scale(cr, NEST_RX * 1.1, NEST_RY * 0.9);
  // Defined in the scaled space, where the ellipse is a unit circle, so the shadow reaches zero
  // alpha exactly at its edge.
  cairo_pattern_t* sh = cairo_pattern_create_radial(0, 0, 0.2, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(sh, 0, 0.1, 0.12, 0.05, 0.45);
  cairo_pattern_add_color_stop_rgba(sh, 1, 0.1, 0.12, 0.05, 0.0);
  cairo_set_source(cr, sh);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_fill(cr);
  cairo_pattern_destroy(sh);
  cairo_restore(cr);
  // Back rim: the full ellipse of straw.
  cairo_save(cr);
  cairo_translate(cr, NEST_CX, NEST_CY);
  cairo_scale(cr, NEST_RX, NEST_RY);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  SetRgb(cr, STRAW_DARK);
  cairo_fill(cr);
  // PI to 2 * PI is the far half; the near half is covered by DrawNestFront's straw.
  StrawBand(cr, rng, NEST_CX, NEST_CY, NEST_RX, NEST_RY, 0.65, 1.02, PI, 2 * PI, 170, 0.15, 2.2);
  // The hollow, darker towards its middle.
  cairo_save(cr);
  cairo_translate(cr, NEST_CX, NEST_CY - 6);
  cairo_scale(cr, NEST_RX * 0.8, NEST_RY * 0.55);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // The outer radius of 60 just exceeds the hollow's half width of 57.6, so the brightening lasts
  // right to its left and right ends.
  cairo_pattern_t* hollow = cairo_pattern_create_radial(NEST_CX, NEST_CY - 2, 4, NEST_CX, NEST_CY - 6, 60);
  cairo_pattern_add_color_stop_rgb(hollow, 0, 0.36, 0.24, 0.10);
  cairo_pattern_add_color_stop_rgb(hollow, 1, 0.55, 0.39, 0.16);
  cairo_set_source(cr, hollow);
  cairo_fill(cr);
  cairo_pattern_destroy(hollow);
  StrawBand(cr, rng, NEST_CX, NEST_CY - 6, NEST_RX * 0.8, NEST_RY * 0.55, 0.2, 1.0, 0, 2 * PI, 110, 0.7, 1.6);
  cairo_restore(cr);
  cairo_restore(cr);
}

// --- little eggs and cells ----------------------------------------------------------------

Img DrawEggAt(double w, double h, Rgb colour, int pattern, Rgb tint, double patternOpacity) {
  // Fractional sizes round up to whole pixels while the egg keeps its exact size: w = 10.4 gives
  // an 11 pixel picture with the egg from 0.5 to 9.9.
  int iw = int(std::ceil(w)), ih = int(std::ceil(h));
  EggShape e{w / 2, h / 2, w / 2 - 0.5, h / 2 - 0.5};
  Img egg = DrawEgg(e, iw, ih, colour, false);
  if (pattern > 0) {
    Img p = DrawEggPattern(e, iw, ih, pattern);
    for (int y = 0; y < ih; ++y)
      for (int x = 0; x < iw; ++x) {
        // Only the pattern's alpha is used; its colour comes from tint.
        float a = float(p.at(x, y)[3] * patternOpacity);
        float* o = egg.at(x, y);
        float cov = o[3];
        float k = 1 - a;
        // The pixels are premultiplied, so the tint is scaled by the egg's coverage and alpha
        // stays as it was. With coverage 0.5, a = 0.5, a channel of 0.2 and tint 255 the result is
        // 0.1 + 0.25 = 0.35, still below the alpha.
        o[0] = o[0] * k + tint.r / 255.0f * a * cov;
        o[1] = o[1] * k + tint.g / 255.0f * a * cov;
        o[2] = o[2] * k + tint.b / 255.0f * a * cov;
      }
  }
  return egg;
}

Rgb CellHue(int level) {
  static const Rgb hues[16] = {
      {118, 158, 86},  {78, 150, 140},  {96, 146, 192},  {142, 122, 184}, {196, 164, 96},  {212, 138, 106},
      {200, 108, 132}, {146, 146, 64},  {104, 114, 138}, {112, 186, 146}, {204, 182, 104}, {146, 86, 128},
      {64, 112, 166},  {176, 96, 56},   {66, 116, 64},   {214, 172, 52},
  };
  // Levels outside 1 to 16 wrap around: 17 gives the first hue, 0 the last.
  return hues[(level - 1) & 15];
}

void DrawCellWell(cairo_t* cr, double cx, double cy, double hw, double hh, Rgb hue) {
  // Lip: a lighter edge on the near (lower) side, a shadowed far wall.
  Rgb deep = MixRgb(hue, {20, 26, 14}, 0.45);
  Rgb lip = MixRgb(hue, {255, 250, 230}, 0.45);
  // Drawn first and 2 lower; the smaller well then covers all but a strip 3 deep at the bottom.
  HexPath(cr, cx, cy + 2, hw, hh, 9);
  SetRgb(cr, lip);
  cairo_fill(cr);
  HexPath(cr, cx, cy, hw - 1, hh - 1, 9);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - hh, 0, cy + hh);
  cairo_pattern_add_color_stop_rgb(g, 0, deep.r / 255.0, deep.g / 255.0, deep.b / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 0.45, hue.r / 255.0, hue.g / 255.0, hue.b / 255.0);
  Rgb warm = MixRgb(hue, {255, 255, 255}, 0.12);
  cairo_pattern_add_color_stop_rgb(g, 1, warm.r / 255.0, warm.g / 255.0, warm.b / 255.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // A soft inner shadow along the far wall.
  cairo_save(cr);
  HexPath(cr, cx, cy, hw - 1, hh - 1, 9);
  cairo_clip(cr);
  HexPath(cr, cx, cy + 7, hw + 2, hh, 9);
  // Under the even-odd rule the rectangle is filled except where the lowered hexagon lies. Inside
  // the clip that leaves a band about 6 deep under the top edge.
  cairo_rectangle(cr, cx - hw - 10, cy - hh - 10, 2 * hw + 20, 2 * hh + 20);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgba(cr, 0.05, 0.07, 0.03, 0.28);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_restore(cr);
}
