// Byte blocks keep their kind across resizes near the size that decides
// it, so that resizing to and fro there never copies the block each time.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Memory.h"

namespace {

bool Holds(const uint8_t* block, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (block[i] != uint8_t(i * 7 + 1)) return false;
  return true;
}

TEST(Memory, BlocksKeepTheirKindNearTheThreshold) {
  uint8_t* b = AllocBytes(MappedBlockSize - 1);
  EXPECT_FALSE(IsMappedBlock(b));
  for (size_t i = 0; i < MappedBlockSize - 1; ++i) b[i] = uint8_t(i * 7 + 1);

  // Up across the threshold once: mapped, and mapped it stays while the
  // size goes to and fro there.
  b = ReallocBytes(b, MappedBlockSize);
  EXPECT_TRUE(IsMappedBlock(b));
  b[MappedBlockSize - 1] = uint8_t((MappedBlockSize - 1) * 7 + 1);
  for (int i = 0; i < 3; ++i) {
    b = ShrinkBytes(b, MappedBlockSize - 1);
    EXPECT_TRUE(IsMappedBlock(b));
    b = ReallocBytes(b, MappedBlockSize);
    EXPECT_TRUE(IsMappedBlock(b));
  }
  EXPECT_TRUE(Holds(b, MappedBlockSize - 1));

  // Down to the heap only below a quarter, and up again only at the
  // threshold.
  b = ReallocBytes(b, HeapBlockSize);
  EXPECT_TRUE(IsMappedBlock(b));
  b = ShrinkBytes(b, HeapBlockSize - 1);
  EXPECT_FALSE(IsMappedBlock(b));
  EXPECT_TRUE(Holds(b, HeapBlockSize - 1));
  b = ReallocBytes(b, MappedBlockSize - 1);
  EXPECT_FALSE(IsMappedBlock(b));
  EXPECT_TRUE(Holds(b, HeapBlockSize - 1));
  FreeBytes(b);
}

TEST(Memory, ZeroSizesAndZeroedBlocks) {
  EXPECT_EQ(AllocBytes(0), nullptr);
  EXPECT_EQ(AllocZeroedBytes(0), nullptr);
  uint8_t* b = ReallocBytes(nullptr, 10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ShrinkBytes(b, 0), nullptr);
  for (const size_t n : {size_t(100), MappedBlockSize + 5}) {
    uint8_t* z = AllocZeroedBytes(n);
    EXPECT_EQ(IsMappedBlock(z), n >= MappedBlockSize);
    size_t nonzero = 0;
    for (size_t i = 0; i < n; ++i) nonzero += z[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    FreeBytes(z);
  }
  FreeBytes(nullptr);
}

}  // namespace
