#include "engine/app/main_loop.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/input.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "tests/unit/engine/app/step_clock.h"

namespace {

// Frame work of a given length: the screen frame advances the stepped clock.
StepClockOs* g_os = nullptr;
uint32_t g_workMs = 0;
int g_closes = 0;

void Work() { g_os->now += g_workMs; }
void Nothing() {}
void CountClose() { ++g_closes; }

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsResetForTest();
    AppResetForTest();
    SubsystemsResetForTest();
    FrameDriftResetForTest();
    g_os = &clock.os;
    g_closes = 0;
    Subsystems().screenFrame = Work;
    Subsystems().present = Nothing;
    Subsystems().postClose = CountClose;
    ClockMarkStart();
    SetFrameRate(30);
  }
  void TearDown() override { SubsystemsResetForTest(); }

  // Runs one frame of the given work; returns its total length in ms.
  uint32_t Frame(uint32_t work) {
    g_workMs = work;
    uint32_t start = clock.os.now;
    RunFrame();
    return clock.os.now - start;
  }

  ScopedStepClock clock;
};

}  // namespace

TEST(FrameRate, FrameTimeFromRate) {
  static const struct {
    const char* name;
    uint16_t fps;
    int32_t frameTime;
  } cases[] = {
      {"game rate", 30, 31},  {"sixty", 60, 15},      {"sixty-five", 65, 14},
      {"zero", 0, 2000},      {"unpaced", 26214, 26214}, {"single frame", 30583, 30583},
      {"above 950", 951, 0},  {"maximum", 65535, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetFrameRate(c.fps);
    EXPECT_EQ(Settings().frameTime, c.frameTime);
  }
}

TEST_F(Pacing, WorkedExamplesOfTheDrift) {
  // 10 ms of work sleeps to 31: exact on a stepped clock.
  EXPECT_EQ(Frame(10), 31u);
  EXPECT_EQ(FrameDrift(), 0);
  // A frame that overran to 33 leaves a drift of 2; the next waits to 29.
  EXPECT_EQ(Frame(33), 33u);
  EXPECT_EQ(FrameDrift(), 2);
  EXPECT_EQ(Frame(5), 29u);
  EXPECT_EQ(FrameDrift(), 0);
  // 40 ms of work: no sleep, drift 9, next frame waits to 22.
  EXPECT_EQ(Frame(40), 40u);
  EXPECT_EQ(FrameDrift(), 9);
  EXPECT_EQ(Frame(1), 22u);
  // 100 ms: drift 69 clamped to 15.
  EXPECT_EQ(Frame(100), 100u);
  EXPECT_EQ(FrameDrift(), 15);
  // A 500 ms frame is followed by one that waits 16 ms less, not a burst.
  Frame(500);
  EXPECT_EQ(FrameDrift(), 15);
  EXPECT_EQ(Frame(0), 16u);
  // Each wait is one sleep for the time left: 21, 24, 21 and 16 ms.
  EXPECT_EQ(clock.os.sleeps, (std::vector<uint32_t>{21, 24, 21, 16}));
}

TEST_F(Pacing, ASleepThatComesBackEarlyIsToppedUp) {
  // A clock that moves only half of each sleep asked for.
  struct HalfSleep : StepClockOs {
    void OsSleep(uint32_t ms) override {
      sleeps.push_back(ms);
      now += (ms + 1) / 2;
    }
  } half;
  OsInstall(&half);
  g_os = &half;
  EXPECT_EQ(Frame(10), 0u);  // the frame's length shows on half's clock
  EXPECT_EQ(half.now - 1000, 31u);
  EXPECT_EQ(half.sleeps, (std::vector<uint32_t>{21, 10, 5, 2, 1}));
  EXPECT_EQ(FrameDrift(), 0);
  OsInstall(&clock.os);
}

TEST_F(Pacing, BackgroundWindowSleepsTwoFramesMore) {
  OnFocus(EVENT_FOCUS_LOST);
  EXPECT_EQ(Frame(10), 31u + 62u);
  EXPECT_EQ(clock.os.sleeps.back(), 62u);
  SetFrameRate(26214);  // unpaced frames skip the background sleep too
  EXPECT_EQ(Frame(3), 3u);
  OnFocus(EVENT_FOCUS_GAINED);
  SetFrameRate(30);
  EXPECT_EQ(Frame(10), 31u);
  InputResetForTest();
}

TEST_F(Pacing, DriftStaysWithinHalfAFrame) {
  static const uint32_t works[] = {0, 90, 3, 47, 31, 32, 30, 200, 0, 0, 15, 16};
  for (uint32_t w : works) {
    Frame(w);
    EXPECT_LE(FrameDrift(), 15);
    EXPECT_GE(FrameDrift(), -15);
  }
}

TEST_F(Pacing, UnpacedAndSingleFrameModes) {
  SetFrameRate(26214);
  EXPECT_EQ(Frame(3), 3u);  // no wait, no background sleep either
  EXPECT_EQ(FrameDrift(), 0);
  EXPECT_EQ(g_closes, 0);
  SetFrameRate(30583);
  EXPECT_EQ(Frame(3), 3u);
  EXPECT_EQ(g_closes, 1);  // one frame, then the close request
}

TEST_F(Pacing, ClearedRunningFlagRunsNoFrame) {
  SetRunning(false);
  EXPECT_EQ(Frame(10), 0u);
}

TEST(Clock, SleepLimitAndElapsed) {
  ScopedStepClock clock;
  clock.os.now = 5000;
  ClockMarkStart();
  clock.os.now = 7500;
  EXPECT_EQ(ElapsedMs(), 2500u);
  EXPECT_EQ(ElapsedSeconds(), 2u);
  SleepMs(299999);
  SleepMs(300000);
  SleepMs(4000000000u);
  ASSERT_EQ(clock.os.sleeps.size(), 1u);
  EXPECT_EQ(clock.os.sleeps[0], 299999u);
}

TEST(Clock, RealClockIsMonotonicMilliseconds) {
  OSEnvironment os;
  uint32_t a = os.OsClock();
  os.OsSleep(20);
  uint32_t b = os.OsClock();
  EXPECT_GE(b - a, 20u);  // the clock counts wall time through a sleep
}

// A write to a socket whose peer has gone (the display server at the end of
// a desktop session) must come back as an error, so the release can still
// keep the game: the process must not die of SIGPIPE.
TEST(CloseSignals, AWriteToAVanishedPeerFailsInsteadOfEndingTheProcess) {
  struct sigaction before[3] = {};
  const int kept[3] = {SIGPIPE, SIGINT, SIGTERM};
  for (int i = 0; i < 3; ++i) sigaction(kept[i], nullptr, &before[i]);
  InstallCloseSignals();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[1]);
  const char byte = 1;
  EXPECT_EQ(write(pair[0], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(pair[0]);
  for (int i = 0; i < 3; ++i) sigaction(kept[i], &before[i], nullptr);
}
