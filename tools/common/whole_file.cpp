/*
 * Two bounded file readers for the tools, one on stdio and one on a descriptor. Both collect 64 KB
 * pieces in a local vector and swap it into the caller's only on success, so a failure midway
 * leaves no partial content behind. ReadRegularFile also checks the file's type before reading and
 * tells failures apart.
 */
#include "tools/common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> read;
  uint8_t buffer[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Subtracting cannot wrap, because read never grows beyond limit. With a limit of 100000, a
    // first piece of 65536 leaves room for 34464.
    if (got > limit - read.size()) {
      ok = false;
      break;
    }
    read.insert(read.end(), buffer, buffer + got);
  }
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  if (ok) bytes->swap(read);
  return ok;
}

RegularFileRead ReadRegularFile(const char* path, size_t limit, std::vector<uint8_t>* bytes) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return REGULAR_UNREADABLE;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return REGULAR_NOT_REGULAR;
  }
  std::vector<uint8_t> read;
  uint8_t buffer[65536];
  RegularFileRead outcome = REGULAR_READ;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      outcome = REGULAR_UNREADABLE;
      break;
    }
    if (size_t(got) > limit - read.size()) {
      outcome = REGULAR_TOO_LARGE;
      break;
    }
    read.insert(read.end(), buffer, buffer + got);
  }
  // close may change errno, which the caller needs for REGULAR_UNREADABLE.
  const int reason = errno;
  close(fd);
  errno = reason;
  if (outcome == REGULAR_READ) bytes->swap(read);
  return outcome;
}
