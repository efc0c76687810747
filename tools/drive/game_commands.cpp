// The driver's game-specific commands (see game_commands.h and README.md).
#include "tools/drive/game_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/screen_manager.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/drive/drive.h"
#include "engine/storage/file_table.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/widgets.h"
#include "game/rules/game_state.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"

namespace {

constexpr int32_t SCORE_LIMIT = 2000000000;  // highest score "set score" accepts
constexpr int HIGHLIGHT_TOP = 77;            // the pulsing band of row i starts at 77 + 28 * i
constexpr int ROW_STEP = 28;
constexpr int PULSE_FRAMES = 40;             // frames "expect highlight" watches
// Least swing of a row's mean green excess (green minus the mean of red and
// blue, 0-255) over PULSE_FRAMES frames that counts as pulsing.
constexpr double PULSE_SWING = 6;

// Returns false so that a handler can report and leave in one statement. A format may use fewer
// than three texts, the rest default to empty; every argument is text, so numbers go through
// Number first.
bool Fail(DriveCall& call, const char* format, const char* a = "", const char* b = "", const char* c = "") {
  TextFormat(call.message, DRIVE_MESSAGE_CAPACITY, format, a, b, c);
  return false;
}

// The string is a temporary: its c_str() lasts until the end of the full statement, long enough
// for the Fail call it is passed to, but it must not be kept in a pointer.
std::string Number(long long value) { return std::to_string(value); }

// The words after the first n arguments, verbatim; "" (two quotes) stands
// for the empty text.
std::string TextAfter(const DriveCall& call, int n) {
  // With no such argument there is no pointer to measure from, so a missing text counts as the
  // empty one.
  if (n >= call.argCount) return "";
  const char* start = call.args[n];
  // args point into the split copy; the same offset in the raw line keeps
  // inner spaces as written.
  const DriveLine& line = *call.line;
  // In the raw line "expect widget 3 Play  now" argument 1 starts at offset 16, so the text is
  // "Play  now" with both spaces, up to the end of the line.
  const size_t offset = size_t(start - line.split);
  std::string text = line.raw + offset;
  if (text == "\"\"") return "";
  return text;
}

// --- ranks and scores ---------------------------------------------------------

// The table row of the last game's score, as the high-score screen finds it:
// the first of the shown rows whose score equals it. -1 when none.
int NewRow() {
  const int32_t last = Game().score;
  // A score of 0 or less counts as no score to look for, so it is not matched against rows that
  // happen to hold 0.
  if (last <= 0) return -1;
  for (int i = 0; i < SCORE_SHOWN; ++i)
    if (ScoreValue(uint32_t(i), SCORE_VALUE_SCORE) == last) return i;
  return -1;
}

// RANK: 1 to the list length as the screen counts, or "new" (the last
// game's row). Sets *row to the 0-based row (-1 for "new" without one).
bool ParseRank(DriveCall& call, const char* text, int* row) {
  // The word "new" is accepted even when no row matches: *row is then -1 and NeedRow reports it. A
  // null row asks for the wording alone to be tested, which is what the checks do.
  if (TextEquals(text, "new", false)) {
    if (row) *row = NewRow();
    return true;
  }
  int32_t rank;
  if (!DriveParseInt(text, 1, SCORE_LIST_MAX, &rank)) return Fail(call, "not a rank (1-200 or new): \"%s\"", text);
  // Ranks count from 1 and rows from 0, so rank 1 gives row 0.
  if (row) *row = rank - 1;
  return true;
}

// The second half of testing a rank, done when the line runs. ParseRank accepts anything up to
// SCORE_LIST_MAX, while the table may be shorter: with 20 entries, row 20 (rank 21) fails here.
// Call it before a row is cast to uint32_t, because -1 would become a huge index.
bool NeedRow(DriveCall& call, int row) {
  if (row < 0) return Fail(call, "no row of the table holds the last game's score");
  if (row >= ScoreListLength()) return Fail(call, "rank %s is beyond the table's %s entries", Number(row + 1).c_str(),
                                             Number(ScoreListLength()).c_str());
  return true;
}

// VALUE: a number, or "rankK" with an optional "+D" or "-D" (the score of
// rank K of the table when the line runs, moved by D).
bool ParseScore(DriveCall& call, const char* text, int32_t* score) {
  int32_t value;
  if (DriveParseInt(text, 0, SCORE_LIMIT, &value)) {
    if (score) *score = value;
    return true;
  }
  // Position 0 means that the text begins with "rank"; the 4 skips that word, so "rank10+50"
  // leaves "10+50".
  if (TextFind(text, "rank", false) == 0) {
    std::string rest = text + 4;
    // For "10+50" the sign is at 2, the rank is "10" and the delta 50. Without a sign
    // find_first_of gives npos, and substr(0, npos) takes the whole rest as the rank.
    size_t sign = rest.find_first_of("+-");
    std::string rankText = rest.substr(0, sign);
    int32_t rank, delta = 0;
    bool ok = DriveParseInt(rankText.c_str(), 1, SCORE_LIST_MAX, &rank);
    if (ok && sign != std::string::npos) {
      // The delta is read as a magnitude after the sign and turned negative afterwards, so both
      // signs share the range 0 to SCORE_LIMIT.
      ok = DriveParseInt(rest.c_str() + sign + 1, 0, SCORE_LIMIT, &delta);
      if (rest[sign] == '-') delta = -delta;
    }
    if (ok) {
      // The table is read only when a result is wanted. A check therefore depends on the wording
      // alone, and the rank refers to the table as it stands when the line runs.
      if (score) {
        // The sum needs 64 bits: a score of 2000000000 plus a delta of 2000000000 does not fit an
        // int32_t. It is then held within 0 to SCORE_LIMIT, so a score of 300 moved by -500
        // becomes 0.
        const int64_t v = int64_t(ScoreValue(uint32_t(rank - 1), SCORE_VALUE_SCORE)) + delta;
        *score = int32_t(v < 0 ? 0 : v > SCORE_LIMIT ? SCORE_LIMIT : v);
      }
      return true;
    }
  }
  return Fail(call, "not a score (a number, or rankK, rankK+D, rankK-D): \"%s\"", text);
}

// The null target makes this a test of the wording; neither the game nor the table is touched.
bool CheckSetScore(DriveCall& call) { return ParseScore(call, call.args[0], nullptr); }
bool RunSetScore(DriveCall& call) {
  int32_t score = 0;
  if (!ParseScore(call, call.args[0], &score)) return false;
  GameState& game = Game();
  game.score = score;
  // Points still pending would be added on top: "expect game score" reads score plus pendingScore,
  // so both must be set for the total to be the value asked for.
  game.pendingScore = 0;
  return true;
}

// --- widgets ------------------------------------------------------------------

bool CheckSlot(DriveCall& call) {
  int32_t slot;
  // Only the first argument is looked at, so the commands for a widget's text, its flags and the
  // focus can share this check whatever follows the slot.
  if (DriveParseInt(call.args[0], 0, WIDGET_SLOTS - 1, &slot)) return true;
  return Fail(call, "not a widget slot (0-%s): \"%s\"", Number(WIDGET_SLOTS - 1).c_str(), call.args[0]);
}

bool RunExpectWidget(DriveCall& call) {
  int32_t slot = 0;
  // The result is ignored because CheckSlot tests the same word against the same range; slot 0 is
  // only the starting value.
  DriveParseInt(call.args[0], 0, WIDGET_SLOTS - 1, &slot);
  const Widget* w = WidgetAt(slot);
  const std::string want = TextAfter(call, 1);
  // An inactive widget is treated like a missing one. Expecting the empty text therefore fails on
  // an empty slot; "expect widget-flags SLOT empty" is the way to ask for that.
  if (!w || !w->active) return Fail(call, "expected widget %s to read \"%s\", the slot is empty", call.args[0], want.c_str());
  if (want == w->text) return true;
  return Fail(call, "expected widget %s to read \"%s\", it reads \"%s\"", call.args[0], want.c_str(), w->text);
}

struct FlagName {
  const char* name;
  // -1 lies outside the 0-255 a number may give, so an empty slot cannot be confused with real
  // flags.
  int flags;  // -1: the slot is empty
};
const FlagName FLAG_NAMES[] = {
    {"normal", WIDGET_NORMAL}, {"disabled", WIDGET_DISABLED}, {"hidden", WIDGET_HIDDEN}, {"empty", -1}};

bool ParseFlags(const char* text, int* flags) {
  // Names are tried before numbers, and *flags stays untouched when neither fits.
  for (const FlagName& f : FLAG_NAMES) {
    if (TextEquals(text, f.name, false)) {
      *flags = f.flags;
      return true;
    }
  }
  int32_t value;
  if (!DriveParseInt(text, 0, 255, &value)) return false;
  *flags = value;
  return true;
}

bool CheckWidgetFlags(DriveCall& call) {
  int flags;
  // CheckSlot writes its own message, so a bad slot is reported before the flags are looked at.
  if (!CheckSlot(call)) return false;
  if (ParseFlags(call.args[1], &flags)) return true;
  return Fail(call, "not widget flags (normal, disabled, hidden, empty or 0-255): \"%s\"", call.args[1]);
}

bool RunExpectWidgetFlags(DriveCall& call) {
  int32_t slot = 0;
  int want = 0;
  DriveParseInt(call.args[0], 0, WIDGET_SLOTS - 1, &slot);
  ParseFlags(call.args[1], &want);
  const Widget* w = WidgetAt(slot);
  // A missing or inactive widget becomes -1, which lets the one comparison below serve "empty" as
  // well. The flags are compared as a whole value, not bit by bit: a widget with a further flag
  // set does not match a single name.
  const int have = w && w->active ? w->flags : -1;
  if (have == want) return true;
  return Fail(call, "expected widget %s with flags %s, it has %s", call.args[0], call.args[1],
              have < 0 ? "none (the slot is empty)" : Number(have).c_str());
}

// --- the name entry -------------------------------------------------------------

bool RunPlayerName(DriveCall& call) {
  // The name is everything after the command, inner spaces included, and two quotes ask for an
  // empty name. As any text is a possible name, the command has no check.
  const std::string want = TextAfter(call, 0);
  const char* have = LastNameBuffer();
  if (want == have) return true;
  return Fail(call, "expected the player name \"%s\", it is \"%s\"", want.c_str(), have);
}

// --- the high-score screens -----------------------------------------------------

struct ViewName {
  const char* name;
  uint8_t view;
};
const ViewName VIEW_NAMES[] = {
    {"confirm", SCORES_VIEW_CONFIRM_RESET}, {"table", SCORES_VIEW_TABLE}, {"sharing", SCORES_VIEW_SHARING}};

bool ParseView(const char* text, uint8_t* view) {
  for (const ViewName& v : VIEW_NAMES) {
    if (TextEquals(text, v.name, false)) {
      *view = v.view;
      return true;
    }
  }
  // Numbers 0 to 2 work as well as the names, which is also how RunScoresView prints the views in
  // its message.
  int32_t value;
  if (!DriveParseInt(text, 0, 2, &value)) return false;
  *view = uint8_t(value);
  return true;
}

bool CheckScoresView(DriveCall& call) {
  uint8_t view;
  if (ParseView(call.args[0], &view)) return true;
  return Fail(call, "not a view (table, sharing, confirm or 0-2): \"%s\"", call.args[0]);
}

bool RunScoresView(DriveCall& call) {
  uint8_t want = 0;
  ParseView(call.args[0], &want);
  if (ScoresView() == want) return true;
  return Fail(call, "expected high-score view %s, it is %s", Number(want).c_str(), Number(ScoresView()).c_str());
}

// Shared by the commands whose first argument is a rank. "new" passes here without a lookup; the
// row it means is found when the line runs.
bool CheckRankFirst(DriveCall& call) { return ParseRank(call, call.args[0], nullptr); }

bool RunScoreName(DriveCall& call) {
  int row = -1;
  ParseRank(call, call.args[0], &row);
  // The row can still be -1 or beyond the table at this point, so this test has to stay ahead of
  // the unsigned index below.
  if (!NeedRow(call, row)) return false;
  const std::string want = TextAfter(call, 1);
  const char* have = ScoreText(uint32_t(row), SCORE_TEXT_NAME);
  if (want == have) return true;
  return Fail(call, "expected the name \"%s\" at rank %s, it is \"%s\"", want.c_str(), Number(row + 1).c_str(), have);
}

bool CheckShareStatus(DriveCall& call) {
  int32_t status;
  // The rank is tested first, so with two bad arguments the message names the rank. "expect
  // verify-status" uses this check too, as both statuses share the range 0-5.
  if (!CheckRankFirst(call)) return false;
  if (DriveParseInt(call.args[1], 0, 5, &status)) return true;
  return Fail(call, "not a share status (0-5): \"%s\"", call.args[1]);
}

bool RunShareStatus(DriveCall& call) {
  int row = -1;
  int32_t want = 0;
  ParseRank(call, call.args[0], &row);
  DriveParseInt(call.args[1], 0, 5, &want);
  if (!NeedRow(call, row)) return false;
  const int32_t have = ScoreShareStatus(uint32_t(row));
  if (have == want) return true;
  return Fail(call, "expected share status %s at rank %s, it is %s", Number(want).c_str(), Number(row + 1).c_str(),
              Number(have).c_str());
}

// Works as RunShareStatus does, but on the verify status of the row.
bool RunVerifyStatus(DriveCall& call) {
  int row = -1;
  int32_t want = 0;
  ParseRank(call, call.args[0], &row);
  DriveParseInt(call.args[1], 0, 5, &want);
  if (!NeedRow(call, row)) return false;
  const int32_t have = ScoreVerifyStatus(uint32_t(row));
  if (have == want) return true;
  return Fail(call, "expected verify status %s at rank %s, it is %s", Number(want).c_str(), Number(row + 1).c_str(),
              Number(have).c_str());
}

// Every row that has a level (a player's entry) has the share status
// given; default rows must stay unsent. At least one row must have a level.
bool RunSharedAll(DriveCall& call) {
  int32_t want = 0;
  DriveParseInt(call.args[0], 0, 5, &want);
  int players = 0;
  // Bounded by both the rows on the screen and the entries present, so a short table is not read
  // past its end.
  for (int i = 0; i < SCORE_SHOWN && i < ScoreListLength(); ++i) {
    // A level above 0 marks a player's entry; the default entries have level 0, as the "defaults"
    // state in RunScoresState also demands.
    const bool player = ScoreValue(uint32_t(i), SCORE_VALUE_LEVEL) > 0;
    const int32_t have = ScoreShareStatus(uint32_t(i));
    players += player;
    // With 2 asked for, a row of level 5 must have status 2 and a row of level 0 must have status
    // 0. The first row that differs ends the command.
    if (have != (player ? want : 0))
      return Fail(call, "rank %s (level %s) has share status %s", Number(i + 1).c_str(),
                  Number(ScoreValue(uint32_t(i), SCORE_VALUE_LEVEL)).c_str(), Number(have).c_str());
  }
  // A table of default rows alone would pass the loop without proving anything, so it counts as a
  // failure.
  if (players == 0) return Fail(call, "no shown row has a level, so nothing was shared");
  return true;
}

bool CheckStatusOnly(DriveCall& call) {
  int32_t status;
  if (DriveParseInt(call.args[0], 0, 5, &status)) return true;
  return Fail(call, "not a share status (0-5): \"%s\"", call.args[0]);
}

// The table as text: id, score, level, minutes and name of every entry.
std::string TableFingerprint() {
  std::string text;
  // Takes in every entry, not just the shown ones. Share and verify statuses are left out, so a
  // change in them does not make the table count as changed.
  for (int i = 0; i < ScoreListLength(); ++i) {
    const ScoreEntry* e = ScoreEntryAt(uint32_t(i));
    if (!e) break;
    // One line per entry, with the name last because it may hold spaces: "0 5000 3 7 Ann B" still
    // splits clearly into four numbers and a name.
    text += Number(e->id) + " " + Number(ScoreValue(uint32_t(i), SCORE_VALUE_SCORE)) + " " +
            Number(ScoreValue(uint32_t(i), SCORE_VALUE_LEVEL)) + " " +
            Number(ScoreValue(uint32_t(i), SCORE_VALUE_MINUTES)) + " " + e->texts[SCORE_TEXT_NAME] + "\n";
  }
  return text;
}

std::string g_remembered;
// Needed beside the text, since an empty table gives an empty fingerprint that looks like nothing
// remembered.
bool g_haveRemembered = false;

bool RunRememberScores(DriveCall&) {
  // A second "remember scores" replaces the first; later comparisons refer to the latest one.
  g_remembered = TableFingerprint();
  g_haveRemembered = true;
  return true;
}

// Used by the check only. RunScoresState compares the words itself and treats whatever is not one
// of the first three as "saved", so a new state has to be added in both places.
const char* const TABLE_STATES[] = {"unchanged", "changed", "defaults", "saved"};

bool CheckScoresState(DriveCall& call) {
  for (const char* s : TABLE_STATES)
    if (TextEquals(call.args[0], s, false)) return true;
  return Fail(call, "not a table state (unchanged, changed, defaults, saved): \"%s\"", call.args[0]);
}

bool RunScoresState(DriveCall& call) {
  const char* state = call.args[0];
  if (TextEquals(state, "unchanged", false) || TextEquals(state, "changed", false)) {
    if (!g_haveRemembered) return Fail(call, "\"remember scores\" must come first");
    const bool same = TableFingerprint() == g_remembered;
    // Passes when both sides agree: the same table with "unchanged" (true and true), or a
    // different one with "changed" (false and false).
    if (same == TextEquals(state, "unchanged", false)) return true;
    return Fail(call, same ? "the table was expected to change, it is as remembered"
                           : "the table was expected to be as remembered, it changed");
  }
  if (TextEquals(state, "defaults", false)) {
    if (ScoreListLength() != SCORE_LIST_GAME)
      return Fail(call, "the table has %s entries, not %s", Number(ScoreListLength()).c_str(), Number(SCORE_LIST_GAME).c_str());
    for (int i = 0; i < ScoreListLength(); ++i) {
      const ScoreEntry* e = ScoreEntryAt(uint32_t(i));
      const int32_t score = ScoreValue(uint32_t(i), SCORE_VALUE_SCORE);
      // A default entry has id 0, level 0, a name, and a score within the default range that is a
      // multiple of 10: an ending of 30 can pass, 35 cannot. The null test comes first because the
      // later terms read the entry.
      if (!e || e->id != 0 || ScoreValue(uint32_t(i), SCORE_VALUE_LEVEL) != 0 || score < SCORE_DEFAULT_LOW ||
          score > SCORE_DEFAULT_HIGH || score % 10 != 0 || !e->texts[SCORE_TEXT_NAME][0])
        return Fail(call, "rank %s is not a default entry (id %s, score %s)", Number(i + 1).c_str(),
                    Number(e ? e->id : -1).c_str(), Number(score).c_str());
    }
    return true;
  }
  // saved: the file in the user folder holds exactly the table. Reading it
  // back replaces the table by what the file holds (share statuses restart).
  const std::string before = TableFingerprint();
  // Cleared before loading so that what is compared afterwards comes from the file and not from
  // memory. Unlike the other states, this one alters the table it looks at.
  ScoresClear();
  const bool loaded = ScoresLoad(SCORE_FILE_NAME);
  const std::string after = TableFingerprint();
  if (!loaded) return Fail(call, "%s in the user folder cannot be read", SCORE_FILE_NAME);
  if (before == after) return true;
  return Fail(call, "%s does not hold the table shown", SCORE_FILE_NAME);
}

// --- the user folder ------------------------------------------------------------

// A plain file name: letters, digits, ".", "-", "_", not starting with ".".
bool CheckFileName(DriveCall& call) {
  const char* name = call.args[0];
  // With no slash among the allowed characters and no leading dot, the argument cannot hold a
  // folder or be "..".
  bool ok = name[0] != '.' && TextLength(name) < 128;
  for (const char* p = name; ok && *p; ++p)
    ok = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '.' || *p == '-' ||
         *p == '_';
  if (ok) return true;
  return Fail(call, "\"%s\" is not a plain file name", name);
}

bool RunExpectFile(DriveCall& call) {
  if (FileExists(call.args[0], FILE_USER)) return true;
  return Fail(call, "expected %s in the user folder, it is not there", call.args[0]);
}

bool RunExpectNoFile(DriveCall& call) {
  if (!FileExists(call.args[0], FILE_USER)) return true;
  return Fail(call, "expected no %s in the user folder, it is there", call.args[0]);
}

bool RunRemoveFile(DriveCall& call) {
  // A file that is not there counts as removed, so a script can start with this line whether or
  // not an earlier run left the file behind.
  if (!FileExists(call.args[0], FILE_USER) || FileDelete(call.args[0], FILE_USER)) return true;
  return Fail(call, "%s in the user folder cannot be removed", call.args[0]);
}

// --- the pulsing highlight ----------------------------------------------------------

// Mean green excess of the band of each shown row, from the screen as the
// last frame left it. False without a screen.
bool RowGreenness(std::vector<double>* rows) {
  // Kept between calls, because RowSwings comes here once per frame and the buffer takes well over
  // a megabyte.
  static std::vector<uint8_t> rgb;
  rgb.resize(800 * 600 * 3 + 1);
  int width = 0, height = 0;
  if (!DriveCaptureRgb(rgb.data(), rgb.size(), &width, &height)) return false;
  rows->assign(SCORE_SHOWN, 0.0);
  for (int i = 0; i < SCORE_SHOWN; ++i) {
    // A band that lies wholly below the captured picture leaves count at 0 and gets 0.0 instead of
    // a division by zero.
    long long sum = 0, count = 0;
    for (int y = HIGHLIGHT_TOP + ROW_STEP * i; y < HIGHLIGHT_TOP + ROW_STEP * (i + 1) && y < height; ++y) {
      // Every second pixel is enough for a mean and halves the work.
      for (int x = 0; x < width; x += 2) {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        // A pixel of red 40, green 100, blue 20 gives 100 - 30 = 70, while any grey gives 0.
        // Brightness alone thus does not count as green.
        sum += int(p[1]) - (int(p[0]) + int(p[2])) / 2;
        ++count;
      }
    }
    (*rows)[i] = count ? double(sum) / double(count) : 0.0;
  }
  return true;
}

// Watches the shown rows for PULSE_FRAMES frames; the swing of each row's
// green excess (its largest minus its smallest). The drifting background
// moves little when a whole row is averaged, so only a pulsing band swings.
bool RowSwings(std::vector<double>* swings) {
  std::vector<double> rows, low, high;
  if (!RowGreenness(&rows)) return false;
  // The picture before the first frame starts both extremes, so PULSE_FRAMES frames give one
  // sample more than that.
  low = high = rows;
  for (int f = 0; f < PULSE_FRAMES; ++f) {
    if (!DriveFrames(1) || !RowGreenness(&rows)) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
      low[i] = std::min(low[i], rows[i]);
      high[i] = std::max(high[i], rows[i]);
    }
  }
  swings->resize(rows.size());
  // Samples of 3, 9 and 5 give a swing of 6, which just reaches PULSE_SWING and counts as pulsing.
  for (size_t i = 0; i < rows.size(); ++i) (*swings)[i] = high[i] - low[i];
  return true;
}

bool CheckHighlight(DriveCall& call) {
  if (!CheckRankFirst(call)) return false;
  if (TextEquals(call.args[1], "pulsing", false) || TextEquals(call.args[1], "off", false)) return true;
  return Fail(call, "expected pulsing or off, not \"%s\"", call.args[1]);
}

bool RunHighlight(DriveCall& call) {
  int row = -1;
  ParseRank(call, call.args[0], &row);
  if (!NeedRow(call, row)) return false;
  // The table may be longer than the screen. Rows beyond SCORE_SHOWN have no band to watch and no
  // element in swings.
  if (row >= SCORE_SHOWN) return Fail(call, "rank %s is not shown on the screen", Number(row + 1).c_str());
  std::vector<double> swings;
  // Watching runs PULSE_FRAMES real frames, so the game moves on by that many during this command.
  if (!RowSwings(&swings)) return Fail(call, "the program closed or has no screen");
  char text[64];
  TextFormat(text, sizeof text, "%.1f", swings[size_t(row)]);
  const bool pulsing = swings[size_t(row)] >= PULSE_SWING;
  if (pulsing == TextEquals(call.args[1], "pulsing", false)) return true;
  // Both formats take the same three texts in the same order: rank, swing and number of frames.
  return Fail(call, pulsing ? "rank %s pulses (its green swings by %s in %s frames)"
                            : "rank %s does not pulse (its green swings by %s in %s frames)",
              Number(row + 1).c_str(), text, Number(PULSE_FRAMES).c_str());
}

// --- the keyboard and pad focus --------------------------------------------------

bool CheckFocus(DriveCall& call) {
  // Tested before the slot, since "none" would fail there as a number.
  if (TextEquals(call.args[0], "none", false)) return true;
  return CheckSlot(call);
}

bool RunExpectFocus(DriveCall& call) {
  // Two separate facts: which widget is focused, and whether the focus shows at all. "none"
  // depends on the second alone, while a slot number needs both to agree.
  const bool shown = FocusShown();
  const int16_t have = FocusedWidget();
  if (TextEquals(call.args[0], "none", false)) {
    if (!shown) return true;
    return Fail(call, "expected no focus, button %s has it", Number(have).c_str());
  }
  int32_t want = 0;
  DriveParseInt(call.args[0], 0, WIDGET_SLOTS - 1, &want);
  if (shown && have == want) return true;
  if (!shown) return Fail(call, "expected the focus on button %s, it does not show", call.args[0]);
  return Fail(call, "expected the focus on button %s, it is on button %s", call.args[0], Number(have).c_str());
}

// --- the display ----------------------------------------------------------------

bool CheckWindowMode(DriveCall& call) {
  if (TextEquals(call.args[0], "windowed", false) || TextEquals(call.args[0], "fullscreen", false)) return true;
  return Fail(call, "window mode must be windowed or fullscreen, not %s", call.args[0]);
}

bool RunWindowMode(DriveCall& call) {
  // Mode 2 alone counts as fullscreen; every other value is reported as windowed.
  const bool full = Settings().windowMode == 2;
  if (full == TextEquals(call.args[0], "fullscreen", false)) return true;
  return Fail(call, "expected the display %s, it is %s", call.args[0], full ? "fullscreen" : "windowed");
}

// Each entry gives the words, the least and greatest number of arguments (-1 for the commands that
// take free text), the usage line, the check and the run function. The run functions repeat their
// parsing without testing it, so each needs a check that accepts the same words and ranges.
const DriveCommand GAME_COMMANDS[] = {
    {"set score", 1, 1, "set score N|rankK|rankK+D|rankK-D", CheckSetScore, RunSetScore},
    {"expect widget", 1, -1, "expect widget SLOT TEXT", CheckSlot, RunExpectWidget},
    {"expect widget-flags", 2, 2, "expect widget-flags SLOT normal|disabled|hidden|empty|N", CheckWidgetFlags,
     RunExpectWidgetFlags},
    {"expect player-name", 1, -1, "expect player-name TEXT", nullptr, RunPlayerName},
    {"expect scores-view", 1, 1, "expect scores-view table|sharing|confirm", CheckScoresView, RunScoresView},
    {"expect score-name", 1, -1, "expect score-name RANK|new TEXT", CheckRankFirst, RunScoreName},
    {"expect share-status", 2, 2, "expect share-status RANK|new N", CheckShareStatus, RunShareStatus},
    {"expect verify-status", 2, 2, "expect verify-status RANK|new N", CheckShareStatus, RunVerifyStatus},
    {"expect shared", 1, 1, "expect shared N", CheckStatusOnly, RunSharedAll},
    {"remember scores", 0, 0, "remember scores", nullptr, RunRememberScores},
    {"expect scores", 1, 1, "expect scores unchanged|changed|defaults|saved", CheckScoresState, RunScoresState},
    {"expect highlight", 2, 2, "expect highlight RANK|new pulsing|off", CheckHighlight, RunHighlight},
    {"expect file", 1, 1, "expect file NAME", CheckFileName, RunExpectFile},
    {"expect no-file", 1, 1, "expect no-file NAME", CheckFileName, RunExpectNoFile},
    {"remove file", 1, 1, "remove file NAME", CheckFileName, RunRemoveFile},
    {"expect display", 1, 1, "expect display windowed|fullscreen", CheckWindowMode, RunWindowMode},
    {"expect focus", 1, 1, "expect focus SLOT|none", CheckFocus, RunExpectFocus},
};

}  // namespace

// The count is taken from the array itself, so a new entry needs no other change here.
bool AddGameCommands() { return DriveAddCommands(GAME_COMMANDS, int(sizeof GAME_COMMANDS / sizeof GAME_COMMANDS[0])); }
