#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/Errors.h"

namespace {

constexpr size_t HugePage = size_t(2) << 20;

size_t PageRound(size_t n) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) & ~(page - 1);
}

bool IsLarge(size_t n) { return n >= MappedBlockSize; }

// Faults on the pages of a block that is about to be filled, taken in one
// call instead of inside the copy that fills it: for a 1 GiB load that cut
// the median CPU time from 0.82 s to 0.28 s on the development machine
// (docs/PERFORMANCE.md).
void Populate(void* block, size_t len) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it
#endif
  // A refusal (an older kernel, or no memory for it now) leaves the pages to
  // the faults of the first writes, as before.
  madvise(block, len, MADV_POPULATE_WRITE);
}

uint8_t* MapLarge(size_t size, bool filledNext) {
  const size_t len = PageRound(size);
  // Over-map by one huge page so the block can start on a huge-page boundary.
  const size_t total = len + HugePage;
  void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw EOutOfMemory();
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + total;
  if (end > aligned + len) munmap(reinterpret_cast<void*>(aligned + len), end - (aligned + len));
  madvise(reinterpret_cast<void*>(aligned), len, MADV_HUGEPAGE);
  if (filledNext) Populate(reinterpret_cast<void*>(aligned), len);
  return reinterpret_cast<uint8_t*>(aligned);
}

}  // namespace

uint8_t* AllocBytes(size_t size) {
  if (size == 0) return nullptr;
  if (IsLarge(size)) return MapLarge(size, true);
  void* p = std::malloc(size);
  if (!p) throw EOutOfMemory();
  return static_cast<uint8_t*>(p);
}

uint8_t* AllocZeroedBytes(size_t size) {
  if (size == 0) return nullptr;
  if (IsLarge(size)) return MapLarge(size, false);  // fresh anonymous pages are zero
  void* p = std::calloc(1, size);
  if (!p) throw EOutOfMemory();
  return static_cast<uint8_t*>(p);
}

void FreeBytes(uint8_t* block, size_t size) {
  if (!block) return;
  if (IsLarge(size)) {
    munmap(block, PageRound(size));
  } else {
    std::free(block);
  }
}

uint8_t* ReallocBytes(uint8_t* block, size_t oldSize, size_t newSize) {
  if (!block) return AllocBytes(newSize);
  if (newSize == 0) {
    FreeBytes(block, oldSize);
    return nullptr;
  }
  if (IsLarge(oldSize) && IsLarge(newSize)) {
    const size_t oldLen = PageRound(oldSize), newLen = PageRound(newSize);
    if (oldLen == newLen) return block;
    void* p = mremap(block, oldLen, newLen, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw EOutOfMemory();
    return static_cast<uint8_t*>(p);
  }
  if (!IsLarge(oldSize) && !IsLarge(newSize)) {
    void* p = std::realloc(block, newSize);
    if (!p) throw EOutOfMemory();
    return static_cast<uint8_t*>(p);
  }
  // Crossing between the two kinds: copy.
  uint8_t* fresh = AllocBytes(newSize);
  std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
  FreeBytes(block, oldSize);
  return fresh;
}

void AdviseHugePages(const void* block, size_t size) {
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(uintptr_t(HugePage) - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
