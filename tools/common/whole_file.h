// Reading a whole file named by a path, for the command-line tools (the
// game's own files go through the engine's file layer instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Every byte of the file at path into bytes. False, with bytes untouched,
// when the file cannot be opened or read or holds more than limit bytes.
bool ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>* bytes);
