// A message catalog: the translations of one language, read from the
// compiled form GNU gettext's msgfmt writes from a po/LL.po (a ".mo" file).
//
// The game reads these files itself rather than through the C library's
// gettext, so the same catalogs and the same code serve every build,
// including one for a C library without gettext (the browser's); the files
// stay the standard ones, so msgunfmt and the translators' tools read them.
//
// The file, in either byte order (told by the magic number's):
//   0   magic 0x950412DE
//   4   revision: major (high 16 bits) 0 or 1; the minor is not looked at
//   8   N, the number of strings
//   12  offset of the table of original strings (N entries: length, offset)
//   16  offset of the table of translations (N entries: length, offset)
//   20  size and 24 offset of a hash table, not read (lookups search the
//       originals, which are sorted here)
// Lengths leave out the zero byte each string ends with. An original with
// a context is "context" 0x04 "text"; one with a plural form is "text" 0
// "plural", its translation the forms one after the other, each ended by 0:
// the singular and the first form are taken. The original "" is the
// header, whose Content-Type names the charset of every string.
//
// The texts come out as the game draws them: Latin-1 bytes. A catalog in
// UTF-8 (what msgfmt writes from a UTF-8 .po) is converted, a character
// beyond Latin-1 becoming "?"; one in ISO-8859-1 or ASCII is taken as it
// is; any other charset is refused. A translation whose printf conversions
// (%d, %s, ...) are not its original's, in the same order, is left out, so
// a damaged or careless catalog never hands a format the wrong arguments.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t CATALOG_MAGIC = 0x950412DE;
constexpr size_t CATALOG_BYTES_LIMIT = 1u << 20;     // a larger file is refused unread
constexpr uint32_t CATALOG_ENTRIES_LIMIT = 20000;    // strings a catalog may hold
constexpr size_t CATALOG_REASON_CAPACITY = 128;

// Owns one memory block (MEM_KEEP): the entries, sorted by original, and
// their texts. Zero-initialised it is an empty catalog.
struct Catalog {
  void* block = nullptr;
  uint32_t count = 0;        // translations held
  uint32_t leftOut = 0;      // translations left out for their conversions
};

// Reads size bytes of a compiled catalog into out (freeing what out held).
// False, with out empty and the reason in reason (a text of up to capacity
// bytes, may be null), for a file that is not a catalog, is damaged (a
// table or string beyond the end), larger than the limits, in another
// charset, or when memory runs out.
bool CatalogRead(const uint8_t* bytes, size_t size, Catalog* out, char* reason, size_t capacity);
void CatalogFree(Catalog* catalog);
// The translation of english (in context, or without one when context is
// null), or null when the catalog has none. Valid until the catalog is
// freed.
const char* CatalogFind(const Catalog& catalog, const char* context, const char* english);

// True when both texts hold the same printf conversions in the same order
// ("%%" counts as none). A conversion is a flag, width, precision and
// length run ended by one of d i o u x X e E f F g G a A c s p; a "*", a
// "$", "%n" or a "%" ending the text makes the text match nothing.
bool CatalogConversionsMatch(const char* english, const char* translation);
