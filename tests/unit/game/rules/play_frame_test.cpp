/*
 * Runs whole play frames through RunPlayFrame and checks which steps it takes, in what order, and
 * what they leave in Game(). Calls() ties the frame's callbacks to a Log, which collects one word
 * per call and also supplies the answers the frame gets back. Each case starts from a new board,
 * writes the few fields it needs straight into the game state, runs one frame and compares the
 * log's text, the tick count or the game-over fields.
 */
#include "game/rules/play_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rules/game_state.h"
#include "game/rules/moves.h"
#include "game/rules/play_rules.h"
#include "tests/unit/game/rules/play_fixture.h"

namespace {

// Writes down what the frame asked of its caller, in order.
struct Log {
  std::string text;
  bool shown = true;
  bool instructions = false;
  bool stopBefore = false;
  bool pauseBefore = false;  // the actions before the rules open the pause screen
};

// The callbacks capture nothing and reach the log through context, so the log must outlive the
// returned calls.
PlayFrameCalls Calls(Log& log) {
  PlayFrameCalls calls;
  calls.context = &log;
  calls.actionsBeforeRules = [](void* c) {
    Log& l = *static_cast<Log*>(c);
    l.text += "before ";
    // The screen is hidden before the frame asks whether it is shown, so a pause takes effect
    // within the same frame.
    if (l.pauseBefore) l.shown = false;
    return !l.stopBefore;
  };
  calls.actionsAfterRules = [](void* c) {
    static_cast<Log*>(c)->text += "after";
    return true;
  };
  calls.playShown = [](void* c) {
    Log& l = *static_cast<Log*>(c);
    l.text += "shown? ";
    return l.shown;
  };
  calls.instructionsShowing = [](void* c) { return static_cast<Log*>(c)->instructions; };
  calls.afterStep = [](void* c, PlayFrameStep step) {
    // Indexed by the step's value, so the names must stand in the order of PlayFrameStep; a new
    // step needs its name here.
    static const char* const names[] = {"removals ", "nests ", "pressure ", "out-of-space ", "clock "};
    static_cast<Log*>(c)->text += names[step];
  };
  return calls;
}

using PlayFrameTest = PlayTest;

}  // namespace

TEST_F(PlayFrameTest, StepsComeInTheirOneOrder) {
  static const struct {
    const char* name;
    PlayFrameKind kind;
    bool over, stopBefore;
    const char* steps;
  } cases[] = {
      {"play", PLAY_FRAME_PLAY, false, false, "before shown? removals nests pressure out-of-space clock after"},
      {"play, game over: no input after the rules", PLAY_FRAME_PLAY, true, false,
       "before shown? removals nests pressure out-of-space clock "},
      {"overlay: the clock stands still", PLAY_FRAME_OVERLAY, false, false, "before shown? nests pressure after"},
      {"overlay over an ended game still takes its input", PLAY_FRAME_OVERLAY, true, false,
       "before shown? nests pressure after"},
      {"an action refused before the rules stops the frame", PLAY_FRAME_PLAY, false, true, "before "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoard(GAME_EASY);
    Game().gameOver = c.over;
    Log log;
    log.stopBefore = c.stopBefore;
    // False means that the actions before the rules refused. A game already over still returns
    // true, though its play frame skips the actions after the rules.
    EXPECT_EQ(RunPlayFrame(c.kind, 1000, Calls(log)), !c.stopBefore);
    EXPECT_EQ(log.text, c.steps);
  }
}

TEST_F(PlayFrameTest, TheClockReadsTheScreenAsTheActionsLeftIt) {
  static const struct {
    const char* name;
    bool pauseBefore, instructions;
    uint32_t ticks;
  } cases[] = {{"playing", false, false, 1}, {"paused by a key of the frame", true, false, 0},
               {"instructions showing", false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoard(GAME_HARD);
    Game().presentCount = 3;
    Log log;
    log.pauseBefore = c.pauseBefore;
    log.instructions = c.instructions;
    RunPlayFrame(PLAY_FRAME_PLAY, 5000, Calls(log));
    EXPECT_EQ(Game().ticks, c.ticks);
  }
  // Without calls: the play screen shown, no instructions, nothing drawn.
  NewBoard(GAME_HARD);
  Game().presentCount = 3;
  EXPECT_TRUE(RunPlayFrame(PLAY_FRAME_PLAY, 5000, PlayFrameCalls()));
  EXPECT_EQ(Game().ticks, 1u);
}

namespace {

// Every empty cell cracked and three formations waiting that fit nowhere.
void OutOfSpace() {
  for (PlayCell& c : Game().cells)
    if (c.state == CELL_EMPTY) {
      c.state = CELL_EGG;
      c.crack = 1;
    }
  for (int n = 0; n < NEST_COUNT; ++n) Game().nest[n] = MakeFormation(n + 1);
  // The counts derive from the cells and nests written above, so this comes last; otherwise the
  // out-of-space test would judge by the old board.
  RecountAll();
}

}  // namespace

TEST_F(PlayFrameTest, AFrameEndsAGameThatRanOutOfSpace) {
  OutOfSpace();
  Log log;
  RunPlayFrame(PLAY_FRAME_PLAY, 7000, Calls(log));
  EXPECT_TRUE(Game().gameOver);
  EXPECT_STREQ(Game().gameOverText, "Game Over|(Out of Space)");
  // A screen over the game runs no out-of-space test.
  NewBoard(GAME_EASY);
  OutOfSpace();
  // The log still holds the first frame's text, which does no harm because this test reads the
  // game state alone.
  RunPlayFrame(PLAY_FRAME_OVERLAY, 7000, Calls(log));
  EXPECT_FALSE(Game().gameOver);
}
