#include "engine/storage/mem_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test leaves the registry as it found it.
class MemBlocks : public ::testing::Test {
 protected:
  void SetUp() override { before = MemBlockCount(); }
  void TearDown() override {
    for (void* b : blocks) MemFree(b);
    EXPECT_EQ(MemBlockCount(), before);
  }
  void* Alloc(uint32_t size, uint8_t flags) {
    void* b = MemAlloc(size, flags);
    if (b) blocks.push_back(b);
    return b;
  }
  uint32_t before = 0;
  std::vector<void*> blocks;
};

}  // namespace

TEST_F(MemBlocks, SizesAndSlack) {
  static const struct {
    uint32_t requested, allocated;
  } cases[] = {{1, 8}, {4, 8}, {5, 12}, {8, 12}, {4096, 4100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    void* b = Alloc(c.requested, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MemSize(b), c.requested);
    EXPECT_EQ(MemAllocatedSize(b), c.allocated);
  }
  uint32_t count = MemBlockCount();
  EXPECT_EQ(MemAlloc(0, 0), nullptr);
  EXPECT_EQ(MemBlockCount(), count);  // nothing registered for 0 bytes
}

TEST_F(MemBlocks, ZeroFlagClearsAndUnknownAddressesAreIgnored) {
  auto* b = static_cast<uint8_t*>(Alloc(64, MEM_ZERO));
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(b[i], 0);
  uint32_t count = MemBlockCount();
  MemFree(b + 1);  // inside the block, not its start
  MemFree(nullptr);
  int local = 0;
  MemFree(&local);
  EXPECT_EQ(MemBlockCount(), count);
  EXPECT_EQ(MemSize(b + 1), 0u);
  MemFill(b, 0xAB, 64);
  uint8_t copy[64];
  MemCopy(copy, b, 64);
  EXPECT_EQ(copy[63], 0xAB);
}

TEST_F(MemBlocks, RegistryGrowsByAFifthAndKeepsOldBlocks) {
  // Fill past the first capacity of 3000 live blocks.
  uint32_t first = 0;
  void* early = Alloc(5, 0);
  while (MemBlockCount() <= 3000) {
    ASSERT_NE(Alloc(1, 0), nullptr);
    if (!first) first = MemRegistryCapacity();
  }
  EXPECT_EQ(first, 3000u);
  EXPECT_EQ(MemRegistryCapacity(), 3600u);
  EXPECT_EQ(MemSize(early), 5u);  // found after the records moved
  while (MemBlockCount() <= 3600) ASSERT_NE(Alloc(1, 0), nullptr);
  EXPECT_EQ(MemRegistryCapacity(), 4320u);
}

TEST_F(MemBlocks, SweepReleasesAllButKeptBlocks) {
  std::vector<void*> kept;
  for (int i = 0; i < 20; ++i) {
    void* b = MemAlloc(16, i % 3 == 0 ? MEM_KEEP : (i % 3 == 1 ? MEM_ZERO : 0));
    if (i % 3 == 0) kept.push_back(b);
  }
  MemReleaseAll();
  // Only kept blocks survive; so also every block this test fixture or
  // earlier tests hold without the flag is gone, which is what shutdown does.
  EXPECT_EQ(MemBlockCount(), kept.size());
  for (void* b : kept) {
    EXPECT_EQ(MemSize(b), 16u);
    static_cast<uint8_t*>(b)[15] = 1;  // still usable
    MemFree(b);
  }
  blocks.clear();
  before = 0;
}
