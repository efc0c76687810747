// Small drawing pieces shared by the sheets: paths, straw, the nest, the
// hexagonal cells and the help pictures.
#pragma once

#include "generators/mkdata/mkdata.h"

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Flat-topped hexagon with rounded corners: centre, half width, half height.
void HexPath(cairo_t* cr, double cx, double cy, double hw, double hh, double round);
// A star of n points around (cx, cy).
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn);
void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);

// Nest geometry, relative to a nest point (the centre the game uses for the
// nest's formation). The front of the nest (sprite 251, its size the sheet
// table's) is drawn with its top left corner at (-79, 10).
constexpr int NEST_FRONT_X = -79, NEST_FRONT_Y = 10;
constexpr int NEST_FRONT_W = FindSpriteCut(SPRITE_NEST_FRONT).width;
constexpr int NEST_FRONT_H = FindSpriteCut(SPRITE_NEST_FRONT).height;
// The straw rim in front of the eggs, in the front piece's own coordinates.
Img DrawNestFront();
// The back of the nest and its hollow, drawn into a picture whose (0, 0) is
// the nest point moved by (ox, oy).
void DrawNestBack(cairo_t* cr, double nx, double ny, uint64_t seed);

// A little picture of an egg (lit, optional pattern in a tint) at any size.
Img DrawEggAt(double w, double h, Rgb colour, int pattern, Rgb tint, double patternOpacity);
// An empty hexagonal cell well of the given hue, w x h picture, centre (cx, cy).
void DrawCellWell(cairo_t* cr, double cx, double cy, double hw, double hh, Rgb hue);

// Colours of the look.
constexpr Rgb STRAW_LIGHT = {246, 222, 150};
constexpr Rgb STRAW = {222, 182, 96};
constexpr Rgb STRAW_DARK = {168, 118, 48};
constexpr Rgb STRAW_SHADOW = {104, 70, 30};
constexpr Rgb INK = {64, 40, 22};         // dark brown outlines and text
constexpr Rgb PAPER = {252, 246, 228};    // the help pictures' paper
constexpr Rgb WOOD_LIGHT = {222, 160, 86};
constexpr Rgb WOOD_DARK = {142, 86, 40};

Rgb CellHue(int level);  // 1..16
