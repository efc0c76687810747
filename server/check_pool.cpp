/*
 * Runs queued jobs on a fixed set of worker threads and decides on arrival which ones get in.
 * Submit tests the queue, the client's jobs and its rate under one lock, then wakes a worker. Work
 * takes jobs in order of arrival, runs them outside the lock and gives the client's slot back
 * through Done. Stop has the workers empty the queue with cancelled set, then joins them.
 */
#include "server/check_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

int CheckPoolDefaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()) / 6, 1, 4); }

CheckPool::CheckPool(const CheckPoolLimits& limits) : limits_(limits) {
  const int threads = std::clamp(limits.threads > 0 ? limits.threads : CheckPoolDefaultThreads(), 1,
                                 SCORED_CHECK_THREADS_MAX);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CheckPool::~CheckPool() { Stop(); }

CheckAdmit CheckPool::Submit(const std::string& client, CheckJob job, int64_t nowMs, int64_t* retryAfterMs) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The rate is tested last, so a job refused for a full queue or a full client costs none of
    // the client's allowance.
    if (stopping_ || int(queue_.size()) >= limits_.queue) return CHECK_POOL_FULL;
    auto held = perClient_.find(client);
    if (limits_.perClient > 0 && held != perClient_.end() && held->second >= limits_.perClient)
      return CHECK_CLIENT_FULL;
    if (limits_.perClientPerMinute > 0) {
      // A bucket of perClientPerMinute, filled at that many a minute.
      const double whole = double(limits_.perClientPerMinute), perMs = whole / 60000.0;
      // Dropping a client whose bucket is full again changes nothing for it, as a new record
      // starts full too.
      if (rates_.size() >= SCORED_CHECK_RATES_MAX)
        for (auto at = rates_.begin(); at != rates_.end();)
          at = at->second.allowance + double(nowMs - at->second.atMs) * perMs >= whole ? rates_.erase(at)
                                                                                       : std::next(at);
      auto [rate, added] = rates_.try_emplace(client, Rate{whole, nowMs});
      Rate& r = rate->second;
      // At 30 a minute, 2000 ms bring back one job. Callers may get the lock out of time order; an
      // earlier nowMs adds nothing and leaves atMs alone, or the same span would be credited
      // twice.
      r.allowance = std::min(whole, r.allowance + double(std::max<int64_t>(0, nowMs - r.atMs)) * perMs);
      r.atMs = std::max(r.atMs, nowMs);
      if (r.allowance < 1.0) {
        if (retryAfterMs != nullptr) *retryAfterMs = int64_t((1.0 - r.allowance) / perMs) + 1;
        return CHECK_CLIENT_RATE;
      }
      r.allowance -= 1.0;
    }
    ++perClient_[client];
    queue_.push_back({client, std::move(job)});
  }
  wake_.notify_one();
  return CHECK_ADMITTED;
}

void CheckPool::Done(const std::string& client) {
  auto at = perClient_.find(client);
  if (at != perClient_.end() && --at->second <= 0) perClient_.erase(at);
}

void CheckPool::Work() {
  // Per thread on Linux: the checks give way to the request threads.
  setpriority(PRIO_PROCESS, unsigned(gettid()), SCORED_CHECK_NICE);
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    const bool cancelled = stopping_;
    hold.unlock();
    // A job must not throw, as the exception would leave the thread function and end the process,
    // nor call Stop, which would join its own thread.
    job.run(cancelled);
    hold.lock();
    Done(job.client);
  }
}

void CheckPool::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, which the workers need to finish.
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

int CheckPool::Waiting() const {
  std::lock_guard<std::mutex> hold(lock_);
  return int(queue_.size());
}

bool CheckPool::Stopping() const {
  std::lock_guard<std::mutex> hold(lock_);
  return stopping_;
}
