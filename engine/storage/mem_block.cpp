/*
 * Takes memory from the operating system layer and notes each block in one global table, which the
 * size and release calls search by start address. Live records fill the table from the front
 * without gaps: an allocation appends one, and a release moves the last record into the hole, so
 * record order means nothing. The table's own memory comes straight from the system layer, so it
 * is neither counted nor swept.
 */
#include "engine/storage/mem_block.h"

#include "engine/os/os_environment.h"

namespace {

constexpr uint32_t REGISTRY_INITIAL = 3000;

struct MemBlockRecord {
  void* address;
  uint32_t requestedSize;
  uint8_t slack;  // 4 to 7 bytes beyond the requested size
  uint8_t flags;
};

struct MemBlockTable {
  MemBlockRecord* records = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

MemBlockTable g_blocks;

int32_t FindRecord(const void* address) {
  if (!address) return -1;
  for (uint32_t i = 0; i < g_blocks.count; ++i)
    if (g_blocks.records[i].address == address) return int32_t(i);
  return -1;
}

// The old table is given up only after its records are copied, so a failed allocation leaves all
// blocks registered as before.
bool GrowRegistry() {
  uint32_t capacity = g_blocks.capacity == 0 ? REGISTRY_INITIAL : uint32_t(g_blocks.capacity * 1.2);
  auto* records = static_cast<MemBlockRecord*>(Os().OsAlloc(capacity * sizeof(MemBlockRecord), 0));
  if (!records) return false;
  if (g_blocks.records) {
    Os().OsCopy(records, g_blocks.records, g_blocks.count * sizeof(MemBlockRecord));
    Os().OsFree(g_blocks.records, g_blocks.capacity * sizeof(MemBlockRecord));
  }
  g_blocks.records = records;
  g_blocks.capacity = capacity;
  return true;
}

void RemoveRecord(uint32_t index) {
  MemBlockRecord& record = g_blocks.records[index];
  // The block must be freed before the next line: record refers to the slot that the last record
  // is about to overwrite.
  Os().OsFree(record.address, size_t(record.requestedSize) + record.slack);
  g_blocks.records[index] = g_blocks.records[g_blocks.count - 1];
  g_blocks.records[g_blocks.count - 1] = MemBlockRecord{};
  --g_blocks.count;
}

}  // namespace

void* MemAlloc(uint32_t size, uint8_t flags) {
  if (size == 0 || size > UINT32_MAX - 8) return nullptr;
  // Adds at least 4 bytes and rounds up to a multiple of 4: size 5 gives 12 (slack 7), size 8 also
  // gives 12 (slack 4). The limit above keeps this sum from wrapping.
  uint32_t allocated = (size + 4 + 3) & ~3u;
  void* address = Os().OsAlloc(allocated, flags);
  if (!address) return nullptr;
  if (g_blocks.count == g_blocks.capacity && !GrowRegistry()) {
    // A block without a record could not be found again by MemFree, so it goes back at once.
    Os().OsFree(address, allocated);
    return nullptr;
  }
  g_blocks.records[g_blocks.count++] = MemBlockRecord{address, size, uint8_t(allocated - size), flags};
  if (flags & MEM_ZERO) Os().OsFill(address, 0, size);
  return address;
}

void MemFree(void* address) {
  int32_t index = FindRecord(address);
  if (index >= 0) RemoveRecord(uint32_t(index));
}

uint32_t MemSize(const void* address) {
  int32_t index = FindRecord(address);
  return index >= 0 ? g_blocks.records[index].requestedSize : 0;
}

uint32_t MemAllocatedSize(const void* address) {
  int32_t index = FindRecord(address);
  return index >= 0 ? g_blocks.records[index].requestedSize + g_blocks.records[index].slack : 0;
}

void MemReleaseAll() {
  for (uint32_t i = 0; i < g_blocks.count;) {
    if (g_blocks.records[i].flags & MEM_KEEP)
      ++i;
    else
      RemoveRecord(i);  // the last record moved here: look at i again
  }
}

void MemFill(void* address, uint8_t value, uint32_t count) {
  if (address && count) Os().OsFill(address, value, count);
}

void MemCopy(void* destination, const void* source, uint32_t count) {
  if (destination && source && count) Os().OsCopy(destination, source, count);
}

uint32_t MemBlockCount() { return g_blocks.count; }
uint32_t MemRegistryCapacity() { return g_blocks.capacity; }
