// The replay checks' own threads: a bounded queue of jobs, each from a
// client (an address, or an IPv6 /64), run by a few threads of lower
// priority than the request threads. A client may have at most perClient
// jobs queued or running and start at most perClientPerMinute in a minute
// (as many at once, then one every 60 / perClientPerMinute s), and at most
// queue jobs wait in all; a job past any of them is refused at once, never
// queued. So however many clients send
// costly uploads, the page and the submissions, served by the request
// threads, never wait for a check, and the checks' cost in all is bounded
// by their threads.
//
// All operations are safe from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

constexpr int SCORED_CHECK_THREADS_MAX = 64;
constexpr int SCORED_CHECK_QUEUE_DEFAULT = 64;
constexpr int SCORED_CHECK_QUEUE_MAX = 100000;
constexpr int SCORED_CHECKS_PER_CLIENT_DEFAULT = 2;
// The game sends a replay for each entry a share stores, one after another:
// a table's 30 entries fit at once. A client's refused uploads are then as
// few as its verified ones.
constexpr int SCORED_CHECKS_PER_MINUTE_DEFAULT = 30;
constexpr int SCORED_CHECKS_PER_MINUTE_MAX = 1000000;
// Clients whose minute is whole again are forgotten once this many are kept.
constexpr size_t SCORED_CHECK_RATES_MAX = 4096;
// The check threads' nice value: when the cores are all busy, the request
// threads (nice 0) go first.
constexpr int SCORED_CHECK_NICE = 10;

struct CheckPoolLimits {
  int threads = 0;                                   // 0: CheckPoolDefaultThreads()
  int queue = SCORED_CHECK_QUEUE_DEFAULT;            // jobs waiting, in all
  int perClient = SCORED_CHECKS_PER_CLIENT_DEFAULT;  // jobs waiting or running, per client; 0: no cap
  int perClientPerMinute = SCORED_CHECKS_PER_MINUTE_DEFAULT;  // jobs started, per client; 0: no cap
};

// A sixth of the cores, 1 to 4: a check takes one core for at most some
// 35 ms (a ten-minute game's some 3 ms), so two threads check 60 of the
// costliest uploads a second while the request threads keep the rest of
// a 15-core machine (measured: README, "What a check costs").
int CheckPoolDefaultThreads();

// Runs a check; cancelled when the pool stopped before it ran (it should
// then only answer that the server is going away).
using CheckJob = std::function<void(bool cancelled)>;

// CHECK_CLIENT_FULL: the client has perClient jobs; CHECK_CLIENT_RATE: it
// started its minute's share.
enum CheckAdmit { CHECK_ADMITTED, CHECK_POOL_FULL, CHECK_CLIENT_FULL, CHECK_CLIENT_RATE };

class CheckPool {
 public:
  explicit CheckPool(const CheckPoolLimits& limits);
  ~CheckPool();
  CheckPool(const CheckPool&) = delete;
  CheckPool& operator=(const CheckPool&) = delete;

  // Queues job for client at nowMs (a steady clock, milliseconds);
  // CHECK_CLIENT_FULL or CHECK_CLIENT_RATE past the client's caps (then
  // *retryAfterMs, when given: the wait until the rate allows one),
  // CHECK_POOL_FULL past the queue's (or once stopped). A job refused is
  // never run.
  CheckAdmit Submit(const std::string& client, CheckJob job, int64_t nowMs, int64_t* retryAfterMs = nullptr);
  // Runs the queued jobs cancelled, waits for the running ones, ends the
  // threads. Submit refuses from then on. Called again, does nothing.
  void Stop();

  int Threads() const { return int(threads_.size()); }
  int Waiting() const;    // jobs queued, not yet running
  bool Stopping() const;  // Stop has begun

 private:
  struct Job {
    std::string client;
    CheckJob run;
  };
  struct Rate {
    double allowance;  // jobs the client may start now
    int64_t atMs;      // when it was counted
  };
  void Work();
  void Done(const std::string& client);  // under the lock

  CheckPoolLimits limits_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::unordered_map<std::string, int> perClient_;  // jobs queued or running
  std::unordered_map<std::string, Rate> rates_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
