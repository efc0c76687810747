// Sharing high scores against servers on loopback, on the real clock: how
// long a row takes and how often the waiting screen is drawn meanwhile.
//
//   BM_ShareHealthy      six rows against a server that answers each at once
//                        with yolkshaper-scored's reply to a new score (a
//                        status line, seven headers, a blank line, "[OK]");
//                        the time is the whole share of six rows.
//   BM_ShareSlow/KIND    one row against a server that misbehaves (below);
//                        the time is the row's.
//
// Counters: "frames" the waiting frames presented, "fps" of them per second
// of the row, "gap_ms" the longest time without a new frame (from the start,
// between frames, to the end).
//
//   build/bench/share_bench --benchmark_filter=Healthy --benchmark_repetitions=5
//   build/bench/share_bench --benchmark_filter=Slow
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/core/clock.h"
#include "engine/net/net.h"
#include "engine/storage/settings_store.h"
#include "game/scores/score_submit.h"

namespace {

// What yolkshaper-scored answered to a new score, byte for byte (its date
// aside).
const char SCORED_REPLY[] =
    "HTTP/1.1 200 OK\r\nDate: Sat, 02 Jan 2027 13:36:11 GMT\r\nConnection: close\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\nX-Content-Type-Options: nosniff\r\n"
    "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\nCache-Control: no-store\r\n"
    "Content-Length: 18\r\n\r\n[OK] score stored\n";

enum Kind { HEALTHY, ENDLESS_LINE, TRICKLE, CLOSES, RESETS };
const char* const KIND_NAMES[] = {"healthy", "endless_line", "trickle", "closes", "resets"};

// A server on 127.0.0.1 that takes connections and answers each as kind
// says, until stopped.
class Server {
 public:
  explicit Server(Kind kind) : kind_(kind) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~Server() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  bool Readable(int fd, int milliseconds) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
  }
  void ReadHead(int peer) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && Readable(peer, 3000)) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, size_t(n));
    }
  }
  void Answer(int peer) {
    ReadHead(peer);
    const uint32_t start = ClockMonotonicMs();
    switch (kind_) {
      case HEALTHY:
        send(peer, SCORED_REPLY, sizeof SCORED_REPLY - 1, MSG_NOSIGNAL);
        break;
      case ENDLESS_LINE: {
        // As fast as the game reads, never a line end; given up after 10 s.
        std::vector<char> bytes(65536, 'x');
        while (!stop_ && ClockMonotonicMs() - start < 10000) {
          pollfd p = {peer, POLLOUT, 0};
          if (poll(&p, 1, 100) <= 0) continue;
          if (send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) break;
        }
        break;
      }
      case TRICKLE:
        // The reply a byte every 500 ms, for 3 s; then the server closes.
        for (size_t i = 0; !stop_ && ClockMonotonicMs() - start < 3000; ++i) {
          if (send(peer, SCORED_REPLY + i, 1, MSG_NOSIGNAL) < 0) break;
          usleep(500 * 1000);
        }
        break;
      case CLOSES:
        break;
      case RESETS: {
        linger abort = {1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
      }
    }
    close(peer);
  }
  void Run() {
    while (!stop_) {
      if (!Readable(fd_, 20)) continue;
      const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer >= 0) Answer(peer);
    }
  }

  Kind kind_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::vector<uint32_t> g_frames;  // when each waiting frame was presented
void RecordFrame() { g_frames.push_back(ClockMonotonicMs()); }

// A share of rows rows (new entries each time), its frames recorded.
struct Share {
  uint32_t milliseconds = 0;
  uint32_t longestGap = 0;
  size_t frames = 0;
  int failed = 0;
};

Share RunShare(uint16_t port, int rows, int32_t firstId) {
  SettingSet(SCORE_SERVER_SETTING, ("127.0.0.1:" + std::to_string(port)).c_str());
  g_frames.clear();
  Share share;
  const uint32_t start = ClockMonotonicMs();
  for (int row = 0; row < rows; ++row) {
    const ScoreSubmission entry = {{"Bench", "Medium", "111", "", ""}, {1250 + row, 7, 0, 12, 2147483647},
                                   firstId + row};
    if (SubmitScoreEntry(entry, "Yolkshaper") == SHARE_FAILED) ++share.failed;
  }
  const uint32_t end = ClockMonotonicMs();
  share.milliseconds = end - start;
  share.frames = g_frames.size();
  uint32_t last = start;
  for (uint32_t at : g_frames) {
    if (at - last > share.longestGap) share.longestGap = at - last;
    last = at;
  }
  if (end - last > share.longestGap) share.longestGap = end - last;
  return share;
}

void SetUp() {
  NetStart();
  SettingsClear();
  Subsystems().present = RecordFrame;
  SetShareAnimation(0, -1, 0, 1);
}

void Report(benchmark::State& state, const Share& share) {
  state.counters["frames"] = double(share.frames);
  state.counters["fps"] = share.milliseconds > 0 ? 1000.0 * double(share.frames) / share.milliseconds : 0;
  state.counters["gap_ms"] = double(share.longestGap);
  state.counters["failed"] = double(share.failed);
}

void BM_ShareHealthy(benchmark::State& state) {
  SetUp();
  Server server(HEALTHY);
  static int32_t id = 100000;
  Share share;
  for (auto _ : state) {
    share = RunShare(server.port(), 6, id);
    id += 6;
    if (share.failed) state.SkipWithError("a row failed against a healthy server");
  }
  Report(state, share);
}
BENCHMARK(BM_ShareHealthy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShareSlow(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  state.SetLabel(KIND_NAMES[kind]);
  SetUp();
  Server server(kind);
  Share share;
  for (auto _ : state) share = RunShare(server.port(), 1, 1);
  if (share.failed != 1) state.SkipWithError("a misbehaving server's row did not fail");
  Report(state, share);
}
BENCHMARK(BM_ShareSlow)
    ->Arg(ENDLESS_LINE)
    ->Arg(TRICKLE)
    ->Arg(CLOSES)
    ->Arg(RESETS)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
