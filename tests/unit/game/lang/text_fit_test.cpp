// Every text of every language fits where the game draws it, measured in
// the game's own font (the build's data folder): each catalog entry is laid
// out as the screen lays it out and an overflow fails with the language,
// the text and the pixels too many.
//
// The buttons are measured on the real screens (their pieces and labels as
// the screens make them); the other texts at the places the table below
// gives, each taken from the drawing code it names. Every text of the
// template must be measured somewhere: a new one without a place fails too.
// The words of the pictures (context "picture") are measured by the art
// generator, which refuses one that does not fit
// (tests/unit/generators/mkdata/language_pictures_test.cpp).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/save_report.h"
#include "game/lang/language.h"
#include "game/rules/game_state.h"
#include "game/rules/play_actions.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"
#include "game/scores/daily_screen.h"
#include "game/scores/stats_screen.h"
#include "tests/support/refusing_disk.h"
#include "tests/unit/game/frontend/menu_bed.h"

namespace {

// --- the layout the texts are measured in ----------------------------------------

constexpr int W = 800, H = 600, S = 2;
constexpr int TILE = 16 * S;  // DrawPanel's tiles
// A panel of columns tiles: the room inside it, a quarter of a tile from
// each edge (its frame).
constexpr int PanelRoom(int columns) { return columns * TILE - TILE / 2; }

// How a text is drawn: on one line in a box of width pixels (centred or
// from its left end), or wrapped into a column of width pixels in at most
// height pixels, each line kept within room pixels of the column's centre
// line (room: the panel around it, which may be narrower than the column).
struct Place {
  const char* where;
  int width;
  int height = 0;  // 0: one line
  int room = 0;    // 0: the column's width
};

// A text as the catalogs hold it and how the game fills in its numbers.
struct Text {
  const char* context;  // null: none
  const char* english;
  Place place;
  // The widest filling of the text's conversions (the game's largest
  // values), or null for a text without any.
  std::function<std::string(const char* translated)> fill = nullptr;
};

std::string Format(const char* format, int value) {
  char out[512];
  TextFormat(out, sizeof out, format, value);
  return out;
}
std::string Format1s(const char* format, const char* text) {
  char out[512];
  TextFormat(out, sizeof out, format, text);
  return out;
}
std::string Format2(const char* format, int a, int b) {
  char out[512];
  TextFormat(out, sizeof out, format, a, b);
  return out;
}

// The texts not on buttons, at the places their screens draw them.
std::vector<Text> FreeTexts() {
  // game/frontend/menu_screens.cpp: the options' heading over its panel of 17 tiles.
  const Place optionsPanel = {"the options screen's heading (panel of 17 tiles)", PanelRoom(17)};
  // The help heading between the "<" and ">" buttons (2 pieces of 38 at x 60 and 740).
  const Place helpHeading = {"the help screen's heading (between its arrows)", (W - 60 - 38) - (60 + 38) - 16};
  // game/frontend/game_screens.cpp: the game choice's heading in its panel of
  // 17 tiles, the two column headings over their buttons.
  const Place choicePanel = {"the game choice's heading (panel of 17 tiles)", PanelRoom(17)};
  // The columns' centres are 0.55 and 1.45 of half the width apart: neither
  // heading may reach the other's half, less a gap.
  const Place choiceColumn = {"a heading of the game choice's columns (half the way to the other)",
                              int(W / 2 * 1.45) - int(W / 2 * 0.55) - 16};
  // game/play/play_draw.cpp: the game menu's panel (9 tiles), the pause
  // panel (10), the level banner (8); the game-over box (12 tiles, 4 rows,
  // its text from y 185 in a column of 400: two lines).
  const Place gameMenu = {"the game menu's heading (panel of 9 tiles)", PanelRoom(9)};
  const Place pause = {"the pause panel (10 tiles)", PanelRoom(10)};
  const Place banner = {"the level banner (8 tiles)", PanelRoom(8)};
  // The reason a game ended: in the game-over box, and on the name entry in
  // a column of 400 from y 150 above "Score:" at 234.
  const Place gameOver = {"the game-over box (12 tiles, two lines)", 400, 2 * 31, PanelRoom(12)};
  const Place endOnNameEntry = {"the name entry's first lines (column of 400, above the score)", 400, 234 - 150};
  // game/scores/score_screens.cpp: the name entry's lines in its panel of
  // 17 tiles; the table's heading over its panel of 19; the column
  // headings from x 160, 480 and 580 to the rules at 477 and 577 and the
  // panel's edge at 704; the reset question's panel of 12; the sharing
  // messages in a column of 500 from their heights to the panel's lower
  // edge at 414.
  const Place nameEntry = {"the name entry's lines (panel of 17 tiles)", PanelRoom(17)};
  // Centred at 400 at the height of the "Statistics" button, whose left end is at 605.
  const Place tableHeading = {"the high-score table's heading (left of the statistics button)", 2 * (605 - 400 - 4)};
  const Place nameColumn = {"the table's column \"Name\" (x 160 to the rule at 477)", 477 - 160 - 6};
  const Place levelColumn = {"the table's column \"Level\" (x 480 to the rule at 577)", 577 - 480 - 6};
  const Place scoreColumn = {"the table's column \"Score\" (x 580 to the panel's edge at 704)", 704 - 580 - 4};
  const Place question = {"the reset question (panel of 12 tiles)", PanelRoom(12)};
  auto share = [](const char* where, int y) { return Place{where, 500, 414 - 12 - y, PanelRoom(18)}; };
  // game/scores/stats_screen.cpp: the heading over the tabs; the charts'
  // headings in their panel of 10 tiles; the note right of "Back", centred
  // at 490, to the screen's edge at 792 (as far as the English takes it,
  // already at Back's rounded end).
  const Place statsHeading = {"the statistics screen's heading", W - 2 * TILE};
  const Place chartPanel = {"a chart's heading on the statistics screen (panel of 10 tiles)", PanelRoom(10)};
  const Place statsNote = {"the statistics screen's note (right of Back)", 2 * (792 - 490)};
  // game/scores/daily_screen.cpp: its lines centred in its panel of 17
  // tiles, "today" right of the strip's first date (at most "12-31", from
  // 187) and ending at 613, the online states wrapped from 150 to 650
  // from y 212 above the buttons at 428. Numbers as the screen writes them.
  const Place daily = {"the daily screen (panel of 17 tiles)", PanelRoom(17)};
  const Place stripToday = {"the daily screen's strip, right of its first date", 613 - 187 - 8};
  const Place online = {"the daily screen's online table", 650 - 150, 428 - 212, PanelRoom(17)};
  auto big = [] { return std::string("99") + TrIn("thousands separator", ",") + "999"; };
  auto withNumber = [big](const char* f) {
    char out[512];
    TextFormat(out, sizeof out, f, big().c_str());
    return std::string(out);
  };
  auto withDate = [](const char* f) {
    char out[512];
    TextFormat(out, sizeof out, f, "2027-12-31");
    return std::string(out);
  };
  // game/play/replay_watch.cpp: the replay bar, a panel of 8 tiles.
  // English fills it to the edge of the screen.
  const Place bar = {"the replay bar (8 tiles)", 8 * TILE};
  auto number = [](int value) { return [value](const char* f) { return Format(f, value); }; };
  return {
      {nullptr, "Yolkshaper Options", optionsPanel},
      {nullptr, "Instructions (%d/%d)", helpHeading, [](const char* f) { return Format2(f, HELP_PAGES, HELP_PAGES); }},
      {nullptr, "Choose Game to Play", choicePanel},
      {nullptr, "New Regular Game", choiceColumn},
      {nullptr, "New Special Game", choiceColumn},
      {nullptr, "Game Menu", gameMenu},
      {nullptr, "Game Paused...", pause},
      {nullptr, "Level %d", banner, number(99)},
      {nullptr, "Game Over|(Out of Space)", gameOver},
      {nullptr, GAME_OVER_QUIT_TEXT, gameOver},
      {nullptr, GAME_OVER_SAVED_TEXT, gameOver},
      {nullptr, "Game Over|(Out of Space)", endOnNameEntry},
      {nullptr, GAME_OVER_QUIT_TEXT, endOnNameEntry},
      {nullptr, GAME_OVER_SAVED_TEXT, endOnNameEntry},
      {nullptr, "Score: %d", nameEntry, number(9999999)},
      {nullptr, "Level Reached: %d", nameEntry, number(99)},
      {nullptr, "Minutes Played: %d", nameEntry, number(9999)},
      {nullptr, "Well done! A new High Score!", nameEntry},
      {nullptr, NAME_PROMPT_KEYS, nameEntry},
      {nullptr, NAME_PROMPT_PAD, nameEntry},
      {nullptr, NAME_PICKER_HINT[0], nameEntry},
      {nullptr, NAME_PICKER_HINT[1], nameEntry},
      {nullptr, "Yolkshaper High Scores", tableHeading},
      {nullptr, "Name", nameColumn},
      {nullptr, "Level", levelColumn},
      {nullptr, "Score", scoreColumn},
      {nullptr, "Reset All High Scores", question},
      {nullptr, "Are you sure?", question},
      {nullptr,
       "All scores shared with online server. Visit the Online Scores Page to see how your scores compare with "
       "other players!",
       share("the sharing message (all shared)", H / 2 - 80)},
      {nullptr, "There was an error sending scores to the server. Please try again later.",
       share("the sharing message (an error)", H / 2 - 60)},
      {nullptr, "Not all scores could be submitted. Some scores may be from an old or incorrect version.",
       share("the sharing message (not all)", H / 2 - 75)},
      {nullptr, SHARE_NO_SERVER_TEXT, share("the sharing message (no server)", H / 2 - 95)},
      {nullptr, "Statistics", statsHeading},
      {nullptr, "Last 50 scores", chartPanel},
      {nullptr, "Levels reached", chartPanel},
      {nullptr, "No games yet", chartPanel},
      {nullptr, "The statistics could not be saved.", statsNote},
      {nullptr, "A saved game counts once it ends.", statsNote},
      {nullptr, "Daily Game %s", daily, withDate},
      {nullptr, "Daily Game", daily},
      {nullptr, "Today's best online", daily},
      {nullptr, "Same eggs for all today", daily},
      {nullptr, "Counted as today's try", daily},
      {nullptr, "Counted for %s", daily, withDate},
      {nullptr, "Practice: %s points", daily, withNumber},
      {nullptr, "Practice for %s", daily, withDate},
      {nullptr, "Copied to the clipboard.", daily},
      {nullptr, "No clipboard to copy to.", daily},
      {nullptr, "%s points, level %d", daily,
       [big](const char* f) {
         char out[512];
         TextFormat(out, sizeof out, f, big().c_str(), 16);
         return std::string(out);
       }},
      {nullptr, "%s placement, played out", daily, [](const char* f) { return Format1s(f, "1"); }},
      {nullptr, "%s placements, played out", daily, [](const char* f) { return Format1s(f, "9,999"); }},
      {nullptr, "%s placement, quit", daily, [](const char* f) { return Format1s(f, "1"); }},
      {nullptr, "%s placements, quit", daily, [](const char* f) { return Format1s(f, "9,999"); }},
      {nullptr, "Counted, sending online...", daily},
      {nullptr, "Counted, online rank %d", daily, number(100)},
      {nullptr, "Counted, refused online", daily},
      {nullptr, "Counted, not sent online", daily},
      {nullptr, "Counted, no name to send", daily},
      {nullptr, "Your clock shows no day.", daily},
      {nullptr, "Not played yet today.", daily},
      {nullptr, "Practice games: %d", daily, number(999)},
      {nullptr, "Streak: %d   Best: %d", daily, [](const char* f) { return Format2(f, 999, 999); }},
      {nullptr, "today", stripToday},
      {nullptr, "No score server is set.", online},
      {nullptr, "Asking the score server...", online},
      {nullptr, "The score server did not answer.", online},
      {nullptr, "Nobody has played today yet.", online},
      {nullptr, "Replay ended", bar},
      {nullptr, "Replay paused", bar},
      {nullptr, "Replay x%d", bar, number(8)},
      {nullptr, "Space + - Esc", bar},
  };
}

// The lines DrawTextWrapped makes of text in a column of width pixels: each
// with the width it is centred by (trailing space included) and its ink's
// (without it).
struct Line {
  std::string text;
  int centredBy, ink;
};
std::vector<Line> WrapLikeTheGame(const std::string& text, int width) {
  std::vector<Line> lines;
  size_t pos = 0;
  for (bool atEnd = false; !atEnd;) {
    std::string line;
    for (;;) {
      const size_t pieceStart = line.size(), pieceText = pos;
      bool breakAfter = false;
      for (;;) {
        const char c = pos < text.size() ? text[pos] : 0;
        if (c == 0) {
          atEnd = true;
          break;
        }
        line += c;
        ++pos;
        if (c == ' ') break;
        if (c == '|') {
          breakAfter = true;
          break;
        }
      }
      // The piece's own end (a space or "|") is not measured.
      std::string measured = line;
      if (!atEnd && !measured.empty()) measured.pop_back();
      if (MeasureText(measured.c_str(), 0) > width && pieceStart > 0) {
        line.resize(pieceStart);
        pos = pieceText;
        atEnd = false;
        break;
      }
      if (atEnd || breakAfter) {
        line = measured;
        break;
      }
    }
    std::string ink = line;
    while (!ink.empty() && ink.back() == ' ') ink.pop_back();
    lines.push_back({ink, int(MeasureText(line.c_str(), 0)), int(MeasureText(ink.c_str(), 0))});
    if (!atEnd && pos >= text.size()) atEnd = true;
  }
  return lines;
}

// --- measuring ---------------------------------------------------------------------

struct Overflow {
  std::string english, shown, where;
  int pixels;
  bool low = false;  // wrapped: it runs that far below its room
};

// Latin-1 bytes as UTF-8, for the failure lines.
std::string Utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Describe(const std::string& language, const Overflow& o) {
  return language + ": \"" + Utf8(o.shown) + "\" (\"" + o.english + "\", " + o.where + ") " +
         (o.low ? "runs " + std::to_string(o.pixels) + " pixels below its room"
                : "is " + std::to_string(o.pixels) + " pixels too wide");
}

// A game folder whose data/ links to the build's, with a catalog put in
// place of one (or none).
class GameFolder {
 public:
  GameFolder(const std::string& language = "", const std::string& catalog = "") {
    const std::string data = folder_.file("data"), built = std::string(YS_BUILD_DIR) + "/data";
    EXPECT_EQ(mkdir(data.c_str(), 0755), 0);
    DIR* dir = opendir(built.c_str());
    EXPECT_NE(dir, nullptr);
    for (dirent* e; dir && (e = readdir(dir)) != nullptr;) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "lang-" + language + ".mo") continue;
      EXPECT_EQ(symlink((built + "/" + name).c_str(), (data + "/" + name).c_str()), 0);
    }
    if (dir) closedir(dir);
    if (!language.empty())
      EXPECT_EQ(symlink(catalog.c_str(), (data + "/lang-" + language + ".mo").c_str()), 0);
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    old_ = here;
    EXPECT_EQ(chdir(folder_.path().c_str()), 0);
  }
  ~GameFolder() { EXPECT_EQ(chdir(old_.c_str()), 0); }

 private:
  TempFolder folder_;
  std::string old_;
};

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override { LanguageResetForTest(); }
  void TearDown() override {
    LanguageResetForTest();
    FontTableFree();
  }

  // The art and the font in the folder entered, the screens registered.
  static bool StartGame(MenuBed&) {
    FontTableFree();
    if (!FontTableCreate(1) || !LoadGameArt() || FontLineHeight() <= 0) return false;
    RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
    RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
    RegisterScreen(SCREEN_HELP, HelpOpen, HelpFrame);
    RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
    RegisterScreen(SCREEN_GAME_MENU, GameMenuOpen, GameMenuFrame);
    RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
    RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
    RegisterScreen(SCREEN_STATISTICS, StatsScreenOpen, StatsScreenFrame);
    RegisterScreen(SCREEN_DAILY, DailyScreenOpen, DailyScreenFrame);
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
    return true;
  }

  // The pixels at either end of a button its label keeps clear of: where
  // the button's face begins, past its rounded dark rim, at the rows of the
  // label (measured on the left end's picture: the first pixel bright in
  // red, the face's orange), and the label's shadow beyond.
  static int ButtonEndRoom() {
    const Sprite* end = SpriteAt(SPRITE_BUTTON);
    if (!end || !end->pixels || end->bytesPerPixel != 2) return 0;
    const int top = (end->height - FontLineHeight()) / 2, margin = 6;  // the glyphs' ink inside their cells
    const uint16_t* px = reinterpret_cast<const uint16_t*>(end->pixels);
    int face = 0;
    for (int y = top + margin; y < top + FontLineHeight() - margin; ++y) {
      int x = 0;
      while (x < end->width && (px[y * end->width + x] >> 11) < 28) ++x;
      face = std::max(face, x);
    }
    EXPECT_GT(face, 0);
    EXPECT_LT(face, 12);
    return face + 2;
  }

  // Every text in language (its code; "en" English), measured; the English
  // of each text measured goes into measured.
  static std::vector<Overflow> Measure(const char* language, std::set<std::string>* measured) {
    std::vector<Overflow> overflows;
    EXPECT_TRUE(LanguageStartup(language, nullptr));
    const int pieceWidth = SpriteWidth(SPRITE_BUTTON);
    EXPECT_EQ(pieceWidth, 38);
    const int endRoom = ButtonEndRoom();
    auto note = [&](const char* context, const char* english) {
      measured->insert(std::string(context ? context : "") + "\x04" + english);
    };
    // A label keeps to the button's face, or takes no more than its English
    // (shownEnglish, as the English screen shows it; the text itself when
    // null) where that already reaches into the rim.
    auto button = [&](const char* context, const char* english, const std::string& shown, int pieces,
                      const std::string& where, const char* shownEnglish = nullptr) {
      note(context, english);
      const int room = std::max(pieces * pieceWidth - 2 * endRoom,
                                int(MeasureText(shownEnglish ? shownEnglish : english, 0)));
      const int over = int(MeasureText(shown.c_str(), 0)) - room;
      if (over > 0) overflows.push_back({english, shown, where + ", " + std::to_string(pieces) + " pieces", over});
    };

    // The buttons as the screens make them, with the English they were
    // made from (the screens in English first, the same slots after).
    struct Screen {
      int id;
      const char* name;
      std::function<void()> before;
      bool frame;  // buttons a screen adds in its frame (Restart, End)
    };
    const Screen screens[] = {
        {SCREEN_MAIN_MENU, "the main menu", nullptr, false},
        {SCREEN_HELP, "the help screen", nullptr, false},
        {SCREEN_GAME_CHOICE, "the game choice", nullptr, false},
        {SCREEN_HIGH_SCORES, "the high-score table", nullptr, false},
        {SCREEN_STATISTICS, "the statistics screen", nullptr, false},
        {SCREEN_DAILY, "the daily screen", nullptr, false},
        // Over a game (its frame would play one): the buttons of its opening.
        {SCREEN_GAME_MENU, "the game menu", [] { SetCurrentScreen(SCREEN_PLAY); }, false},
        {SCREEN_NAME_ENTRY, "the name entry after a game without a high score", [] { Game().score = 0; }, true},
    };
    for (const Screen& screen : screens) {
      std::vector<std::string> english(WIDGET_SLOTS);
      for (int pass = 0; pass < 2; ++pass) {
        LanguageResetForTest();
        EXPECT_TRUE(LanguageStartup(pass == 0 ? "en" : language, nullptr));
        if (screen.before) screen.before();
        GoToScreen(screen.id, 0);
        if (screen.frame) ScreenFrame();
        for (int slot = 0; slot < WIDGET_SLOTS; ++slot) {
          const Widget* w = WidgetAt(slot);
          if (!w->active || !w->text[0] || w->style != WIDGET_STYLE_STANDARD) continue;
          const std::string label = w->text;
          if (label == "<" || label == ">") continue;
          if (pass == 0) {
            english[slot] = label;
          } else if (!english[slot].empty()) {
            button(nullptr, english[slot].c_str(), label, w->pieces,
                   std::string(screen.name) + "'s button " + std::to_string(slot));
          }
        }
      }
    }
    // The high-score screen's "Statistics" button has a context of its own
    // (its label was measured there, on the screen).
    note("button", "Statistics");
    // The daily screen's play button and its view button say what the day
    // and the view call for; the game choice's daily button names the day
    // (YYYY-MM-DD), or none.
    for (const char* play : {"Play", "Practice"}) button(nullptr, play, Tr(play), 5, "the daily screen's play button");
    button("daily", "Continue", TrIn("daily", "Continue"), 5, "the daily screen's play button");
    button(nullptr, "Record", Tr("Record"), 5, "the daily screen's view button");
    {
      char daily[WIDGET_TEXT_CAPACITY];
      TextFormat(daily, sizeof daily, Tr("Daily %s"), "2027-12-31");
      button(nullptr, "Daily %s", daily, GAME_KIND_PIECES, "the game choice's daily button", "Daily 2027-12-31");
      button(nullptr, "Daily", Tr("Daily"), GAME_KIND_PIECES, "the game choice's daily button");
    }
    // Not drawn: the line "Copy" puts on the clipboard, and the thousands'
    // mark, measured inside the numbers below.
    note(nullptr, "Yolkshaper Daily %s: %s points, level %d, %s placement");
    note(nullptr, "Yolkshaper Daily %s: %s points, level %d, %s placements");
    note("thousands separator", ",");
    // "Continue Saved Game" shows only over a saved game: it is as wide.
    button(nullptr, "Continue Saved Game", Tr("Continue Saved Game"), CONTINUE_SAVED_PIECES,
           "the game choice's button over a saved game");
    // The options: every value of every option in its format, on the
    // options screen's buttons 1 to 4.
    GoToScreen(SCREEN_OPTIONS, 0);
    static const char* const formats[] = {"Display: %s", "Sound: %s", "Effects: %s"};
    for (int option = 0; option < OPTION_COUNT; ++option) {
      note(nullptr, formats[option]);
      for (int v = 0; v < OptionValueCount(option); ++v) {
        char label[WIDGET_TEXT_CAPACITY];
        const char* value = TrIn(OptionContext(option), OptionValueText(option, v));
        TextFormat(label, sizeof label, Tr(formats[option]), value);
        button(OptionContext(option), OptionValueText(option, v), label, WidgetAt(1 + option)->pieces,
               "the options screen's button " + std::to_string(1 + option));
      }
    }
    note(nullptr, "Language: %s");
    for (int k = 0; k <= LANGUAGE_COUNT; ++k) {
      char label[WIDGET_TEXT_CAPACITY];
      TextFormat(label, sizeof label, Tr("Language: %s"), k == 0 ? TrIn("language", "System") : LanguageAt(k - 1).name);
      button("language", "System", label, WidgetAt(4)->pieces, "the options screen's language button");
    }
    button(nullptr, "Back", WidgetAt(0)->text, WidgetAt(0)->pieces, "the options screen's button 0");
    // The notice's "OK" (game/frontend/widgets.cpp: 3 pieces).
    button(nullptr, "OK", Tr("OK"), 3, "a notice's button");

    // The notices of a failed save: the heading on one line, the text in
    // the lines the box has room for.
    {
      RefusingDiskOs disk(RefusingDiskOs::FULL);  // keeps the lines off the terminal
      OsInstall(&disk);
      // The kinds of save in SaveFailure's order, then the start's.
      static const char* const headings[] = {"Game Not Saved", "Scores Not Saved", "Options Not Saved",
                                             "Daily Record Not Saved", "Nothing Can Be Saved"};
      static const char* const advice[] = {"Make room, then Save again.", "The table lasts until you quit.",
                                           "They apply until you quit.", "It lasts until you quit.",
                                           "Scores and games won't be kept."};
      constexpr int KINDS = int(sizeof headings / sizeof headings[0]);
      static const char* const causes[] = {"The disk is full.", "The folder is read-only.",
                                           "The folder cannot be written.", "A folder is in a file's place."};
      for (const char* h : headings) note(nullptr, h);
      for (const char* a : advice) note(nullptr, a);
      for (const char* c : causes) note(nullptr, c);
      // A folder found in a file's place is named, the longest name of
      // the files a save writes, its temporary sibling, with each kind's
      // advice for it.
      note(nullptr, "%s is a folder.");
      note(nullptr, "Move it away, then Save again.");
      char named[NOTICE_TEXT_CAPACITY];
      TextFormat(named, sizeof named, Tr("%s is a folder."), "fruitback.dat.tmp");
      for (const char* a : {"Move it away, then Save again.", "The table lasts until you quit.",
                            "They apply until you quit.", "It lasts until you quit."}) {
        const std::string text = std::string(named) + " " + Tr(a);
        const int low = DrawTextWrapped(0, 0, NOTICE_TEXT_WIDTH, text.c_str(), TEXT_MEASURE, 0, -1) -
                        NOTICE_TEXT_LINES * FontLineHeight();
        if (low > 0) overflows.push_back({"%s is a folder.", text, "a notice's text", low, true});
      }
      for (int error : {ENOSPC, EROFS, EISDIR, EIO}) {
        for (int what = 0; what < KINDS; ++what) {
          if (what == KINDS - 1)
            ReportStartFiles(false, error, true, EEXIST);
          else
            ReportNotSaved(SaveFailure(what), error, false);
          // The heading over the notice's box of 14 tiles, the text in its column.
          const int over = int(MeasureText(NoticeHeading(), 0)) - PanelRoom(14);
          if (over > 0) overflows.push_back({headings[what], NoticeHeading(), "a notice's heading", over});
          const int low = DrawTextWrapped(0, 0, NOTICE_TEXT_WIDTH, NoticeText(), TEXT_MEASURE, 0, -1) -
                          NOTICE_TEXT_LINES * FontLineHeight();
          if (low > 0) overflows.push_back({advice[what], NoticeText(), "a notice's text", low, true});
        }
      }
      OsInstall(nullptr);
    }

    // The statistics' figures: each label from x 40 (24 further in under
    // "Rows cleared") to its value, right-aligned at 394, with room for a
    // value of four digits, or as much as the English label takes; the time
    // played with 99 hours.
    {
      static const struct {
        const char* english;
        bool indented;
      } figures[] = {{"Games played", false},  {"Time played", false},   {"Best score", false},
                     {"Mean score", false},    {"Best level", false},    {"Rows cleared", false},
                     {"Two at once", true},    {"Three at once", true},  {"Four or more", true},
                     {"Eggs placed", false},   {"Eggs cracked", false},  {"Undos", false},
                     {"Continued games", false}};
      char time[64];
      note(nullptr, "%d:%02d h");
      TextFormat(time, sizeof time, Tr("%d:%02d h"), 99, 59);
      for (const auto& f : figures) {
        note(nullptr, f.english);
        const int line = 394 - 40 - (f.indented ? 24 : 0) - 8;
        const int value = std::string(f.english) == "Time played" ? int(MeasureText(time, 0)) : int(MeasureText("9999", 0));
        const int room = std::max(line - value, int(MeasureText(f.english, 0)));
        const int over = int(MeasureText(Tr(f.english), 0)) - room;
        if (over > 0) overflows.push_back({f.english, Tr(f.english), "a line of the statistics' figures", over});
      }
    }

    // The help pages' paragraphs in their columns, above what follows.
    for (int page = 0; page < HELP_PAGES * 2; ++page) {
      HelpText texts[HELP_TEXTS_PER_PAGE];  // the mouse's words, then a touch screen's
      for (int k = 0; k < HelpTexts(page % HELP_PAGES, texts, page >= HELP_PAGES); ++k) {
        const HelpText& t = texts[k];
        note(nullptr, t.text);
        const std::string where = "help page " + std::to_string(page % HELP_PAGES + 1) + "'s paragraph " +
                                  std::to_string(k + 1) + (page >= HELP_PAGES ? " on a touch screen" : "");
        const int low = DrawTextWrapped(t.x, t.y, t.width, Tr(t.text), TEXT_MEASURE, 0, -1) - (t.bottom - t.y);
        if (low > 0) overflows.push_back({t.text, Tr(t.text), where, low, true});
        for (const Line& line : WrapLikeTheGame(Tr(t.text), t.width))
          if (line.ink > t.width)
            overflows.push_back({t.text, line.text, where + " (a word wider than its column)", line.ink - t.width});
      }
    }

    // The other texts at their places.
    for (const Text& t : FreeTexts()) {
      note(t.context, t.english);
      const char* translated = t.context ? TrIn(t.context, t.english) : Tr(t.english);
      const std::string shown = t.fill ? t.fill(translated) : translated;
      if (t.place.height == 0) {
        const int over = int(MeasureText(shown.c_str(), 0)) - t.place.width;
        if (over > 0) overflows.push_back({t.english, shown, t.place.where, over});
        continue;
      }
      const std::vector<Line> lines = WrapLikeTheGame(shown, t.place.width);
      const int low = int(lines.size()) * FontLineHeight() - t.place.height;
      if (low > 0) overflows.push_back({t.english, shown, t.place.where, low, true});
      const int room = t.place.room ? t.place.room : t.place.width;
      for (const Line& line : lines) {
        // Centred on the column's middle: the ink from -centredBy / 2.
        const int half = room / 2, left = line.centredBy / 2, right = line.ink - line.centredBy / 2;
        const int over = std::max(left - half, right - half);
        if (over > 0) overflows.push_back({t.english, line.text, t.place.where, over});
      }
    }
    return overflows;
  }
};

// The texts the game's code marks in the template (context 0x04 text), but
// the pictures' words; not the desktop entry's and the metainfo's.
std::set<std::string> TemplateTexts() {
  std::ifstream pot(std::string(YS_SOURCE_DIR) + "/po/yolkshaper.pot");
  std::set<std::string> texts;
  std::string context, id, *into = nullptr;
  bool inGame = false;  // a location of the entry lies in the game's code
  auto take = [&]() {
    if (!id.empty() && inGame && context != "picture") texts.insert(context + "\x04" + id);
    context.clear();
    id.clear();
    into = nullptr;
    inGame = false;
  };
  auto unquote = [](const std::string& s) {
    std::string out;
    const size_t a = s.find('"'), b = s.rfind('"');
    for (size_t i = a + 1; i < b; ++i) {
      if (s[i] == '\\' && i + 1 < b) {
        ++i;
        out += s[i] == 'n' ? '\n' : s[i];
      } else {
        out += s[i];
      }
    }
    return out;
  };
  for (std::string line; std::getline(pot, line);) {
    if (line.rfind("#: ", 0) == 0) {
      inGame = inGame || line.find(" game/") != std::string::npos || line.find(" generators/") != std::string::npos;
    } else if (line.rfind("msgctxt ", 0) == 0) {
      context = unquote(line);
      into = &context;
    } else if (line.rfind("msgid ", 0) == 0) {
      id = unquote(line);
      into = &id;
    } else if (line.rfind("msgstr", 0) == 0) {
      into = nullptr;
    } else if (!line.empty() && line[0] == '"' && into) {
      *into += unquote(line);
    } else if (line.empty()) {
      take();
    }
  }
  take();
  return texts;
}

std::vector<std::string> Languages() {
  std::ifstream linguas(std::string(YS_SOURCE_DIR) + "/po/LINGUAS");
  std::vector<std::string> out;
  for (std::string code; std::getline(linguas, code);)
    if (!code.empty() && code[0] != '#') out.push_back(code);
  return out;
}

}  // namespace

TEST_F(TextFit, EveryTextOfEveryLanguageFitsWhereItIsDrawn) {
  GameFolder folder;
  MenuBed bed;
  ASSERT_TRUE(StartGame(bed));
  std::set<std::string> measured;
  for (const Overflow& o : Measure("en", &measured)) ADD_FAILURE() << Describe("en", o);
  for (const std::string& language : Languages()) {
    SCOPED_TRACE(language);
    LanguageResetForTest();
    for (const Overflow& o : Measure(language.c_str(), &measured)) ADD_FAILURE() << Describe(language, o);
  }
  // Every text of the template was measured somewhere.
  for (const std::string& text : TemplateTexts())
    if (text.size() > 1 && measured.count(text) == 0)
      ADD_FAILURE() << "\"" << text.substr(text.find('\x04') + 1) << "\" has no place in the fit test";
}

// The wrapping the test lays texts out by is the game's own.
TEST_F(TextFit, LinesAreTheGamesOwn) {
  GameFolder folder;
  MenuBed bed;
  ASSERT_TRUE(StartGame(bed));
  for (const char* text : {"Game Over|(Out of Space)", "a b c d e f g h i j k l m n o p q r s t u v w x y z",
                           "Supercalifragilisticexpialidocious and more", "one  two   three", "trailing ", "|"})
    for (int width : {40, 120, 400}) {
      SCOPED_TRACE(std::string(text) + " in " + std::to_string(width));
      EXPECT_EQ(int(WrapLikeTheGame(text, width).size()) * FontLineHeight(),
                DrawTextWrapped(0, 0, int16_t(width), text, TEXT_MEASURE, 0, -1));
    }
}

// A translation planted too long fails, naming the language, the text and
// the pixels, on both menus that show it; the rest of the planted catalog
// fits.
TEST_F(TextFit, APlantedOverlongTranslationFails) {
  GameFolder folder("de", std::string(YS_BUILD_DIR) + "/tests/lang/overlong.mo");
  MenuBed bed;
  ASSERT_TRUE(StartGame(bed));
  std::set<std::string> measured;
  const std::vector<Overflow> overflows = Measure("de", &measured);
  ASSERT_EQ(overflows.size(), 2u);
  const std::string menu = Describe("de", overflows[0]), game = Describe("de", overflows[1]);
  const std::string planted = "de: \"Einstellungen f\xc3\xbcr Bild, Ton und Sprache\" (\"Options\", ";
  EXPECT_EQ(menu.rfind(planted + "the main menu's button 3, 7 pieces) is ", 0), 0u) << menu;
  EXPECT_EQ(game.rfind(planted + "the game menu's button 3, 7 pieces) is ", 0), 0u) << game;
  for (const Overflow& o : overflows) {
    EXPECT_GT(o.pixels, 200) << Describe("de", o);
    EXPECT_NE(Describe("de", o).find(" pixels too wide"), std::string::npos);
  }
}
