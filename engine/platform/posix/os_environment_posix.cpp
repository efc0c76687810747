// The services object on POSIX (Linux): deleting and syncing files (opening
// them and the folder calls are in files_posix.cpp, which the browser's back
// end builds too), the XDG data home, xdg-open, the program's folder
// from /proc/self/exe, the close signals through sigaction, and the core's
// monotonic clock.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"

extern char** environ;

namespace {

// Copies text into path only when it fits whole (capacity bytes).
bool CopyWhole(char* path, size_t capacity, const char* text) {
  if (!path || strlen(text) >= capacity) return false;
  memcpy(path, text, strlen(text) + 1);
  return true;
}

// xdg-open is started and forgotten; reap it so it leaves no zombie.
void ReapChildren() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

bool OSEnvironment::OsDeleteFile(const char* name) { return name && unlink(name) == 0; }

bool OSEnvironment::OsSyncFile(FILE* stream) { return stream && fsync(fileno(stream)) == 0; }

void OSEnvironment::OsSyncFolder(const char* path) {
  if (!path) return;
  const int folder = open(path, O_RDONLY | O_DIRECTORY);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

bool OSEnvironment::OsProgramFolder(char* path, size_t capacity) {
  char file[4096];
  const ssize_t n = readlink("/proc/self/exe", file, sizeof file - 1);
  if (n <= 0) return false;
  file[n] = 0;
  char* slash = strrchr(file, '/');
  if (!slash) return false;
  *slash = 0;
  return CopyWhole(path, capacity, file[0] ? file : "/");
}

bool OSEnvironment::OsUserFolder(char* name, size_t capacity) {
  if (!name) return false;
  char path[1024];
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    if (!TextCopy(path, sizeof path, xdg)) return false;
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return false;
    if (!TextFormat(path, sizeof path, "%s/.local/share", home)) return false;
  }
  // Create the data home one folder at a time, as a fresh account may lack
  // ~/.local or ~/.local/share.
  for (char* slash = strchr(path + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
    *slash = 0;
    bool made = OsMakeFolder(path);
    *slash = '/';
    if (!made) return false;
  }
  if (!OsMakeFolder(path)) return false;
  size_t len = strlen(path);
  if (len > 0 && path[len - 1] == '/') path[len - 1] = 0;
  if (!TextAppend(path, sizeof path, "/") || !TextAppend(path, sizeof path, name)) return false;
  if (!OsMakeFolder(path)) return false;
  if (!TextCopy(name, capacity, path)) return false;
  return true;
}

bool OSEnvironment::OsOpenUrl(const char* address) {
  if (!address) return false;
  if (strncmp(address, "http://", 7) != 0 && strncmp(address, "https://", 8) != 0) return false;
  ReapChildren();
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(address), nullptr};
  pid_t pid;
  return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0;
}

void OSEnvironment::OsCatchCloseSignals(OsSignalHandler handler) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A write to a peer that has gone (the X server's socket when the desktop
  // session ends) must fail as a result, not end the process before the
  // release has kept the game.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

uint32_t OSEnvironment::OsClock() { return ClockMonotonicMs(); }
void OSEnvironment::OsSleep(uint32_t milliseconds) { ClockSleep(milliseconds); }
