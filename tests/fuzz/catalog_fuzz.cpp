// The catalog reader on arbitrary bytes: whatever the file holds, a catalog
// it takes is sorted, every translation in it keeps its original's printf
// conversions and is found again by its original, and freeing it leaves no
// block behind.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "engine/storage/mem_block.h"
#include "game/lang/catalog.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

// The block's entries as catalog.cpp lays them out.
struct Entry {
  uint32_t original, translation;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t blocks = MemBlockCount();
  Catalog catalog;
  char reason[CATALOG_REASON_CAPACITY];
  if (CatalogRead(data, size, &catalog, reason, sizeof reason)) {
    const auto* entries = static_cast<const Entry*>(catalog.block);
    const char* texts = static_cast<const char*>(catalog.block);
    for (uint32_t i = 0; i < catalog.count; ++i) {
      const char* original = texts + entries[i].original;
      const char* translation = texts + entries[i].translation;
      if (i > 0) Require(std::strcmp(texts + entries[i - 1].original, original) <= 0);
      const char* context = nullptr;
      const char* english = original;
      char contextText[256];
      if (const char* end = std::strchr(original, '\x04')) {
        const size_t n = size_t(end - original);
        if (n >= sizeof contextText) continue;
        std::memcpy(contextText, original, n);
        contextText[n] = 0;
        context = contextText;
        english = end + 1;
      }
      Require(CatalogConversionsMatch(english, translation));
      Require(CatalogFind(catalog, context, english) != nullptr);
    }
    CatalogFind(catalog, nullptr, "Play Game");
    CatalogFind(catalog, "volume", "Normal");
  } else {
    Require(catalog.block == nullptr && reason[0] != 0);
  }
  CatalogFree(&catalog);
  Require(MemBlockCount() == blocks);
  return 0;
}
