// vantor-data stats, run as the built program on files the game wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/rules/game_state.h"
#include "game/scores/player_stats.h"
#include "tests/support/test_support.h"

namespace {

const std::string TOOL = std::string(YS_BUILD_DIR) + "/vantor-data";

struct ToolRun {
  int status;
  std::string out, err;
};

// The same folder receives the captured output and holds the statistics file under test. A status
// of -1 means the shell did not exit normally.
ToolRun RunTool(const std::string& folder, const std::string& arguments) {
  const std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
  const std::string command = "'" + TOOL + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

PlayEvent Event(PlayEventKind kind, int16_t value) {
  PlayEvent e = {};
  e.kind = kind;
  e.value = value;
  e.u = e.v = -1;
  return e;
}

// Produces a real statistics file by feeding play events to the game's own statistics code, then
// lets the tests run the tool on it. The statistics outlive a single test within the process,
// hence the reset both before the games and in TearDown.
class VantorDataStats : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TOOL)) GTEST_SKIP() << "vantor-data is not built";
    ASSERT_TRUE(user.ok());
    StatsResetForTest();
    // Two games of Hard (scores 700 and 300, two rows at once in the
    // first), then a Relaxed game saved to be continued.
    Play(GAME_HARD, 700, 2, false);
    Play(GAME_HARD, 300, 0, false);
    Play(GAME_RELAXED, 150, 1, true);
    file = user.file(STATS_FILE_NAME);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
  }
  void TearDown() override { StatsResetForTest(); }
  // Reports one game in two steps, as the statistics code reads the game's state along with the
  // events: first the start, a placement and the rows with gameOver at 0, then the end with
  // gameOver at 1. The final event's value is 1 when the game is saved to be continued and 0 when
  // it is finished.
  void Play(int16_t kind, int32_t score, int rows, bool save) {
    GameState& g = *game;
    g.gameKind = kind;
    g.gameOver = 0;
    g.score = score;
    g.level = 6;
    g.ticks = 1935;  // 60 s minus a frame: with the other game's, 2 minutes
    g.placedInGame = 1;
    PlayEventList list = {};
    list.items[list.count++] = Event(PLAY_EVENT_GAME_STARTED, 0);
    list.items[list.count++] = Event(PLAY_EVENT_PLACED, 5);
    // Rows in the same event list count as scored at once, so rows = 2 yields the single "2 at
    // once" that the first test looks for.
    for (int r = 0; r < rows; ++r) list.items[list.count++] = Event(PLAY_EVENT_LINE_SCORED, 40);
    StatsOnEvents(list, g);
    g.gameOver = 1;
    list.count = 0;
    list.items[list.count++] = Event(PLAY_EVENT_GAME_OVER, save ? 1 : 0);
    StatsOnEvents(list, g);
  }
  std::string Q(const std::string& path) { return "'" + path + "'"; }
  std::unique_ptr<GameState> game{new GameState()};
  TempUserFolder user;
  std::string file;
};

}  // namespace

TEST_F(VantorDataStats, PrintsTheFiguresTheLastScoresAndTheSavedGame) {
  const ToolRun r = RunTool(user.path(), "stats " + Q(file));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("seal intact"), std::string::npos) << r.out;
  // The first column is the total over all kinds. The saved Relaxed game appears in no column,
  // because only finished games are counted.
  EXPECT_NE(r.out.find("games                         2          0          0          2          0"),
            std::string::npos)
      << r.out;
  // Two games, each a frame short of 60 s, add up to just under 120 s, and the seconds are cut off
  // rather than rounded, hence 0:01:59.
  EXPECT_NE(r.out.find("time played             0:01:59    0:00:00    0:00:00    0:01:59    0:00:00"),
            std::string::npos)
      << r.out;
  // (700 + 300) / 2; counting the saved game's 150 as well would give 383.
  EXPECT_NE(r.out.find("mean score                  500"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2 at once                   1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ended at level 6            2"), std::string::npos) << r.out;
  // Oldest first: 700 was played before 300.
  EXPECT_NE(r.out.find("last scores, All (2): 700/Hard/L6 300/Hard/L6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("saved game in progress: Relaxed, level 6, 1 session,"), std::string::npos) << r.out;
}

TEST_F(VantorDataStats, RefusesWhatTheGameRefuses) {
  std::vector<unsigned char> flipped = ReadBytes(file);
  flipped[14] ^= 0x01;  // Easy's count of games
  ASSERT_TRUE(WriteBytes(user.file("flipped.dat"), flipped));
  ASSERT_TRUE(WriteText(user.file("text.dat"), "no statistics at all, only some text to read"));
  // Nothing ever writes to this FIFO, so a tool that waited while opening it would hang the test.
  ASSERT_EQ(mkfifo(user.file("fifo").c_str(), 0600), 0);
  static const struct {
    const char* name;
    const char* arguments;  // FILE stands for the folder
    // 1 is for a file that fails, 2 for a bad command line.
    int status;
    const char* err;
    // Whether the figures still appear on standard output. With a broken seal they do, although
    // the status is 1; the other cases print none.
    bool printed;
  } cases[] = {
      {"a flipped bit: what it held, and the broken seal", "stats FILE/flipped.dat", 1, "seal of", true},
      {"no statistics file", "stats FILE/text.dat", 1, "is refused", false},
      {"missing", "stats FILE/none.dat", 1, "cannot read", false},
      {"a FIFO, at once", "stats FILE/fifo", 1, "not a regular file", false},
      {"no file named", "stats", 2, "usage", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string arguments = c.arguments;
    const size_t at = arguments.find("FILE");
    // Only the folder is quoted; the shell joins 'folder' and /flipped.dat into one path. The case
    // without a file has no FILE to replace.
    if (at != std::string::npos) arguments.replace(at, 4, "'" + user.path() + "'");
    const ToolRun r = RunTool(user.path(), arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("games ") != std::string::npos, c.printed) << r.out;
  }
}
