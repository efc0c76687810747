// The play screen's background: a meadow, the wooden tray of the board under
// the 61 cells, the score and level sign and three straw nests.
#include "generators/mkdata/shapes.h"
#include "generators/mkdata/words.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double SLOPE = 28.0 / 59.0;  // the board's rows on screen

// The felt of the board: a convex hexagon around the 61 cells. Its two lower
// edges are where the tray's front rim begins, in front of the bottom cells.
struct Pt {
  double x, y;
};
const Pt FELT[6] = {
    {514.5, 16},                      // top
    {791, 16 + 276.5 * SLOPE},        // upper right
    {791, 527 - 276.5 * SLOPE},       // lower right
    {514.5, 527},                     // bottom
    {238, 527 - 276.5 * SLOPE},       // lower left
    {238, 16 + 276.5 * SLOPE},        // upper left
};
constexpr double RIM = 9;     // width of the rim's top face
constexpr double WALL = 14;   // height of the front walls below it

Pt Offset(int i, double d) {
  // Corner i of the felt pushed outward by d along both adjacent edge normals.
  const Pt& p = FELT[i];
  const Pt& a = FELT[(i + 5) % 6];
  const Pt& b = FELT[(i + 1) % 6];
  auto normal = [](Pt u, Pt v) {  // outward normal of edge u->v (clockwise polygon)
    double dx = v.x - u.x, dy = v.y - u.y, l = std::sqrt(dx * dx + dy * dy);
    return Pt{dy / l, -dx / l};
  };
  Pt n1 = normal(a, p), n2 = normal(p, b);
  Pt n{n1.x + n2.x, n1.y + n2.y};
  double dot = n1.x * n.x + n1.y * n.y;
  return {p.x + n.x * d / dot, p.y + n.y * d / dot};
}

void Polygon(cairo_t* cr, double d) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 6; ++i) {
    Pt p = Offset(i, d);
    if (i == 0)
      cairo_move_to(cr, p.x, p.y);
    else
      cairo_line_to(cr, p.x, p.y);
  }
  cairo_close_path(cr);
}

// True when the point lies inside the felt hexagon.
bool InFelt(double x, double y) {
  for (int i = 0; i < 6; ++i) {
    const Pt& a = FELT[i];
    const Pt& b = FELT[(i + 1) % 6];
    if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
  }
  return true;
}

// Distance from the felt's far edges (the two upper ones and the upper parts
// of the sides), for the shadow the rim casts onto the felt.
double FarEdgeDistance(double x, double y) {
  double best = 1e9;
  for (int i : {5, 0}) {  // upper left -> top -> upper right
    const Pt& a = FELT[i];
    const Pt& b = FELT[(i + 1) % 6];
    double dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
    best = std::min(best, std::fabs((x - a.x) * dy - (y - a.y) * dx) / l);
  }
  // The sides' shadow fades out before the front pieces begin.
  double side = std::min(x - 238, 791 - x) + 40 * Smooth(250, 345, y);
  return std::min(best, side);
}

void Grass(cairo_t* cr) {
  VerticalGradient(cr, 0, 600, {150, 194, 92}, {112, 160, 66});
  cairo_paint(cr);
  // Broad soft patches of lighter and darker green.
  Rng rng(4);
  for (int i = 0; i < 40; ++i) {
    double x = rng.Range(0, 800), y = rng.Range(0, 600), r = rng.Range(40, 110);
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    bool light = rng.Unit() < 0.5;
    cairo_pattern_add_color_stop_rgba(g, 0, light ? 0.8 : 0.2, light ? 0.9 : 0.4, light ? 0.4 : 0.1, 0.10);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.5, 0.7, 0.3, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 5200; ++i) {
    double x = rng.Range(-5, 805), y = rng.Range(-5, 605);
    double h = rng.Range(3, 7.5), lean = rng.Range(-2.5, 2.5);
    double t = rng.Unit();
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x, y - h * 0.5, x + lean * 0.5, y - h * 0.8, x + lean, y - h);
    if (t < 0.45)
      cairo_set_source_rgba(cr, 0.30, 0.50, 0.18, 0.45);
    else if (t < 0.85)
      cairo_set_source_rgba(cr, 0.66, 0.84, 0.42, 0.45);
    else
      cairo_set_source_rgba(cr, 0.84, 0.90, 0.52, 0.5);
    cairo_set_line_width(cr, rng.Range(0.8, 1.4));
    cairo_stroke(cr);
  }
}

void Flowers(cairo_t* cr) {
  // Clover and daisies where nothing of the game is drawn.
  Rng rng(44);
  for (int i = 0; i < 90; ++i) {
    double x = rng.Range(5, 795), y = rng.Range(5, 595);
    bool onBoard = x > 222 && y < 565 && (y < 560 - std::fabs(x - 514) * SLOPE + 40);
    bool onNest = (std::fabs(x - 118) < 95 && std::fabs(y - 330) < 55) ||
                  (std::fabs(x - 138) < 95 && std::fabs(y - 430) < 55) ||
                  (std::fabs(x - 268) < 95 && std::fabs(y - 515) < 55);
    bool onSign = x < 200 && y < 270;  // the wordmark and the score sign
    if (onBoard || onNest || onSign) continue;
    double r = rng.Range(3, 5.5);
    if (rng.Unit() < 0.55) {
      for (int k = 0; k < 3; ++k) {
        double a = k * 2 * PI / 3 + rng.Range(0, 1);
        cairo_arc(cr, x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55, r * 0.55, 0, 2 * PI);
      }
      cairo_set_source_rgba(cr, 0.28, 0.52, 0.2, 0.8);
      cairo_fill(cr);
    } else {
      for (int k = 0; k < 7; ++k) {
        double a = k * 2 * PI / 7;
        cairo_save(cr);
        cairo_translate(cr, x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.5);
        cairo_rotate(cr, a);
        cairo_scale(cr, r * 0.5, r * 0.22);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        cairo_restore(cr);
      }
      cairo_set_source_rgba(cr, 1, 1, 0.97, 0.95);
      cairo_fill(cr);
      cairo_arc(cr, x, y, r * 0.26, 0, 2 * PI);
      cairo_set_source_rgb(cr, 1, 0.8, 0.2);
      cairo_fill(cr);
    }
  }
}

void WoodGrain(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int lines) {
  cairo_set_line_width(cr, 0.8);
  for (int i = 0; i < lines; ++i) {
    double y = rng.Range(y0, y1);
    cairo_move_to(cr, x0, y);
    for (double x = x0; x <= x1; x += 8) cairo_line_to(cr, x, y + 1.2 * std::sin(x * 0.05 + i));
    cairo_set_source_rgba(cr, 0.35, 0.2, 0.08, rng.Range(0.08, 0.2));
    cairo_stroke(cr);
  }
}

void Tray(cairo_t* cr) {
  // Shadow on the grass.
  for (int i = 10; i >= 1; --i) {
    cairo_save(cr);
    cairo_translate(cr, 5, 9);
    Polygon(cr, RIM + i * 1.6);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.06, 0.1, 0.02, 0.05);
    cairo_fill(cr);
  }
  // Front walls under the two lower edges (and the lower ends of the sides).
  Pt ol = Offset(4, RIM), ob = Offset(3, RIM), orr = Offset(2, RIM);
  cairo_new_path(cr);
  cairo_move_to(cr, ol.x, ol.y);
  cairo_line_to(cr, ob.x, ob.y);
  cairo_line_to(cr, orr.x, orr.y);
  cairo_line_to(cr, orr.x, orr.y + WALL);
  cairo_line_to(cr, ob.x, ob.y + WALL);
  cairo_line_to(cr, ol.x, ol.y + WALL);
  cairo_close_path(cr);
  VerticalGradient(cr, 380, 560, {168, 104, 48}, {120, 70, 30});
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.25, 0.14, 0.05, 0.9);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Grain along the walls.
  Rng rng(5);
  for (int side = 0; side < 2; ++side) {
    Pt a = side == 0 ? ol : ob, b = side == 0 ? ob : orr;
    for (int i = 0; i < 5; ++i) {
      double off = 2.5 + i * 2.4 + rng.Range(-0.6, 0.6);
      cairo_move_to(cr, a.x + 2, a.y + off + (b.y - a.y) * 2 / (b.x - a.x));
      cairo_line_to(cr, b.x - 2, b.y + off - (b.y - a.y) * 2 / (b.x - a.x));
      cairo_set_source_rgba(cr, 0.3, 0.17, 0.06, rng.Range(0.12, 0.3));
      cairo_set_line_width(cr, 0.9);
      cairo_stroke(cr);
    }
  }
  // The rim's top face.
  Polygon(cr, RIM);
  Polygon(cr, 0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 560);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.72, 0.42);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.84, 0.58, 0.30);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Bevels: a light line on the outer edge, a dark one on the inner edge.
  Polygon(cr, RIM - 0.8);
  cairo_set_source_rgba(cr, 1, 0.92, 0.7, 0.7);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  Polygon(cr, RIM + 0.3);
  cairo_set_source_rgba(cr, 0.3, 0.16, 0.05, 0.85);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
  Polygon(cr, 1.2);
  cairo_set_source_rgba(cr, 0.45, 0.26, 0.1, 0.8);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // The felt: exactly the board colour (shading is added per pixel later).
  Polygon(cr, 0);
  SetRgb(cr, BOARD_SURFACE);
  cairo_fill(cr);
}

void Sign(cairo_t* cr, const PictureWords& words) {
  // The wooden board that carries "Score" and "Level".
  for (int i = 6; i >= 1; --i) {
    RoundedRect(cr, 14 + 3 - i * 0.5, 80 + 5 - i * 0.5, 172 + i, 184 + i, 18);
    cairo_set_source_rgba(cr, 0.05, 0.08, 0.02, 0.06);
    cairo_fill(cr);
  }
  RoundedRect(cr, 14, 80, 172, 184, 16);
  VerticalGradient(cr, 80, 264, WOOD_LIGHT, {176, 112, 52});
  cairo_fill_preserve(cr);
  SetRgb(cr, {96, 56, 22});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_save(cr);
  RoundedRect(cr, 14, 80, 172, 184, 16);
  cairo_clip(cr);
  Rng rng(6);
  WoodGrain(cr, rng, 14, 84, 186, 260, 26);
  cairo_restore(cr);
  RoundedRect(cr, 18, 84, 164, 176, 13);
  cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.5);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // Nails.
  for (Pt p : {Pt{28, 94}, Pt{172, 94}, Pt{28, 250}, Pt{172, 250}}) {
    cairo_arc(cr, p.x, p.y, 3, 0, 2 * PI);
    cairo_set_source_rgb(cr, 0.45, 0.36, 0.26);
    cairo_fill(cr);
    cairo_arc(cr, p.x - 0.8, p.y - 0.8, 1.2, 0, 2 * PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
  }
  struct Field {
    const char* label;
    double labelY, boxY;
  } fields[] = {{words.score.c_str(), 112, 131}, {words.level.c_str(), 194, 212}};
  SetWordStyle(cr, BOARD_STYLE);
  for (const Field& f : fields) {
    CentredTextPath(cr, f.label, 101.5, f.labelY + 1.5);
    cairo_set_source_rgba(cr, 0.25, 0.12, 0.03, 0.7);
    cairo_fill(cr);
    CentredTextPath(cr, f.label, 100, f.labelY);
    SetRgb(cr, {255, 244, 214});
    cairo_fill(cr);
    RoundedRect(cr, 30, f.boxY, 140, 38, 12);
    cairo_set_source_rgba(cr, 0.24, 0.13, 0.05, 0.78);
    cairo_fill(cr);
    RoundedRect(cr, 30, f.boxY + 1, 140, 38, 12);
    cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.4);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

void Wordmark(cairo_t* cr) {
  cairo_set_font_face(cr, BoldFace());
  cairo_set_font_size(cr, 30);
  CentredTextPath(cr, "Yolkshaper", 101, 42);
  cairo_set_source_rgba(cr, 0.1, 0.2, 0.04, 0.45);
  cairo_fill(cr);
  CentredTextPath(cr, "Yolkshaper", 99, 40);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetRgb(cr, {120, 58, 10});
  cairo_set_line_width(cr, 4);
  cairo_stroke_preserve(cr);
  VerticalGradient(cr, 26, 52, {255, 236, 120}, {250, 150, 24});
  cairo_fill(cr);
}
}  // namespace

Sheet MakeDesktop() { return MakeDesktop(EnglishWords()); }

Sheet MakeDesktop(const PictureWords& words) {
  Img front = DrawNestFront();
  const Pt nests[3] = {{125, 310}, {145, 410}, {275, 495}};
  Img picture = RenderCairo(800, 600, [&](cairo_t* cr) {
    Grass(cr);
    Flowers(cr);
    Tray(cr);
    Sign(cr, words);
    Wordmark(cr);
    for (int i = 0; i < 3; ++i) DrawNestBack(cr, nests[i].x, nests[i].y, 310 + i);
  });
  for (int i = 0; i < 3; ++i)
    Composite(picture, front, int(nests[i].x) + NEST_FRONT_X, int(nests[i].y) + NEST_FRONT_Y);

  // Light on the felt: a soft glow on the far half, a shadow along the far
  // rim. Both stay clear of the front pieces, whose felt must be exactly the
  // board colour.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      bool inside = InFelt(x, y) && InFelt(x + 1, y) && InFelt(x, y + 1) && InFelt(x + 1, y + 1);
      if (!inside) continue;
      double cx = x + 0.5, cy = y + 0.5;
      double dl = std::sqrt((cx - 514) * (cx - 514) + (cy - 170) * (cy - 170) * 1.3);
      double light = 14 * (1 - Smooth(40, 290, dl));
      double shade = 34 * std::exp(-FarEdgeDistance(cx, cy) / 5.0);
      double d = light - shade;
      if (std::fabs(d) < 0.5) continue;
      float* p = picture.at(x, y);
      p[0] = float(std::clamp(BOARD_SURFACE.r + d, 0.0, 255.0) / 255.0);
      p[1] = float(std::clamp(BOARD_SURFACE.g + d * 1.05, 0.0, 255.0) / 255.0);
      p[2] = float(std::clamp(BOARD_SURFACE.b + d * 0.8, 0.0, 255.0) / 255.0);
    }

  Sheet s(800, 600);
  PutOpaque(s, 0, 0, picture, {0, 0, 0});
  KeepArtAwayFromKey(s);
  // Where eggs of the bottom-edge cells show through the rim pieces (the
  // nine that the game draws in front of them), the felt inside the board
  // box becomes the colour key; the game paints it back after cutting.
  for (int k = 0; k < FRONT_PIECES; ++k) {
    const Box p = ColourOf(SPRITE_FRONT_PIECE + k);
    for (int y = p.y; y < p.y + p.h; ++y)
      for (int x = p.x; x < p.x + p.w; ++x) {
        if (x < GAME_BOARD_BOX_LEFT || x > GAME_BOARD_BOX_RIGHT || y < GAME_BOARD_BOX_TOP || y > GAME_BOARD_BOX_BOTTOM)
          continue;
        bool inside = InFelt(x, y) && InFelt(x + 1, y) && InFelt(x, y + 1) && InFelt(x + 1, y + 1);
        Rgb c = s.Get(x, y);
        if (inside && c.r == BOARD_SURFACE.r && c.g == BOARD_SURFACE.g && c.b == BOARD_SURFACE.b)
          s.Set(x, y, KEY_COLOUR);
      }
  }
  return s;
}
