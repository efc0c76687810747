// A scratch per-user folder for fuzz targets that write files: memory-backed
// (/dev/shm) when there is one, since every input is written and synced;
// removed when the fuzzer ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/file_table.h"

inline void FuzzUseScratchUserFolder(const std::string& name) {
  std::string shm = "/dev/shm/yolkshaper-" + name + "-XXXXXX";
  std::string tmp = "/tmp/yolkshaper-" + name + "-XXXXXX";
  const char* folder = mkdtemp(shm.data());
  if (!folder) folder = mkdtemp(tmp.data());
  if (!folder) abort();
  static std::string made;
  made = folder;
  atexit([] { std::filesystem::remove_all(made); });
  SetUserFolder((made + "/").c_str(), 0);
}
