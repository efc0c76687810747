// The whole game, each case in a process of its own (forked, so every start
// is a first start of the engine in that process), on SDL's dummy video and
// audio drivers with a user folder of its own:
// - BM_StartToFirstFrame: from the engine's start sequence (AppInit with the
//   game's hooks, run from the folder that holds "data/") to the first frame
//   of the main menu drawn and presented;
// - BM_MainMenuFrame: one frame of the main menu, drawn and presented, as
//   the main loop runs it, back to back (without the frame's wait; the
//   share of a processor the paced menu takes is scripts/measure-menu.sh's).
// Times are the child's own monotonic clock, handed over through a pipe.
//
//   taskset -c 2 build/bench/game_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/app/app_main.h"
#include "game/frontend/game_startup.h"

namespace {

double NowSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A user folder for the runs of this benchmark process, removed at exit.
const std::string& UserFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/ys-game-bench.XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string f = made ? made : "";
    if (!f.empty()) std::atexit([] { (void)!std::system(("rm -rf " + UserFolder()).c_str()); });
    return f;
  }();
  return folder;
}

// In the child: the game started as the program starts it, then frames
// (the first one included) each timed and written to out until the pipe
// closes. Never returns.
[[noreturn]] void RunGame(int out, int frames) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_DATA_HOME", UserFolder().c_str(), 1);
  const std::string build = std::string(YS_DATA_DIR) + "/..";
  if (chdir(build.c_str()) != 0) _exit(2);
  static char name[] = "yolkshaper";
  static char* argv[] = {name, nullptr};
  SetArguments(1, argv);
  double start = NowSeconds();
  if (!AppInit(YolkshaperGame())) _exit(3);
  EngineSubsystems& engine = Subsystems();
  for (int n = 0; frames == 0 || n < frames; ++n) {
    engine.screenFrame();
    engine.present();
    const double end = NowSeconds();
    const double took = end - start;
    if (write(out, &took, sizeof took) != sizeof took) break;
    start = NowSeconds();
  }
  _exit(0);
}

struct Child {
  pid_t pid = -1;
  int in = -1;
};

Child StartChild(int frames) {
  int fds[2];
  Child c;
  if (pipe(fds) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    close(fds[0]);
    RunGame(fds[1], frames);
  }
  close(fds[1]);
  c.in = fds[0];
  return c;
}

bool ReadTime(const Child& c, double* seconds) {
  size_t got = 0;
  char* p = reinterpret_cast<char*>(seconds);
  while (got < sizeof *seconds) {
    const ssize_t n = read(c.in, p + got, sizeof *seconds - got);
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

void EndChild(Child& c) {
  if (c.in >= 0) close(c.in);
  if (c.pid > 0) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
  }
  c = Child();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  if (UserFolder().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    Child c = StartChild(1);
    double seconds = 0;
    const bool ok = ReadTime(c, &seconds);
    EndChild(c);
    if (!ok) {
      state.SkipWithError("the game did not start");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame(benchmark::State& state) {
  if (UserFolder().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  Child c = StartChild(0);
  double seconds = 0;
  // The first frames settle the menu (its opening transition).
  for (int n = 0; n < 30; ++n) {
    if (!ReadTime(c, &seconds)) {
      EndChild(c);
      state.SkipWithError("the game did not start");
      return;
    }
  }
  for (auto _ : state) {
    if (!ReadTime(c, &seconds)) {
      state.SkipWithError("the game stopped");
      break;
    }
    state.SetIterationTime(seconds);
  }
  EndChild(c);
}
BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
