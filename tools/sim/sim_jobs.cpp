/*
 * Splits a run of games over forked children, each writing raw SimResult records into its own
 * pipe. SimPlayInJobs forks them all, then reads the pipes in turn, so the read order alone
 * restores the order of the games and no game number is sent. A pipe reports its end only once
 * every copy of its write end is closed, so the parent drops its copy before the next fork.
 */
#include "tools/sim/sim_jobs.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/processors.h"
#include "engine/core/text.h"

namespace {

struct Job {
  pid_t pid = -1;
  int results = -1;  // read end of the job's pipe
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    // A signal that arrives before any byte is written is no failure, so the call is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// False at the end of the pipe before a whole result (the job is gone).
bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// The child's whole life: its share of the games, one result record each,
// then out without running the parent's exit handlers or flushing its
// copies of the parent's buffers.
[[noreturn]] void RunJob(int64_t first, int64_t count, int jobs, const std::function<SimOptions(int64_t)>& plan,
                         int out) {
  for (int64_t i = first; i < count; i += jobs) {
    const SimResult r = SimPlayGame(plan(i));
    if (!WriteAll(out, &r, sizeof r)) _exit(1);
  }
  _exit(0);
}

void EndJobs(std::vector<Job>& jobs) {
  for (Job& j : jobs) {
    if (j.results >= 0) close(j.results);
    // The test keeps -1 away from kill, where it would mean every process the caller may signal.
    if (j.pid > 0) kill(j.pid, SIGTERM);
  }
  for (Job& j : jobs)
    if (j.pid > 0) waitpid(j.pid, nullptr, 0);
  jobs.clear();
}

}  // namespace

int SimProcessorCount() { return ProcessorsAvailable(); }

bool SimPlayInJobs(int64_t count, int jobs, const std::function<SimOptions(int64_t)>& plan,
                   const std::function<void(int64_t, const SimResult&)>& deliver, char* error, size_t errorCapacity) {
  if (count <= 0) return true;
  // With 3 games and 8 jobs only 3 children are started, so each has a game to play.
  if (jobs > count) jobs = int(count);
  if (jobs <= 1) {
    for (int64_t i = 0; i < count; ++i) deliver(i, SimPlayGame(plan(i)));
    return true;
  }
  std::fflush(nullptr);  // nothing buffered is copied into the children
  std::vector<Job> children;
  for (int j = 0; j < jobs; ++j) {
    int fds[2];
    if (pipe(fds) != 0) {
      TextFormat(error, errorCapacity, "cannot make a pipe for job %d: %s", j + 1, std::strerror(errno));
      EndJobs(children);
      return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // The fork copied the read ends of the earlier jobs' pipes; left open here, they would keep
      // those jobs from noticing that the parent is gone.
      for (const Job& other : children) close(other.results);
      RunJob(j, count, jobs, plan, fds[1]);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      TextFormat(error, errorCapacity, "cannot start job %d: %s", j + 1, std::strerror(errno));
      EndJobs(children);
      return false;
    }
    children.push_back({pid, fds[0]});
  }
  // A job that runs ahead fills its pipe and blocks in write until its turn is read. This cannot
  // deadlock, as the job being waited for depends on no other job.
  for (int64_t i = 0; i < count; ++i) {
    SimResult r;
    if (!ReadAll(children[size_t(i % jobs)].results, &r, sizeof r)) {
      TextFormat(error, errorCapacity, "job %d stopped before game %lld", int(i % jobs) + 1, (long long)i + 1);
      EndJobs(children);
      return false;
    }
    deliver(i, r);
  }
  for (Job& j : children) {
    close(j.results);
    j.results = -1;
    int status = 0;
    waitpid(j.pid, &status, 0);
    j.pid = -1;
  }
  return true;
}
