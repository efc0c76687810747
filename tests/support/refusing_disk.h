// A file system that takes nothing, for the paths that must tell the player
// a save failed: every open for writing is refused as a read-only folder
// would refuse it, or opens /dev/full so that the writes fail as on a full
// disk (NONE writes as usual). Reading works as usual. The lines the
// program means for standard error are recorded instead of printed.
#pragma once

#include <errno.h>

#include <string>
#include <vector>

#include "engine/os/os_environment.h"

class RefusingDiskOs : public OSEnvironment {
 public:
  enum Kind { READ_ONLY, FULL, NONE };  // NONE: writes as usual, lines recorded
  explicit RefusingDiskOs(Kind kind) : kind_(kind) {}

  FILE* OsOpen(const char* name, uint8_t flags) override {
    if (kind_ == NONE || !(flags & (OS_OPEN_WRITE | OS_OPEN_UPDATE | OS_OPEN_APPEND | OS_OPEN_UNBUFFERED)))
      return OSEnvironment::OsOpen(name, flags);
    if (kind_ == FULL) return OSEnvironment::OsOpen("/dev/full", OS_OPEN_WRITE);
    errno = EROFS;
    return nullptr;
  }
  void OsShowError(const char* text) override { lines.push_back(text); }

  std::vector<std::string> lines;

 private:
  Kind kind_;
};
