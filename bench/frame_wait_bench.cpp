// The frame wait at 30 frames a second on the real clock, a frame with no
// work in it: the main loop's RunFrame (one sleep for the time left) beside
// the loop it replaced (1 ms sleeps until the frame time is reached). The
// figure that matters is the CPU time a frame costs (the benchmark's CPU
// column, this thread's own); the wall time of both is the frame time.
// "wakes" counts the sleeps a frame takes.
//
//   taskset -c 2 build/bench/frame_wait_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "engine/app/app_main.h"
#include "engine/app/main_loop.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/os/os_environment.h"

namespace {

// The Linux services with the sleeps counted.
class CountingOs : public OSEnvironment {
 public:
  void OsSleep(uint32_t milliseconds) override {
    ++sleeps;
    OSEnvironment::OsSleep(milliseconds);
  }
  uint64_t sleeps = 0;
};

void Nothing() {}

// The wait as it was: 1 ms steps until the frame time (less the drift) has
// passed, then the drift carried over, clamped to half a frame.
void OldFrameWait(int32_t frameTime, int32_t& drift) {
  const uint32_t start = ElapsedMs();
  int32_t elapsed = int32_t(ElapsedMs() - start);
  while (frameTime - drift > elapsed) {
    Os().OsSleep(1);
    elapsed = int32_t(ElapsedMs() - start);
  }
  drift += elapsed - frameTime;
  const int32_t half = frameTime / 2;
  if (drift > half) drift = half;
  if (drift < -half) drift = -half;
}

void BM_FrameWait(benchmark::State& state) {
  const bool oneSleep = state.range(0) != 0;
  CountingOs os;
  OsInstall(&os);
  SettingsResetForTest();
  AppResetForTest();
  SubsystemsResetForTest();
  FrameDriftResetForTest();
  Subsystems().screenFrame = Nothing;
  Subsystems().present = Nothing;
  SetFrameRate(30);
  const int32_t frameTime = Settings().frameTime;
  int32_t drift = 0;
  for (auto _ : state) {
    if (oneSleep) RunFrame();
    else OldFrameWait(frameTime, drift);
  }
  state.counters["wakes"] = double(os.sleeps) / double(state.iterations());
  SubsystemsResetForTest();
  OsInstall(nullptr);
}
BENCHMARK(BM_FrameWait)->ArgName("one_sleep")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
