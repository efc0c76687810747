// Sealed data files.
//
// A sealed file is its payload followed by a 32-byte seal: the lowercase hex
// MD5 digest of the payload, last character first, each byte passed through
// SealMask. A file whose payload no longer matches its seal (edited,
// truncated, damaged) fails the check and its reader treats it as absent.
// The seal detects damage, not forgery: anyone can recompute it, so every
// reader still checks each field it takes from a sealed file.
//
// Both file operations work in the user folder and replace the file
// atomically (see file_replace.h).
#pragma once

#include <cstdint>

constexpr int SEAL_BYTES = 32;
constexpr int SEALED_FILE_MINIMUM = SEAL_BYTES + 1;  // at least one payload byte

// The fixed, self-inverse byte transformation of the seal: the two nibbles
// change places, then the result is XORed with 0xCC. SealMask(SealMask(b))
// is b for every byte.
uint8_t SealMask(uint8_t b);
// The seal of count payload bytes, into seal[0..31].
void SealCompute(const void* payload, int32_t count, uint8_t seal[SEAL_BYTES]);
// Appends a seal over the file's whole present content (a file that carries
// a seal already gets a second one, computed over the first). A missing or
// empty file, or one that cannot be replaced, is left as it was.
void SealFile(const char* name);
// Replaces the file in the user folder with payload + seal in one step.
// False (the old file untouched) when it could not be written whole.
bool WriteSealedFile(const char* name, const void* payload, int32_t count);
// True when the file exists in the user folder, is at least 33 bytes long
// and its last 32 bytes are the seal of the rest.
bool CheckSealedFile(const char* name);
// The same check over bytes in memory.
bool CheckSealedBytes(const void* bytes, int32_t count);
