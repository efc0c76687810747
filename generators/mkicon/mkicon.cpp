// mkicon: draws the game's desktop icon, a glossy yellow egg standing on a
// blue hexagonal board, as square PNG files for the hicolor icon theme.
//
//   mkicon FOLDER SIZE...
//
// writes FOLDER/<SIZE>x<SIZE>/apps/yolkshaper.png for every SIZE (8 to 1024
// pixels), creating the folders. Exit status 0, or 1 with one line on
// standard error naming what failed.
#include <cairo.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int ICON_SIZE_MIN = 8;
constexpr int ICON_SIZE_MAX = 1024;
constexpr int OUTLINE_STEPS = 96;  // points per side of the egg's outline
constexpr double BULGE = 0.12;     // how much wider the blunt (lower) end is, as in the game's eggs

// Half width of the egg at normalised height yn (-1 top, 1 bottom), in
// units of the egg's half width.
double HalfWidth(double yn) {
  if (yn <= -1 || yn >= 1) return 0;
  return std::sqrt(1 - yn * yn) * (1 + BULGE * yn);
}

// All drawing is in units of the icon's side (0..1); px is one pixel in
// those units, so thin lines stay visible at the small sizes.
void Hexagon(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 6; ++i) {
    const double angle = PI / 3 * i;  // flat top and bottom
    const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void EggPath(cairo_t* cr, double cx, double cy, double a, double b) {
  // Down the right side from the tip, back up the left side.
  for (int i = 0; i <= OUTLINE_STEPS; ++i) {
    const double yn = -std::cos(PI * i / OUTLINE_STEPS);
    const double x = cx + a * HalfWidth(yn), y = cy + b * yn;
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  for (int i = OUTLINE_STEPS - 1; i > 0; --i) {
    const double yn = -std::cos(PI * i / OUTLINE_STEPS);
    cairo_line_to(cr, cx - a * HalfWidth(yn), cy + b * yn);
  }
  cairo_close_path(cr);
}

void DrawIcon(cairo_t* cr, int size) {
  const double px = 1.0 / size;
  cairo_scale(cr, size, size);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  // The board: a hexagon with rounded corners, lit from the top.
  Hexagon(cr, 0.5, 0.53, 0.44);
  cairo_pattern_t* board = cairo_pattern_create_linear(0, 0.1, 0, 0.95);
  cairo_pattern_add_color_stop_rgb(board, 0, 0.24, 0.50, 0.78);
  cairo_pattern_add_color_stop_rgb(board, 1, 0.08, 0.20, 0.38);
  cairo_set_source(cr, board);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(board);
  cairo_set_line_width(cr, std::fmax(0.05, 1.5 * px));
  cairo_set_source_rgb(cr, 0.05, 0.13, 0.26);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, std::fmax(0.018, 0.8 * px));
  cairo_set_source_rgba(cr, 0.55, 0.78, 0.98, 0.8);
  cairo_stroke(cr);

  // The egg's shadow on the board.
  cairo_save(cr);
  cairo_translate(cr, 0.55, 0.83);
  cairo_scale(cr, 0.25, 0.065);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  cairo_pattern_t* shadow = cairo_pattern_create_radial(0.55, 0.83, 0, 0.55, 0.83, 0.25);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
  cairo_set_source(cr, shadow);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);

  // The egg: sunflower yellow, lit from the upper left.
  const double cx = 0.5, cy = 0.48, a = 0.255, b = 0.355;
  EggPath(cr, cx, cy, a, b);
  cairo_pattern_t* shell = cairo_pattern_create_radial(0.41, 0.32, 0.02, 0.5, 0.5, 0.43);
  cairo_pattern_add_color_stop_rgb(shell, 0.0, 1.00, 0.98, 0.85);
  cairo_pattern_add_color_stop_rgb(shell, 0.25, 0.99, 0.86, 0.25);
  cairo_pattern_add_color_stop_rgb(shell, 0.75, 0.91, 0.64, 0.07);
  cairo_pattern_add_color_stop_rgb(shell, 1.0, 0.66, 0.40, 0.03);
  cairo_set_source(cr, shell);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shell);
  cairo_set_line_width(cr, std::fmax(0.014, 0.9 * px));
  cairo_set_source_rgb(cr, 0.40, 0.24, 0.02);
  cairo_stroke(cr);

  // Light reflected from the board along the lower right edge.
  cairo_save(cr);
  EggPath(cr, cx, cy, a, b);
  cairo_clip(cr);
  EggPath(cr, cx - 0.035, cy - 0.04, a, b);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  EggPath(cr, cx, cy, a, b);
  cairo_set_source_rgba(cr, 0.55, 0.78, 1.0, 0.25);
  cairo_fill(cr);
  cairo_restore(cr);

  // The gloss spot.
  cairo_save(cr);
  cairo_translate(cr, 0.405, 0.29);
  cairo_rotate(cr, -0.45);
  cairo_scale(cr, 0.055, 0.09);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  cairo_pattern_t* gloss = cairo_pattern_create_radial(0.405, 0.29, 0, 0.405, 0.29, 0.09);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
}

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteIcon(const std::string& root, int size) {
  const std::string side = std::to_string(size);
  const std::string folder = root + "/" + side + "x" + side + "/apps";
  if (!MakeFolders(folder)) {
    fprintf(stderr, "mkicon: cannot create %s\n", folder.c_str());
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  DrawIcon(cr, size);
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  const std::string file = folder + "/yolkshaper.png";
  const cairo_status_t written =
      drawn == CAIRO_STATUS_SUCCESS ? cairo_surface_write_to_png(surface, file.c_str()) : drawn;
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "mkicon: cannot write %s: %s\n", file.c_str(), cairo_status_to_string(written));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: mkicon FOLDER SIZE...\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != 0 || size < ICON_SIZE_MIN || size > ICON_SIZE_MAX) {
      fprintf(stderr, "mkicon: %s is no icon size (%d to %d pixels)\n", argv[i], ICON_SIZE_MIN, ICON_SIZE_MAX);
      return 1;
    }
    if (!WriteIcon(argv[1], int(size))) return 1;
  }
  return 0;
}
