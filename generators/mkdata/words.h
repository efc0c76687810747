// The words the pictures carry (the footer, the instruction picture, two
// help pictures, the OK spot, the score board's labels) in one language,
// how each is set and whether it fits its place.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

constexpr int INSTRUCTION_PARAGRAPHS = 5;

// As UTF-8, cairo's text encoding.
struct PictureWords {
  std::string footer, ok, turn, points, heading, paragraphs[INSTRUCTION_PARAGRAPHS], start, score, level;
};

// English, as the code marks them for the catalogs (in the context
// "picture").
PictureWords EnglishWords();
// The translations a compiled catalog (msgfmt's ".mo", UTF-8 or ISO-8859-1,
// either byte order) holds for them, English where it has none. False, with
// the reason, for a file that cannot be read or is no catalog.
bool CatalogWords(const std::string& path, PictureWords* words, std::string* reason);

// The typeface (the game's bold or regular) and size of a word.
struct WordStyle {
  bool bold;
  double size;
};
constexpr WordStyle FOOTER_STYLE = {false, 12.5};
constexpr WordStyle OK_STYLE = {true, 15};
constexpr WordStyle TURN_STYLE = {true, 13};
constexpr WordStyle POINTS_STYLE = {true, 16};
constexpr WordStyle HEADING_STYLE = {true, 26};
constexpr WordStyle PARAGRAPH_STYLE = {false, 14.5};
constexpr WordStyle START_STYLE = {true, 15};
constexpr WordStyle BOARD_STYLE = {true, 21};
void SetWordStyle(cairo_t* cr, WordStyle style);

// The instruction picture's paragraphs, each wrapped into its column and
// starting at its own height, or lower when the one above it needs the
// room: the lines and the baseline of the first. Measured with cr's font.
struct Paragraph {
  std::vector<std::string> lines;
  double y;
};
constexpr double PARAGRAPH_X = 172, PARAGRAPH_WIDTH = 196, PARAGRAPH_LINE = 19;
constexpr double PARAGRAPH_LAST_BASELINE = 382;  // above "Click to start!"
std::vector<Paragraph> LayOutParagraphs(cairo_t* cr, const PictureWords& words);
// Greedy word wrap of text into lines of at most width pixels in cr's font
// (a word wider than that stands alone on its line).
std::vector<std::string> WrapLines(cairo_t* cr, const std::string& text, double width);

// A word that does not fit its place: the text, the place, and the pixels
// it is too wide (tall: the paragraphs run that much too low).
struct Misfit {
  std::string text;
  std::string place;
  int pixels;
  bool tall;
};
std::vector<Misfit> WordsThatDoNotFit(const PictureWords& words);
