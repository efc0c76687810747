// Memory blocks: the engine's registered allocator for data buffers.
//
// Every block is entered in one registry, so its requested size can be asked
// for later, it can be released by its address alone, and everything not
// marked MEM_KEEP is released in one sweep at shutdown. The registry starts
// at 3000 records and grows by a factor of 1.2 (3000, 3600, 4320, ...).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t MEM_KEEP = 0x02;  // survives MemReleaseAll; the owner frees it
constexpr uint8_t MEM_ZERO = 0x04;  // requested bytes zero-filled

// A block of size bytes (4 to 7 bytes of slack are allocated beyond it), or
// null for size 0 or when memory runs out.
void* MemAlloc(uint32_t size, uint8_t flags);
// Releases a block by its start address; null or unknown addresses (an
// address inside a block included) are ignored.
void MemFree(void* address);
// Requested size of the block starting at address; 0 when not registered.
uint32_t MemSize(const void* address);
// Releases every registered block without MEM_KEEP.
void MemReleaseAll();
void MemFill(void* address, uint8_t value, uint32_t count);
void MemCopy(void* destination, const void* source, uint32_t count);

// Registry figures, for tests: live blocks and records allocated.
uint32_t MemBlockCount();
uint32_t MemRegistryCapacity();
// Full allocated size (requested + slack) of a block; 0 when not registered.
uint32_t MemAllocatedSize(const void* address);
