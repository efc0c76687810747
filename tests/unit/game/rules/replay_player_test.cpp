#include "game/rules/replay_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/rules/random.h"
#include "game/rules/replay_format.h"
#include "game/rules/save_image.h"
#include "game/rules/supply.h"

namespace {

struct Fixture {
  std::string name;
  std::string expected;  // the line yolkshaper-sim --replay prints
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Fixture> FixturesIn(const std::string& folder) {
  std::vector<Fixture> list;
  std::ifstream results(folder + "results.txt");
  std::string line;
  while (std::getline(results, line)) {
      const size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      Fixture f;
      f.name = line.substr(0, space);
      f.expected = line.substr(space + 1);
      f.bytes = ReadFile(folder + f.name);
      list.push_back(f);
    }
    return list;
}

// The replays of the present version, and those the first version wrote
// before games kept their chain of play.
const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> all = FixturesIn(std::string(YS_FIXTURE_DIR) + "/replays/");
  return all;
}
const std::vector<Fixture>& FirstVersionFixtures() {
  static const std::vector<Fixture> all = FixturesIn(std::string(YS_FIXTURE_DIR) + "/replays/v1/");
  return all;
}

const Fixture& FixtureNamed(const std::string& name, const std::vector<Fixture>& among = Fixtures()) {
  for (const Fixture& f : among)
    if (f.name == name) return f;
  static const Fixture none;
  return none;
}

std::string Line(const ReplayResult& r) {
  char text[200];
  std::snprintf(text, sizeof text, "replay: kind %s score %d level %d placements %d minutes %d frames %u",
                ReplayKindName(r.kind), int(r.score), int(r.level), int(r.placements), int(r.minutes),
                unsigned(r.frames));
  return text;
}

// "refused: REASON" or the result line.
std::string Play(const std::vector<uint8_t>& bytes, const ReplayLimits& limits = ReplayLimits()) {
  ReplayResult r;
  char reason[REPLAY_REASON_CAPACITY] = "";
  if (!ReplayPlay(bytes.data(), bytes.size(), limits, &r, reason, sizeof reason)) return std::string("refused: ") + reason;
  return Line(r);
}

struct ActionAt {
  size_t offset;  // the action's tag
  PlayAction action;
};

std::vector<ActionAt> Actions(const std::vector<uint8_t>& bytes) {
  std::vector<ActionAt> found;
  ReplayReader r;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayReaderOpen(r, bytes.data(), bytes.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason)) return found;
  for (;;) {
    while (r.runLeft > 0 || r.tailPending) {
      ReplayItem skipped;
      ReplayReadItem(r, &skipped, reason, sizeof reason);
    }
    const size_t at = ReplayReaderOffset(r);
    ReplayItem item;
    if (!ReplayReadItem(r, &item, reason, sizeof reason) || item.kind == REPLAY_ITEM_NONE) return found;
    if (item.kind == REPLAY_ITEM_ACTION) found.push_back({at, item.action});
  }
}

// A replay made by hand: a new game (Easy unless told), then what build
// writes.
template <typename Build>
std::vector<uint8_t> Made(Build build, uint8_t kind = GAME_EASY) {
  ReplayWriter w;
  ReplayWriterStart(w, kind);
  ReplaySession s = {};
  s.gameKind = kind;
  s.baseStepMs = 31;
  s.startMs = 5000;
  // A new game's clock, as it starts it: its refill wait and play clock from
  // its start.
  s.lastRefillTime = s.clockStartTime = s.startMs;
  ReplayWriterSession(w, s);
  build(w);
  std::vector<uint8_t> bytes(w.out.data, w.out.data + w.out.size);
  ReplayWriterFree(w);
  return bytes;
}

void Frames(ReplayWriter& w, int n) {
  for (int i = 0; i < n; ++i) ReplayWriterFrame(w, 31);
}

ReplayEnd EndOf(const Fixture& f) {
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  ReplayInspect(f.bytes.data(), f.bytes.size(), ReplayLimits(), &info, reason, sizeof reason);
  return info.end;
}

}  // namespace

TEST(ReplayPlayer, TheRecordedGamesPlayAsRecorded) {
  ASSERT_GE(Fixtures().size(), 5u);
  ASSERT_GE(FirstVersionFixtures().size(), 5u);
  std::vector<Fixture> every = Fixtures();
  every.insert(every.end(), FirstVersionFixtures().begin(), FirstVersionFixtures().end());
  for (const Fixture& f : every) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Play(f.bytes), f.expected);
    ReplayInfo info;
    char reason[REPLAY_REASON_CAPACITY];
    ASSERT_TRUE(ReplayInspect(f.bytes.data(), f.bytes.size(), ReplayLimits(), &info, reason, sizeof reason)) << reason;
    EXPECT_TRUE(info.whole);
    EXPECT_NE(f.expected.find("frames " + std::to_string(info.frames)), std::string::npos);
    EXPECT_EQ(info.sessions, f.name == "easy_saved.rpl" ? 2u : 1u);
  }
}

// A changed action makes another game, which the end record does not
// describe: it is refused, or plays to another result. Only a change that
// leaves the game as it was gives the same (the end record's digest of the
// game says so): a turn of a formation that looks the same turned, a
// placement undone right after, a nest press among presses that shuffle
// the formations between the nests and back.
TEST(ReplayPlayer, AChangedActionIsRefusedOrPlaysAnotherGame) {
  size_t changed = 0, refused = 0;
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const std::vector<ActionAt> actions = Actions(f.bytes);
    for (size_t i = 0; i < actions.size(); ++i) {
      const ActionAt& a = actions[i];
      std::vector<uint8_t> b = f.bytes;
      uint8_t* arg = b.data() + a.offset + 1;
      if (a.action.kind == PLAY_ACTION_NEST) {
        arg[0] = uint8_t((arg[0] + 1) % 3);
      } else if (a.action.kind == PLAY_ACTION_TURN) {
        arg[0] = arg[0] == 1 ? 5 : 1;
      } else if (a.action.kind == PLAY_ACTION_BOARD) {
        const int x = a.action.x + 59;  // the cell beside it
        arg[0] = uint8_t(x);
        arg[1] = uint8_t((arg[1] & 0xF0) | (x >> 8));
      } else {
        continue;
      }
      ++changed;
      const std::string played = Play(b);
      if (played.rfind("refused: ", 0) == 0) ++refused;
      if (played != f.expected) continue;
      bool undone = false;
      for (size_t j = i + 1; j < actions.size() && actions[j].action.kind != PLAY_ACTION_BOARD && !undone; ++j)
        undone = actions[j].action.kind == PLAY_ACTION_UNDO;
      const bool shuffled = i + 1 < actions.size() && actions[i + 1].action.kind == PLAY_ACTION_NEST;
      EXPECT_TRUE(a.action.kind == PLAY_ACTION_TURN || (a.action.kind == PLAY_ACTION_BOARD && undone) ||
                  (a.action.kind == PLAY_ACTION_NEST && shuffled))
          << "the change at byte " << a.offset << " plays the same game";
    }
  }
  EXPECT_GT(changed, 300u);
  EXPECT_GT(refused, changed / 2);
}

TEST(ReplayPlayer, ACutReplayIsRefused) {
  const Fixture& f = FixtureNamed("easy_saved.rpl");
  ASSERT_FALSE(f.bytes.empty());
  for (size_t n = 0; n < f.bytes.size(); n += 3) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + long(n));
    EXPECT_EQ(Play(cut).rfind("refused: ", 0), 0u);
  }
}

TEST(ReplayPlayer, AnEndThatClaimsAnotherGameIsRefused) {
  const Fixture& f = FixtureNamed("easy_pause_undo.rpl");
  ASSERT_FALSE(f.bytes.empty());
  const size_t end = f.bytes.size() - REPLAY_END_BYTES;  // the end record's fields
  const std::string scorePlusOne = "says score " + std::to_string(EndOf(f).score + 1);
  const struct {
    const char* name;
    size_t offset;
    const char* reason;
  } cases[] = {
      {"mode", 0, "ended by mode 1"},   {"level", 1, "says level"},   {"placements", 2, "says placements"},
      {"score", 4, scorePlusOne.c_str()}, {"ticks", 8, "says ticks"},   {"frames", 12, "says frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = f.bytes;
    ++b[end + c.offset];
    const std::string played = Play(b);
    EXPECT_NE(played.find(c.reason), std::string::npos) << played;
  }
}

TEST(ReplayPlayer, LimitsBoundTheWork) {
  const Fixture& saved = FixtureNamed("easy_saved.rpl");
  const ReplayEnd end = EndOf(saved);
  ReplayLimits frames;
  frames.maxFrames = end.frames - 1;
  ReplayLimits bytes;
  bytes.maxBytes = saved.bytes.size() - 1;
  ReplayLimits sessions;
  sessions.maxSessions = 1;
  ReplayLimits draws;
  draws.maxSeedDraws = 0;
  static const struct {
    const char* name;
    const ReplayLimits* limits;
    const char* reason;
  } cases[] = {
      {"frames", &frames, "more than 2242 frames"},
      {"bytes", &bytes, "larger than 523 bytes"},
      {"sessions", &sessions, "more than 1 sessions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string played = Play(saved.bytes, *c.limits);
    EXPECT_NE(played.find(c.reason), std::string::npos) << played;
  }
  // A continued game of the first version draws its numbers again from the
  // seeding its session names (one of the second takes them as saved).
  const Fixture& firstSaved = FixtureNamed("easy_saved.rpl", FirstVersionFixtures());
  ASSERT_FALSE(firstSaved.bytes.empty());
  EXPECT_NE(Play(firstSaved.bytes, draws).find("more than 0"), std::string::npos);
  EXPECT_EQ(Play(saved.bytes, draws), saved.expected);
  // A replay of many frames in few bytes is stopped by the frame limit (a
  // Relaxed game left alone runs for ever: its timer cracks no egg).
  const std::vector<uint8_t> endless = Made(
      [](ReplayWriter& w) {
        Frames(w, 100);
        ReplayWriterFlush(w);
        const uint8_t run[] = {REPLAY_TAG_RUN_VARINT, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
        for (int i = 0; i < 10; ++i) ReplayBufferAppend(w.out, run, sizeof run);
      },
      GAME_RELAXED);
  EXPECT_NE(Play(endless).find("more than 464516 frames"), std::string::npos);
}

TEST(ReplayPlayer, ARecordThatCannotHappenIsRefused) {
  static const struct Case {
    const char* name;
    std::vector<uint8_t> (*make)();
    const char* reason;
  } cases[] = {
      {"no session",
       [] {
         std::vector<uint8_t> header(REPLAY_HEADER_BYTES, 0);
         std::memcpy(header.data(), "YSRP\x02\x01", 6);
         return header;
       },
       "without its end"},
      {"a key action before any frame",
       [] { return Made([](ReplayWriter& w) { ReplayWriterAction(w, {PLAY_ACTION_PAUSE, 0, 0, 0}, true); }); },
       "follows no frame"},
      {"a resume while the game shows",
       [] { return Made([](ReplayWriter& w) { Frames(w, 3); ReplayWriterAction(w, {PLAY_ACTION_RESUME, 0, 0, 0}, false); }); },
       "resume comes while the game shows"},
      {"a pause over the pause",
       [] {
         return Made([](ReplayWriter& w) {
           Frames(w, 3);
           ReplayWriterAction(w, {PLAY_ACTION_PAUSE, 0, 0, 0}, false);
           ReplayWriterAction(w, {PLAY_ACTION_MENU, 0, 0, 0}, false);
         });
       },
       "game menu comes over the pause"},
      {"a dismissal with no instructions",
       [] { return Made([](ReplayWriter& w) { Frames(w, 3); ReplayWriterAction(w, {PLAY_ACTION_DISMISS, 0, 0, 0}, false); }); },
       "no instructions show"},
      {"a press on an empty board with nothing in hand",
       [] { return Made([](ReplayWriter& w) { Frames(w, 3); ReplayWriterAction(w, {PLAY_ACTION_BOARD, 0, 500, 200}, false); }); },
       "frame 3: press on the board at (500, 200) does nothing"},
      {"an undo with nothing placed",
       [] { return Made([](ReplayWriter& w) { Frames(w, 3); ReplayWriterAction(w, {PLAY_ACTION_UNDO, 0, 0, 0}, true); }); },
       "undo does nothing"},
      {"an action after the game ended",
       [] {
         return Made([](ReplayWriter& w) {
           Frames(w, 3);
           ReplayWriterAction(w, {PLAY_ACTION_QUIT, 0, 0, 0}, false);
           ReplayWriterAction(w, {PLAY_ACTION_PAUSE, 0, 0, 0}, false);
         });
       },
       "pause comes after the game ended"},
      {"frames after the game ended",
       [] {
         return Made([](ReplayWriter& w) {
           Frames(w, 3);
           ReplayWriterAction(w, {PLAY_ACTION_QUIT, 0, 0, 0}, false);
           Frames(w, 1);
           ReplayWriterFlush(w);
         });
       },
       "frames go on after the game ended"},
      {"an end while the game runs",
       [] { return Made([](ReplayWriter& w) { Frames(w, 3); ReplayWriterEnd(w, ReplayEnd{}); }); },
       "where the game still runs"},
      {"a new game after the first",
       [] {
         return Made([](ReplayWriter& w) {
           Frames(w, 3);
           ReplaySession s = {};
           s.gameKind = GAME_EASY;
           ReplayWriterSession(w, s);
         });
       },
       "does not continue the game saved before it"},
      {"a continued game that was never saved",
       [] {
         return Made([](ReplayWriter& w) {
           Frames(w, 3);
           ReplayWriterAction(w, {PLAY_ACTION_QUIT, 0, 0, 0}, false);
           ReplaySession s = {};
           s.continued = true;
           s.gameKind = GAME_EASY;
           ReplayWriterSession(w, s);
         });
       },
       "does not continue the game saved before it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string played = Play(c.make());
    EXPECT_NE(played.find(c.reason), std::string::npos) << played;
  }
  // The first session must be a new game.
  ReplayWriter w;
  ReplayWriterStart(w, GAME_HARD);
  ReplaySession s = {};
  s.continued = true;
  s.gameKind = GAME_HARD;
  ReplayWriterSession(w, s);
  EXPECT_NE(Play(std::vector<uint8_t>(w.out.data, w.out.data + w.out.size)).find("first session continues"),
            std::string::npos);
  ReplayWriterFree(w);
}

TEST(ReplayPlayer, LeavesTheThreadsGameAsItWas) {
  GameStateResetToLoad();
  ChooseGameKind(GAME_MEDIUM);
  Game().score = 1234;
  Game().ticks = 99;
  RandomSeed(777);
  PlayHooks hooks = {};
  hooks.invalidateSaveFile = [] {};
  GamePlayHooks() = hooks;
  const RandomSnapshot random = RandomSave();

  for (const Fixture& f : Fixtures()) ASSERT_EQ(Play(f.bytes), f.expected);

  EXPECT_EQ(Game().score, 1234);
  EXPECT_EQ(Game().ticks, 99u);
  EXPECT_EQ(Game().gameKind, GAME_MEDIUM);
  EXPECT_EQ(GamePlayHooks().invalidateSaveFile, hooks.invalidateSaveFile);
  EXPECT_EQ(GamePlayHooks().buildSaveImage, nullptr);
  const float next = RandomUniform();
  RandomRestore(random);
  EXPECT_EQ(next, RandomUniform());
  GamePlayHooks() = PlayHooks{};
  GameStateResetToLoad();
}

TEST(ReplayPlayer, ThreadsPlayReplaysAtOnce) {
  GameStateResetToLoad();
  Game().score = 42;
  constexpr int THREADS = 8, ROUNDS = 3;
  std::atomic<int> wrong{0}, played{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < ROUNDS; ++round)
        for (size_t i = 0; i < Fixtures().size(); ++i) {
          const Fixture& f = Fixtures()[(i + size_t(t)) % Fixtures().size()];
          if (Play(f.bytes) != f.expected) ++wrong;
          ++played;
        }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(played.load(), int(THREADS * ROUNDS * Fixtures().size()));
  EXPECT_EQ(Game().score, 42);  // this thread's game is its own
  GameStateResetToLoad();
}

TEST(ReplayPlayer, StepByStepReachesTheSameEnd) {
  const Fixture& f = FixtureNamed("easy_saved.rpl");
  RulesWorld kept;
  RulesWorldSave(&kept);
  ReplayPlayer player;
  char reason[REPLAY_REASON_CAPACITY];
  ASSERT_TRUE(ReplayPlayerStart(&player, f.bytes.data(), f.bytes.size(), ReplayLimits(), reason, sizeof reason));
  uint32_t frames = 0, pointed = 0;
  ReplayStep step;
  while ((step = ReplayPlayerStep(&player, reason, sizeof reason)) == REPLAY_STEP_FRAME) {
    ++frames;
    int32_t x, y;
    uint32_t away;
    if (ReplayPlayerNextPoint(&player, &x, &y, &away)) ++pointed;
    ClearPlayEvents();
  }
  ASSERT_EQ(step, REPLAY_STEP_END) << reason;
  EXPECT_EQ(Line(ReplayPlayerResult(&player)), f.expected);
  EXPECT_EQ(frames, player.frames);
  EXPECT_GT(pointed, frames / 2);
  RulesWorldRestore(kept);
}


namespace {

// Where each session record's fields start (after its tag), in order.
std::vector<size_t> SessionOffsets(const std::vector<uint8_t>& bytes) {
  std::vector<size_t> found;
  ReplayReader r;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayReaderOpen(r, bytes.data(), bytes.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason)) return found;
  for (;;) {
    while (r.runLeft > 0 || r.tailPending) {
      ReplayItem skipped;
      ReplayReadItem(r, &skipped, reason, sizeof reason);
    }
    const size_t at = ReplayReaderOffset(r);
    ReplayItem item;
    if (!ReplayReadItem(r, &item, reason, sizeof reason) || item.kind == REPLAY_ITEM_NONE) return found;
    if (item.kind == REPLAY_ITEM_SESSION) found.push_back(at + 1);
  }
}

std::string PlayToVerify(const std::vector<uint8_t>& bytes) { return Play(bytes, VerifyLimits()); }

}  // namespace

// A game of the present version keeps its chain of play: each session must
// start exactly where the chain says (a new game from nothing of the run
// before it, a continued one where it was saved), so a session record
// claiming another crack counter, timer, clock or generator state is
// refused, whatever the end record says.
TEST(ReplayPlayer, ASessionMustStartWhereTheChainOfPlayIs) {
  const Fixture& f = FixtureNamed("easy_saved.rpl");
  const std::vector<size_t> sessions = SessionOffsets(f.bytes);
  ASSERT_EQ(sessions.size(), 2u);
  // Session fields: flags, kind, crack counter, present count, timer
  // divider (2), base step (2), start time (4), last refill (4), clock start
  // (4), ij (2), kl (2), draws (4).
  static const struct {
    const char* name;
    int session;
    size_t field;
    const char* reason;
  } cases[] = {
      {"a new game's crack counter from the game before", 0, 2, "session 1 starts with another crack counter than the game starts with"},
      {"a new game's refill wait", 0, 12, "session 1 starts with another time of the last refill"},
      {"a continued game's crack counter", 1, 2, "session 2 starts with another crack counter than the game saved before it left"},
      {"a continued game's formations present", 1, 3, "another count of formations present"},
      {"a continued game's timer divider", 1, 4, "another timer divider"},
      {"a continued game's refill wait", 1, 12, "another time of the last refill"},
      {"a continued game's play clock", 1, 16, "another play clock"},
      {"a continued game's generator, seeded otherwise", 1, 20, "another state of the random generator"},
      {"a continued game's generator, further on", 1, 24, "another state of the random generator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = f.bytes;
    ++b[sessions[size_t(c.session)] + c.field];
    const std::string played = Play(b);
    EXPECT_NE(played.find(c.reason), std::string::npos) << played;
  }
  // The first version named these as it liked, and its games still play.
  const Fixture& first = FixtureNamed("easy_saved.rpl", FirstVersionFixtures());
  EXPECT_EQ(Play(first.bytes), first.expected);
}

// What a score server asks before it calls a score verified: every game of
// the present version recorded by the game passes, with its work within
// the bound; the first version's do not (they keep no chain of play).
TEST(ReplayPlayer, RecordedGamesPassTheVerifiersLimits) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    ReplayResult r;
    char reason[REPLAY_REASON_CAPACITY];
    ASSERT_TRUE(ReplayPlay(f.bytes.data(), f.bytes.size(), VerifyLimits(), &r, reason, sizeof reason)) << reason;
    EXPECT_EQ(r.version, REPLAY_VERSION);
    EXPECT_LE(r.work, REPLAY_VERIFY_WORK);
    EXPECT_EQ(r.seededByToken, f.name == "hard_token.rpl");
  }
  for (const Fixture& f : FirstVersionFixtures()) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(PlayToVerify(f.bytes).find("the first version"), std::string::npos);
  }
  // The token a game was seeded by comes back with its result.
  const Fixture& token = FixtureNamed("hard_token.rpl");
  ReplayResult r;
  char reason[REPLAY_REASON_CAPACITY];
  ASSERT_TRUE(ReplayPlay(token.bytes.data(), token.bytes.size(), VerifyLimits(), &r, reason, sizeof reason));
  static const uint8_t expected[RANDOM_TOKEN_BYTES] = {0x5f, 0x3c, 0x9a, 0x0e, 0x7b, 0x21, 0xd4, 0x48,
                                                       0x6e, 0x0f, 0x13, 0xa9, 0xc2, 0xb7, 0x5d, 0x11};
  EXPECT_EQ(std::memcmp(r.token, expected, sizeof expected), 0);
  EXPECT_GT(r.playMs, 9677u * 30u);
}

// Bytes that hold the same game written otherwise than the game writes
// them (padding, records that change nothing) are refused by a verifier,
// though they play.
TEST(ReplayPlayer, AVerifierRefusesBytesTheGameWouldNotWrite) {
  const Fixture& f = FixtureNamed("medium_quit.rpl");
  const size_t afterSession = SessionOffsets(f.bytes)[0] + REPLAY_SESSION_BYTES;
  static const struct {
    const char* name;
    std::vector<uint8_t> inserted;
  } cases[] = {
      {"the base step said again", {REPLAY_TAG_BASE_STEP, 31}},
      {"the base step changed and changed back", {REPLAY_TAG_BASE_STEP, 40, REPLAY_TAG_BASE_STEP, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = f.bytes;
    b.insert(b.begin() + long(afterSession), c.inserted.begin(), c.inserted.end());
    EXPECT_EQ(Play(b), f.expected);
    EXPECT_NE(PlayToVerify(b).find("not written as the game writes"), std::string::npos);
  }
  // Nothing may follow the end either.
  std::vector<uint8_t> b = f.bytes;
  b.push_back(0x40);
  EXPECT_EQ(PlayToVerify(b).rfind("refused: ", 0), 0u);
}

// Faster than a person: more input actions in a second of play than the
// verifier allows are refused when they come; the same replay under the
// plain limits plays on (here to its missing end).
TEST(ReplayPlayer, AVerifierRefusesActionsFasterThanAPerson) {
  static const struct {
    const char* name;
    int turns;
    bool refused;
  } cases[] = {{"a pick and eleven turns in twelve frames: twelve actions", 11, false},
               {"a pick and twelve turns: thirteen", 12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int turns = c.turns;
    const std::vector<uint8_t> bytes = [turns] {
      ReplayWriter w;
      ReplayWriterStart(w, GAME_EASY);
      ReplaySession s = {};
      s.gameKind = GAME_EASY;
      s.baseStepMs = 31;
      s.startMs = 5000;
      s.lastRefillTime = s.clockStartTime = s.startMs;
      ReplayWriterSession(w, s);
      for (int i = 0; i < 100; ++i) ReplayWriterFrame(w, 31);
      ReplayWriterAction(w, {PLAY_ACTION_NEST, 2, 0, 0}, false);  // the first nest filled: the bottom one
      for (int i = 0; i < turns; ++i) {
        ReplayWriterFrame(w, 31);
        ReplayWriterAction(w, {PLAY_ACTION_TURN, 1, 0, 0}, false);
      }
      ReplayWriterFlush(w);
      std::vector<uint8_t> out(w.out.data, w.out.data + w.out.size);
      ReplayWriterFree(w);
      return out;
    }();
    EXPECT_NE(Play(bytes).find("without its end"), std::string::npos);
    EXPECT_EQ(PlayToVerify(bytes).find("faster than a person") != std::string::npos, c.refused) << PlayToVerify(bytes);
  }
}

// A check stops as soon as it has done the work it may cost.
TEST(ReplayPlayer, AVerifierStopsAtItsWork) {
  const Fixture& f = FixtureNamed("easy_ten_minutes.rpl");
  ReplayLimits limits = VerifyLimits();
  limits.maxWork = 1000;
  const std::string played = Play(f.bytes, limits);
  EXPECT_NE(played.find("more work than 1000 units"), std::string::npos) << played;
  // By frame 1001 at the latest: each frame is a unit, placements more.
  unsigned frame = 0;
  ASSERT_EQ(std::sscanf(played.c_str(), "refused: frame %u:", &frame), 1) << played;
  EXPECT_LE(frame, 1001u);
}

// The day's game is seeded by its day: its replay names the day, and the
// same moves on another day's formations make another game.
TEST(ReplayPlayer, TheDaysGamePlaysOnlyOnItsDay) {
  const Fixture& f = FixtureNamed("daily_relaxed.rpl");
  ASSERT_FALSE(f.bytes.empty());
  ReplayResult r;
  char reason[REPLAY_REASON_CAPACITY];
  ASSERT_TRUE(ReplayPlay(f.bytes.data(), f.bytes.size(), VerifyLimits(), &r, reason, sizeof reason)) << reason;
  EXPECT_EQ(r.dailyDate, 20270102u);
  EXPECT_EQ(r.kind, GAME_RELAXED);
  std::vector<uint8_t> otherDay = f.bytes;
  otherDay[7] = uint8_t(otherDay[7] + 1);  // 2027-01-03
  EXPECT_EQ(Play(otherDay).rfind("refused: ", 0), 0u) << Play(otherDay);
}
