// The services object's files and folders through open(2), stat(2) and
// friends: the same on Linux and in a browser page (emscripten's file
// system), so both back ends build this one file (the browser's names it in
// VANTOR_BACK_END_SHARED_SOURCES_web).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/os/os_environment.h"

FILE* OSEnvironment::OsOpen(const char* name, uint8_t flags) {
  if (!name) return nullptr;
  // The same four modes as the generic open, as open(2) flags.
  int access = O_RDONLY;
  const char* mode = "rb";
  if (flags & OS_OPEN_UPDATE) {
    access = O_RDWR;
    mode = "r+";
  } else if (flags & OS_OPEN_APPEND) {
    access = O_RDWR | O_CREAT | O_APPEND;
    mode = "a+";
  } else if (flags & (OS_OPEN_WRITE | OS_OPEN_UNBUFFERED)) {
    access = O_WRONLY | O_CREAT | O_TRUNC;
    mode = "wb";
  }
  const int fd = open(name, access | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  const bool reads = access != (O_WRONLY | O_CREAT | O_TRUNC);
  if (reads && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    close(fd);
    return nullptr;
  }
  if (flags & OS_OPEN_UNBUFFERED) setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

bool OSEnvironment::OsMakeFolder(const char* path) {
  if (!path || !*path) return false;
  if (mkdir(path, 0755) == 0) return true;
  struct stat info;
  return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool OSEnvironment::OsChangeFolder(const char* path) { return path && chdir(path) == 0; }

bool OSEnvironment::OsIsFolder(const char* path) {
  struct stat info;
  return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool OSEnvironment::OsCurrentFolder(char* path, size_t capacity) {
  char here[4096];
  if (!path || !getcwd(here, sizeof here) || strlen(here) >= capacity) return false;
  memcpy(path, here, strlen(here) + 1);
  return true;
}
