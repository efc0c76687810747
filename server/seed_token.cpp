/*
 * Fills a token from getrandom and spells a token as hex digits, two per byte with the high half
 * first, so 0x3f becomes "3f".
 */
#include "server/seed_token.h"

#include <sys/random.h>

#include <cerrno>

bool SeedTokenDraw(uint8_t token[SCORED_SEED_BYTES]) {
  size_t got = 0;
  while (got < size_t(SCORED_SEED_BYTES)) {
    const ssize_t n = getrandom(token + got, size_t(SCORED_SEED_BYTES) - got, 0);
    // A signal that interrupts the call costs nothing: got is unchanged, so ask again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

std::string SeedTokenHex(const uint8_t token[SCORED_SEED_BYTES]) {
  static const char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(SCORED_SEED_HEX);
  for (int i = 0; i < SCORED_SEED_BYTES; ++i) {
    out += HEX[token[i] >> 4];
    out += HEX[token[i] & 15];
  }
  return out;
}
