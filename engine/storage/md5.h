// MD5 message digest (RFC 1321).
//
// Used to seal the user's data files and to tag high-score entries. The
// context is caller-owned; nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MD5_DIGEST_BYTES = 16;
constexpr int MD5_HEX_CHARS = 32;  // lowercase hex text, terminator not counted

struct Md5 {
  uint32_t state[4];                 // A, B, C, D
  uint32_t bitCount[2];              // message length in bits: low, high word
  uint8_t block[64];                 // input not yet compressed
  uint8_t digest[MD5_DIGEST_BYTES];  // valid once finished
  char hex[MD5_HEX_CHARS + 1];       // "%02x" per digest byte, in digest order
  uint8_t finished;                  // 1: further input is ignored
};

// Resets to the initial state, ready for input.
void Md5Init(Md5& context);
// Digests count bytes; ignored once the context is finished.
void Md5Update(Md5& context, const void* bytes, size_t count);
// Pads, appends the bit count and produces digest and hex; sets finished.
// A second call changes nothing.
void Md5Final(Md5& context);
// The 32-character lowercase hex digest, finishing first if needed. The text
// lives in the context.
const char* Md5HexDigest(Md5& context);
// Init, the text's bytes without terminator (null counts as ""), Final.
const char* Md5OfText(Md5& context, const char* text);
