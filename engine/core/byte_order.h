// Values at any byte address of memory, in a fixed byte order: the file
// formats (saved game, high scores, replays) are built and read with these.
#pragma once

#include <cstdint>

uint16_t GetU16LE(const void* address);
uint32_t GetU32LE(const void* address);
void PutU16LE(void* address, uint16_t value);
void PutU32LE(void* address, uint32_t value);
uint8_t GetU8(const void* address);
void PutU8(void* address, uint8_t value);
uint16_t GetU16(const void* address);  // host order
void PutU16(void* address, uint16_t value);
