/*
 * Collects a file in 64 KB blocks in a local vector and swaps it into the caller's only when every
 * read succeeded.
 */
#include "tools/common/whole_file.h"

#include <cstdio>

bool ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> read;
  uint8_t buffer[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // read never grows past limit, so the subtraction cannot wrap; exactly limit bytes still pass.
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
