#include "game/lang/catalog.h"

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/text.h"
#include "engine/storage/mem_block.h"

namespace {

constexpr uint32_t HEADER_BYTES = 28;
constexpr char CONTEXT_END = '\x04';

// The block: count entries, then the texts they point into.
struct CatalogEntry {
  uint32_t original;     // offset of the original's text in the block
  uint32_t translation;  // offset of the translation's text
};

enum class Charset { LATIN1, UTF8, OTHER };

void SetReason(char* reason, size_t capacity, const char* text) {
  if (reason && capacity) TextCopy(reason, capacity, text);
}

uint32_t GetU32BE(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A 32-bit field of the file in its own byte order.
uint32_t Field(const uint8_t* bytes, size_t at, bool bigEndian) {
  return bigEndian ? GetU32BE(bytes + at) : GetU32LE(bytes + at);
}

// The charset the header's Content-Type names. A header without one (or the
// template's "CHARSET") holds ASCII, which Latin-1 takes as it is.
Charset CharsetOf(const char* header, size_t length) {
  static const char KEY[] = "charset=";
  const size_t keyLength = sizeof KEY - 1;
  for (size_t i = 0; i + keyLength <= length; ++i) {
    bool found = true;
    for (size_t k = 0; k < keyLength && found; ++k) found = CharToLower(header[i + k]) == KEY[k];
    if (!found) continue;
    char name[32];
    size_t n = 0;
    for (size_t at = i + keyLength; at < length && n + 1 < sizeof name; ++at) {
      const char c = header[at];
      if (c == ' ' || c == ';' || c == '\n' || c == '\r' || c == '\t' || c == 0) break;
      name[n++] = CharToLower(c);
    }
    name[n] = 0;
    if (TextEquals(name, "utf-8", true) || TextEquals(name, "utf8", true)) return Charset::UTF8;
    static const char* const LATIN1_NAMES[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1",
                                               "ascii", "us-ascii", "charset", ""};
    for (const char* latin : LATIN1_NAMES)
      if (TextEquals(name, latin, true)) return Charset::LATIN1;
    return Charset::OTHER;
  }
  return Charset::LATIN1;
}

// Copies length bytes of text into out as Latin-1 and ends them with 0;
// returns the bytes written, the 0 included. UTF-8 sequences that decode to
// 255 or below become that byte; longer code points and broken sequences
// become "?". The result is never longer than the text.
uint32_t CopyAsLatin1(const uint8_t* text, uint32_t length, Charset charset, char* out) {
  uint32_t n = 0;
  if (charset == Charset::LATIN1) {
    std::memcpy(out, text, length);
    n = length;
  } else {
    for (uint32_t i = 0; i < length;) {
      const uint8_t c = text[i];
      if (c < 0x80) {
        out[n++] = char(c);
        ++i;
        continue;
      }
      const uint32_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
      uint32_t code = c & (0x3F >> extra);
      bool whole = extra > 0 && i + extra < length;
      for (uint32_t k = 1; whole && k <= extra; ++k) {
        whole = (text[i + k] & 0xC0) == 0x80;
        code = (code << 6) | (text[i + k] & 0x3F);
      }
      if (!whole || code < 0x80) {  // broken, or an overlong form of ASCII
        out[n++] = '?';
        ++i;
        continue;
      }
      out[n++] = code <= 0xFF ? char(code) : '?';
      i += extra + 1;
    }
  }
  out[n++] = 0;
  return n;
}

// The next conversion of a printf format from *p on: its conversion letter
// ('%' none left, 0 one that matches nothing), *p moved past it.
char NextConversion(const char** p) {
  for (const char* s = *p; *s; ++s) {
    if (*s != '%') continue;
    ++s;
    if (*s == '%') continue;
    while (*s && std::strchr("-+ #0", *s)) ++s;
    while (*s >= '0' && *s <= '9') ++s;
    if (*s == '.') {
      ++s;
      while (*s >= '0' && *s <= '9') ++s;
    }
    while (*s && std::strchr("hlLqjzt", *s)) ++s;
    if (*s && std::strchr("diouxXeEfFgGaAcsp", *s)) {
      *p = s + 1;
      return *s;
    }
    return 0;  // "*", "$", "n", the text's end or anything else
  }
  *p = nullptr;
  return '%';
}

// Compares a stored original with context CONTEXT_END english (or english
// alone), as strcmp compares bytes.
int CompareOriginal(const char* original, const char* context, const char* english) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(original);
  if (context) {
    for (const unsigned char* b = reinterpret_cast<const unsigned char*>(context); *b; ++a, ++b)
      if (*a != *b) return int(*a) - int(*b);
    if (uint8_t(*a) != uint8_t(CONTEXT_END)) return int(*a) - int(uint8_t(CONTEXT_END));
    ++a;
  }
  for (const unsigned char* b = reinterpret_cast<const unsigned char*>(english); *b; ++a, ++b)
    if (*a != *b) return int(*a) - int(*b);
  return int(*a);
}

}  // namespace

bool CatalogConversionsMatch(const char* english, const char* translation) {
  const char* a = english;
  const char* b = translation;
  for (;;) {
    const char ca = a ? NextConversion(&a) : '%';
    const char cb = b ? NextConversion(&b) : '%';
    if (ca == 0 || cb == 0 || ca != cb) return false;
    if (ca == '%') return true;
  }
}

void CatalogFree(Catalog* catalog) {
  if (!catalog) return;
  MemFree(catalog->block);
  *catalog = Catalog();
}

bool CatalogRead(const uint8_t* bytes, size_t size, Catalog* out, char* reason, size_t capacity) {
  if (!out) return false;
  CatalogFree(out);
  if (!bytes || size < HEADER_BYTES) {
    SetReason(reason, capacity, "too short for a catalog");
    return false;
  }
  if (size > CATALOG_BYTES_LIMIT) {
    SetReason(reason, capacity, "larger than 1 MB");
    return false;
  }
  bool bigEndian = false;
  if (GetU32LE(bytes) == CATALOG_MAGIC) {
    bigEndian = false;
  } else if (GetU32BE(bytes) == CATALOG_MAGIC) {
    bigEndian = true;
  } else {
    SetReason(reason, capacity, "not a compiled catalog (no .mo magic number)");
    return false;
  }
  if ((Field(bytes, 4, bigEndian) >> 16) > 1) {
    SetReason(reason, capacity, "a catalog revision this game does not read");
    return false;
  }
  const uint32_t count = Field(bytes, 8, bigEndian);
  const uint32_t originals = Field(bytes, 12, bigEndian), translations = Field(bytes, 16, bigEndian);
  if (count > CATALOG_ENTRIES_LIMIT) {
    SetReason(reason, capacity, "more strings than a catalog may hold");
    return false;
  }
  const uint64_t tableBytes = uint64_t(count) * 8;
  if (originals > size || tableBytes > size - originals || translations > size || tableBytes > size - translations) {
    SetReason(reason, capacity, "a string table lies beyond the end of the file");
    return false;
  }
  // Every string must lie inside the file with its terminating 0.
  auto stringAt = [&](uint32_t table, uint32_t i, uint32_t* length) -> const uint8_t* {
    const uint32_t len = Field(bytes, size_t(table) + size_t(i) * 8, bigEndian);
    const uint32_t at = Field(bytes, size_t(table) + size_t(i) * 8 + 4, bigEndian);
    if (at >= size || len >= size - at || bytes[size_t(at) + len] != 0) return nullptr;
    *length = len;
    return bytes + at;
  };
  uint64_t textBytes = 0;
  Charset charset = Charset::LATIN1;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t lo = 0, lt = 0;
    const uint8_t* o = stringAt(originals, i, &lo);
    const uint8_t* t = stringAt(translations, i, &lt);
    if (!o || !t) {
      SetReason(reason, capacity, "a string lies beyond the end of the file");
      return false;
    }
    if (lo == 0) charset = CharsetOf(reinterpret_cast<const char*>(t), lt);
    textBytes += uint64_t(lo) + lt + 2;
  }
  // msgfmt never lets two strings share bytes; tables that do could ask
  // for far more memory than the file holds.
  if (textBytes > size) {
    SetReason(reason, capacity, "strings that overlap");
    return false;
  }
  if (charset == Charset::OTHER) {
    SetReason(reason, capacity, "a charset other than UTF-8 or ISO-8859-1");
    return false;
  }
  const uint64_t blockBytes = uint64_t(count) * sizeof(CatalogEntry) + textBytes;
  if (blockBytes == 0) return true;  // no strings at all: an empty catalog
  auto* block = static_cast<uint8_t*>(MemAlloc(uint32_t(blockBytes), MEM_KEEP));
  if (!block) {
    SetReason(reason, capacity, "out of memory");
    return false;
  }
  auto* entries = reinterpret_cast<CatalogEntry*>(block);
  char* texts = reinterpret_cast<char*>(block);
  uint32_t at = count * uint32_t(sizeof(CatalogEntry));
  uint32_t kept = 0, leftOut = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t lo = 0, lt = 0;
    const uint8_t* o = stringAt(originals, i, &lo);
    const uint8_t* t = stringAt(translations, i, &lt);
    if (lo == 0) continue;  // the header
    // A plural's singular and its first form: each up to its first 0.
    lo = uint32_t(std::strlen(reinterpret_cast<const char*>(o)));
    lt = uint32_t(std::strlen(reinterpret_cast<const char*>(t)));
    const uint32_t original = at;
    at += CopyAsLatin1(o, lo, charset, texts + at);
    const uint32_t translation = at;
    at += CopyAsLatin1(t, lt, charset, texts + at);
    const char* english = texts + original;
    if (const char* end = std::strchr(english, CONTEXT_END)) english = end + 1;
    if (!CatalogConversionsMatch(english, texts + translation)) {
      ++leftOut;
      at = original;
      continue;
    }
    entries[kept++] = {original, translation};
  }
  // msgfmt sorts the originals; sorting again here makes lookups safe for
  // any file, and the conversion to Latin-1 keeps the order anyway.
  std::sort(entries, entries + kept, [texts](const CatalogEntry& a, const CatalogEntry& b) {
    return std::strcmp(texts + a.original, texts + b.original) < 0;
  });
  out->block = block;
  out->count = kept;
  out->leftOut = leftOut;
  return true;
}

const char* CatalogFind(const Catalog& catalog, const char* context, const char* english) {
  if (!catalog.block || !english) return nullptr;
  const auto* entries = static_cast<const CatalogEntry*>(catalog.block);
  const char* texts = static_cast<const char*>(catalog.block);
  uint32_t low = 0, high = catalog.count;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const int order = CompareOriginal(texts + entries[middle].original, context, english);
    if (order == 0) return texts + entries[middle].translation;
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return nullptr;
}
