#include "game/scores/player_stats.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "tests/support/refusing_disk.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Plays games into a statistics record the way the play screen reports
// them: one drain of events at a time, with the game state after them.
class Games {
 public:
  Games() : stats_(new PlayerStats), game_(new GameState()) { StatsClear(*stats_); }
  PlayerStats& stats() { return *stats_; }
  GameState& game() { return *game_; }

  // A drain of the given events; true when the file is due.
  bool Drain(const std::vector<PlayEvent>& events) {
    return StatsTakeEvents(*stats_, events.data(), int(events.size()), *game_);
  }
  bool Start(int16_t kind, bool continued = false) {
    game_->gameKind = kind;
    game_->gameOver = 0;
    if (!continued) {
      game_->score = game_->pendingScore = 0;
      game_->level = 1;
      game_->ticks = 0;
      game_->placedInGame = 0;
    }
    return Drain({Event(PLAY_EVENT_GAME_STARTED, continued ? 1 : 0)});
  }
  // One placement of eggs that clears rows at once and cracks eggs, after
  // which the game shows score and level, ticks having run on.
  void Place(int eggs, int rows, int cracks, int32_t score, int16_t level, uint32_t ticks) {
    std::vector<PlayEvent> events = {Event(PLAY_EVENT_UNDO_POINT, 0), Event(PLAY_EVENT_PLACED, int16_t(eggs))};
    for (int r = 0; r < rows; ++r) events.push_back(Event(PLAY_EVENT_LINE_SCORED, 50, uint8_t(r + 1)));
    for (int c = 0; c < cracks; ++c) events.push_back(Event(PLAY_EVENT_EGG_CRACKED, 0));
    game_->placedInGame = int16_t(game_->placedInGame + 1);
    game_->score = score;
    game_->level = level;
    game_->ticks = ticks;
    Drain(events);
  }
  // The undo puts the game back as it was before the last placement.
  void Undo(int32_t score, int16_t level) {
    game_->placedInGame = int16_t(game_->placedInGame - 1);
    game_->score = score;
    game_->level = level;
    Drain({Event(PLAY_EVENT_UNDONE, 0)});
  }
  bool End(uint8_t mode) {
    game_->gameOver = 1;
    return Drain({Event(PLAY_EVENT_GAME_OVER, mode)});
  }
  StatsTotals Totals(int kind) { return StatsTotalsOf(*stats_, kind); }

  static PlayEvent Event(PlayEventKind kind, int16_t value, uint8_t variant = 0) {
    PlayEvent e = {};
    e.kind = kind;
    e.value = value;
    e.variant = variant;
    e.u = e.v = -1;
    return e;
  }

 private:
  std::unique_ptr<PlayerStats> stats_;
  std::unique_ptr<GameState> game_;
};

// The figures a test compares, as one text.
std::string Figures(const StatsTotals& t) {
  std::string s = "games " + std::to_string(t.games) + " ticks " + std::to_string(t.ticks) + " sum " +
                  std::to_string(t.scoreSum) + " best " + std::to_string(t.bestScore) + " level " +
                  std::to_string(t.bestLevel) + " rows " + std::to_string(t.rows) + " at-once";
  for (uint32_t n : t.atOnce) s += " " + std::to_string(n);
  s += " eggs " + std::to_string(t.eggsPlaced) + " cracked " + std::to_string(t.eggsCracked) + " undos " +
       std::to_string(t.undos) + " continued " + std::to_string(t.continued) + " levels";
  for (uint32_t n : t.levels) s += " " + std::to_string(n);
  return s;
}

std::string Recent(const StatsRecent& r) {
  std::string s;
  for (uint32_t i = 0; i < r.count; ++i)
    s += std::to_string(r.games[i].score) + "/" + std::to_string(r.games[i].kind) + "/" +
         std::to_string(r.games[i].level) + " ";
  return s;
}

}  // namespace

TEST(PlayerStats, AGameCountsItsRowsEggsCracksAndEnd) {
  Games g;
  EXPECT_FALSE(g.Start(GAME_MEDIUM));
  g.Place(4, 0, 0, 0, 3, 100);
  g.Place(5, 1, 0, 60, 3, 200);
  g.Place(3, 2, 1, 180, 4, 300);
  g.Place(6, 9, 2, 900, 5, 400);  // nine rows at once: the "8 or more" count
  g.game().pendingScore = 40;     // still flowing in: the end adds it to the score
  g.game().ticks = 1000;
  EXPECT_EQ(g.Totals(GAME_MEDIUM).games, 0u);  // nothing counts before the end
  EXPECT_TRUE(g.End(0));
  EXPECT_EQ(Figures(g.Totals(GAME_MEDIUM)),
            "games 1 ticks 1000 sum 940 best 940 level 5 rows 12 at-once 1 1 0 0 0 0 0 1 eggs 18 cracked 3 undos 0 "
            "continued 0 levels 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(Figures(g.Totals(STATS_KIND_ALL)), Figures(g.Totals(GAME_MEDIUM)));
  EXPECT_EQ(g.Totals(GAME_EASY).games, 0u);
  EXPECT_EQ(Recent(StatsRecentOf(g.stats(), STATS_KIND_ALL)), "940/2/5 ");
  EXPECT_EQ(Recent(StatsRecentOf(g.stats(), GAME_MEDIUM)), "940/2/5 ");
  EXPECT_EQ(Recent(StatsRecentOf(g.stats(), GAME_HARD)), "");
  EXPECT_EQ(StatsPlayedMs(g.Totals(GAME_MEDIUM)), 31000u);  // a tick is a 31 ms play frame
  EXPECT_FALSE(g.stats().playing.open);
}

// The undo puts the game back before the placement: its eggs, rows and
// cracks go, its rows never count as cleared at once, and the undo counts.
TEST(PlayerStats, AnUndoTakesBackItsPlacement) {
  Games g;
  g.Start(GAME_EASY);
  g.Place(4, 1, 0, 50, 1, 100);
  g.Place(5, 3, 2, 400, 2, 200);
  g.Undo(50, 1);
  g.Place(2, 0, 0, 50, 1, 300);
  g.End(0);
  EXPECT_EQ(Figures(g.Totals(GAME_EASY)),
            "games 1 ticks 300 sum 50 best 50 level 1 rows 1 at-once 1 0 0 0 0 0 0 0 eggs 6 cracked 0 undos 1 "
            "continued 0 levels 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
}

// Saved, a game waits unfinished; continued, it goes on and counts once at
// its real end, with both sessions' counts.
TEST(PlayerStats, ASavedAndContinuedGameCountsOnceAtItsEnd) {
  Games g;
  g.Start(GAME_HARD);
  g.Place(4, 2, 1, 300, 5, 500);
  EXPECT_TRUE(g.End(1));  // saved: the file is due (the game in progress)
  EXPECT_EQ(g.Totals(GAME_HARD).games, 0u);
  ASSERT_TRUE(g.stats().saved.open);
  EXPECT_EQ(g.stats().saved.atOnce[1], 1u);
  // Continued: the saved game's state comes back at the same tick.
  g.game().score = 300;
  g.game().ticks = 500;
  EXPECT_FALSE(g.Start(GAME_HARD, true));
  EXPECT_FALSE(g.stats().saved.open);
  g.Place(3, 1, 0, 400, 6, 800);
  g.End(0);
  EXPECT_EQ(Figures(g.Totals(GAME_HARD)),
            "games 1 ticks 800 sum 400 best 400 level 6 rows 3 at-once 1 1 0 0 0 0 0 0 eggs 7 cracked 1 undos 0 "
            "continued 1 levels 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0");
}

// The day's game plays by the Relaxed rules but counts as a kind of its
// own, saved and continued as well; the next plain Relaxed game is Relaxed.
TEST(PlayerStats, TheDailyGameCountsApartFromItsRules) {
  Games g;
  g.game().daily = 1;
  g.Start(GAME_RELAXED);
  g.Place(4, 1, 0, 50, 1, 100);
  EXPECT_TRUE(g.End(1));
  g.game().ticks = 100;
  g.game().score = 50;
  g.Start(GAME_RELAXED, true);
  g.Place(3, 0, 0, 60, 1, 200);
  g.End(0);
  g.game().daily = 0;
  g.Start(GAME_RELAXED);
  g.Place(2, 0, 0, 10, 1, 30);
  g.End(0);
  EXPECT_EQ(g.Totals(STATS_KIND_DAILY).games, 1u);
  EXPECT_EQ(g.Totals(STATS_KIND_DAILY).continued, 1u);
  EXPECT_EQ(g.Totals(STATS_KIND_DAILY).eggsPlaced, 7u);
  EXPECT_EQ(g.Totals(GAME_RELAXED).games, 1u);
  EXPECT_EQ(g.Totals(STATS_KIND_ALL).games, 2u);
  EXPECT_EQ(Recent(StatsRecentOf(g.stats(), STATS_KIND_ALL)), "60/5/1 10/4/1 ");
}

TEST(PlayerStats, GamesThatEndWithoutAnEndEvent) {
  static const struct {
    const char* name;
    bool saveFirst;       // the game was saved before the next start
    bool nextContinues;   // the next start continues a saved game
    uint32_t games, continued;
  } cases[] = {
      {"Restart: the running game counts as it was last seen", false, false, 1, 0},
      {"a new game over a saved one: the saved one counts", true, false, 1, 0},
      {"a continued game the record does not hold (saved before the statistics)", false, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Games g;
    g.Start(GAME_EASY);
    g.Place(4, 1, 0, 70, 2, 150);
    if (c.saveFirst) g.End(1);
    if (c.nextContinues) {
      // The record forgets the first session: a game from another record.
      g.stats().playing = StatsGame{};
      g.game().ticks = 150;
      g.Start(GAME_EASY, true);
      g.Place(2, 0, 0, 90, 2, 200);
      g.End(0);
    } else {
      EXPECT_TRUE(g.Start(GAME_EASY));  // the file is due: a game ended
    }
    const StatsTotals t = g.Totals(GAME_EASY);
    EXPECT_EQ(t.games, c.games);
    EXPECT_EQ(t.continued, c.continued);
    EXPECT_EQ(t.bestScore, c.nextContinues ? 90u : 70u);
    EXPECT_EQ(t.eggsPlaced, c.nextContinues ? 2u : 4u);
  }
}

TEST(PlayerStats, AGameWithoutAPlacementDoesNotCount) {
  Games g;
  g.Start(GAME_EASY);
  g.End(0);
  g.Start(GAME_EASY);
  g.Place(4, 0, 0, 0, 1, 50);
  g.Undo(0, 1);  // its only placement undone
  g.End(0);
  EXPECT_EQ(g.Totals(STATS_KIND_ALL).games, 0u);
  EXPECT_EQ(StatsRecentOf(g.stats(), STATS_KIND_ALL).count, 0u);
}

// The lists keep the last 50 games, oldest first; over all kinds they hold
// every kind, each kind's list only its own.
TEST(PlayerStats, TheLastFiftyScores) {
  Games g;
  for (int i = 1; i <= 53; ++i) {
    g.Start(i % 2 ? GAME_EASY : GAME_RELAXED);
    g.Place(3, 0, 0, i * 10, int16_t(i % 16 + 1), 10);
    g.End(0);
  }
  const StatsRecent& all = StatsRecentOf(g.stats(), STATS_KIND_ALL);
  ASSERT_EQ(all.count, 50u);
  EXPECT_EQ(all.games[0].score, 40u);  // games 1 to 3 dropped out
  EXPECT_EQ(all.games[49].score, 530u);
  EXPECT_EQ(all.games[49].kind, GAME_EASY);
  const StatsRecent& relaxed = StatsRecentOf(g.stats(), GAME_RELAXED);
  EXPECT_EQ(relaxed.count, 26u);
  EXPECT_EQ(relaxed.games[25].score, 520u);
  EXPECT_EQ(StatsRecentOf(g.stats(), 9).count, 0u);
  const StatsTotals t = g.Totals(STATS_KIND_ALL);
  EXPECT_EQ(t.games, 53u);
  EXPECT_EQ(StatsMeanScore(t), 270u);
  EXPECT_EQ(t.levels[0], 3u);  // games 16, 32 and 48 ended at level 1
  EXPECT_EQ(StatsMeanScore(StatsTotals{}), 0u);
}

TEST(PlayerStats, AGameSavedAtTheProgramsEndWaitsAsTheSavedGame) {
  Games g;
  EXPECT_FALSE(StatsGameSavedAtExit(g.stats(), g.game()));  // no game running
  g.Start(GAME_MEDIUM);
  g.Place(4, 1, 0, 60, 3, 120);
  g.game().ticks = 180;
  EXPECT_TRUE(StatsGameSavedAtExit(g.stats(), g.game()));
  EXPECT_FALSE(g.stats().playing.open);
  ASSERT_TRUE(g.stats().saved.open);
  EXPECT_EQ(g.stats().saved.ticks, 180u);
  EXPECT_EQ(g.stats().saved.rows, 1u);
  EXPECT_EQ(g.Totals(GAME_MEDIUM).games, 0u);
}

// --- the file ------------------------------------------------------------------------

namespace {

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

struct Block {
  uint16_t tag;
  Bytes body;
};

// A payload as another writer would lay it out.
Bytes Payload(const std::vector<Block>& blocks, uint16_t version = 1, const char* marker = "YSST") {
  Bytes b(marker, marker + 4);
  Put16(b, version);
  Put16(b, uint16_t(blocks.size()));
  for (const Block& block : blocks) {
    Put16(b, block.tag);
    Put32(b, uint32_t(block.body.size()));
    b.insert(b.end(), block.body.begin(), block.body.end());
  }
  return b;
}

Bytes RecentBody(std::initializer_list<std::pair<uint32_t, uint8_t>> games, uint8_t level = 3) {
  Bytes b;
  for (const auto& g : games) {
    Put32(b, g.first);
    b.push_back(g.second);
    b.push_back(level);
    Put16(b, 0);
  }
  return b;
}

Bytes TotalsBody(uint32_t games, uint32_t bestLevel, size_t length = 144) {
  Bytes b;
  Put32(b, games);
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // ticks, score sum
  Put32(b, 100);                            // best score
  Put32(b, bestLevel);
  b.resize(length, 0);
  return b;
}

Bytes InProgressBody(uint8_t kind, uint8_t level, uint16_t sessions) {
  Bytes b = {kind, level};
  Put16(b, sessions);
  b.resize(64, 0);
  return b;
}

std::unique_ptr<PlayerStats> Decoded(const Bytes& payload, bool* ok, std::string* reason = nullptr) {
  std::unique_ptr<PlayerStats> s(new PlayerStats);
  StatsClear(*s);
  s->kinds[0].games = 77;  // untouched by a refused file
  char why[160] = "";
  *ok = StatsDecode(payload.data(), payload.size(), s.get(), why, sizeof why);
  if (reason) *reason = why;
  return s;
}

Bytes Encoded(const PlayerStats& s) {
  Bytes out(static_cast<size_t>(STATS_FILE_LIMIT));
  out.resize(StatsEncode(s, out.data(), out.size()));
  return out;
}

}  // namespace

TEST(StatsFile, RoundTripHoldsEveryFigureAndTheSavedGame) {
  Games g;
  for (int i = 0; i < 60; ++i) {
    g.Start(int16_t(i % 4 + 1));
    g.Place(4, i % 5, i % 3, 100 + i, int16_t(i % 16 + 1), uint32_t(1000 + i));
    g.End(0);
  }
  g.Start(GAME_HARD);
  g.Place(5, 2, 1, 321, 7, 4000);
  g.End(1);
  const Bytes payload = Encoded(g.stats());
  ASSERT_FALSE(payload.empty());
  EXPECT_LE(payload.size(), size_t(STATS_FILE_LIMIT));
  bool ok = false;
  auto back = Decoded(payload, &ok);
  ASSERT_TRUE(ok);
  for (int kind = STATS_KIND_ALL; kind <= STATS_KINDS; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Figures(StatsTotalsOf(*back, kind)), Figures(g.Totals(kind)));
    EXPECT_EQ(Recent(StatsRecentOf(*back, kind)), Recent(StatsRecentOf(g.stats(), kind)));
  }
  ASSERT_TRUE(back->saved.open);
  EXPECT_EQ(back->saved.kind, GAME_HARD);
  EXPECT_EQ(back->saved.score, 321u);
  EXPECT_EQ(back->saved.atOnce[1], 1u);
  EXPECT_EQ(Encoded(*back), payload);
  // A record of nothing at all is a file too.
  PlayerStats* empty = new PlayerStats;
  StatsClear(*empty);
  auto none = Decoded(Encoded(*empty), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StatsTotalsOf(*none, STATS_KIND_ALL).games, 0u);
  delete empty;
}

TEST(StatsFile, DamagedOrForeignPayloadsAreRefusedWhole) {
  const Bytes easy = TotalsBody(3, 4);
  Bytes cut = Payload({{0x0101, easy}});
  cut.resize(cut.size() - 1);
  Bytes trailing = Payload({{0x0101, easy}});
  trailing.push_back(0);
  std::vector<Block> tooMany(STATS_FILE_BLOCKS + 1, Block{0x0900, {}});
  static const uint32_t fiftyOne = 51;
  Bytes longList;
  for (uint32_t i = 0; i < fiftyOne; ++i) {
    const Bytes one = RecentBody({{i, 1}});
    longList.insert(longList.end(), one.begin(), one.end());
  }
  const struct {
    const char* name;
    Bytes payload;
  } cases[] = {
      {"empty", {}},
      {"another marker", Payload({{0x0101, easy}}, 1, "VGLS")},
      {"version 2", Payload({{0x0101, easy}}, 2)},
      {"more blocks than the limit", Payload(tooMany)},
      {"a block cut short", cut},
      {"bytes after the last block", trailing},
      {"a kind's totals twice", Payload({{0x0101, easy}, {0x0101, easy}})},
      {"best level 17", Payload({{0x0102, TotalsBody(1, 17)}})},
      {"51 last games", Payload({{0x0200, longList}})},
      {"a last game at level 0", Payload({{0x0201, RecentBody({{10, 1}}, 0)}})},
      {"a last game of kind 0", Payload({{0x0200, RecentBody({{10, 0}})}})},
      {"a list of half an entry", Payload({{0x0200, Bytes(4, 0)}})},
      {"a saved game of no session", Payload({{0x0300, InProgressBody(2, 3, 0)}})},
      {"a saved game at level 20", Payload({{0x0300, InProgressBody(2, 20, 1)}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = true;
    std::string reason;
    auto s = Decoded(c.payload, &ok, &reason);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(s->kinds[0].games, 77u);  // the record as it was
  }
}

// Blocks of a newer game (a kind of its own, its list, a tag of its own)
// are kept and written back as they were; the daily kind's block is read
// as this game's own; a known block shorter than this version writes reads
// its missing fields as 0, a longer one its known ones.
TEST(StatsFile, ANewerGamesBlocksAreKeptAndShortOrLongBlocksRead) {
  const Bytes daily = TotalsBody(5, 9);
  const Bytes newer = TotalsBody(6, 9);
  const Bytes newerList = RecentBody({{700, 6}, {900, 6}});
  const Bytes newerSaved = InProgressBody(6, 2, 1);
  const Bytes ownTag = {1, 2, 3};
  Bytes longEasy = TotalsBody(2, 4, 200);
  longEasy[199] = 0xEE;
  const Bytes payload = Payload({{0x0101, longEasy},
                                 {0x0102, TotalsBody(1, 3, 24)},  // games, sums and best score only
                                 {0x0105, daily},
                                 {0x0106, newer},
                                 {0x0200, RecentBody({{100, 1}, {700, 6}})},
                                 {0x0206, newerList},
                                 {0x0300, newerSaved},
                                 {0x7777, ownTag}});
  bool ok = false;
  auto s = Decoded(payload, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(s->kinds[0].games, 2u);
  EXPECT_EQ(s->kinds[0].bestLevel, 4u);
  EXPECT_EQ(s->kinds[1].games, 1u);
  EXPECT_EQ(s->kinds[1].bestScore, 100u);
  EXPECT_EQ(s->kinds[1].bestLevel, 0u);  // past the short block's end
  EXPECT_EQ(StatsTotalsOf(*s, STATS_KIND_DAILY).games, 5u);
  EXPECT_FALSE(s->saved.open);            // the newer kind's game waits for the newer game
  EXPECT_EQ(Recent(StatsRecentOf(*s, STATS_KIND_ALL)), "100/1/3 700/6/3 ");
  EXPECT_EQ(StatsTotalsOf(*s, STATS_KIND_ALL).games, 8u);  // the kinds this game knows
  // Written back: the known blocks at this version's length, the others whole.
  const Bytes again = Encoded(*s);
  auto contains = [&](uint16_t tag, const Bytes& body) {
    Bytes block;
    Put16(block, tag);
    Put32(block, uint32_t(body.size()));
    block.insert(block.end(), body.begin(), body.end());
    return std::search(again.begin(), again.end(), block.begin(), block.end()) != again.end();
  };
  EXPECT_TRUE(contains(0x0105, daily));
  EXPECT_TRUE(contains(0x0106, newer));
  EXPECT_TRUE(contains(0x0206, newerList));
  EXPECT_TRUE(contains(0x0300, newerSaved));
  EXPECT_TRUE(contains(0x7777, ownTag));
  EXPECT_TRUE(contains(0x0101, TotalsBody(2, 4)));
  auto back = Decoded(again, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Encoded(*back), again);
}

// --- the game's record and its file --------------------------------------------------

namespace {

class ErrorLinesOs : public OSEnvironment {
 public:
  std::vector<std::string> lines;
  void OsShowError(const char* text) override { lines.push_back(text); }
};

class StatsRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    StatsResetForTest();
  }
  void TearDown() override {
    OsInstall(nullptr);
    StatsResetForTest();
  }
  // One game of the kind to its end through the game's record.
  void PlayOne(int16_t kind, int32_t score) {
    GameState& g = *game;
    g.gameKind = kind;
    g.gameOver = 0;
    g.score = score;
    g.level = 2;
    g.ticks = 600;
    g.placedInGame = 1;
    PlayEventList list = {};
    list.items[list.count++] = Games::Event(PLAY_EVENT_GAME_STARTED, 0);
    list.items[list.count++] = Games::Event(PLAY_EVENT_PLACED, 4);
    StatsOnEvents(list, g);
    g.gameOver = 1;
    list.count = 0;
    list.items[list.count++] = Games::Event(PLAY_EVENT_GAME_OVER, 0);
    StatsOnEvents(list, g);
  }
  std::unique_ptr<GameState> game{new GameState()};
  TempUserFolder folder;
};

}  // namespace

TEST_F(StatsRecord, EachGamesEndWritesTheSealedFileAndTheStartReadsIt) {
  ErrorLinesOs os;
  OsInstall(&os);
  StatsStartup();  // a player from before the statistics: nothing there, nothing said
  EXPECT_TRUE(os.lines.empty());
  EXPECT_FALSE(FileExists(STATS_FILE_NAME, FILE_USER));
  PlayOne(GAME_EASY, 120);
  EXPECT_TRUE(CheckSealedFile(STATS_FILE_NAME));
  PlayOne(GAME_HARD, 480);
  EXPECT_FALSE(StatsSaveFailed());
  StatsResetForTest();
  StatsStartup();
  EXPECT_TRUE(os.lines.empty());
  EXPECT_EQ(StatsTotalsOf(Stats(), STATS_KIND_ALL).games, 2u);
  EXPECT_EQ(StatsTotalsOf(Stats(), GAME_HARD).bestScore, 480u);
  EXPECT_FALSE(FileExists(STATS_DAMAGED_FILE_NAME, FILE_USER));
  EXPECT_FALSE(FileExists("stats.dat.tmp", FILE_USER));
}

// A file the start cannot read is kept beside the new record (one
// generation), said in one line, and the statistics start at zero.
TEST_F(StatsRecord, ADamagedFileIsKeptBesideANewOne) {
  const std::string file = folder.file(STATS_FILE_NAME), kept = folder.file(STATS_DAMAGED_FILE_NAME);
  PlayOne(GAME_EASY, 120);
  const Bytes sound = ReadBytes(file);
  ASSERT_FALSE(sound.empty());
  Bytes tooLarge = sound;
  tooLarge.resize(size_t(STATS_FILE_LIMIT) + 1, 0);
  Bytes flipped = sound;
  flipped[20] ^= 0x01;
  Bytes sealedForeign = Payload({{0x0101, TotalsBody(1, 30)}});
  uint8_t seal[SEAL_BYTES];
  SealCompute(sealedForeign.data(), int32_t(sealedForeign.size()), seal);
  sealedForeign.insert(sealedForeign.end(), seal, seal + SEAL_BYTES);
  const struct {
    const char* name;
    Bytes bytes;
    const char* why;
  } cases[] = {
      {"one flipped bit", flipped, "seal"},
      {"damaged again: the newer one is kept", flipped, "seal"},
      {"sealed, but a level the game cannot reach", sealedForeign, "out of range"},
      {"larger than the limit", tooLarge, "larger"},
      {"cut to its seal", Bytes(sound.end() - SEAL_BYTES, sound.end()), "seal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(file, c.bytes));
    ErrorLinesOs os;
    OsInstall(&os);
    StatsStartup();
    OsInstall(nullptr);
    EXPECT_EQ(ReadBytes(kept), c.bytes);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(os.lines.size(), 1u);
    EXPECT_NE(os.lines[0].find(kept), std::string::npos) << os.lines[0];
    EXPECT_NE(os.lines[0].find(c.why), std::string::npos) << os.lines[0];
    EXPECT_EQ(StatsTotalsOf(Stats(), STATS_KIND_ALL).games, 0u);
    PlayOne(GAME_MEDIUM, 50);  // the next game's end writes a new file
    EXPECT_TRUE(CheckSealedFile(STATS_FILE_NAME));
  }
}

TEST_F(StatsRecord, WhateverStandsInTheFilesPlaceIsKeptAside) {
  const std::string file = folder.file(STATS_FILE_NAME), kept = folder.file(STATS_DAMAGED_FILE_NAME);
  static const struct {
    const char* name;
    bool fifo;  // else a folder
  } cases[] = {{"a FIFO", true}, {"a folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    std::filesystem::remove_all(kept);
    if (c.fifo)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      ASSERT_TRUE(std::filesystem::create_directory(file));
    ErrorLinesOs os;
    OsInstall(&os);
    StatsStartup();
    OsInstall(nullptr);
    const auto status = std::filesystem::symlink_status(kept);
    EXPECT_EQ(status.type(), c.fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    EXPECT_EQ(os.lines.size(), 1u);
    PlayOne(GAME_EASY, 10);
    EXPECT_TRUE(CheckSealedFile(STATS_FILE_NAME));
  }
}

// A file that cannot be kept aside is left as it is: nothing of this run is
// written over it.
TEST_F(StatsRecord, ADamagedFileThatCannotBeMovedIsNeverWrittenOver) {
  const std::string file = folder.file(STATS_FILE_NAME), kept = folder.file(STATS_DAMAGED_FILE_NAME);
  ASSERT_TRUE(WriteBytes(file, Bytes(100, 0x55)));
  ASSERT_TRUE(std::filesystem::create_directory(kept));  // a full folder cannot be renamed over
  ASSERT_TRUE(WriteBytes(kept + "/something", Bytes(1, 1)));
  ErrorLinesOs os;
  OsInstall(&os);
  StatsStartup();
  ASSERT_EQ(os.lines.size(), 1u);
  EXPECT_NE(os.lines[0].find("left as it is"), std::string::npos) << os.lines[0];
  PlayOne(GAME_EASY, 10);
  OsInstall(nullptr);
  EXPECT_EQ(ReadBytes(file), Bytes(100, 0x55));
  EXPECT_TRUE(StatsSaveFailed());
}

// A game's end that cannot be written says so in one line and keeps the
// record, which the next end that can be written writes whole.
TEST_F(StatsRecord, AFailedWriteKeepsTheRecordForTheNextOne) {
  static const RefusingDiskOs::Kind kinds[] = {RefusingDiskOs::READ_ONLY, RefusingDiskOs::FULL};
  for (RefusingDiskOs::Kind kind : kinds) {
    SCOPED_TRACE(kind == RefusingDiskOs::FULL ? "full disk" : "read-only");
    StatsResetForTest();
    std::remove(folder.file(STATS_FILE_NAME).c_str());
    RefusingDiskOs os(kind);
    OsInstall(&os);
    PlayOne(GAME_EASY, 10);
    OsInstall(nullptr);
    EXPECT_TRUE(StatsSaveFailed());
    ASSERT_EQ(os.lines.size(), 1u);
    EXPECT_NE(os.lines[0].find("statistics"), std::string::npos) << os.lines[0];
    EXPECT_FALSE(FileExists(STATS_FILE_NAME, FILE_USER));
    PlayOne(GAME_EASY, 20);
    EXPECT_FALSE(StatsSaveFailed());
    char reason[160];
    StatsResetForTest();
    ASSERT_TRUE(StatsLoad(STATS_FILE_NAME, reason, sizeof reason)) << reason;
    EXPECT_EQ(StatsTotalsOf(Stats(), GAME_EASY).games, 2u);
  }
}
