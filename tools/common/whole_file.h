// Reading a whole file named by a path, for the command-line tools (the
// game's own files go through the engine's file layer instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Every byte of the file at path into bytes. False, with bytes untouched,
// when the file cannot be opened or read or holds more than limit bytes.
bool ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>* bytes);

// What ReadRegularFile found.
enum RegularFileRead { REGULAR_READ, REGULAR_UNREADABLE, REGULAR_NOT_REGULAR, REGULAR_TOO_LARGE };
// Every byte of the regular file at path into bytes (untouched unless
// REGULAR_READ). Opened without waiting, so a FIFO or a device in its place
// is refused at once (REGULAR_NOT_REGULAR) instead of blocking the read;
// errno holds the reason of REGULAR_UNREADABLE.
RegularFileRead ReadRegularFile(const char* path, size_t limit, std::vector<uint8_t>* bytes);
