#include "server/check_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

int CheckPoolDefaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()) / 4, 1, 4); }

CheckPool::CheckPool(const CheckPoolLimits& limits) : limits_(limits) {
  const int threads = std::clamp(limits.threads > 0 ? limits.threads : CheckPoolDefaultThreads(), 1,
                                 SCORED_CHECK_THREADS_MAX);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CheckPool::~CheckPool() { Stop(); }

CheckAdmit CheckPool::Submit(const std::string& client, CheckJob job) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_ || int(queue_.size()) >= limits_.queue) return CHECK_POOL_FULL;
    int& held = perClient_[client];
    if (limits_.perClient > 0 && held >= limits_.perClient) {
      if (held == 0) perClient_.erase(client);
      return CHECK_CLIENT_FULL;
    }
    ++held;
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
