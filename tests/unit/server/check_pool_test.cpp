// The replay checks' pool: a client's share and the queue's bound refuse
// at once, every admitted job runs once, and stopping runs the queued ones
// cancelled while the running ones finish.
#include "server/check_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Jobs that wait until the test lets them go.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(hold, [this] { return open_; });
  }
  void WaitForWaiting(int count) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return waiting_ >= count; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

}  // namespace

TEST(CheckPoolTest, AClientsShareAndTheQueueAreBounded) {
  CheckPoolLimits limits;
  limits.threads = 2;
  limits.queue = 3;
  limits.perClient = 2;
  CheckPool pool(limits);
  ASSERT_EQ(pool.Threads(), 2);
  Gate gate;
  std::atomic<int> ran{0}, cancelled{0};
  auto job = [&](bool c) {
    if (c) {
      ++cancelled;
      return;
    }
    gate.Wait();
    ++ran;
  };
  // Two running (one per thread), from two clients.
  EXPECT_EQ(pool.Submit("a", job, 0), CHECK_ADMITTED);
  EXPECT_EQ(pool.Submit("b", job, 0), CHECK_ADMITTED);
  gate.WaitForWaiting(2);
  struct Case {
    const char* name;
    const char* client;
    CheckAdmit admit;
  };
  const Case cases[] = {
      {"a's second: queued", "a", CHECK_ADMITTED},
      {"a's third: past its share", "a", CHECK_CLIENT_FULL},
      {"c: queued", "c", CHECK_ADMITTED},
      {"d: queued, the queue full", "d", CHECK_ADMITTED},
      {"e: past the queue", "e", CHECK_POOL_FULL},
      {"c again: past the queue before its share", "c", CHECK_POOL_FULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pool.Submit(c.client, job, 0), c.admit);
  }
  EXPECT_EQ(pool.Waiting(), 3);
  gate.Open();
  pool.Stop();
  // The two running finished; the queued ran, or were cancelled by the stop.
  EXPECT_EQ(ran + cancelled, 5);
  EXPECT_GE(ran.load(), 2);
  EXPECT_EQ(pool.Submit("a", job, 0), CHECK_POOL_FULL);  // stopped
}

TEST(CheckPoolTest, AStopCancelsWhatIsQueued) {
  CheckPoolLimits limits;
  limits.threads = 1;
  limits.queue = 10;
  limits.perClient = 0;  // no share per client
  limits.perClientPerMinute = 0;
  CheckPool pool(limits);
  Gate gate;
  std::atomic<int> ran{0}, cancelled{0};
  ASSERT_EQ(pool.Submit(
                "a",
                [&](bool) {
                  gate.Wait();
                  ++ran;
                },
                0),
            CHECK_ADMITTED);
  gate.WaitForWaiting(1);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(pool.Submit("a", [&](bool c) { c ? ++cancelled : ++ran; }, 0), CHECK_ADMITTED);
  std::thread stopper([&] { pool.Stop(); });
  // The stop is under way before the running job ends.
  while (!pool.Stopping()) std::this_thread::yield();
  gate.Open();
  stopper.join();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(cancelled, 5);
}

// A client starts at most its minute's share at once, then one every
// 60 / perClientPerMinute s; another client is not held by it.
TEST(CheckPoolTest, AClientsMinuteIsBounded) {
  CheckPoolLimits limits;
  limits.threads = 1;
  limits.perClient = 0;
  limits.perClientPerMinute = 3;
  CheckPool pool(limits);
  auto nothing = [](bool) {};
  struct Case {
    const char* name;
    const char* client;
    int64_t ms;
    CheckAdmit admit;
    int64_t retryAfterMs;  // when refused for the rate
  };
  const Case cases[] = {
      {"first", "a", 1000, CHECK_ADMITTED, 0},
      {"second", "a", 1000, CHECK_ADMITTED, 0},
      {"third", "a", 1000, CHECK_ADMITTED, 0},
      {"fourth at once", "a", 1000, CHECK_CLIENT_RATE, 20001},
      {"another client", "b", 1000, CHECK_ADMITTED, 0},
      {"a third of a minute later", "a", 21000, CHECK_ADMITTED, 0},
      {"and no more", "a", 21000, CHECK_CLIENT_RATE, 20001},
      {"a minute later: the whole share", "a", 100000, CHECK_ADMITTED, 0},
      {"second of it", "a", 100000, CHECK_ADMITTED, 0},
      {"third of it", "a", 100000, CHECK_ADMITTED, 0},
      {"past it", "a", 100000, CHECK_CLIENT_RATE, 20001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t retry = 0;
    EXPECT_EQ(pool.Submit(c.client, nothing, c.ms, &retry), c.admit);
    if (c.admit == CHECK_CLIENT_RATE) EXPECT_EQ(retry, c.retryAfterMs);
  }
}
