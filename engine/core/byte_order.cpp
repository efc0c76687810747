/*
 * Multi-byte values are joined or split by shifts, lowest byte first, so the LE functions give the
 * same bytes on any host; the plain 16-bit pair copies memory in the host's own order.
 */
#include "engine/core/byte_order.h"

#include <cstring>

uint16_t GetU16LE(const void* address) {
  auto* b = static_cast<const uint8_t*>(address);
  return uint16_t(b[0] | b[1] << 8);
}

uint32_t GetU32LE(const void* address) {
  auto* b = static_cast<const uint8_t*>(address);
  // Each byte is widened first, since b[3] << 24 as a plain int could reach the sign bit.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PutU16LE(void* address, uint16_t value) {
  auto* b = static_cast<uint8_t*>(address);
  b[0] = uint8_t(value);
  b[1] = uint8_t(value >> 8);
}

void PutU32LE(void* address, uint32_t value) {
  auto* b = static_cast<uint8_t*>(address);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(value >> (8 * i));
}

uint8_t GetU8(const void* address) { return *static_cast<const uint8_t*>(address); }
void PutU8(void* address, uint8_t value) { *static_cast<uint8_t*>(address) = value; }

uint16_t GetU16(const void* address) {
  uint16_t v;
  memcpy(&v, address, 2);
  return v;
}

void PutU16(void* address, uint16_t value) { memcpy(address, &value, 2); }
