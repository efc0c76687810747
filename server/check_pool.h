// The replay checks' own threads: a bounded queue of jobs, each from a
// client (an address, or an IPv6 /64), run by a few threads of lower
// priority than the request threads. A client may have at most perClient
// jobs queued or running, and at most queue jobs wait in all; a job past
// either is refused at once, never queued. So however many clients send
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
// The check threads' nice value: when the cores are all busy, the request
// threads (nice 0) go first.
constexpr int SCORED_CHECK_NICE = 10;

struct CheckPoolLimits {
  int threads = 0;                                   // 0: CheckPoolDefaultThreads()
  int queue = SCORED_CHECK_QUEUE_DEFAULT;            // jobs waiting, in all
  int perClient = SCORED_CHECKS_PER_CLIENT_DEFAULT;  // jobs waiting or running, per client; 0: no cap
};

// A quarter of the cores, 1 to 4: a check takes one core for at most some
// 35 ms, a ten-minute game's some 3 ms.
int CheckPoolDefaultThreads();

// Runs a check; cancelled when the pool stopped before it ran (it should
// then only answer that the server is going away).
using CheckJob = std::function<void(bool cancelled)>;

enum CheckAdmit { CHECK_ADMITTED, CHECK_POOL_FULL, CHECK_CLIENT_FULL };

class CheckPool {
 public:
  explicit CheckPool(const CheckPoolLimits& limits);
  ~CheckPool();
  CheckPool(const CheckPool&) = delete;
  CheckPool& operator=(const CheckPool&) = delete;

  // Queues job for client; CHECK_CLIENT_FULL past the client's cap,
  // CHECK_POOL_FULL past the queue's (or once stopped). A job refused is
  // never run.
  CheckAdmit Submit(const std::string& client, CheckJob job);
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
  void Work();
  void Done(const std::string& client);  // under the lock

  CheckPoolLimits limits_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::unordered_map<std::string, int> perClient_;  // jobs queued or running
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
