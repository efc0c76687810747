// The words the pictures carry: English as the code marks them, the other
// languages from their compiled catalogs, and whether each fits its place.
#include "generators/mkdata/words.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "game/rules/text_mark.h"
#include "generators/mkdata/mkdata.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412DE;
constexpr size_t MO_BYTES_LIMIT = 1u << 20;  // as the game's own reader

// The words in one fixed order, to pair a language's with English.
std::vector<std::string*> Fields(PictureWords& w) {
  std::vector<std::string*> f = {&w.footer, &w.ok, &w.turn, &w.points, &w.heading, &w.start, &w.score, &w.level};
  for (std::string& p : w.paragraphs) f.push_back(&p);
  return f;
}

// A 32-bit field of a catalog in its byte order (0 past its end).
uint32_t Field(const std::vector<uint8_t>& b, size_t at, bool big) {
  if (at + 4 > b.size()) return 0;
  const uint8_t* p = b.data() + at;
  return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Latin-1 bytes as UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The ink width of one line of text in a style.
double InkWidth(cairo_t* cr, WordStyle style, const std::string& text) {
  SetWordStyle(cr, style);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.width;
}

}  // namespace

PictureWords EnglishWords() {
  PictureWords w;
  // TRANSLATORS: the words of the game's pictures, drawn into them in the
  // pictures' own typeface when the game is built: keep them about as short
  // as the English. The build names a word that does not fit, and by how
  // many pixels. This one is the main menu's strip along its lower edge.
  w.footer = TrMarkIn("picture", "drag  \xc2\xb7  turn  \xc2\xb7  fill a row from edge to edge");
  // TRANSLATORS: the name entry's small green button (room for about 3 letters).
  w.ok = TrMarkIn("picture", "OK");
  // TRANSLATORS: under a formation that turns, in the first help page's picture.
  w.turn = TrMarkIn("picture", "turn!");
  // TRANSLATORS: under a full row of eggs that is cleared, in a help picture.
  w.points = TrMarkIn("picture", "+ points!");
  // TRANSLATORS: the picture over the board at the start of a game: its
  // heading, five short paragraphs (wrapped into a narrow column) and its
  // last line.
  w.heading = TrMarkIn("picture", "How to play");
  w.paragraphs[0] = TrMarkIn("picture", "Drag a formation of eggs from a nest onto the board.");
  w.paragraphs[1] = TrMarkIn("picture", "The right mouse button or the wheel turns it.");
  w.paragraphs[2] = TrMarkIn("picture", "A straight row of eggs from edge to edge is cleared for points.");
  w.paragraphs[3] = TrMarkIn("picture", "Eggs that wait too long crack and block their cell for good.");
  w.paragraphs[4] = TrMarkIn("picture", "Keep room: when no formation fits, the game is over.");
  w.start = TrMarkIn("picture", "Click to start!");
  // TRANSLATORS: the play screen's wooden board, above the score and the level.
  w.score = TrMarkIn("picture", "Score");
  w.level = TrMarkIn("picture", "Level");
  return w;
}

bool CatalogWords(const std::string& path, PictureWords* words, std::string* reason) {
  *words = EnglishWords();
  std::vector<uint8_t> b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *reason = "cannot be opened";
    return false;
  }
  uint8_t chunk[65536];
  for (size_t n; b.size() <= MO_BYTES_LIMIT && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  bool big = false;
  if (b.size() > MO_BYTES_LIMIT || b.size() < 28 || Field(b, 0, false) != MO_MAGIC) {
    big = true;
    if (b.size() > MO_BYTES_LIMIT || b.size() < 28 || Field(b, 0, true) != MO_MAGIC) {
      *reason = "is no compiled catalog";
      return false;
    }
  }
  const uint32_t count = Field(b, 8, big), originals = Field(b, 12, big), translations = Field(b, 16, big);
  auto text = [&](uint32_t table, uint32_t i, std::string* out) {
    const size_t entry = size_t(table) + size_t(i) * 8;
    if (entry + 8 > b.size()) return false;
    const uint32_t length = Field(b, entry, big), offset = Field(b, entry + 4, big);
    if (size_t(offset) + length >= b.size()) return false;
    out->assign(reinterpret_cast<const char*>(b.data()) + offset, length);
    return true;
  };
  PictureWords english = EnglishWords();
  const std::vector<std::string*> englishFields = Fields(english), fields = Fields(*words);
  bool utf8 = false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string original, translation;
    if (!text(originals, i, &original) || !text(translations, i, &translation)) {
      *reason = "is damaged (a string beyond its end)";
      return false;
    }
    if (original.empty()) {  // the header, which comes first
      for (char& c : translation) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      utf8 = translation.find("charset=utf-8") != std::string::npos;
      continue;
    }
    static const std::string CONTEXT = std::string("picture") + '\x04';
    if (original.compare(0, CONTEXT.size(), CONTEXT) != 0) continue;
    translation.resize(translation.find('\0') == std::string::npos ? translation.size() : translation.find('\0'));
    if (translation.empty()) continue;
    for (size_t k = 0; k < fields.size(); ++k)
      if (*englishFields[k] == original.substr(CONTEXT.size())) *fields[k] = utf8 ? translation : Latin1ToUtf8(translation);
  }
  return true;
}

void SetWordStyle(cairo_t* cr, WordStyle style) {
  cairo_set_font_face(cr, style.bold ? BoldFace() : RegularFace());
  cairo_set_font_size(cr, style.size);
}

std::vector<std::string> WrapLines(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line, word;
  const std::string all = text + ' ';
  for (char c : all) {
    if (c != ' ') {
      word += c;
      continue;
    }
    std::string trial = line;
    if (!trial.empty()) trial += ' ';
    trial += word;
    cairo_text_extents_t e;
    cairo_text_extents(cr, trial.c_str(), &e);
    if (e.x_advance > width && !line.empty()) {
      lines.push_back(line);
      line = word;
    } else {
      line = trial;
    }
    word.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<Paragraph> LayOutParagraphs(cairo_t* cr, const PictureWords& words) {
  // Beside the pictures of the left column; a paragraph that the one above
  // pushes down keeps the gap the English keeps at its tightest (below the
  // fourth paragraph's three lines).
  static const double TOPS[INSTRUCTION_PARAGRAPHS] = {80, 150, 204, 274, 340};
  constexpr double GAP = 9;
  std::vector<Paragraph> out;
  double below = 0;  // the lowest baseline the next paragraph may take
  for (int k = 0; k < INSTRUCTION_PARAGRAPHS; ++k) {
    Paragraph p{WrapLines(cr, words.paragraphs[k], PARAGRAPH_WIDTH), std::max(TOPS[k], below)};
    below = p.y + PARAGRAPH_LINE * double(p.lines.size()) + GAP;
    out.push_back(p);
  }
  return out;
}

std::vector<Misfit> WordsThatDoNotFit(const PictureWords& words) {
  std::vector<Misfit> misfits;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  struct Line {
    const std::string& text;
    const char* place;
    WordStyle style;
    double room;  // pixels of ink
  } const lines[] = {
      {words.footer, "the main menu's footer (300 pixels)", FOOTER_STYLE, 296},
      {words.ok, "the name entry's OK spot (50 pixels, round ends)", OK_STYLE, 38},
      {words.turn, "the help picture of a turn (under the formation)", TURN_STYLE, 74},
      {words.points, "the help picture of a cleared row (155 pixels)", POINTS_STYLE, 147},
      {words.heading, "the instruction picture's heading (right of the divider)", HEADING_STYLE, 200},
      {words.start, "the instruction picture's last line (right of the divider)", START_STYLE, 204},
      {words.score, "the play screen's score board (inside its frame)", BOARD_STYLE, 156},
      {words.level, "the play screen's score board (inside its frame)", BOARD_STYLE, 156},
  };
  for (const Line& l : lines) {
    const double over = InkWidth(cr, l.style, l.text) - l.room;
    if (over > 0) misfits.push_back({l.text, l.place, int(std::ceil(over)), false});
  }
  SetWordStyle(cr, PARAGRAPH_STYLE);
  const std::vector<Paragraph> paragraphs = LayOutParagraphs(cr, words);
  for (int k = 0; k < INSTRUCTION_PARAGRAPHS; ++k) {
    const Paragraph& p = paragraphs[k];
    for (const std::string& line : p.lines) {
      cairo_text_extents_t e;
      cairo_text_extents(cr, line.c_str(), &e);
      const double over = e.x_bearing + e.width - PARAGRAPH_WIDTH;
      if (over > 0)
        misfits.push_back({words.paragraphs[k], "the instruction picture's column (a word wider than it)",
                           int(std::ceil(over)), false});
    }
  }
  const Paragraph& last = paragraphs.back();
  const double lastLines = last.lines.empty() ? 0 : double(last.lines.size() - 1);
  const double low = last.y + PARAGRAPH_LINE * lastLines - PARAGRAPH_LAST_BASELINE;
  if (low > 0)
    misfits.push_back({words.paragraphs[INSTRUCTION_PARAGRAPHS - 1],
                       "the instruction picture (the paragraphs down to this one run below its room)",
                       int(std::ceil(low)), true});
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return misfits;
}
