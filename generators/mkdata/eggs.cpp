// The eggs: shape, lighting, the 16 surface patterns and the textures sheet.
#include "generators/mkdata/mkdata.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double BULGE = 0.12;  // how much wider the blunt (lower) end is

// Half width of the egg at normalised height yn (-1 top, 1 bottom), in units of a.
double HalfWidth(double yn) {
  if (yn <= -1 || yn >= 1) return 0;
  return std::sqrt(1 - yn * yn) * (1 + BULGE * yn);
}

void Normalise(double v[3]) {
  double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0)
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

// The point of the unit sphere that the egg pixel maps to (used for patterns).
bool SpherePoint(const EggShape& e, double x, double y, double p[3]) {
  double yn = (y - e.cy) / e.b;
  double hw = HalfWidth(yn) * e.a;
  if (hw <= 0) return false;
  double xn = (x - e.cx) / hw;
  if (xn <= -1 || xn >= 1) return false;
  double ring = std::sqrt(1 - yn * yn);
  p[0] = xn * ring;
  p[1] = yn;
  p[2] = std::sqrt(std::max(0.0, 1 - p[0] * p[0] - p[1] * p[1]));
  return true;
}

// Light from the upper left, in front.
const double LIGHT[3] = {-0.45, -0.68, 0.58};
}  // namespace

EggShape FullEgg() { return {38.5, 44.0, 29.0, 39.0}; }
EggShape SmallEgg() { return {24.0, 27.5, 17.8, 24.0}; }

Rgb EggColour(int c) {
  static const Rgb colours[12] = {
      {226, 52, 44},   // 1 tomato red
      {46, 104, 226},  // 2 royal blue
      {252, 212, 40},  // 3 sunflower yellow
      {34, 168, 84},   // 4 emerald
      {146, 76, 206},  // 5 violet
      {252, 132, 28},  // 6 orange
      {40, 196, 206},  // 7 turquoise
      {248, 128, 186}, // 8 rose pink
      {242, 240, 232}, // 9 pearl white
      {128, 78, 42},   // 10 chocolate
      {58, 60, 72},    // 11 charcoal
      {170, 226, 52},  // 12 lime
  };
  return colours[std::clamp(c, 1, 12) - 1];
}

double EggCoverage(const EggShape& e, int x, int y) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      double yn = (py - e.cy) / e.b;
      double hw = HalfWidth(yn) * e.a;
      if (hw > 0 && std::fabs(px - e.cx) < hw) ++inside;
    }
  return inside / 16.0;
}

bool EggNormal(const EggShape& e, double x, double y, double n[3]) {
  double p[3];
  if (!SpherePoint(e, x, y, p)) return false;
  n[0] = p[0];
  n[1] = p[1] * 0.8;  // the egg is taller than wide: flatter normals vertically
  n[2] = p[2];
  Normalise(n);
  return true;
}

Img DrawEgg(const EggShape& e, int w, int h, Rgb base, bool shadow) {
  Img img(w, h);
  double l[3] = {LIGHT[0], LIGHT[1], LIGHT[2]};
  Normalise(l);
  double half[3] = {l[0], l[1], l[2] + 1};
  Normalise(half);
  double br = base.r / 255.0, bg = base.g / 255.0, bb = base.b / 255.0;
  // Dark eggs need a stronger sheen to read as glossy.
  double lum = 0.3 * br + 0.59 * bg + 0.11 * bb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double cov = EggCoverage(e, x, y);
      float* o = img.at(x, y);
      if (shadow) {
        // A soft contact shadow on the board under the blunt end.
        double sx = (x + 0.5 - (e.cx + e.a * 0.12)) / (e.a * 1.02);
        double sy = (y + 0.5 - (e.cy + e.b * 0.93)) / (e.b * 0.2);
        double r = std::sqrt(sx * sx + sy * sy);
        double a = 0.55 * (1 - Smooth(0.35, 1.0, r));
        o[0] = float(0.10 * a);
        o[1] = float(0.13 * a);
        o[2] = float(0.07 * a);
        o[3] = float(a);
      }
      if (cov <= 0) continue;
      double n[3];
      double cx = std::clamp(x + 0.5, e.cx - e.a * 1.2, e.cx + e.a * 1.2);
      if (!EggNormal(e, cx, y + 0.5, n)) {
        // A pixel at the very edge: take the normal just inside.
        double dx = (x + 0.5 < e.cx) ? 0.6 : -0.6;
        if (!EggNormal(e, x + 0.5 + dx, y + 0.5, n) && !EggNormal(e, x + 0.5 + 2 * dx, y + 0.5, n)) {
          n[0] = (x + 0.5 < e.cx) ? -1 : 1;
          n[1] = 0;
          n[2] = 0;
        }
      }
      double ndl = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
      double wrap = std::clamp((ndl + 0.35) / 1.35, 0.0, 1.0);
      double occl = 1 - 0.28 * Smooth(0.3, 1.0, n[1]);
      double shade = (0.26 + 0.88 * wrap) * occl * (0.82 + 0.18 * n[2]);
      // Light bounced up from the board onto the lower edge.
      double bounce = 0.10 * std::max(0.0, n[1]) * (1 - n[2]);
      double ndh = std::max(0.0, n[0] * half[0] + n[1] * half[1] + n[2] * half[2]);
      double spec = std::pow(ndh, 70) * (0.85 + 0.3 * (1 - lum)) + std::pow(ndh, 9) * 0.10;
      double r = br * shade + bounce * 0.55 + spec;
      double g = bg * shade + bounce * 0.62 + spec;
      double b = bb * shade + bounce * 0.45 + spec * 0.96;
      r = std::min(1.0, r);
      g = std::min(1.0, g);
      b = std::min(1.0, b);
      // Egg over shadow.
      float k = float(1 - cov);
      o[0] = float(r * cov) + o[0] * k;
      o[1] = float(g * cov) + o[1] * k;
      o[2] = float(b * cov) + o[2] * k;
      o[3] = float(cov) + o[3] * k;
    }
  return img;
}

// --- patterns ------------------------------------------------------------------------

namespace {
struct Local {
  double u, v;  // tangent-plane coordinates around a feature centre (sphere radii)
};

// Feature centres: rows of latitudes, longitudes every step degrees, every
// other row shifted by half a step.
bool NearestFeature(const double p[3], double stepDeg, const double* lats, int nLats, Local& out) {
  double best = -2;
  for (int r = 0; r < nLats; ++r) {
    double lat = lats[r] * PI / 180;
    double shift = (r % 2) ? stepDeg / 2 : 0;
    for (double lonDeg = -180 + shift; lonDeg < 180; lonDeg += stepDeg) {
      double lon = lonDeg * PI / 180;
      double c[3] = {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
      double d = p[0] * c[0] + p[1] * c[1] + p[2] * c[2];
      if (d <= best) continue;
      best = d;
      double e1[3] = {std::cos(lon), 0, -std::sin(lon)};
      double e2[3] = {-std::sin(lat) * std::sin(lon), std::cos(lat), -std::sin(lat) * std::cos(lon)};
      out.u = p[0] * e1[0] + p[1] * e1[1] + p[2] * e1[2];
      out.v = p[0] * e2[0] + p[1] * e2[1] + p[2] * e2[2];
    }
  }
  return best > 0.2;
}

double Tri(double x) {  // triangle wave, period 1, range -1..1
  double f = x - std::floor(x);
  return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}

bool Star(double u, double v, double r, int points) {
  double a = std::atan2(u, -v);
  double d = std::sqrt(u * u + v * v);
  // The radius falls from r at each point to 0.45 r between points.
  double seg = std::fmod(a + 20 * PI, 2 * PI / points) / (2 * PI / points);
  double star = 0.45 + 0.55 * std::fabs(1 - 2 * seg);
  return d < r * star;
}

bool Heart(double u, double v, double r) {
  double x = u / r * 1.2, y = -v / r * 1.2 + 0.25;
  double q = x * x + y * y - 1;
  return q * q * q - x * x * y * y * y < 0;
}

bool Inside(int pattern, const double p[3]) {
  double lat = std::asin(std::clamp(p[1], -1.0, 1.0));  // + down
  double lon = std::atan2(p[0], p[2]);
  Local l{};
  switch (pattern) {
    case 1: {  // big polka dots
      static const double lats[] = {-52, -8, 36, 74};
      return NearestFeature(p, 60, lats, 4, l) && l.u * l.u + l.v * l.v < 0.21 * 0.21;
    }
    case 2: {  // three horizontal bands
      double d = lat * 180 / PI;
      return std::fabs(d + 42) < 9 || std::fabs(d - 2) < 11 || std::fabs(d - 46) < 9;
    }
    case 3: {  // meridian stripes
      double f = std::fmod(lon * 180 / PI + 720 + 9, 40.0);
      return f < 17 && std::fabs(lat) < 1.35;
    }
    case 4: {  // two zigzag bands
      double z = 0.22 * Tri(lon * 7 / (2 * PI));
      return std::fabs(lat + 0.42 - z) < 0.11 || std::fabs(lat - 0.42 - z) < 0.11;
    }
    case 5: {  // stars
      static const double lats[] = {-48, 0, 46};
      return NearestFeature(p, 55, lats, 3, l) && Star(l.u, l.v, 0.27, 5);
    }
    case 6: {  // hearts
      static const double lats[] = {-45, 2, 48};
      return NearestFeature(p, 58, lats, 3, l) && Heart(l.u, l.v, 0.22);
    }
    case 7: {  // checks
      double a = std::sin(lon * 7), b = std::sin(lat * 7.5);
      return a * b > 0 && std::fabs(lat) < 1.25;
    }
    case 8: {  // waves
      double w = lat + 0.16 * std::sin(lon * 6);
      double f = std::fmod(w + 10, 0.42);
      return f < 0.15;
    }
    case 9: {  // spiral stripes
      double f = std::fmod(lon * 2.2 + lat * 3.2 + 40, 1.1);
      return f < 0.42 && std::fabs(lat) < 1.3;
    }
    case 10: {  // a broad belt with holes
      if (std::fabs(lat - 0.05) > 0.34) return std::fabs(lat - 0.05) > 0.46 && std::fabs(lat - 0.05) < 0.54;
      static const double lats[] = {5};
      return !(NearestFeature(p, 40, lats, 1, l) && l.u * l.u + l.v * l.v < 0.12 * 0.12);
    }
    case 11: {  // daisies
      static const double lats[] = {-46, 0, 46};
      if (!NearestFeature(p, 58, lats, 3, l)) return false;
      double d = std::sqrt(l.u * l.u + l.v * l.v);
      double a = std::atan2(l.u, l.v);
      if (d < 0.07) return true;
      return d > 0.1 && d < 0.27 * std::fabs(std::cos(a * 2.5)) + 0.04;
    }
    case 12: {  // rings
      static const double lats[] = {-50, -4, 42, 84};
      if (!NearestFeature(p, 60, lats, 4, l)) return false;
      double d = std::sqrt(l.u * l.u + l.v * l.v);
      return (d > 0.13 && d < 0.22) || d < 0.05;
    }
    case 13: {  // diamonds
      static const double lats[] = {-54, -18, 18, 54};
      return NearestFeature(p, 45, lats, 4, l) && std::fabs(l.u) * 1.35 + std::fabs(l.v) < 0.2;
    }
    case 14: {  // a crown: teeth around the top and a band
      double teeth = -0.42 + 0.22 * Tri(lon * 9 / (2 * PI) + 0.25);
      return lat < teeth || std::fabs(lat - 0.1) < 0.07;
    }
    case 15: {  // quail speckles
      static const double lats[] = {-70, -50, -30, -10, 10, 30, 50, 70};
      if (!NearestFeature(p, 26, lats, 8, l)) return false;
      // Vary size and offset per cell with a hash of the rounded coordinates.
      int hx = int(std::floor((lon + 10) * 10)), hy = int(std::floor((lat + 10) * 10));
      uint32_t h = uint32_t(hx * 73856093) ^ uint32_t(hy * 19349663);
      double r = 0.05 + 0.05 * ((h >> 5) % 7) / 6.0;
      return l.u * l.u + l.v * l.v < r * r;
    }
    case 16: {  // plus signs
      static const double lats[] = {-48, 0, 48};
      if (!NearestFeature(p, 52, lats, 3, l)) return false;
      double au = std::fabs(l.u), av = std::fabs(l.v);
      return (au < 0.06 && av < 0.2) || (av < 0.06 && au < 0.2);
    }
  }
  return false;
}
}  // namespace

Img DrawEggPattern(const EggShape& e, int w, int h, int pattern) {
  Img img(w, h);
  double l[3] = {LIGHT[0], LIGHT[1], LIGHT[2]};
  Normalise(l);
  double half[3] = {l[0], l[1], l[2] + 1};
  Normalise(half);
  const double tilt = 0.30;  // seen from a little above: bands curve downwards
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          double p[3];
          if (!SpherePoint(e, x + (sx + 0.5) / 3, y + (sy + 0.5) / 3, p)) continue;
          double q[3] = {p[0], p[1] * std::cos(tilt) - p[2] * std::sin(tilt),
                         p[1] * std::sin(tilt) + p[2] * std::cos(tilt)};
          if (Inside(pattern, q)) sum += 1;
        }
      if (sum <= 0) continue;
      double cov = sum / 9.0;
      double n[3];
      double shade = 1, gloss = 0;
      if (EggNormal(e, x + 0.5, y + 0.5, n)) {
        shade = 0.78 + 0.22 * n[2];
        double ndh = std::max(0.0, n[0] * half[0] + n[1] * half[1] + n[2] * half[2]);
        gloss = std::pow(ndh, 70);
      }
      // The shell's highlight stays visible through the pattern.
      double a = cov * shade * (1 - 0.75 * gloss);
      float* o = img.at(x, y);
      o[0] = o[1] = o[2] = o[3] = float(a);
    }
  return img;
}

// --- the textures sheet: 12 full eggs with their shared mask, 16 patterns -------------

Sheet MakeTextures() {
  Sheet s(78 * 16, 94 + 93, {0, 0, 0});
  EggShape e = FullEgg();
  for (int c = 1; c <= EGG_COLOURS; ++c) {
    const Box at = ColourOf(SPRITE_EGG + c);
    Img egg = DrawEgg(e, at.w, at.h, EggColour(c), true);
    PutColour(s, at, egg, EggColour(c));
    if (c == 1) PutMask(s, AlphaOf(SPRITE_EGG + c), egg);
  }
  for (int p = 1; p <= EGG_PATTERNS; ++p) {
    const Box at = AlphaOf(SPRITE_PATTERN + p);
    PutMask(s, at, DrawEggPattern(e, at.w, at.h, p));
  }
  KeepArtAwayFromKey(s);
  return s;
}
