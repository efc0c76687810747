/*
 * Writes payloads with a checksum trailer and verifies them, both for files and for bytes in
 * memory. Writing computes the seal first, then puts payload and seal into a replacement file that
 * takes the old one's place on commit. Checking goes the other way: it digests everything before
 * the last 32 bytes and compares the result with the unmasked trailer.
 */
#include "engine/storage/sealed_file.h"

#include <cstring>

#include "engine/storage/file_replace.h"
#include "engine/storage/file_table.h"
#include "engine/storage/md5.h"
#include "engine/storage/mem_block.h"

namespace {

// Seal byte i holds hex character 31 - i of the digest, masked.
void SealFromHex(const char* hex, uint8_t seal[SEAL_BYTES]) {
  for (int i = 0; i < SEAL_BYTES; ++i) seal[i] = SealMask(uint8_t(hex[SEAL_BYTES - 1 - i]));
}

bool SealMatches(const char* hex, const uint8_t seal[SEAL_BYTES]) {
  char text[SEAL_BYTES + 1];
  // Undoes both steps of SealFromHex: seal[0] becomes the last hex character, seal[31] the first.
  for (int i = 0; i < SEAL_BYTES; ++i) text[SEAL_BYTES - 1 - i] = char(SealMask(seal[i]));
  text[SEAL_BYTES] = 0;
  return memcmp(text, hex, SEAL_BYTES) == 0;
}

}  // namespace

// For 'a' (0x61) the swap gives 0x16 and the XOR 0xDA; a second pass turns 0xDA into 0xAD and then
// 0x61. It undoes itself because both nibbles of 0xCC are equal.
uint8_t SealMask(uint8_t b) { return uint8_t(((b << 4) | (b >> 4)) ^ 0xCC); }

void SealCompute(const void* payload, int32_t count, uint8_t seal[SEAL_BYTES]) {
  Md5 md5;
  Md5Init(md5);
  if (count > 0) Md5Update(md5, payload, size_t(count));
  SealFromHex(Md5HexDigest(md5), seal);
}

bool WriteSealedFile(const char* name, const void* payload, int32_t count) {
  if (count < 0 || (count > 0 && !payload)) return false;
  uint8_t seal[SEAL_BYTES];
  SealCompute(payload, count, seal);
  constexpr uint8_t flags = FILE_USER | FILE_WRITE;
  FileHandle handle = FileReplaceOpen(name, flags);
  if (!handle) return false;
  if (count > 0) FileWrite(handle, payload, count);
  FileWrite(handle, seal, SEAL_BYTES);
  return FileReplaceCommit(handle, name, flags);
}

void SealFile(const char* name) {
  void* content = FileLoadWhole(name, nullptr, FILE_USER);
  if (!content) return;
  // MemSize reports the requested size, so the slack behind the content is not sealed.
  WriteSealedFile(name, content, int32_t(MemSize(content)));
  MemFree(content);
}

bool CheckSealedBytes(const void* bytes, int32_t count) {
  if (!bytes || count < SEALED_FILE_MINIMUM) return false;
  auto* b = static_cast<const uint8_t*>(bytes);
  Md5 md5;
  Md5Init(md5);
  Md5Update(md5, b, size_t(count - SEAL_BYTES));
  return SealMatches(Md5HexDigest(md5), b + count - SEAL_BYTES);
}

bool CheckSealedFile(const char* name) {
  FileHandle handle = FileOpen(name, FILE_USER);
  if (!handle) return false;
  int32_t size = FileSize(handle);
  if (size - SEAL_BYTES < 1) {
    FileClose(handle);
    return false;
  }
  int32_t payloadSize = size - SEAL_BYTES;
  void* payload = MemAlloc(uint32_t(payloadSize), 0);
  if (!payload) {
    FileClose(handle);
    return false;
  }
  bool ok = FileRead(handle, payload, payloadSize, FILE_READ_DIRECT) == payloadSize;
  uint8_t seal[SEAL_BYTES];
  // Continues where the payload read stopped, so the order of the two reads matters. A short read
  // of either part fails the check.
  ok = ok && FileRead(handle, seal, SEAL_BYTES, FILE_READ_DIRECT) == SEAL_BYTES;
  if (ok) {
    Md5 md5;
    Md5Init(md5);
    Md5Update(md5, payload, size_t(payloadSize));
    ok = SealMatches(Md5HexDigest(md5), seal);
  }
  MemFree(payload);
  FileClose(handle);
  return ok;
}
